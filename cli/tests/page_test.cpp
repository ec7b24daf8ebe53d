// initdat page ... end to end: adding, replacing, reading and removing pages,
// byte-exact text, and page passwords.
#include "testproject.h"

#include <prjobjectproperty.h>
#include <prjproject.h>

#include <QFile>

#include <gtest/gtest.h>

namespace {

QString writeFile(const QString &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir + QLatin1Char('/') + name;
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

PrjObjectProperty propertyOf(const TempProject &project, const QString &page)
{
    PrjObjectProperty property;
    property.getFromPrj(project.path(), PrjInitDataPages, page);
    return property;
}

// Texts that must come back byte for byte through add, set and get.
const struct {
    const char *what;
    QByteArray bytes;
} exactTexts[] = {
    {"plain lines", QByteArray("VB0 1, 2\nVW2 16#1234\n")},
    {"no trailing line feed", QByteArray("VB0 1")},
    {"CRLF kept", QByteArray("VB0 1\r\nVB1 2\r\n")},
    {"UTF-8 comment and string", QByteArray("VB0 'ä' // Größe 温度\n")},
    {"inner U+FEFF kept", QByteArray("VB0 1 // \xEF\xBB\xBF\n")},
    {"empty", QByteArray()},
    {"blank lines only", QByteArray("\n\n\n")},
    {"tabs and trailing blanks", QByteArray("VB0\t1  \n  ")},
};

TEST(CliPage, AddFromFileAndStdinGetsBackExactBytes)
{
    TempProject project;
    ASSERT_TRUE(project.isValid());
    // The counter gives each case its own pair of page names, F0 and S0, then F1 and S1, and so
    // on, so earlier cases never clash with later ones.
    int n = 0;
    for (const auto &c : exactTexts) {
        SCOPED_TRACE(c.what);
        const QString fromFile = QStringLiteral("F%1").arg(n);
        const QString fromStdin = QStringLiteral("S%1").arg(n);
        // The file is written byte for byte, with no encoding step, so the empty case and the
        // inner byte order mark reach the host exactly as they are listed.
        const QString file = writeFile(project.dir(), fromFile + QStringLiteral(".txt"), c.bytes);
        ++n;

        // With a file argument, add reads the text from that file and must print nothing on
        // success.
        CliResult result = runCli({"page", "add", project.path(), fromFile, file});
        ASSERT_EQ(result.exitCode, 0) << result.err.constData();
        EXPECT_TRUE(result.out.isEmpty());
        // With no file argument, the same bytes come in on standard input instead.
        result = runCli({"page", "add", project.path(), fromStdin}, c.bytes);
        ASSERT_EQ(result.exitCode, 0) << result.err.constData();

        for (const QString &page : {fromFile, fromStdin}) {
            result = runCli({"page", "get", project.path(), page});
            EXPECT_EQ(result.exitCode, 0);
            EXPECT_TRUE(result.err.isEmpty());
            // Hex strings are compared so that a failing case shows each differing byte, such as a
            // lost carriage return or a missing trailing line feed.
            EXPECT_EQ(hexBytes(result.out), hexBytes(c.bytes));
            // What the library reads is the same text.
            EXPECT_EQ(project.pageText(page).toUtf8(), c.bytes);
        }
    }
}

// The library reads a page without a leading byte order mark, so the host
// stores the text without it and says so, as 'import' does for a page file.
TEST(CliPage, LeadingByteOrderMarkIsDropped)
{
    TempProject project;
    const QByteArray text("VB0 1\r\n");
    const QByteArray dropped(": the leading byte order mark is dropped (it marks the encoding and "
                             "is no part of the page text)\n");
    // The mark comes before the text on standard input, and the warning names the source as
    // "standard input".
    const CliResult added = runCli({"page", "add", project.path(), "A"}, "\xEF\xBB\xBF" + text);
    ASSERT_EQ(added.exitCode, 0);
    EXPECT_EQ(added.err, "initdat: warning: standard input" + dropped);
    // Page B is created empty through the library so that set has an existing page to replace.
    ASSERT_TRUE(project.addPage(QStringLiteral("B"), QString()));
    const QString file = writeFile(project.dir(), QStringLiteral("b.txt"), "\xEF\xBB\xBF" + text);
    const CliResult set = runCli({"page", "set", project.path(), "B", file});
    ASSERT_EQ(set.exitCode, 0);
    // When the text comes from a file, the warning names that file's path in place of "standard
    // input".
    EXPECT_EQ(set.err, "initdat: warning: " + file.toUtf8() + dropped);
    for (const char *page : {"A", "B"}) {
        SCOPED_TRACE(page);
        QByteArray record;
        // The raw record is read through the library, not through get, so the check covers what is
        // actually stored.
        ASSERT_TRUE(getPrjObjectChildContent(project.path(), PrjInitDataPages,
                                             QString::fromLatin1(page), record));
        // Only the end of the record is compared, because the record can hold more than the text
        // before it.
        EXPECT_TRUE(record.endsWith(text));
        EXPECT_FALSE(record.contains("\xEF\xBB\xBF"));
        EXPECT_EQ(runCli({"page", "get", project.path(), page}).out, text);
    }
}

TEST(CliPage, ListInProjectOrder)
{
    TempProject project;
    // Insertion order differs from alphabetical, case-folded and numeric order, so sorted output
    // would fail the check; the name with CJK text also tests UTF-8 output.
    const QStringList names = {"Zeta", "alpha", "Mitte 中", "10"};
    for (const QString &name : names)
        ASSERT_EQ(runCli({"page", "add", project.path(), name, "-"}, "VB0 1").exitCode, 0);
    const CliResult result = runCli({"page", "list", project.path()});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(QString::fromUtf8(result.out), names.join(QLatin1Char('\n')) + QLatin1Char('\n'));

    // A project with no pages lists nothing and still exits with 0.
    TempProject empty;
    const CliResult none = runCli({"page", "list", empty.path()});
    EXPECT_EQ(none.exitCode, 0);
    EXPECT_TRUE(none.out.isEmpty());
}

TEST(CliPage, SetReplacesTextKeepsPlaceAndPassword)
{
    TempProject project;
    ASSERT_TRUE(project.addPage(QStringLiteral("A"), QStringLiteral("VB0 1")));
    ASSERT_TRUE(project.addPage(QStringLiteral("B"), QStringLiteral("VB1 2")));
    ASSERT_TRUE(project.addPage(QStringLiteral("C"), QStringLiteral("VB2 3")));
    // B gets a password first, so the test can show that replacing its text keeps the password.
    ASSERT_TRUE(project.setPassword(QStringLiteral("B"), QStringLiteral("pw"), true));
    // Each exact text in turn replaces B's text, and get must return those same bytes.
    for (const auto &c : exactTexts) {
        SCOPED_TRACE(c.what);
        const CliResult result = runCli({"page", "set", project.path(), "B"}, c.bytes);
        ASSERT_EQ(result.exitCode, 0) << result.err.constData();
        EXPECT_EQ(hexBytes(runCli({"page", "get", project.path(), "B"}).out), hexBytes(c.bytes));
    }
    // After all the replacements B is still between A and C, and its neighbours' texts are
    // untouched.
    EXPECT_EQ(project.pages(), QStringList({"A", "B", "C"}));
    EXPECT_TRUE(propertyOf(project, QStringLiteral("B")).pwdEnable());
    EXPECT_EQ(project.pageText(QStringLiteral("A")), QStringLiteral("VB0 1"));
    EXPECT_EQ(project.pageText(QStringLiteral("C")), QStringLiteral("VB2 3"));
}

TEST(CliPage, RmRemovesOnlyThatPage)
{
    TempProject project;
    ASSERT_TRUE(project.addPage(QStringLiteral("A"), QStringLiteral("VB0 1")));
    ASSERT_TRUE(project.addPage(QStringLiteral("B"), QStringLiteral("VB1 2")));
    const CliResult result = runCli({"page", "rm", project.path(), "A"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(result.out.isEmpty());
    EXPECT_EQ(project.pages(), QStringList({"B"}));
    // The name is free again.
    EXPECT_EQ(runCli({"page", "add", project.path(), "A"}, "VB5 5").exitCode, 0);
    // The re-added A goes at the end, after B, not back into its old first place.
    EXPECT_EQ(project.pages(), QStringList({"B", "A"}));
}

TEST(CliPage, FailuresLeaveTheProjectAsItWas)
{
    TempProject project;
    ASSERT_TRUE(project.addPage(QStringLiteral("A"), QStringLiteral("VB0 1")));
    // The good file holds valid text, so in the cases that use it the failure can only come from
    // the name or the page.
    const QString good = writeFile(project.dir(), QStringLiteral("good.txt"), "VB9 9");
    // A lone byte 0xE4 with nothing after it is not valid UTF-8.
    const QString latin1 = writeFile(project.dir(), QStringLiteral("latin1.txt"), "VB0 '\xE4'");
    const QString missingFile = project.dir() + QStringLiteral("/none.txt");
    const QString p = project.path();
    // For the length case, 128 copies of U+00E4 take two bytes each in UTF-8, which makes 256
    // bytes, one over the limit.
    const struct {
        const char *what;
        QStringList args;
        // errorPart is a piece that the error line must contain, not the whole message.
        const char *errorPart;
    } cases[] = {
        {"duplicate page", {"page", "add", p, "A", good}, "already exists"},
        {"unreadable file", {"page", "add", p, "B", missingFile}, "none.txt"},
        {"not UTF-8", {"page", "add", p, "B", latin1}, "UTF-8"},
        {"not UTF-8 on set", {"page", "set", p, "A", latin1}, "UTF-8"},
        {"empty name", {"page", "add", p, "", good}, "empty"},
        {"line feed in name", {"page", "add", p, "X\nY", good}, "control"},
        {"name over 255 bytes", {"page", "add", p, QString(128, QChar(0xE4)), good}, "255"},
        {"set missing page", {"page", "set", p, "B", good}, "no page named 'B'"},
        {"get missing page", {"page", "get", p, "B"}, "no page named 'B'"},
        {"rm missing page", {"page", "rm", p, "B"}, "no page named 'B'"},
        {"password missing page", {"page", "password", p, "B", "--off"}, "no page named 'B'"},
        {"set unreadable file", {"page", "set", p, "A", missingFile}, "none.txt"},
    };
    // Each case must exit with 1, write exactly one error line and nothing to standard output, and
    // leave page A with its name and text as before.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const CliResult result = runCli(c.args);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_TRUE(isOneErrorLine(result));
        EXPECT_TRUE(result.err.contains(c.errorPart)) << result.err.constData();
        EXPECT_TRUE(result.out.isEmpty());
        EXPECT_EQ(project.pages(), QStringList({"A"}));
        EXPECT_EQ(project.pageText(QStringLiteral("A")), QStringLiteral("VB0 1"));
    }
}

TEST(CliPage, NameOfExactly255BytesIsAccepted)
{
    TempProject project;
    // 127 copies of U+00E4 take 254 bytes in UTF-8, and the 'x' adds one more, which gives exactly
    // 255.
    const QString name = QString(127, QChar(0xE4)) + QLatin1Char('x');
    ASSERT_EQ(name.toUtf8().size(), 255);
    EXPECT_EQ(runCli({"page", "add", project.path(), name}, "VB0 1").exitCode, 0);
    EXPECT_EQ(project.pages(), QStringList({name}));
}

TEST(CliPage, GetOfDamagedRecordFails)
{
    TempProject project;
    ASSERT_TRUE(project.addPage(QStringLiteral("A"), QStringLiteral("VB0 1")));
    // A text array that claims more bytes than the record holds.
    ASSERT_TRUE(savePrjObjectChildContent(project.path(), PrjInitDataPages, QStringLiteral("A"),
                                          fromHex("00000001 00 00000010 5642")));
    // Get must refuse the damaged record with a single error line and write no partial text to
    // standard output.
    const CliResult result = runCli({"page", "get", project.path(), "A"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(isOneErrorLine(result));
    EXPECT_TRUE(result.out.isEmpty());
}

TEST(CliPagePassword, SetFromStdinEnablesAndIsNeverShown)
{
    TempProject project;
    ASSERT_TRUE(project.addPage(QStringLiteral("A"), QStringLiteral("VB0 1")));
    ASSERT_TRUE(project.addPage(QStringLiteral("B"), QStringLiteral("VB1 1")));
    // The stored field holds what the library must keep after the host has cut the input down to
    // its first line.
    const struct {
        const char *what;
        QByteArray input;
        QString stored;
    } cases[] = {
        {"line feed stripped", "Ses1\n", QStringLiteral("Ses1")},
        {"CRLF stripped", "ab\r\n", QStringLiteral("ab")},
        {"no line feed", "xyz", QStringLiteral("xyz")},
        {"only the first line", "fir\nsecond\n", QStringLiteral("fir")},
        {"blanks kept", " ab \n", QStringLiteral(" ab ")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Standard input here is a pipe, so the host reads the password once, with no retype.
        const CliResult result = runCli({"page", "password", project.path(), "A"}, c.input);
        ASSERT_EQ(result.exitCode, 0) << result.err.constData();
        EXPECT_TRUE(result.out.isEmpty());
        // Not a terminal: no prompt.
        EXPECT_TRUE(result.err.isEmpty());
        PrjObjectProperty property = propertyOf(project, QStringLiteral("A"));
        EXPECT_TRUE(property.pwdEnable());
        EXPECT_EQ(property.pwd(), c.stored);
        // Setting A's password must not touch B.
        EXPECT_FALSE(propertyOf(project, QStringLiteral("B")).pwdEnable());

        // The secret is compared as UTF-8 bytes, because that is how the host's output is
        // captured.
        const QByteArray secret = c.stored.toUtf8();
        // None of info, list or get may show the password, either on standard output or on
        // standard error.
        for (const QStringList &args :
             {QStringList{"info", project.path()}, QStringList{"page", "list", project.path()},
              QStringList{"page", "get", project.path(), "A"}}) {
            const CliResult shown = runCli(args);
            EXPECT_EQ(shown.exitCode, 0);
            EXPECT_FALSE(shown.out.contains(secret)) << shown.out.constData();
            EXPECT_FALSE(shown.err.contains(secret));
        }
        // Info reports the count of protected pages followed by their names, and never the
        // password itself.
        EXPECT_TRUE(runCli({"info", project.path()}).out.endsWith("Pages with a password: 1\nA\n"));
    }
}

TEST(CliPagePassword, OffDisables)
{
    TempProject project;
    ASSERT_TRUE(project.addPage(QStringLiteral("A"), QStringLiteral("VB0 1")));
    ASSERT_TRUE(project.setPassword(QStringLiteral("A"), QStringLiteral("pw"), true));
    const CliResult result = runCli({"page", "password", project.path(), "A", "--off"});
    EXPECT_EQ(result.exitCode, 0) << result.err.constData();
    EXPECT_FALSE(propertyOf(project, QStringLiteral("A")).pwdEnable());
    // With the password off, the count is 0 and no page names follow it.
    EXPECT_TRUE(runCli({"info", project.path()}).out.endsWith("Pages with a password: 0\n"));
}

TEST(CliPagePassword, EmptyOrMissingPasswordRefused)
{
    TempProject project;
    ASSERT_TRUE(project.addPage(QStringLiteral("A"), QStringLiteral("VB0 1")));
    // The refused inputs are: empty input, a bare line feed, a bare CRLF, bytes that are not
    // UTF-8, and a 5000-byte line.
    for (const QByteArray &input : {QByteArray(), QByteArray("\n"), QByteArray("\r\n"),
                                    QByteArray("\xFF\xFE\n"), QByteArray(5000, 'a') + '\n'}) {
        // The input is shown in hex in the trace, because some of these inputs cannot be printed.
        SCOPED_TRACE(hexBytes(input).toStdString());
        const CliResult result = runCli({"page", "password", project.path(), "A"}, input);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_TRUE(isOneErrorLine(result));
        // A had no password before, and each refused input must leave it that way.
        EXPECT_FALSE(propertyOf(project, QStringLiteral("A")).pwdEnable());
    }
}

} // namespace
