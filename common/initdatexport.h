// Export macro of the initial-data compiler library. The library is built
// with hidden symbols by default; only what carries this macro is visible to
// hosts, the command-line host and the tests.
#pragma once

#include <QtCore/qglobal.h>

#if defined(INITDATBLK_BUILD)
#define INITDATBLK_EXPORT Q_DECL_EXPORT
#else
#define INITDATBLK_EXPORT Q_DECL_IMPORT
#endif
