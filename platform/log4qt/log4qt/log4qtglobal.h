#pragma once

#include <QtGlobal>

// The logger classes are part of libTRBase's interface: they stay visible although the
// library is built with hidden visibility.
#define LOG4QT_EXPORT __attribute__((visibility("default")))
