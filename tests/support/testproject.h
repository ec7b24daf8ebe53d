// Fixtures shared by the tests: a project file in a temporary directory, and
// running the command-line host.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

class TempProject
{
public:
    // Creates "project.idp" in a fresh temporary directory. "GENERIC" with a
    // decimal version gives a V memory of that many bytes.
    explicit TempProject(const QString &plcType = QStringLiteral("GENERIC"),
                         const QString &plcVersion = QStringLiteral("65536"));

    QString path() const { return m_path; }
    QString dir() const { return m_dir.path(); }
    bool isValid() const { return m_valid; }

    // Adds a page at the end of the project; false when the store refused it.
    bool addPage(const QString &name, const QString &text);
    // The page's text, or a null string when it cannot be read.
    QString pageText(const QString &name) const;
    QStringList pages() const;
    bool setPassword(const QString &page, const QString &password, bool enabled = true);
    bool setSymbol(const QString &name, const QString &text);

private:
    QTemporaryDir m_dir;
    QString m_path;
    bool m_valid = false;
};

struct CliResult {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs the built `initdat` with the arguments and standard input; waits up to
// `timeoutMs`.
CliResult runCli(const QStringList &args, const QByteArray &input = QByteArray(),
                 int timeoutMs = 60000);

// Hex text of bytes ("0a ff 12") for readable failure messages.
QString hexBytes(const QByteArray &bytes);
// Bytes from hex text; blanks between pairs are ignored.
QByteArray fromHex(const char *hex);

// Success when the command wrote exactly one line to standard error, starting
// "initdat: ".
// Runs a /bin/sh script in which "$0" is the built initdat and "$1", "$2",
// ... are `arguments`; for what QProcess cannot pass: bytes that are not
// UTF-8, process limits, pipes between two runs.
CliResult runThroughShell(const QString &script, const QStringList &arguments);

::testing::AssertionResult isOneErrorLine(const CliResult &result);

// The file's bytes; empty when it cannot be read.
QByteArray readFile(const QString &path);

// When INITDAT_FUZZ_SEED_DIR is set, writes `bytes` to the file
// DIR/TARGET/NAME (NAME reduced to letters, digits and '-'), so that the
// cases of a test table seed the fuzz corpus of TARGET (fuzz/seed.sh). Does
// nothing otherwise.
void keepFuzzSeed(const char *target, const QString &name, const QByteArray &bytes);

// The block with its time stamp area zeroed: two compiles of the same pages
// differ only there.
QByteArray withoutStamp(QByteArray block);

// "ok" from SQLite's own integrity check of the project file, when the
// sqlite3 shell is installed; empty otherwise.
QString integrityCheck(const QString &projectPath);
