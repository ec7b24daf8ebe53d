// The reports of check and compile for editors, code scanning and CI: byte
// columns, the SARIF log and the GitLab report, fingerprints that survive
// moved lines, one document also when a command stops early, and check of an
// exported project directory.
#include "testproject.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString writeFile(const QString &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir + QLatin1Char('/') + name;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

QJsonValue parse(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString() << "\n"
                                                     << bytes.constData();
    return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
}

// Runs initdat in `dir`, for names relative to where the command runs.
CliResult runIn(const QString &dir, const QStringList &arguments)
{
    return runThroughShell(QStringLiteral("cd \"$1\" && shift && exec \"$0\" \"$@\""),
                           QStringList{dir} + arguments);
}

QJsonObject sarifRun(const QByteArray &log)
{
    return parse(log).toObject().value("runs").toArray().at(0).toObject();
}

QJsonArray sarifResults(const QByteArray &log)
{
    return sarifRun(log).value("results").toArray();
}

QStringList sarifFingerprints(const QByteArray &log)
{
    QStringList fingerprints;
    for (const QJsonValue &result : sarifResults(log)) {
        fingerprints.append(result.toObject()
                                .value("partialFingerprints")
                                .toObject()
                                .value("initdatLineHash/v1")
                                .toString());
    }
    return fingerprints;
}

// The page faults at the token after non-ASCII text: the gcc column counts
// UTF-8 bytes, as Vim's quickfix and Emacs read it; JSON keeps the UTF-16
// column and adds the byte column; SARIF gives UTF-16 columns and says so.
TEST(CliReport, ColumnsAfterNonAsciiText)
{
    struct Case {
        const char *name;
        QByteArray line; // its fault is the token 1.5.2
        int utf16Column;
        int byteColumn;
    };
    const Case cases[] = {
        {"ascii", "VB0 'ab', 1.5.2\n", 11, 11},
        {"two-byte", "VB0 '\xc3\xa9', 1.5.2\n", 10, 11},
        {"emoji", "VB0 '\xf0\x9f\x98\x80', 1.5.2\n", 11, 13},
        {"both", "VB0 '\xc3\xa9\xf0\x9f\x98\x80', 1.5.2\n", 12, 15},
    };
    QTemporaryDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString page = writeFile(dir.path(), QStringLiteral("p.txt"), "// x\n" + c.line);
        const CliResult gcc = runCli({"check", page});
        EXPECT_EQ(gcc.exitCode, 1);
        EXPECT_EQ(QString::fromUtf8(gcc.out),
                  QStringLiteral("%1:2:%2: error: ERROR 2772:Illegal syntax for the Data Page "
                                 "entry.\n")
                      .arg(page)
                      .arg(c.byteColumn));
        const QJsonObject json = parse(runCli({"check", "--format", "json", page}).out)
                                     .toObject()
                                     .value("diagnostics")
                                     .toArray()
                                     .at(0)
                                     .toObject();
        EXPECT_EQ(json.value("column").toInt(), c.utf16Column);
        EXPECT_EQ(json.value("byteColumn").toInt(), c.byteColumn);
        const QByteArray log = runCli({"check", "--format", "sarif", page}).out;
        EXPECT_EQ(sarifRun(log).value("columnKind").toString(), QStringLiteral("utf16CodeUnits"));
        const QJsonObject region = sarifResults(log)
                                       .at(0)
                                       .toObject()
                                       .value("locations")
                                       .toArray()
                                       .at(0)
                                       .toObject()
                                       .value("physicalLocation")
                                       .toObject()
                                       .value("region")
                                       .toObject();
        EXPECT_EQ(region.value("startLine").toInt(), 2);
        EXPECT_EQ(region.value("startColumn").toInt(), c.utf16Column);
        EXPECT_EQ(region.value("endColumn").toInt(), c.utf16Column + 5);
    }
}

// Every result names a rule of the driver by id and index, its page file
// relative to SRCROOT (the directory the check ran in, also for a file
// given by its absolute path), and its line and column.
TEST(CliReport, SarifRulesAndLocations)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub dir")));
    writeFile(dir.path(), QStringLiteral("sub dir/a.txt"), "VB0 1\nVB1 1.5.2\nfoo 1\n");
    const QString b = writeFile(dir.path(), QStringLiteral("b.txt"), "VB200 1\n");
    const CliResult result = runIn(
        dir.path(), {"check", "--format", "sarif", "--plc", "GENERIC:100", "sub dir/a.txt", b});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.err.isEmpty()) << result.err.constData();
    const QJsonObject log = parse(result.out).toObject();
    EXPECT_EQ(log.value("version").toString(), QStringLiteral("2.1.0"));
    EXPECT_FALSE(log.value("$schema").toString().isEmpty());
    const QJsonObject run = log.value("runs").toArray().at(0).toObject();
    const QJsonObject driver = run.value("tool").toObject().value("driver").toObject();
    EXPECT_EQ(driver.value("name").toString(), QStringLiteral("initdat"));
    EXPECT_EQ(driver.value("version").toString(),
              QString::fromUtf8(runCli({"--version"}).out).trimmed().section(' ', -1));
    EXPECT_FALSE(driver.value("informationUri").toString().isEmpty());
    const QJsonArray rules = driver.value("rules").toArray();
    const QString root = run.value("originalUriBaseIds")
                             .toObject()
                             .value("SRCROOT")
                             .toObject()
                             .value("uri")
                             .toString();
    EXPECT_TRUE(root.startsWith("file:///") && root.endsWith('/')) << root.toStdString();

    struct Expected {
        const char *rule;
        const char *uri;
        int line;
        int column;
    };
    const Expected expected[] = {
        {"ERROR2772", "sub%20dir/a.txt", 2, 5},
        {"ERROR2779", "sub%20dir/a.txt", 3, 1},
        {"ERROR2771", "b.txt", 1, 1},
    };
    const QJsonArray results = run.value("results").toArray();
    ASSERT_EQ(results.size(), int(std::size(expected))) << result.out.constData();
    for (int i = 0; i < results.size(); ++i) {
        SCOPED_TRACE(i);
        const QJsonObject r = results.at(i).toObject();
        EXPECT_EQ(r.value("ruleId").toString(), QString::fromLatin1(expected[i].rule));
        const QJsonObject rule = rules.at(r.value("ruleIndex").toInt(-1)).toObject();
        EXPECT_EQ(rule.value("id").toString(), r.value("ruleId").toString());
        EXPECT_TRUE(rule.value("fullDescription")
                        .toObject()
                        .value("text")
                        .toString()
                        .startsWith("ERROR " + r.value("ruleId").toString().mid(5) + ':'));
        EXPECT_EQ(r.value("level").toString(), QStringLiteral("error"));
        const QJsonObject location =
            r.value("locations").toArray().at(0).toObject().value("physicalLocation").toObject();
        const QJsonObject artifact = location.value("artifactLocation").toObject();
        EXPECT_EQ(artifact.value("uri").toString(), QString::fromLatin1(expected[i].uri));
        EXPECT_EQ(artifact.value("uriBaseId").toString(), QStringLiteral("SRCROOT"));
        EXPECT_EQ(location.value("region").toObject().value("startLine").toInt(), expected[i].line);
        EXPECT_EQ(location.value("region").toObject().value("startColumn").toInt(),
                  expected[i].column);
    }
    const QJsonArray notices = run.value("invocations")
                                   .toArray()
                                   .at(0)
                                   .toObject()
                                   .value("toolExecutionNotifications")
                                   .toArray();
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices.at(0).toObject().value("message").toObject().value("text").toString(),
              QStringLiteral("Block Size = 0 (bytes), 3 errors."));
}

// A re-run gives the same fingerprints when lines move, a different one when
// the faulty line changes, and two equal faulty lines keep two.
TEST(CliReport, FingerprintsFollowTheLineNotItsNumber)
{
    QTemporaryDir dir;
    const auto check = [&](const QByteArray &text, const char *format) {
        writeFile(dir.path(), QStringLiteral("p.txt"), text);
        return runIn(dir.path(), {"check", "--format", format, "p.txt"}).out;
    };
    const QStringList before = sarifFingerprints(check("VB0 1\nVB1 x\nVB2 x\n", "sarif"));
    ASSERT_EQ(before.size(), 2);
    EXPECT_NE(before[0], before[1]) << "two equal faulty lines are two alerts";
    EXPECT_EQ(before[0].size(), 32);

    const QStringList moved =
        sarifFingerprints(check("// new comment\n\nVB0 1\nVB1 x\nVB2 x\n", "sarif"));
    EXPECT_EQ(moved, before);
    const QStringList changed = sarifFingerprints(check("VB0 1\nVB1 y\nVB2 x\n", "sarif"));
    ASSERT_EQ(changed.size(), 2);
    EXPECT_NE(changed[0], before[0]);

    // GitLab's fingerprints are the same, with the description, rule, path
    // and line of each issue.
    const QJsonArray issues = parse(check("VB0 1\nVB1 x\nVB2 x\n", "gitlab")).toArray();
    ASSERT_EQ(issues.size(), 2);
    for (int i = 0; i < 2; ++i) {
        const QJsonObject issue = issues.at(i).toObject();
        EXPECT_EQ(issue.value("fingerprint").toString(), before[i]);
        EXPECT_EQ(issue.value("check_name").toString(), QStringLiteral("ERROR2779"));
        EXPECT_EQ(issue.value("description").toString(),
                  QStringLiteral("ERROR 2779:Undefined global symbol."));
        EXPECT_EQ(issue.value("severity").toString(), QStringLiteral("major"));
        const QJsonObject location = issue.value("location").toObject();
        EXPECT_EQ(location.value("path").toString(), QStringLiteral("p.txt"));
        EXPECT_EQ(location.value("lines").toObject().value("begin").toInt(), i + 2);
    }
    EXPECT_EQ(parse(check("VB0 1\n", "gitlab")).toArray().size(), 0);
}

// The notices of a document, whatever its form: JSON's notices, the SARIF
// invocation's notifications, the descriptions of GitLab's issues.
QStringList documentNotices(const QByteArray &bytes, const QString &format)
{
    QStringList notices;
    const QJsonValue document = parse(bytes);
    if (format == QLatin1String("json")) {
        for (const QJsonValue &notice : document.toObject().value("notices").toArray())
            notices.append(notice.toString());
    } else if (format == QLatin1String("sarif")) {
        const QJsonObject run = document.toObject().value("runs").toArray().at(0).toObject();
        const QJsonObject invocation = run.value("invocations").toArray().at(0).toObject();
        EXPECT_FALSE(invocation.value("executionSuccessful").toBool(true));
        for (const QJsonValue &n : invocation.value("toolExecutionNotifications").toArray())
            notices.append(n.toObject().value("message").toObject().value("text").toString());
    } else {
        for (const QJsonValue &issue : document.toArray())
            notices.append(issue.toObject().value("description").toString());
    }
    return notices;
}

// A command that stops before it compiles, or cannot write the block, still
// writes one document whose notices carry the reason; the reason is also
// the one line on standard error.
TEST(CliReport, OneDocumentWhenTheCommandStops)
{
    QTemporaryDir dir;
    const QString d = dir.path();
    writeFile(d, QStringLiteral("latin1.txt"), "VB0 1\nVB1 2 // \xff\n");
    writeFile(d, QStringLiteral("ok.txt"), "VB0 1\n");
    writeFile(d, QStringLiteral("bad.csv"), "name,text,comment\n1bad,2,\n");
    writeFile(d, QStringLiteral("truncated.idp"), QByteArray("SQLite format 3\0", 16));
    TempProject project(QStringLiteral("GENERIC"), QStringLiteral("100"));
    ASSERT_TRUE(project.addPage(QStringLiteral("A"), QStringLiteral("VB0 1")));

    struct Case {
        const char *name;
        QStringList arguments;
        QString reason; // the start of the reason
    };
    const Case cases[] = {
        {"missing page file", {"check", "missing.txt"}, "missing.txt: cannot read"},
        {"not UTF-8", {"check", "ok.txt", "latin1.txt"}, "latin1.txt:2: not valid UTF-8"},
        {"bad symbols", {"check", "--symbols", "bad.csv", "ok.txt"}, "bad.csv:2: "},
        {"missing project", {"compile", "missing.idp"}, "missing.idp: no such project file"},
        {"truncated project", {"compile", "truncated.idp"}, "truncated.idp"},
        {"missing directory",
         {"compile", project.path(), "-o", "nodir/x.blk"},
         "nodir/x.blk: cannot write the block: "},
    };
    for (const Case &c : cases) {
        for (const QString format : {"json", "sarif", "gitlab"}) {
            SCOPED_TRACE(std::string(c.name) + " " + format.toStdString());
            const CliResult result = runIn(d, c.arguments + QStringList{"--format", format});
            EXPECT_EQ(result.exitCode, 1);
            const QStringList notices = documentNotices(result.out, format);
            ASSERT_FALSE(notices.isEmpty()) << result.out.constData();
            EXPECT_TRUE(notices.last().startsWith(c.reason)) << notices.last().toStdString();
            EXPECT_EQ(result.err, "initdat: " + notices.last().toUtf8() + '\n');
        }
    }
}

// An exported project is checked as one project: the manifest's page order
// and PLC, its symbols.csv; page files are named by the directory as given.
TEST(CliReport, CheckAnExportedProject)
{
    TempProject project(QStringLiteral("GENERIC"), QStringLiteral("100"));
    ASSERT_TRUE(project.setSymbol(QStringLiteral("Limit"), QStringLiteral("7")));
    ASSERT_TRUE(project.addPage(QStringLiteral("B"), QStringLiteral("VB0 Limit\nVB100 1")));
    ASSERT_TRUE(
        project.addPage(QStringLiteral("A"), QString::fromUtf8("// a\nVB4 '\xc3\xa9', 1.5.2")));
    const CliResult exported = runIn(project.dir(), {"export", "project.idp", "plant"});
    ASSERT_EQ(exported.exitCode, 0) << exported.err.constData();

    // What compile reports for the project, with page names for files.
    const CliResult compiled = runCli({"compile", project.path(), "--format", "json"});
    const CliResult checked = runIn(project.dir(), {"check", "--format", "json", "plant"});
    EXPECT_EQ(checked.exitCode, 1) << checked.err.constData();
    const QJsonArray expected = parse(compiled.out).toObject().value("diagnostics").toArray();
    const QJsonArray actual = parse(checked.out).toObject().value("diagnostics").toArray();
    ASSERT_EQ(actual.size(), 2) << checked.out.constData();
    ASSERT_EQ(expected.size(), 2) << compiled.out.constData();
    for (int i = 0; i < 2; ++i) {
        QJsonObject a = actual.at(i).toObject();
        QJsonObject e = expected.at(i).toObject();
        const QString file = a.value("file").toString();
        EXPECT_TRUE(
            file.startsWith(QStringLiteral("plant/pages/") + e.value("page").toString() + '-'))
            << file.toStdString();
        for (const char *key : {"file", "page"}) {
            a.remove(key);
            e.remove(key);
        }
        EXPECT_EQ(a, e);
    }
    // VB100 is beyond the 100 bytes of the manifest's PLC; the column of
    // 1.5.2 after the two bytes of the e with its accent.
    EXPECT_EQ(actual.at(0).toObject().value("code").toInt(), 2771);
    EXPECT_EQ(actual.at(1).toObject().value("column").toInt(), 10);
    EXPECT_EQ(actual.at(1).toObject().value("byteColumn").toInt(), 11);

    // The same directory as a SARIF log names the files relative to the
    // current directory; a page list that is not the manifest's is a fault
    // of the export, reported as a document.
    const QByteArray log = runIn(project.dir(), {"check", "--format", "sarif", "plant/"}).out;
    EXPECT_TRUE(sarifResults(log)
                    .at(0)
                    .toObject()
                    .value("locations")
                    .toArray()
                    .at(0)
                    .toObject()
                    .value("physicalLocation")
                    .toObject()
                    .value("artifactLocation")
                    .toObject()
                    .value("uri")
                    .toString()
                    .startsWith("plant/pages/B-"))
        << log.constData();
    writeFile(project.dir(), QStringLiteral("plant/pages/stray.txt"), "VB0 1\n");
    const CliResult stray = runIn(project.dir(), {"check", "--format", "json", "plant"});
    EXPECT_EQ(stray.exitCode, 1);
    EXPECT_TRUE(documentNotices(stray.out, QStringLiteral("json")).value(0).contains("stray.txt"))
        << stray.out.constData();

    // The export brings its PLC and symbols: --plc and --symbols are refused.
    const CliResult plc = runIn(project.dir(), {"check", "--plc", "GENERIC:100", "plant"});
    EXPECT_EQ(plc.exitCode, 2);
    EXPECT_TRUE(plc.out.isEmpty());
}

// A project whose page record is damaged: after the compile's notice, the
// page whose record it is, in every report form.
TEST(CliReport, DamagedPageRecordNamesThePage)
{
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (shell.isEmpty())
        GTEST_SKIP() << "the sqlite3 shell is needed";
    TempProject project(QStringLiteral("GENERIC"), QStringLiteral("100"));
    ASSERT_TRUE(project.addPage(QStringLiteral("A"), QStringLiteral("VB1 1")));
    ASSERT_TRUE(project.addPage(QStringLiteral("B"), QStringLiteral("VB2 1")));
    QProcess sql;
    sql.start(shell, {project.path(), "UPDATE objects SET content = x'01' WHERE name = 'B'"});
    ASSERT_TRUE(sql.waitForFinished(60000));
    ASSERT_EQ(sql.exitCode(), 0);
    const QByteArray reason =
        (project.path() + QStringLiteral(": the record of page 'B' is damaged")).toUtf8();
    for (const char *format : {"list", "gcc"}) {
        SCOPED_TRACE(format);
        const CliResult result = runCli({"compile", project.path(), "--format", format});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_TRUE(result.err.endsWith("process aborts.\ninitdat: " + reason + '\n'))
            << result.err.constData();
    }
    // map and diff compile the project in memory and say the same.
    for (const QStringList &arguments : {QStringList{"map", project.path()},
                                         QStringList{"diff", project.path(), project.path()}}) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const CliResult result = runCli(arguments);
        EXPECT_NE(result.exitCode, 0);
        EXPECT_TRUE(result.err.endsWith("initdat: " + reason + '\n')) << result.err.constData();
    }
    for (const QString format : {"json", "sarif", "gitlab"}) {
        SCOPED_TRACE(format.toStdString());
        const CliResult result = runCli({"compile", project.path(), "--format", format});
        EXPECT_EQ(result.exitCode, 1);
        const QStringList notices = documentNotices(result.out, format);
        ASSERT_EQ(notices.size(), 2) << result.out.constData();
        EXPECT_TRUE(notices[0].endsWith("process aborts.")) << notices[0].toStdString();
        EXPECT_EQ(notices[1].toUtf8(), reason);
    }
}

} // namespace
