/*
 * Maps a level to its upper-case name. The switch has no default, so compilers can warn about an
 * enumerator that was left out; a number cast from outside the enumeration ends at the final
 * return.
 */
#include "log4qt/level.h"

namespace Log4Qt {

QString Level::toString() const
{
    switch (mValue) {
    case NULL_INT: return QStringLiteral("NULL");
    case ALL_INT: return QStringLiteral("ALL");
    case TRACE_INT: return QStringLiteral("TRACE");
    case DEBUG_INT: return QStringLiteral("DEBUG");
    case INFO_INT: return QStringLiteral("INFO");
    case WARN_INT: return QStringLiteral("WARN");
    case ERROR_INT: return QStringLiteral("ERROR");
    case FATAL_INT: return QStringLiteral("FATAL");
    case OFF_INT: return QStringLiteral("OFF");
    }
    return QStringLiteral("NULL");
}

} // namespace Log4Qt
