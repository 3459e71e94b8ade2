#pragma once

#include <QtCore/qglobal.h>

// Marks the classes and functions that the score library exports.
#if defined(ZOREDUV_LIBRARY)
#  define ZOREDUV_EXPORT Q_DECL_EXPORT
#else
#  define ZOREDUV_EXPORT Q_DECL_IMPORT
#endif
