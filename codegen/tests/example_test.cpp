// The example project of examples/ built and compiled with the command-line
// host through its script: every value form lands where the pages say.
#include "testproject.h"

#include <prjconvert.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

// Readable QString values in failure messages.
void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

TEST(ExampleProject, ScriptBuildsAndCompilesIt)
{
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    // The build directory passed to the script is the parent of the directory that holds the
    // command-line host, resolved from its configured path.
    const QString buildDir =
        QFileInfo(QStringLiteral(INITDAT_CLI_PATH)).absoluteDir().absoluteFilePath("..");
    QProcess script;
    script.start(
        QStringLiteral("sh"),
        {QStringLiteral(INITDAT_SOURCE_DIR "/examples/build-example.sh"), buildDir, out.path()});
    // The script gets two minutes to finish; a timeout fails the test here, before any output is
    // read.
    ASSERT_TRUE(script.waitForFinished(120000));
    const QByteArray output = script.readAllStandardOutput();
    ASSERT_EQ(script.exitCode(), 0)
        << output.constData() << script.readAllStandardError().constData();
    EXPECT_TRUE(output.contains("Block Size = 142 (bytes), 0 errors.\n")) << output.constData();

    const QByteArray block = readFile(out.path() + "/example.blk");
    // The block must reach past the 36 bytes that come before the image plus the 142 image bytes,
    // or the mid() calls below would read short.
    ASSERT_GT(block.size(), 36 + 142);
    // Offset 32 holds the image length in four bytes. It must agree with the 142 that the compiler
    // printed in its summary line.
    ASSERT_EQ(byteArrayToUInt(block.mid(32, 4), 4), 142u);
    const QByteArray image = block.mid(36, 142);
    struct Expect {
        int address;
        const char *bytes;
    };
    // Each entry gives a starting image address and the bytes expected from there. The gaps
    // between the runs are not compared.
    const Expect expects[] = {
        {0, "a5 7f ff 80"},                    // binary, hex, unsigned, signed bytes
        {4, "06 4c 69 6e 65 0a 31 6f 6b"},     // "Line$N1", 'ok'
        {13, "09 54 61 62 09 65 6e 64 0d 41"}, // "Tab$Tend$R$41"
        {24, "12 34 00 ff ff ff 80 00 41 42 00 07"},
        {36, "64"}, // MaxLevel
        {100, "40 49 0f d0 bb 23 d7 0a 49 74 24 00 7f 80 00 00"},
        {116, "ff 80 00 00 de ad be ef 00 00 00 05 ff ff ff ff 80 00 00 00 41 42 43 44"},
        {140, "05 dc"}, // MotorSpeed 1500
    };
    for (const Expect &e : expects) {
        SCOPED_TRACE(e.address);
        const QByteArray want = fromHex(e.bytes);
        EXPECT_EQ(hexBytes(image.mid(e.address, want.size())), hexBytes(want));
    }
    const QByteArray used = readFile(out.path() + "/usevinidb.dat");
    ASSERT_EQ(used.size(), 142);
    // The used-address file has one byte per image byte. Its count of 1 marks must equal the total
    // length of the runs above: 4 + 9 + 10 + 12 + 1 + 16 + 24 + 2 = 78.
    EXPECT_EQ(used.count('\1'), 4 + 9 + 10 + 12 + 1 + 16 + 24 + 2);
}

} // namespace
