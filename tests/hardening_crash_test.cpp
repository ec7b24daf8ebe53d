// A decompile killed at any moment: `initdat decompile` replaces the pages of
// a project with the 128 pages of a large block and is killed with SIGKILL
// after a random delay. The project must then open and hold exactly the old
// pages or exactly the new ones.
//
// INITDAT_CRASH_ROUNDS sets the number of kills (30 unless set). The kill
// delays come from a random seed that the test prints; INITDAT_CRASH_SEED
// replays a run with the delays of that seed.
#include "compiler/initdatblkcompiler.h"
#include "testproject.h"

#include <prjobjectproperty.h>
#include <prjproject.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdint>
#include <iostream>
#include <ostream>
#include <random>

namespace {

struct Page {
    QString name;
    QString text;
    QString pwd;
    bool pwdEnable = false;
    bool operator==(const Page &o) const
    {
        return name == o.name && text == o.text && pwd == o.pwd && pwdEnable == o.pwdEnable;
    }
};

std::ostream &operator<<(std::ostream &os, const Page &p)
{
    return os << p.name.toStdString() << " (" << p.text.size() << " characters)";
}

// Names, texts and passwords of the data pages; `readable` turns false when
// any of them cannot be read.
QVector<Page> readPages(const QString &projectPath, bool *readable)
{
    *readable = isPrjProject(projectPath);
    QVector<Page> pages;
    for (const QString &name : getPrjObjectChildren(projectPath, PrjInitDataPages)) {
        Page page;
        page.name = name;
        if (!InitDatBlkCompiler::getDatBlock(projectPath, name, page.text))
            *readable = false;
        PrjObjectProperty property;
        property.getFromPrj(projectPath, PrjInitDataPages, name);
        page.pwd = property.pwd();
        page.pwdEnable = property.pwdEnable();
        pages.append(page);
    }
    return pages;
}

int envCount(const char *name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : fallback;
}

// The seed of the kill delays: INITDAT_CRASH_SEED when it is set to a number,
// else a fresh random one. Printed, so that a failing run can be replayed.
std::uint32_t crashSeed()
{
    const QByteArray given = qgetenv("INITDAT_CRASH_SEED");
    bool ok = false;
    const std::uint32_t seed = given.isEmpty() ? 0 : given.toUInt(&ok);
    if (!given.isEmpty() && !ok)
        ADD_FAILURE() << "INITDAT_CRASH_SEED is not an unsigned number: " << given.constData();
    return ok ? seed : std::random_device{}();
}

// 128 pages of 64 lines of 8 byte values: every byte of a 64 KiB V memory.
void fillLargeProject(TempProject &project)
{
    for (int page = 0; page < 128; ++page) {
        QString text;
        for (int line = 0; line < 64; ++line) {
            const int address = page * 512 + line * 8;
            text += QStringLiteral("VB%1").arg(address);
            for (int k = 0; k < 8; ++k)
                text += QStringLiteral(" %1,").arg((address + k * 37) % 256);
            text += QLatin1Char('\n');
        }
        const QString name = QStringLiteral("BIG%1").arg(page, 3, 10, QLatin1Char('0'));
        ASSERT_TRUE(project.addPage(name, text));
        if (page % 5 == 0) {
            ASSERT_TRUE(project.setPassword(name, QStringLiteral("p%1").arg(page)));
        }
    }
}

class HardeningCrash : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(source.isValid());
        fillLargeProject(source);
        if (HasFatalFailure())
            return;
        QByteArray block;
        int errors = 0;
        int reserved = 0;
        ASSERT_TRUE(InitDatBlkCompiler::compilePrjInitDatBlock(source.path(), block, nullptr,
                                                               errors, reserved));
        blockPath = work.dir() + QStringLiteral("/large.blk");
        QFile file(blockPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(block), block.size());
        file.close();

        // The project whose pages the decompile replaces.
        ASSERT_TRUE(work.isValid());
        ASSERT_TRUE(work.addPage(QStringLiteral("Recipes"), QStringLiteral("VB0 1, 2, 3\n")));
        ASSERT_TRUE(work.addPage(QStringLiteral("Limits"), QStringLiteral("VD100 3.5\n")));
        ASSERT_TRUE(work.setPassword(QStringLiteral("Limits"), QStringLiteral("abcd")));
        ASSERT_TRUE(work.addPage(QStringLiteral("Empty"), QString()));
        bool readable = false;
        oldPages = readPages(work.path(), &readable);
        ASSERT_TRUE(readable);
        ASSERT_EQ(oldPages.size(), 3);

        // What the decompile leaves when it runs to its end.
        const QString reference = copyOfProject(QStringLiteral("reference"));
        QElapsedTimer timer;
        timer.start();
        const CliResult run = runCli({QStringLiteral("decompile"), reference, blockPath});
        durationUs = timer.nsecsElapsed() / 1000;
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        newPages = readPages(reference, &readable);
        ASSERT_TRUE(readable);
        ASSERT_EQ(newPages.size(), 128);
    }

    // A fresh copy of the project with the old pages.
    QString copyOfProject(const QString &stem)
    {
        const QString path = work.dir() + QLatin1Char('/') + stem + QStringLiteral(".idp");
        EXPECT_TRUE(QFile::copy(work.path(), path));
        return path;
    }

    TempProject source;
    TempProject work;
    QString blockPath;
    QVector<Page> oldPages;
    QVector<Page> newPages;
    qint64 durationUs = 0;
};

TEST_F(HardeningCrash, KilledDecompileLeavesOldOrNewPages)
{
    const int rounds = envCount("INITDAT_CRASH_ROUNDS", 30);
    const std::uint32_t seed = crashSeed();
    std::cout << "kill delays from seed " << seed << " (replay with INITDAT_CRASH_SEED=" << seed
              << ")" << std::endl;
    RecordProperty("seed", std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<qint64> delay(0, durationUs);
    int killedWithOld = 0;
    int killedWithNew = 0;
    int finished = 0;
    int journalsLeft = 0;
    for (int round = 0; round < rounds; ++round) {
        const qint64 delayUs = delay(random);
        SCOPED_TRACE(testing::Message() << "seed " << seed << ", round " << round
                                        << ", killed after " << delayUs << " us of " << durationUs);
        const QString path = copyOfProject(QStringLiteral("round%1").arg(round));

        QProcess child;
        child.start(QStringLiteral(INITDAT_CLI_PATH),
                    {QStringLiteral("decompile"), path, blockPath});
        ASSERT_TRUE(child.waitForStarted());
        QThread::usleep(static_cast<unsigned long>(delayUs));
        child.kill(); // SIGKILL
        ASSERT_TRUE(child.waitForFinished(60000));
        const bool ranToEnd = child.exitStatus() == QProcess::NormalExit;
        if (ranToEnd) {
            EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
        }

        bool readable = false;
        const QVector<Page> pages = readPages(path, &readable);
        ASSERT_TRUE(readable) << "the project no longer opens: " << prjLastError().toStdString();
        if (pages == newPages) {
            ranToEnd ? ++finished : ++killedWithNew;
        } else {
            ASSERT_FALSE(ranToEnd) << "a finished decompile left the old pages";
            ASSERT_EQ(pages, oldPages) << "neither the old nor the new pages";
            ++killedWithOld;
        }
        const QString integrity = integrityCheck(path);
        if (!integrity.isEmpty()) {
            EXPECT_EQ(integrity.toStdString(), "ok");
        }
        // Reading the project above rolled back any transaction the kill cut
        // short; a journal left behind is no longer hot, and stays with its
        // file's name, which no later round uses. The store drops its
        // connection once it finds the file gone.
        const qint64 journalSize = QFileInfo(path + QStringLiteral("-journal")).size();
        if (journalSize > 0)
            ++journalsLeft;
        ASSERT_TRUE(QFile::remove(path));
        EXPECT_FALSE(isPrjProject(path));
    }
    std::cout << "[          ] " << rounds << " rounds, one decompile " << durationUs
              << " us: killed before commit " << killedWithOld << ", killed after commit "
              << killedWithNew << ", finished " << finished << "; non-empty journals left "
              << journalsLeft << std::endl;
}

} // namespace
