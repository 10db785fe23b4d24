/*
 * Exports marked classes when TRBASE_LIBRARY is defined and imports them otherwise.
 */
#pragma once

#include <QtGlobal>

#if defined(TRBASE_LIBRARY)
#define TRBASE_EXPORT Q_DECL_EXPORT
#else
#define TRBASE_EXPORT Q_DECL_IMPORT
#endif
