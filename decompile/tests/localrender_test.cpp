// The decompile into a project renders pages straight into their stored
// bytes. Over every block of the fuzz corpora and a few built here (strings
// with escapes and characters beyond ASCII, passwords, uncovered bytes, a
// page index no descriptor names, a damaged block), that rendering must give
// exactly renderBlock's pages, fallback and fault, and the texts that
// toLocal8Bit() makes of renderBlock's texts.
#include "block/blockformat.h"
#include "codegen/pagecompiler.h"
#include "decompile/blockrender.h"
#include "decompile/localrender.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

QByteArray compiled(const QStringList &texts)
{
    codegen::CompileInput in;
    in.vAreaSize = 65536;
    for (int i = 0; i < texts.size(); ++i) {
        codegen::SourcePage page;
        page.name = QStringLiteral("P%1").arg(i);
        page.text = texts.at(i);
        in.pages.append(page);
    }
    in.pages.last().passwordEnabled = true;
    in.pages.last().password = QStringLiteral("ab1");
    return codegen::compilePages(in).block;
}

QVector<QByteArray> blocks()
{
    QVector<QByteArray> all;
    all.append(compiled({QStringLiteral("VB0 'a$'b', \"xyz\"\nVW2 16#1234, 2#101, +7, 1\n"
                                        "VD10 1.5, -0.25, 16#7FC00000"),
                         QString::fromUtf8("VB40 \"caf\xc3\xa9 \xe4\xb8\xad\", '$$$T$N'"),
                         QStringLiteral("VB100 ''\nVW200 'AB'\nVD300 'ABCD'")}));
    QByteArray uncovered = compiled({QStringLiteral("VB0 1\nVB9 9")});
    // A V byte no value describes goes to the fallback page.
    uncovered[blockformat::headerSize + 4] = 7;
    all.append(uncovered);
    all.append(QByteArray());
    QByteArray damaged = all.first();
    damaged.chop(3);
    all.append(damaged);
    for (const char *corpus : {"block", "block_struct", "roundtrip"}) {
        const QDir dir(QStringLiteral(INITDAT_SOURCE_DIR "/fuzz/corpus/") + QLatin1String(corpus));
        for (const QString &name : dir.entryList(QDir::Files, QDir::Name)) {
            QFile file(dir.filePath(name));
            if (file.open(QIODevice::ReadOnly))
                all.append(file.readAll());
        }
    }
    return all;
}

TEST(LocalRender, GivesRenderBlockPagesAsStoredBytes)
{
    ASSERT_TRUE(decompile::localRenderIsExact()) << "the tests run with a UTF-8 locale";
    const QVector<QByteArray> all = blocks();
    ASSERT_GT(all.size(), 100);
    int rendered = 0;
    for (int b = 0; b < all.size(); ++b) {
        SCOPED_TRACE(b);
        const decompile::RenderOutput text = decompile::renderBlock(all.at(b), false);
        const decompile::LocalRender local = decompile::renderBlockLocal8Bit(all.at(b));
        ASSERT_EQ(local.output.success, text.success);
        ASSERT_EQ(local.output.fault.text(), text.fault.text());
        EXPECT_EQ(local.output.emptyBlock, text.emptyBlock);
        EXPECT_EQ(local.output.fallbackText, text.fallbackText);
        ASSERT_EQ(local.output.pages.size(), text.pages.size());
        ASSERT_EQ(local.texts.size(), text.pages.size());
        for (int i = 0; i < text.pages.size(); ++i) {
            const decompile::RenderedPage &page = local.output.pages.at(i);
            EXPECT_EQ(page.name, text.pages.at(i).name);
            EXPECT_EQ(page.pageIndex, text.pages.at(i).pageIndex);
            EXPECT_EQ(page.passwordEnabled, text.pages.at(i).passwordEnabled);
            EXPECT_EQ(page.password, text.pages.at(i).password);
            EXPECT_EQ(local.texts.at(i), text.pages.at(i).text.toLocal8Bit());
        }
        rendered += text.success && !text.pages.isEmpty() ? 1 : 0;
    }
    // The corpora hold blocks that render, not only refused ones.
    EXPECT_GT(rendered, 20);
}

} // namespace
