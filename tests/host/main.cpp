// A host program built against the installed library, through its CMake
// package or its pkg-config file: compiles the project named on its command
// line and prints the messages of the compile.
#include <compiler/initdatblkcompiler.h>

#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
#include <QTextCodec>
#endif

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
#endif
    ErrorShowListWidget errors;
    QByteArray block;
    int errorCount = 0;
    int reserved = 0;
    const bool ok = InitDatBlkCompiler::compilePrjInitDatBlock(
        QString::fromLocal8Bit(argv[1]), block, &errors, errorCount, reserved);
    for (const QString &message : errors.messages())
        std::puts(qPrintable(message));
    return ok ? 0 : 1;
}
