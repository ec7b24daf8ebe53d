// The HTML memory map in a real browser: headless Chromium renders the file,
// takes a screenshot, and its DOM after the inline script ran shows the
// drawn picture, the legend and the summary. Skipped where Chromium is not
// installed (the CI run installs it).
#include "blockbuilder.h"
#include "projectgenerator.h"
#include "testproject.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString chromium()
{
    for (const char *name : {"chromium", "chromium-browser"}) {
        const QString path = QStandardPaths::findExecutable(QLatin1String(name));
        if (!path.isEmpty())
            return path;
    }
    return QString();
}

struct Rendered {
    bool ok = false;
    QByteArray dom;
    QByteArray png;
    QString error;
};

// Renders `html` twice: once for its DOM, once for a screenshot.
Rendered render(const QString &browser, const QString &html, const QString &png)
{
    Rendered result;
    QTemporaryDir profile;
    const QStringList common = {"--headless=new",
                                "--no-sandbox",
                                "--disable-gpu",
                                "--disable-background-networking",
                                "--disable-component-update",
                                "--disable-sync",
                                "--no-first-run",
                                "--user-data-dir=" + profile.path(),
                                "--window-size=1200,1000"};
    const QString url = QStringLiteral("file://") + html;
    for (const QStringList &extra :
         {QStringList{"--dump-dom"}, QStringList{"--screenshot=" + png}}) {
        QProcess process;
        process.start(browser, common + extra + QStringList{url});
        if (!process.waitForFinished(120000) || process.exitCode() != 0) {
            result.error = QString::fromLocal8Bit(process.readAllStandardError().right(2000));
            process.kill();
            process.waitForFinished();
            return result;
        }
        if (extra.first() == QLatin1String("--dump-dom"))
            result.dom = process.readAllStandardOutput();
    }
    result.png = readFile(png);
    result.ok = true;
    return result;
}

int attribute(const QByteArray &dom, const char *name)
{
    const QRegularExpression pattern(QStringLiteral("%1=\"(\\d+)\"").arg(QLatin1String(name)));
    const QRegularExpressionMatch match = pattern.match(QString::fromUtf8(dom));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

class HtmlMapInBrowser : public testing::Test
{
protected:
    void SetUp() override
    {
        browser = chromium();
        if (browser.isEmpty())
            GTEST_SKIP() << "chromium is not installed; .ci/run installs it for this test";
    }
    QString browser;
    QTemporaryDir dir;
};

TEST_F(HtmlMapInBrowser, ProjectMapDrawsEveryCellLegendAndSummary)
{
    TempProject project; // 65,536 bytes of V memory
    ASSERT_TRUE(
        project.addPage(QStringLiteral("DATA1"), QStringLiteral("VB0 1, 2, 3\nVW100 16#1234\n")));
    ASSERT_TRUE(project.addPage(QStringLiteral("DATA2"), QStringLiteral("VD65532 1.5\n")));
    const QString html = dir.path() + "/map.html";
    const CliResult r = runCli({"map", project.path(), "--html", html});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    const QByteArray file = readFile(html);
    // Self-contained: nothing is fetched from elsewhere.
    for (const char *reference : {"http:", "https:", " src=", " href=", "@import", "url("})
        EXPECT_FALSE(file.contains(reference)) << reference;

    // The address in the fragment opens with its cell described.
    const Rendered page = render(browser, html + "#VB100", dir.path() + "/map.png");
    ASSERT_TRUE(page.ok) << page.error.toStdString();
    EXPECT_TRUE(page.dom.contains("data-drawn=\"yes\"")) << "the drawing script did not finish";
    // 65,536 bytes in cells of 4 bytes.
    EXPECT_EQ(attribute(page.dom, "data-cells"), 16384);
    EXPECT_EQ(attribute(page.dom, "data-bytes-per-cell"), 4);
    EXPECT_TRUE(page.dom.contains("9 of 65536 bytes used (0.01%), 5 values, 2 pages"))
        << page.dom.left(3000).constData();
    EXPECT_EQ(page.dom.count("class=\"legend-item\""), 3); // DATA1, DATA2, free
    EXPECT_TRUE(page.dom.contains("DATA1 (5 bytes)"));
    EXPECT_TRUE(page.dom.contains("DATA2 (4 bytes)"));
    EXPECT_TRUE(page.dom.contains("free (65527 bytes)"));
    EXPECT_TRUE(page.dom.contains("VB100..VB103\nVW100  16#1234\n  page DATA1, line 2"))
        << page.dom.right(3000).constData();
    // The three runs of used bytes, far apart, are drawn again enlarged: one
    // byte a cell, widened to rows of 32 bytes, the free bytes between them
    // left out; beside them the whole memory is a strip of 256 cells a row.
    EXPECT_EQ(attribute(page.dom, "data-regions"), 3);
    for (const char *region : {"VB0..VB31: 3 of 32 bytes used", "VB64..VB127: 2 of 64 bytes used",
                               "VB65504..VB65535: 4 of 32 bytes used"})
        EXPECT_TRUE(page.dom.contains(region)) << region;
    EXPECT_TRUE(page.dom.contains("16384 cells of 4 bytes, 256 per row"));
    // The used ranges as a table, in address order.
    EXPECT_TRUE(page.dom.contains("<tr><td>VB100</td><td>VB101</td><td class=\"number\">2</td>"
                                  "<td>DATA1</td><td class=\"number\">2</td>"))
        << page.dom.right(3000).constData();
    ASSERT_GT(page.png.size(), 1000);
    EXPECT_TRUE(page.png.startsWith("\x89PNG\r\n\x1a\n"));
}

TEST_F(HtmlMapInBrowser, SmallBlockGetsOneCellPerByte)
{
    const QVector<testblock::Page> pages = {{"A", 0}};
    const QByteArray block = testblock::block(
        testblock::bytes({0, 0, 5, 6}),
        testblock::section(
            pages, 2, testblock::gap(2) + testblock::desc(3, 0, 0) + testblock::desc(3, 1, 0)));
    const QString blockPath = dir.path() + "/a.blk";
    {
        QFile file(blockPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(block);
    }
    const QString html = dir.path() + "/small.html";
    ASSERT_EQ(runCli({"map", blockPath, "--html", html}).exitCode, 0);
    const Rendered page = render(browser, html, dir.path() + "/small.png");
    ASSERT_TRUE(page.ok) << page.error.toStdString();
    EXPECT_EQ(attribute(page.dom, "data-cells"), 4);
    EXPECT_EQ(attribute(page.dom, "data-bytes-per-cell"), 1);
    EXPECT_TRUE(page.dom.contains("2 of 4 bytes used (50.00%), 2 values, 1 pages"));
    EXPECT_TRUE(page.dom.contains("free (2 bytes)"));
}

// A page of one byte and one free byte are counted in the singular.
TEST_F(HtmlMapInBrowser, OneByteIsSingularInTheLegend)
{
    const QVector<testblock::Page> pages = {{"A", 0}};
    const QByteArray block = testblock::block(
        testblock::bytes({0, 5}),
        testblock::section(pages, 1, testblock::gap(1) + testblock::desc(3, 0, 0)));
    const QString blockPath = dir.path() + "/one.blk";
    {
        QFile file(blockPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(block);
    }
    const QString html = dir.path() + "/one.html";
    ASSERT_EQ(runCli({"map", blockPath, "--html", html}).exitCode, 0);
    const Rendered page = render(browser, html, dir.path() + "/one.png");
    ASSERT_TRUE(page.ok) << page.error.toStdString();
    EXPECT_TRUE(page.dom.contains("A (1 byte)")) << page.dom.right(3000).constData();
    EXPECT_TRUE(page.dom.contains("free (1 byte)")) << page.dom.right(3000).constData();
    EXPECT_FALSE(page.dom.contains("1 bytes"));
}

// Every byte of a 65,536-byte V memory assigned by 128 pages: the whole
// picture is drawn and the legend counts every page's bytes.
TEST_F(HtmlMapInBrowser, LargestProjectIsDrawnWhole)
{
    const QString projectPath = dir.path() + "/largest.idp";
    ASSERT_TRUE(projectgenerator::writeProject(projectPath, projectgenerator::fullPageCount));
    const QString html = dir.path() + "/largest.html";
    const CliResult r = runCli({"map", projectPath, "--html", html}, QByteArray(), 300000);
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    const Rendered page = render(browser, html, dir.path() + "/largest.png");
    ASSERT_TRUE(page.ok) << page.error.toStdString();
    EXPECT_TRUE(page.dom.contains("data-drawn=\"yes\""));
    EXPECT_EQ(attribute(page.dom, "data-cells"), 16384);
    EXPECT_TRUE(page.dom.contains("65536 of 65536 bytes used (100.00%)"));
    EXPECT_EQ(page.dom.count("class=\"legend-item\""), projectgenerator::fullPageCount + 1);
    EXPECT_TRUE(page.dom.contains("free (0 bytes)"));
    // Nothing to enlarge: the used bytes fill the memory.
    EXPECT_EQ(attribute(page.dom, "data-regions"), 0);
    EXPECT_TRUE(page.dom.contains("128 per row"));
}

// Names from files are text: a page name or a path that is markup, or that
// looks like a field of the page template, comes out as written and escaped
// in the markup, and nothing closes the embedded data's script element.
TEST(HtmlMapFile, NamesAreEscapedAndStayWhole)
{
    TempProject project;
    const QString hostilePage = QStringLiteral("</script><script>alert(1)</script> %1 & %TITLE%");
    ASSERT_TRUE(project.addPage(hostilePage, QStringLiteral("VB7 '</script>'\n")));
    QTemporaryDir dir;
    const QString input = dir.path() + "/<b>&%SUMMARY%" + QString(60, QChar('x')) + ".idp";
    ASSERT_TRUE(QFile::copy(project.path(), input));
    const QString html = dir.path() + "/map.html";
    const CliResult r = runCli({"map", input, "--html", html});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    const QByteArray file = readFile(html);
    // The two script elements close, and nothing else does.
    EXPECT_EQ(file.count("</script>"), 2);
    EXPECT_FALSE(file.contains("<script>alert"));
    EXPECT_FALSE(file.contains("<b>&"));
    // The table row keeps the name whole ("%1" is not an argument slot).
    EXPECT_TRUE(file.contains("<td>&lt;/script&gt;&lt;script&gt;alert(1)&lt;/script&gt; %1 &amp; "
                              "%TITLE%</td>"))
        << file.constData();
    // The heading keeps the whole path with "%SUMMARY%" as written; the
    // window title has the file name, cut to 56 characters.
    EXPECT_TRUE(
        file.contains("<h1>V memory map: " + dir.path().toUtf8() + "/&lt;b&gt;&amp;%SUMMARY%"));
    EXPECT_TRUE(file.contains("<title>V memory map: &lt;b&gt;&amp;%SUMMARY%" + QByteArray(42, 'x') +
                              "\xE2\x80\xA6</title>"))
        << file.left(600).constData();
}

} // namespace
