// Shared set-up of the fuzz targets: the local 8-bit encoding fixed to UTF-8,
// as in the command-line host.
#pragma once

#include <QtGlobal>
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
#include <QTextCodec>
#endif

inline void fixLocalEncoding()
{
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    static const bool done = [] {
        QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
        return true;
    }();
    (void)done;
#endif
}

// Stops the run with a crash report when an invariant does not hold.
#define FUZZ_CHECK(cond)                                                                           \
    do {                                                                                           \
        if (!(cond))                                                                               \
            __builtin_trap();                                                                      \
    } while (0)
