// Test main: the library stores page text in the local 8-bit encoding; the
// tests run with that encoding fixed to UTF-8 whatever the machine's locale.
#include <QCoreApplication>
#include <QTextCodec>

#include <gmock/gmock.h>

int main(int argc, char **argv)
{
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
