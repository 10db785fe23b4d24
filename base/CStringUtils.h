#pragma once

#include "TRBaseGlobal.h"

#include <QString>

namespace TRBase {

class TRBASE_EXPORT CStringUtils
{
public:
    // The text with a line feed after every 100 characters (none after the last piece).
    static QString SplitString(const QString& text);
};

} // namespace TRBase
