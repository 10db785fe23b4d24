/*
 * Exports marked classes when TRPDF_LIBRARY is defined, and imports them otherwise.
 */
#pragma once

#include <QtCore/qglobal.h>

#if defined(TRPDF_LIBRARY)
#define TRPDF_EXPORT Q_DECL_EXPORT
#else
#define TRPDF_EXPORT Q_DECL_IMPORT
#endif
