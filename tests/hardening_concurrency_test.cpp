// Two processes on one project: `initdat compile` and `initdat decompile`
// run at the same time, round after round. The project must stay whole with
// one complete page set, every command must succeed or fail with a clear
// message, and a compiled block must be that of one complete page set.
//
// INITDAT_CONCURRENCY_ROUNDS sets the number of rounds (20 unless set).
#include "compiler/initdatblkcompiler.h"
#include "testproject.h"

#include <prjproject.h>
#include <prjtransaction.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <iostream>
#include <map>

namespace {

const char busyMessage[] = "project is busy (locked by another process)";
const char readFailureNotice[] = "Project file does not exist or is destroyed and process aborts.";

int envCount(const char *name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : fallback;
}

// Page name -> page text; empty with `readable` false when a page cannot be read.
std::map<QString, QString> readPages(const QString &projectPath, QStringList *order, bool *readable)
{
    *readable = isPrjProject(projectPath);
    *order = getPrjObjectChildren(projectPath, PrjInitDataPages);
    std::map<QString, QString> pages;
    for (const QString &name : *order) {
        QString text;
        if (!InitDatBlkCompiler::getDatBlock(projectPath, name, text))
            *readable = false;
        pages[name] = text;
    }
    return pages;
}

// Two page sets with the same page names, so that a compile reading some
// pages of one set and some of the other would give a block of neither.
QString pageText(int set, int page)
{
    QString text;
    for (int line = 0; line < 40; ++line) {
        const int address = page * 400 + line * 8;
        text += QStringLiteral("VB%1").arg(address);
        for (int k = 0; k < 8; ++k)
            text += QStringLiteral(" %1,").arg((set * 101 + address + k) % 256);
        text += QLatin1Char('\n');
    }
    return text;
}

class HardeningConcurrency : public testing::Test
{
protected:
    void SetUp() override
    {
        for (int set = 0; set < 2; ++set) {
            TempProject &source = sources[set];
            ASSERT_TRUE(source.isValid());
            for (int page = 0; page < 16; ++page) {
                ASSERT_TRUE(
                    source.addPage(QStringLiteral("DATA%1").arg(page), pageText(set, page)));
            }
            int errors = 0;
            int reserved = 0;
            QByteArray block;
            ASSERT_TRUE(InitDatBlkCompiler::compilePrjInitDatBlock(source.path(), block, nullptr,
                                                                   errors, reserved));
            blockPaths[set] = project.dir() + QStringLiteral("/set%1.blk").arg(set);
            QFile file(blockPaths[set]);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_EQ(file.write(block), block.size());
        }
        ASSERT_TRUE(project.isValid());
        for (int set = 0; set < 2; ++set) {
            // What each block gives once decompiled, and compiled again.
            const CliResult run =
                runCli({QStringLiteral("decompile"), project.path(), blockPaths[set]});
            ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
            bool readable = false;
            pageSets[set] = readPages(project.path(), &pageOrders[set], &readable);
            ASSERT_TRUE(readable);
            QByteArray block;
            int errors = 0;
            int reserved = 0;
            ASSERT_TRUE(InitDatBlkCompiler::compilePrjInitDatBlock(project.path(), block, nullptr,
                                                                   errors, reserved));
            blocks[set] = withoutStamp(block);
        }
        ASSERT_NE(pageSets[0], pageSets[1]);
    }

    TempProject sources[2];
    TempProject project;
    QString blockPaths[2];
    std::map<QString, QString> pageSets[2];
    QStringList pageOrders[2];
    QByteArray blocks[2];

    // Rounds of one decompile (alternating the two blocks) beside one
    // compile. `checkBlock`: a compiled block must be that of one page set.
    void runRounds(bool checkBlock);
};

void HardeningConcurrency::runRounds(bool checkBlock)
{
    const int rounds = envCount("INITDAT_CONCURRENCY_ROUNDS", 20);
    const QString outPath = project.dir() + QStringLiteral("/out.blk");
    std::map<std::string, int> outcomes;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        QFile::remove(outPath);
        const int set = round % 2;
        QProcess decompile;
        QProcess compile;
        decompile.start(QStringLiteral(INITDAT_CLI_PATH),
                        {QStringLiteral("decompile"), project.path(), blockPaths[set]});
        compile.start(QStringLiteral(INITDAT_CLI_PATH),
                      {QStringLiteral("compile"), project.path(), QStringLiteral("-o"), outPath});
        ASSERT_TRUE(decompile.waitForFinished(60000));
        ASSERT_TRUE(compile.waitForFinished(60000));

        // Never a crash; a failure names its reason.
        ASSERT_EQ(decompile.exitStatus(), QProcess::NormalExit);
        ASSERT_EQ(compile.exitStatus(), QProcess::NormalExit);
        const QString decompileErr = QString::fromUtf8(decompile.readAllStandardError());
        if (decompile.exitCode() == 0) {
            ++outcomes["decompile ok"];
        } else {
            EXPECT_EQ(decompile.exitCode(), 1);
            EXPECT_TRUE(decompileErr.contains(QLatin1String(busyMessage)))
                << decompileErr.toStdString();
            ++outcomes["decompile busy"];
        }
        const QString compileOut = QString::fromUtf8(compile.readAllStandardOutput());
        const QString compileErr = QString::fromUtf8(compile.readAllStandardError());
        if (compile.exitCode() == 0) {
            // The block of one whole page set, never a mix of the two.
            const QByteArray block = withoutStamp(readFile(outPath));
            const bool whole = block == blocks[0] || block == blocks[1];
            if (checkBlock) {
                EXPECT_TRUE(whole) << "the compiled block is that of neither page set; messages: "
                                   << compileOut.toStdString();
            }
            ++outcomes[whole ? "compile ok" : "compile ok, block of neither page set"];
        } else {
            EXPECT_EQ(compile.exitCode(), 1);
            EXPECT_FALSE(QFile::exists(outPath));
            EXPECT_TRUE(compileErr.contains(QLatin1String(busyMessage)) ||
                        compileOut.contains(QLatin1String(readFailureNotice)))
                << compileOut.toStdString() << compileErr.toStdString();
            ++outcomes["compile failed: " + (compileOut.contains(QLatin1String(readFailureNotice))
                                                 ? std::string("read failure notice")
                                                 : std::string("busy"))];
        }

        // The project stays whole and holds one complete page set.
        QStringList order;
        bool readable = false;
        const std::map<QString, QString> pages = readPages(project.path(), &order, &readable);
        ASSERT_TRUE(readable) << prjLastError().toStdString();
        const int expected = decompile.exitCode() == 0 ? set : 1 - set;
        ASSERT_EQ(order, pageOrders[expected]);
        ASSERT_TRUE(pages == pageSets[expected]) << "a half-replaced page set";
    }
    const QString integrity = integrityCheck(project.path());
    if (!integrity.isEmpty()) {
        EXPECT_EQ(integrity.toStdString(), "ok");
    }
    std::cout << "[          ] " << rounds << " rounds:";
    for (const auto &entry : outcomes)
        std::cout << " " << entry.first << " " << entry.second << ";";
    std::cout << std::endl;
}

TEST_F(HardeningConcurrency, CompileAndDecompileAtTheSameTime)
{
    runRounds(false);
}

// The compile reads the page list and every page in store calls of their
// own; a decompile that committed between them would give a block with some
// pages of the old set and some of the new one, reported as a success.
TEST_F(HardeningConcurrency, CompileBesideDecompileGivesTheBlockOfOnePageSet)
{
    runRounds(true);
}

// A store call that cannot get the project within the busy timeout fails
// cleanly: the command exits with 1 and says that the project is busy, and
// the project stays as it was.
TEST_F(HardeningConcurrency, HeldProjectMakesTheCommandFailWithTheBusyMessage)
{
    QStringList orderBefore;
    bool readable = false;
    const std::map<QString, QString> before = readPages(project.path(), &orderBefore, &readable);
    ASSERT_TRUE(readable);
    const int other = pageSets[0] == before ? 1 : 0;

    CliResult run;
    qint64 waitedMs = 0;
    {
        // A write transaction of this process holds the project.
        PrjStoreTransaction hold(project.path());
        ASSERT_TRUE(hold.isActive()) << prjLastError().toStdString();
        QElapsedTimer timer;
        timer.start();
        run = runCli({QStringLiteral("decompile"), project.path(), blockPaths[other]});
        waitedMs = timer.elapsed();
    }
    EXPECT_EQ(run.exitCode, 1) << "out: " << run.out.toStdString()
                               << " err: " << run.err.toStdString();
    EXPECT_TRUE(QString::fromUtf8(run.err).contains(QLatin1String(busyMessage)))
        << run.err.toStdString();
    // It waited for the busy timeout rather than giving up at once.
    EXPECT_GE(waitedMs, 4000);

    QStringList order;
    const std::map<QString, QString> after = readPages(project.path(), &order, &readable);
    ASSERT_TRUE(readable);
    EXPECT_EQ(order, orderBefore);
    EXPECT_TRUE(after == before);
}

} // namespace
