// The compiler class frame and the data page record: error texts, the
// meta-object, and reading and writing single pages.
#include "block/datapagerecord.h"
#include "compiler/initdatblkcompiler.h"
#include "testproject.h"

#include <prjproject.h>

#include <QCoreApplication>
#include <QDataStream>
#include <QTranslator>

#include <gtest/gtest.h>

// Builds a new compiler on each call, so the returned text depends only on the code passed and
// never on state an earlier call left behind.
struct InitDatBlkCompilerTestAccess {
    static QString errStr(int code)
    {
        InitDatBlkCompiler compiler;
        return compiler.getErrStr(code);
    }
};

namespace {

TEST(CompilerFrame, ErrorTextForEveryCode)
{
    // Codes -7 to -1 each have a text, with -3 and -2 sharing error 2779. The rows 0, 1, -8 and
    // INT_MIN lie just past each end of that range or at the far negative end, and all must give
    // an empty text rather than a neighbour's.
    const struct {
        int code;
        const char *text;
    } cases[] = {
        {-7, "ERROR 2770:The address specified has already been assigned a value."},
        {-6, "ERROR 2774:Length of the string is more than 255."},
        {-5, "ERROR 2773:The value is the wrong size for the address specified."},
        {-4, "ERROR 2771:The address is not valid for the PLC type selected."},
        {-3, "ERROR 2779:Undefined global symbol."},
        {-2, "ERROR 2779:Undefined global symbol."},
        {-1, "ERROR 2772:Illegal syntax for the Data Page entry."},
        {0, ""},
        {1, ""},
        {-8, ""},
        {INT_MIN, ""},
    };
    for (const auto &c : cases) {
        // Adds the code to any failure message, because otherwise every row of the loop reports
        // the same place.
        SCOPED_TRACE(c.code);
        EXPECT_EQ(InitDatBlkCompilerTestAccess::errStr(c.code), QString::fromLatin1(c.text));
    }
}

TEST(CompilerFrame, MetaObjectNamesTheClass)
{
    InitDatBlkCompiler compiler;
    // The class name, the direct QObject base and the null parent show a plain QObject subclass
    // created without an owner.
    EXPECT_STREQ(compiler.metaObject()->className(), "InitDatBlkCompiler");
    EXPECT_EQ(compiler.metaObject()->superClass(), &QObject::staticMetaObject);
    EXPECT_EQ(compiler.parent(), nullptr);
    // qt_metacast returns the object's own address for its class name and for QObject, and null
    // for a name outside the hierarchy such as QString.
    EXPECT_EQ(compiler.qt_metacast("InitDatBlkCompiler"), static_cast<void *>(&compiler));
    EXPECT_EQ(compiler.qt_metacast("QObject"),
              static_cast<void *>(static_cast<QObject *>(&compiler)));
    EXPECT_EQ(compiler.qt_metacast("QString"), nullptr);
    // Equal method and property counts mean the class adds no signals, slots, invocables or
    // properties to those of QObject.
    EXPECT_EQ(compiler.metaObject()->methodCount(), QObject::staticMetaObject.methodCount());
    EXPECT_EQ(compiler.metaObject()->propertyCount(), QObject::staticMetaObject.propertyCount());
    EXPECT_EQ(InitDatBlkCompiler::tr("no translation installed"),
              QStringLiteral("no translation installed"));
}

// Translates every text of one context into "context|text|disambiguation|n",
// so a test sees which context and arguments reached the translation.
class EchoTranslator : public QTranslator
{
public:
    // With no file loaded, the base class would report this translator as empty. This one answers
    // every lookup from code instead.
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *sourceText, const char *disambiguation,
                      int n) const override
    {
        // A null string tells Qt that this translator has no entry, so texts from other contexts
        // keep their source text.
        if (qstrcmp(context, "InitDatBlkCompiler") != 0)
            return QString();
        // A null disambiguation is shown as "-" and n is shown as passed. For example,
        // trUtf8("Block") comes back as "InitDatBlkCompiler|Block|-|-1", with the default n of -1.
        return QStringLiteral("%1|%2|%3|%4")
            .arg(QLatin1String(context), QLatin1String(sourceText),
                 QLatin1String(disambiguation ? disambiguation : "-"))
            .arg(n);
    }
};

// Qt 6's Q_OBJECT no longer declares trUtf8; the class keeps it for hosts
// that call it, translating in its own context exactly as tr does.
TEST(CompilerFrame, TrUtf8TranslatesAsTr)
{
    EchoTranslator translator;
    ASSERT_TRUE(QCoreApplication::installTranslator(&translator));
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    EXPECT_EQ(InitDatBlkCompiler::trUtf8("Block"), QStringLiteral("InitDatBlkCompiler|Block|-|-1"));
    // Given the same disambiguation and count, trUtf8 and tr must give identical text. The next
    // check ties that text to both arguments arriving intact.
    EXPECT_EQ(InitDatBlkCompiler::trUtf8("Block", "size", 3),
              InitDatBlkCompiler::tr("Block", "size", 3));
    EXPECT_EQ(InitDatBlkCompiler::trUtf8("Block", "size", 3),
              QStringLiteral("InitDatBlkCompiler|Block|size|3"));
    QT_WARNING_POP
    QCoreApplication::removeTranslator(&translator);
    // After the translator is removed, tr falls back to the source text, so no echo leaks into
    // later tests.
    EXPECT_EQ(InitDatBlkCompiler::tr("Block"), QStringLiteral("Block"));
}

// What Qt's own stream writes for the two arrays: the record format is that
// serialisation, so both must agree byte for byte.
QByteArray streamRecord(const QByteArray &header, const QByteArray &text)
{
    QByteArray record;
    QDataStream stream(&record, QIODevice::ReadWrite);
    // QDataStream writes each array as a big-endian 32-bit length followed by its bytes.
    stream << header << text;
    return record;
}

TEST(DataPageRecord, FiveCharacterTextGivesFourteenBytes)
{
    // The 14 bytes are a length of 1, the single zero header byte, a length of 5 and the five text
    // bytes: 4 + 1 + 4 + 5.
    const QByteArray record = datapagerecord::encode(QStringLiteral("VB0 1"));
    EXPECT_EQ(hexBytes(record), hexBytes(fromHex("00000001 00 00000005 5642302031")));
    EXPECT_EQ(record, streamRecord(QByteArray(1, '\0'), QByteArrayLiteral("VB0 1")));
}

TEST(DataPageRecord, EncodingMatchesQtStreamForAnyText)
{
    // The texts are a line break, non-ASCII letters, and 70000 characters, a count that needs more
    // than 16 bits of the length field.
    const QString texts[] = {QStringLiteral("VB0 1\nVW2 16#FF"),
                             QString::fromUtf8("VB0 \"Grüße\" // ü"),
                             QString(70000, QLatin1Char('x'))};
    for (const QString &text : texts) {
        // The expected bytes go through toLocal8Bit, so the record holds the text in the local
        // 8-bit encoding and not in UTF-16.
        const QByteArray expected = streamRecord(QByteArray(1, '\0'), text.toLocal8Bit());
        EXPECT_EQ(datapagerecord::encode(text), expected);
    }
}

TEST(DataPageRecord, DecodeAcceptsAnyHeaderAndNullArrays)
{
    QByteArray header;
    QByteArray text;
    // This header is eight bytes instead of the single zero byte that encode writes, and the
    // record must still decode to its text.
    const QByteArray withLongHeader =
        streamRecord(QByteArrayLiteral("whatever"), QByteArrayLiteral("VB1 2"));
    ASSERT_EQ(datapagerecord::decode(withLongHeader, &header, &text),
              datapagerecord::DecodeResult::Ok);
    EXPECT_EQ(text, QByteArrayLiteral("VB1 2"));

    // A length of ffffffff is QDataStream's mark for a null array. decode accepts it as Ok and
    // yields an empty text.
    const QByteArray nullText = fromHex("00000001 00 ffffffff");
    ASSERT_EQ(datapagerecord::decode(nullText, &header, &text), datapagerecord::DecodeResult::Ok);
    EXPECT_TRUE(text.isEmpty());

    // Empty input gives Empty, which is kept apart from Truncated.
    ASSERT_EQ(datapagerecord::decode(QByteArray(), &header, &text),
              datapagerecord::DecodeResult::Empty);
}

TEST(DataPageRecord, EveryTruncationIsRefused)
{
    const QByteArray record = datapagerecord::encode(QStringLiteral("VB0 1, 2, 3"));
    // Length 0 is left out because it is the Empty case. Every other prefix, including a cut
    // inside the first length field, must be Truncated.
    for (int length = 1; length < record.size(); ++length) {
        SCOPED_TRACE(length);
        // Seeded with "keep" to show that a refused record writes nothing into the text output.
        QByteArray header = "keep";
        QByteArray text = "keep";
        EXPECT_EQ(datapagerecord::decode(record.left(length), &header, &text),
                  datapagerecord::DecodeResult::Truncated);
        EXPECT_EQ(text, QByteArrayLiteral("keep"));
    }
}

TEST(DataPageRecord, HugeCountDoesNotAllocate)
{
    QByteArray header;
    QByteArray text;
    // The first record has a header length of 0x7ffffffe with one byte behind it, and the second a
    // text length of 0x7fffffff with one byte behind it. Both counts exceed the bytes present, so
    // both must come back Truncated.
    EXPECT_EQ(datapagerecord::decode(fromHex("7ffffffe 00"), &header, &text),
              datapagerecord::DecodeResult::Truncated);
    EXPECT_EQ(datapagerecord::decode(fromHex("00000001 00 7fffffff 41"), &header, &text),
              datapagerecord::DecodeResult::Truncated);
}

class DatBlockTest : public ::testing::Test
{
protected:
    TempProject project;
};

TEST_F(DatBlockTest, InsertedPageReadsBackAndIsStoredAsRecord)
{
    ASSERT_TRUE(project.isValid());
    // CRLF, a bare LF and non-ASCII letters in one text check that nothing on the way normalises
    // line ends or loses characters.
    const QString text = QString::fromUtf8("VB0 \"Grüße\"\r\nVW2 16#1234\n// end");
    ASSERT_TRUE(InitDatBlkCompiler::insertDatBlock(project.path(), QStringLiteral("DATA1"), text));

    QByteArray content;
    ASSERT_TRUE(getPrjObjectChildContent(project.path(), PrjInitDataPages, QStringLiteral("DATA1"),
                                         content));
    // The stored child content must be exactly the bytes encode produces for the same text.
    EXPECT_EQ(content, datapagerecord::encode(text));

    QString read;
    ASSERT_TRUE(InitDatBlkCompiler::getDatBlock(project.path(), QStringLiteral("DATA1"), read));
    EXPECT_EQ(read, text);
}

TEST_F(DatBlockTest, EmptyTextReadsBackEmpty)
{
    ASSERT_TRUE(
        InitDatBlkCompiler::insertDatBlock(project.path(), QStringLiteral("EMPTY"), QString()));
    // Preset so the check shows that getDatBlock replaced it with the empty text instead of
    // leaving it alone.
    QString read = QStringLiteral("old");
    ASSERT_TRUE(InitDatBlkCompiler::getDatBlock(project.path(), QStringLiteral("EMPTY"), read));
    EXPECT_TRUE(read.isEmpty());
}

TEST_F(DatBlockTest, PageNeverWrittenReadsAsEmptyText)
{
    // This child is created without content, and reading it must still succeed with an empty text
    // rather than fail.
    ASSERT_TRUE(insertPrjObjectChild(project.path(), PrjInitDataPages, QStringLiteral("NEW")));
    QString read = QStringLiteral("old");
    ASSERT_TRUE(InitDatBlkCompiler::getDatBlock(project.path(), QStringLiteral("NEW"), read));
    EXPECT_TRUE(read.isEmpty());
}

TEST_F(DatBlockTest, MissingPageLeavesTextUnchanged)
{
    QString read = QStringLiteral("unchanged");
    EXPECT_FALSE(InitDatBlkCompiler::getDatBlock(project.path(), QStringLiteral("NOPE"), read));
    EXPECT_EQ(read, QStringLiteral("unchanged"));
}

TEST_F(DatBlockTest, CorruptedRecordIsUnreadable)
{
    ASSERT_TRUE(insertPrjObjectChild(project.path(), PrjInitDataPages, QStringLiteral("BAD")));
    ASSERT_TRUE(savePrjObjectChildContent(project.path(), PrjInitDataPages, QStringLiteral("BAD"),
                                          fromHex("00000001 00 00000010 41 42")));
    QString read = QStringLiteral("unchanged");
    EXPECT_FALSE(InitDatBlkCompiler::getDatBlock(project.path(), QStringLiteral("BAD"), read));
    EXPECT_EQ(read, QStringLiteral("unchanged"));
}

TEST_F(DatBlockTest, InsertRefusesExistingAndEmptyNames)
{
    ASSERT_TRUE(InitDatBlkCompiler::insertDatBlock(project.path(), QStringLiteral("DATA1"),
                                                   QStringLiteral("VB0 1")));
    // A second DATA1 and an empty name are both refused. Neither may change the first page's text
    // or add a page.
    EXPECT_FALSE(InitDatBlkCompiler::insertDatBlock(project.path(), QStringLiteral("DATA1"),
                                                    QStringLiteral("VB0 2")));
    EXPECT_FALSE(
        InitDatBlkCompiler::insertDatBlock(project.path(), QString(), QStringLiteral("VB0 2")));
    EXPECT_EQ(project.pageText(QStringLiteral("DATA1")), QStringLiteral("VB0 1"));
    EXPECT_EQ(project.pages(), QStringList{QStringLiteral("DATA1")});
}

TEST(DatBlock, PathThatIsNoProjectFails)
{
    QTemporaryDir dir;
    // The path lies inside a temporary directory and names no file. The last check shows that the
    // failed insert did not create it.
    const QString path = dir.path() + QStringLiteral("/missing.idp");
    QString read = QStringLiteral("unchanged");
    EXPECT_FALSE(
        InitDatBlkCompiler::insertDatBlock(path, QStringLiteral("DATA1"), QStringLiteral("VB0 1")));
    EXPECT_FALSE(InitDatBlkCompiler::getDatBlock(path, QStringLiteral("DATA1"), read));
    EXPECT_EQ(read, QStringLiteral("unchanged"));
    EXPECT_FALSE(QFile::exists(path));
}

} // namespace
