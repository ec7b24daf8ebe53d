/*
 * Implements the shared test fixtures. A TempProject owns a temporary directory and the project
 * file inside it, and each of its methods reaches the library's project store by path, so it keeps
 * no state beyond that path and a validity flag. runCli and runThroughShell start the built
 * command-line host, either directly or under /bin/sh, and collect its exit code, standard output
 * and standard error. The remaining helpers convert bytes to and from hex, read files, zero a
 * block's time stamp, save fuzz seeds, and run SQLite's integrity check on a project file.
 */
#include "testproject.h"

#include "compiler/initdatblkcompiler.h"

#include <prjobjectproperty.h>
#include <prjproject.h>
#include <prjsymboloperator.h>

#include "block/blockformat.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

TempProject::TempProject(const QString &plcType, const QString &plcVersion)
{
    // m_dir is declared before m_path, so the directory exists when the path is built from it.
    // Because of the &&, no project is created when the directory is invalid.
    m_path = m_dir.path() + QStringLiteral("/project.idp");
    m_valid = m_dir.isValid() && createPrjProject(m_path, plcType, plcVersion);
}

bool TempProject::addPage(const QString &name, const QString &text)
{
    return InitDatBlkCompiler::insertDatBlock(m_path, name, text);
}

QString TempProject::pageText(const QString &name) const
{
    QString text;
    if (!InitDatBlkCompiler::getDatBlock(m_path, name, text))
        return QString();
    // A page that reads successfully but has a null text comes back as an empty non-null string.
    // That way only a failed read gives the null string that callers test for.
    return text.isNull() ? QStringLiteral("") : text;
}

QStringList TempProject::pages() const
{
    return getPrjObjectChildren(m_path, PrjInitDataPages);
}

bool TempProject::setPassword(const QString &page, const QString &password, bool enabled)
{
    // An unknown page is refused here, before any property is read or saved.
    if (!pages().contains(page))
        return false;
    PrjObjectProperty property;
    property.getFromPrj(m_path, PrjInitDataPages, page);
    property.setPwd(password);
    property.setPwdEnable(enabled);
    property.saveToPrj(m_path, PrjInitDataPages, page);
    // Success is judged only by the store's last error being empty after the save.
    return prjLastError().isEmpty();
}

bool TempProject::setSymbol(const QString &name, const QString &text)
{
    return setPrjGlobalSymbol(m_path, name, text);
}

CliResult runCli(const QStringList &args, const QByteArray &input, int timeoutMs)
{
    QProcess process;
    process.start(QStringLiteral(INITDAT_CLI_PATH), args);
    CliResult result;
    // When the start fails or times out, the result keeps exitCode -1 and empty output.
    if (!process.waitForStarted(timeoutMs))
        return result;
    if (!input.isEmpty())
        process.write(input);
    // Closing the write channel gives the host end of input, so a command reading standard input
    // does not wait for more.
    process.closeWriteChannel();
    if (!process.waitForFinished(timeoutMs)) {
        // Kill and then wait, so the process is reaped before the QProcess goes out of scope.
        process.kill();
        process.waitForFinished();
        return result;
    }
    // A crash also maps to -1, the same value as a timeout, so it cannot pass for a real exit
    // code.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

CliResult runThroughShell(const QString &script, const QStringList &arguments)
{
    QProcess shell;
    // With sh -c, the word after the script becomes $0, which is the built host, and `arguments`
    // become $1, $2 and so on.
    shell.start(QStringLiteral("/bin/sh"),
                QStringList({QStringLiteral("-c"), script, QStringLiteral(INITDAT_CLI_PATH)}) +
                    arguments);
    CliResult result;
    // There is no waitForStarted here; if the shell fails to start, waitForFinished returns false
    // and the result stays at -1.
    if (!shell.waitForFinished(60000))
        return result;
    result.exitCode = shell.exitStatus() == QProcess::NormalExit ? shell.exitCode() : -1;
    result.out = shell.readAllStandardOutput();
    result.err = shell.readAllStandardError();
    return result;
}

QString hexBytes(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex(' '));
}

QByteArray fromHex(const char *hex)
{
    // For example, "0a ff" becomes "0aff", which decodes to the two bytes 0x0a and 0xff.
    return QByteArray::fromHex(QByteArray(hex).replace(' ', ""));
}

::testing::AssertionResult isOneErrorLine(const CliResult &result)
{
    // "initdat: bad\n" passes. Text with a second line, with no final newline, or with another
    // prefix fails, and stderr is printed.
    if (!result.err.startsWith("initdat: ") || !result.err.endsWith('\n') ||
        result.err.count('\n') != 1)
        return ::testing::AssertionFailure() << "stderr: " << result.err.constData();
    return ::testing::AssertionSuccess();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

void keepFuzzSeed(const char *target, const QString &name, const QByteArray &bytes)
{
    const QString root = qEnvironmentVariable("INITDAT_FUZZ_SEED_DIR");
    if (root.isEmpty())
        return;
    QString fileName;
    // For example, the name "a b/c" becomes "a-b-c". Non-ASCII letters also become '-', so the
    // file name stays ASCII.
    for (const QChar c : name)
        fileName += c.isLetterOrNumber() && c.unicode() < 128 ? c : QLatin1Char('-');
    const QString dir = root + QLatin1Char('/') + QLatin1String(target);
    QDir().mkpath(dir);
    QFile file(dir + QLatin1Char('/') + fileName);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

QByteArray withoutStamp(QByteArray block)
{
    // A block shorter than the end of the stamp area is returned unchanged.
    if (block.size() >= blockformat::stampOffset + blockformat::stampSize)
        block.replace(blockformat::stampOffset, blockformat::stampSize,
                      QByteArray(blockformat::stampSize, '\0'));
    return block;
}

QString integrityCheck(const QString &projectPath)
{
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    // An empty string means the sqlite3 shell is missing, so callers can skip the check instead of
    // failing.
    if (shell.isEmpty())
        return QString();
    QProcess process;
    process.start(shell, {QStringLiteral("-readonly"), projectPath,
                          QStringLiteral("PRAGMA integrity_check;")});
    if (!process.waitForFinished(60000))
        return QStringLiteral("sqlite3 did not finish");
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}
