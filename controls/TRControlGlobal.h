/*
 * Chooses whether marked classes are exported by the library build or imported by its users.
 */
#pragma once

#include <QtCore/qglobal.h>

#if defined(TRCONTROL_LIBRARY)
#define TRCONTROL_EXPORT Q_DECL_EXPORT
#else
#define TRCONTROL_EXPORT Q_DECL_IMPORT
#endif
