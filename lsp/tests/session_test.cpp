// The session as a client sees it: lifecycle, errors for what cannot be
// served, and diagnostics that follow every edit, for a page file alone and
// for the pages of an exported project.
#include "lspsession.h"

#include "workflows/exchange/manifest.h"
#include "workflows/exchange/pagefilename.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

int errorCode(const QJsonObject &response)
{
    return response.value("error").toObject().value("code").toInt();
}

// An exported project of the given pages (name, text) and symbols CSV.
QString writeExport(const QString &root, const QList<QPair<QString, QString>> &pages,
                    const QByteArray &symbolsCsv)
{
    initdat::ExportedProject project;
    project.plcType = "GENERIC";
    project.plcVersion = "1024";
    for (const auto &page : pages) {
        initdat::ExportedPage exported;
        exported.name = page.first;
        exported.file = initdat::pageFileName(page.first); // "pages/NAME-HASH.txt"
        exported.text = page.second;
        writeFile(root + "/" + exported.file, page.second.toUtf8());
        project.pages.append(exported);
    }
    writeFile(root + "/initdat-manifest.txt", initdat::writeManifest(project));
    writeFile(root + "/symbols.csv", symbolsCsv);
    return root;
}

QString pagePath(const QString &root, const QString &name)
{
    return root + "/" + initdat::pageFileName(name);
}

TEST(LspSession, LifecycleAndProtocolErrors)
{
    TestClient client;
    EXPECT_EQ(errorCode(client.request("textDocument/hover", {})), lsp::ServerNotInitialized);
    client.initialize();
    const QJsonObject again = client.request("initialize", {{"capabilities", QJsonObject()}});
    EXPECT_EQ(errorCode(again), lsp::InvalidRequest);
    EXPECT_EQ(errorCode(client.request("no/suchMethod", {})), lsp::MethodNotFound);

    client.sendBody("{\"jsonrpc\": \"2.0\", \"id\": 7, \"method\": ");
    ASSERT_FALSE(client.responses.isEmpty());
    EXPECT_EQ(errorCode(client.responses.takeLast()), lsp::ParseError);
    client.sendBody("[1, 2]");
    EXPECT_EQ(errorCode(client.responses.takeLast()), lsp::InvalidRequest);
    client.sendBody("{\"jsonrpc\": \"2.0\", \"id\": 8, \"method\": \"x\xff\xfe\"}");
    ASSERT_FALSE(client.responses.isEmpty()); // an answer, whatever the bytes
    client.responses.clear();

    const QJsonObject shutdown = client.request("shutdown", {});
    EXPECT_TRUE(shutdown.contains("result"));
    EXPECT_TRUE(shutdown.value("result").isNull());
    EXPECT_EQ(errorCode(client.request("textDocument/hover", {})), lsp::InvalidRequest);
    EXPECT_FALSE(client.server.finished());
    client.notify("exit", {});
    EXPECT_TRUE(client.server.finished());
    EXPECT_EQ(client.server.exitCode(), 0);
}

TEST(LspSession, ExitWithoutShutdownFails)
{
    TestClient client;
    client.initialize();
    client.notify("exit", {});
    EXPECT_TRUE(client.server.finished());
    EXPECT_EQ(client.server.exitCode(), 1);
}

TEST(LspSession, PageFileDiagnosticsFollowEdits)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/alone.txt";
    TestClient client;
    client.initialize({{"plc", "GENERIC:16"}});
    // "ü" is one UTF-16 unit: the range counts units, not bytes.
    client.open(path, "VB0 1, 2 // ü\nVW2 16#1FFFF\nVB20 1\n");
    const QJsonArray diagnostics = client.diagnosticsOf(path);
    ASSERT_EQ(diagnostics.size(), 2);
    const QJsonObject wide = diagnostics.at(0).toObject();
    EXPECT_EQ(wide.value("code").toInt(), 2773);
    EXPECT_EQ(wide.value("message").toString(),
              "ERROR 2773:The value is the wrong size for the address specified.");
    EXPECT_EQ(wide.value("range").toObject(), lsp::toJson(lsp::lineRange(1, 4, 12)));
    EXPECT_EQ(diagnostics.at(1).toObject().value("code").toInt(), 2771);

    client.change(path, lsp::lineRange(1, 4, 12), "16#1FFF");
    ASSERT_EQ(client.diagnosticsOf(path).size(), 1);
    client.change(path, lsp::lineRange(2, 2, 4), "9");
    EXPECT_TRUE(client.diagnosticsOf(path).isEmpty());

    // Closing a page file alone clears what was shown for it.
    client.change(path, lsp::lineRange(0, 0, 0), "junk ");
    EXPECT_FALSE(client.diagnosticsOf(path).isEmpty());
    client.notify("textDocument/didClose",
                  {{"textDocument", QJsonObject{{"uri", client.uri(path)}}}});
    EXPECT_TRUE(client.diagnosticsOf(path).isEmpty());
}

TEST(LspSession, ExportedProjectChecksAllPagesAndSymbols)
{
    QTemporaryDir dir;
    const QString root =
        writeExport(dir.path() + "/export", {{"DATA1", "VW0 1\nSpeed 5\n"}, {"DATA2", "VB1 7\n"}},
                    "name,text,comment\nSpeed,VW10,motor speed\n");
    const QString first = pagePath(root, "DATA1");
    const QString second = pagePath(root, "DATA2");
    TestClient client;
    client.initialize();
    client.open(second, "VB1 7\n");
    // VB1 is the second byte of VW0 on the other page: both places are shown.
    ASSERT_EQ(client.diagnosticsOf(first).size(), 1);
    ASSERT_EQ(client.diagnosticsOf(second).size(), 1);
    EXPECT_EQ(client.diagnosticsOf(second).at(0).toObject().value("code").toInt(), 2770);

    // The open buffer wins over the file: moving the byte clears both pages
    // with one notification each.
    const int before = client.publishCount;
    client.change(second, lsp::lineRange(0, 2, 3), "4");
    EXPECT_TRUE(client.diagnosticsOf(first).isEmpty());
    EXPECT_TRUE(client.diagnosticsOf(second).isEmpty());
    EXPECT_EQ(client.publishCount - before, 2);

    // An open symbols.csv wins too: without Speed the first page fails.
    const QString symbols = root + "/symbols.csv";
    client.open(symbols, "name,text,comment\nSlow,VW10,\n");
    ASSERT_EQ(client.diagnosticsOf(first).size(), 1);
    EXPECT_EQ(client.diagnosticsOf(first).at(0).toObject().value("code").toInt(), 2779);

    // A malformed symbols.csv is shown on its own line.
    client.change(symbols, lsp::lineRange(1, 0, 4), "1bad");
    const QJsonArray csv = client.diagnosticsOf(symbols);
    ASSERT_EQ(csv.size(), 1);
    EXPECT_EQ(csv.at(0)
                  .toObject()
                  .value("range")
                  .toObject()
                  .value("start")
                  .toObject()
                  .value("line")
                  .toInt(),
              1);
}

TEST(LspSession, ProjectFilesChangedOnDiskAreReadAgain)
{
    QTemporaryDir dir;
    const QString root =
        writeExport(dir.path() + "/export", {{"DATA1", "VB0 1\n"}}, "name,text,comment\n");
    const QString page = pagePath(root, "DATA1");
    TestClient client;
    client.initialize();
    client.open(page, "VB0 Limit\n");
    ASSERT_EQ(client.diagnosticsOf(page).size(), 1);
    writeFile(root + "/symbols.csv", "name,text,comment\nLimit,100,\n");
    client.notify("workspace/didChangeWatchedFiles",
                  {{"changes", QJsonArray{QJsonObject{{"uri", client.uri(root + "/symbols.csv")},
                                                      {"type", 2}}}}});
    EXPECT_TRUE(client.diagnosticsOf(page).isEmpty());
}

TEST(LspSession, HugeAndBrokenDocumentsGetAnswers)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/huge.txt";
    TestClient client;
    client.initialize();
    // 10 MB of lines that each fail: the diagnostics are bounded, and the
    // server still answers afterwards.
    QString text;
    const QString line =
        QStringLiteral("this line is not a data page line at all, no, not at all\n");
    while (text.size() < 10 * 1000 * 1000)
        text += line;
    client.open(path, text);
    const QJsonArray diagnostics = client.diagnosticsOf(path);
    EXPECT_EQ(diagnostics.size(), lsp::maxDiagnostics + 1);
    EXPECT_TRUE(diagnostics.last().toObject().value("message").toString().startsWith(
        QString::number(text.count('\n') - lsp::maxDiagnostics) + " more errors"));
    const QJsonObject hover = client.request(
        "textDocument/hover", {{"textDocument", QJsonObject{{"uri", client.uri(path)}}},
                               {"position", lsp::toJson(lsp::Position{0, 0})}});
    EXPECT_TRUE(hover.contains("result"));

    // A change whose range is malformed is refused and the text stays.
    client.notify("textDocument/didChange",
                  {{"textDocument", QJsonObject{{"uri", client.uri(path)}, {"version", 3}}},
                   {"contentChanges", QJsonArray{QJsonObject{{"range", "x"}, {"text", ""}}}}});
    EXPECT_EQ(client.diagnosticsOf(path).size(), lsp::maxDiagnostics + 1);
}

} // namespace

namespace {

lsp::Range rangeOf(const QJsonValue &diagnostic)
{
    lsp::Range range;
    lsp::readRange(diagnostic.toObject().value("range"), &range);
    return range;
}

bool operator==(const lsp::Position &a, const lsp::Position &b)
{
    return a.line == b.line && a.character == b.character;
}

// The compile ends lines at line feeds only; the client also at a lone
// carriage return. Ranges and edits are carried over between the two.
TEST(LspSession, LoneCarriageReturnsEndLinesForTheClient)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/cr.txt";
    TestClient client;
    client.initialize();
    client.open(path, "VB0 1\rVB1 1.5.2\nVB2 1.5.2\n");
    const QJsonArray diagnostics = client.diagnosticsOf(path);
    ASSERT_EQ(diagnostics.size(), 2);
    // The first error's token runs across the carriage return.
    EXPECT_TRUE(rangeOf(diagnostics.at(0)).start == (lsp::Position{0, 4}));
    EXPECT_TRUE(rangeOf(diagnostics.at(1)).start == (lsp::Position{2, 4}));
    EXPECT_TRUE(rangeOf(diagnostics.at(1)).end == (lsp::Position{2, 9}));

    // An insertion on the client's second line lands behind the carriage
    // return: "VB0 1\rxVB1 1.5.2\n...".
    client.change(path, lsp::lineRange(2, 4, 9), "1");
    client.change(path, lsp::lineRange(1, 0, 0), "x");
    const QJsonArray after = client.diagnosticsOf(path);
    ASSERT_EQ(after.size(), 1);
    EXPECT_TRUE(rangeOf(after.at(0)).start == (lsp::Position{0, 4}));
    EXPECT_TRUE(rangeOf(after.at(0)).end == (lsp::Position{1, 4}));
}

} // namespace

namespace {

QString hoverText(TestClient &client, const QString &path, int line, int character)
{
    return client
        .result("textDocument/hover", {{"textDocument", QJsonObject{{"uri", client.uri(path)}}},
                                       {"position", lsp::toJson(lsp::Position{line, character})}})
        .toObject()
        .value("contents")
        .toObject()
        .value("value")
        .toString();
}

// The line index keeps the lines of unchanged pages from one check to the
// next; an edited page, or a changed symbol, must not show stale lines.
TEST(LspSession, HoverFollowsEditsAndSymbolChanges)
{
    QTemporaryDir dir;
    const QString root =
        writeExport(dir.path() + "/export", {{"DATA1", "VW0 1\nSpeed 5\n"}, {"DATA2", "VB20 7\n"}},
                    "name,text,comment\nSpeed,VW10,\n");
    const QString first = pagePath(root, "DATA1");
    const QString second = pagePath(root, "DATA2");
    TestClient client;
    client.initialize();
    client.open(first, "VW0 1\nSpeed 5\n");
    client.open(second, "VB20 7\n");
    EXPECT_TRUE(hoverText(client, second, 0, 1).contains("VB20"));
    EXPECT_TRUE(hoverText(client, first, 1, 1).contains("VB10..VB11"));
    EXPECT_FALSE(hoverText(client, first, 0, 1).contains("DATA2"));
    // DATA2 now assigns the second byte of DATA1's word: the hover on the
    // word names the other place, which only the whole project's index knows.
    client.change(second, lsp::lineRange(0, 2, 4), "1");
    EXPECT_TRUE(hoverText(client, first, 0, 1).contains("DATA2"))
        << qPrintable(hoverText(client, first, 0, 1));
    const QString symbols = root + "/symbols.csv";
    client.open(symbols, "name,text,comment\nSpeed,VW40,\n");
    EXPECT_TRUE(hoverText(client, first, 1, 1).contains("VB40..VB41"));
}

} // namespace
