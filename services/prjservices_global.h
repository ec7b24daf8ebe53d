// Export macro of the project services stand-in library.
#pragma once

#include <QtCore/qglobal.h>

#if defined(PRJSERVICES_BUILD)
#define PRJSERVICES_EXPORT Q_DECL_EXPORT
#else
#define PRJSERVICES_EXPORT Q_DECL_IMPORT
#endif
