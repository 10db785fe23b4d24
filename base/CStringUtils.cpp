/*
 * Breaks long text into lines of 100 UTF-16 units: 250 units become pieces of 100, 100 and 50,
 * joined by two line feeds.
 */
#include "CStringUtils.h"

namespace TRBase {

QString CStringUtils::SplitString(const QString& text)
{
    constexpr int pieceLength = 100;
    const int length = text.size();
    if (length <= pieceLength)
        return text;
    QString result;
    result.reserve(length + length / pieceLength);
    for (int start = 0; start < length; start += pieceLength) {
        if (start > 0)
            result += QLatin1Char('\n');
        result += text.midRef(start, pieceLength);
    }
    return result;
}

} // namespace TRBase
