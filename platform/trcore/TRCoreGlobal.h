/*
 * Lets the library export the classes that its users import.
 */
#pragma once

#include <QtCore/qglobal.h>

#if defined(TRCORE_LIBRARY)
#define TRCORE_EXPORT Q_DECL_EXPORT
#else
#define TRCORE_EXPORT Q_DECL_IMPORT
#endif
