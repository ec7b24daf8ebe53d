// Export macro of the initial-data compiler library.
#pragma once

#include <QtCore/qglobal.h>

#if defined(INITDATBLK_BUILD)
#define INITDATBLK_EXPORT Q_DECL_EXPORT
#else
#define INITDATBLK_EXPORT Q_DECL_IMPORT
#endif
