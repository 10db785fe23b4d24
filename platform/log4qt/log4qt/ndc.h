#pragma once

#include "log4qt/log4qtglobal.h"

#include <QString>

namespace Log4Qt {

// Nested diagnostic context: a per-thread stack of texts that the layouts can print.
class LOG4QT_EXPORT NDC
{
public:
    static void push(const QString& message);
    static QString pop();
    static QString peek();
    static void clear();
    static int depth();
    // The whole stack of the calling thread, outermost first, separated by blanks.
    static QString get();
};

} // namespace Log4Qt
