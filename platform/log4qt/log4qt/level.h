/*
 * Wraps a level number in a small value type whose comparisons work directly on that number.
 */
#pragma once

#include "log4qt/log4qtglobal.h"

#include <QString>

namespace Log4Qt {

// A logging level; the numbers only order the levels.
class LOG4QT_EXPORT Level
{
public:
    // The values must rise with severity: a WARN event (150) passes a logger set to INFO (128) but
    // not one set to ERROR (182).
    enum Value {
        NULL_INT = 0,
        ALL_INT = 32,
        TRACE_INT = 64,
        DEBUG_INT = 96,
        INFO_INT = 128,
        WARN_INT = 150,
        ERROR_INT = 182,
        FATAL_INT = 214,
        OFF_INT = 255
    };

    // Not explicit, so that an enumerator can be passed where a Level is expected, as in
    // log(Level::WARN_INT, message).
    Level(Value value = NULL_INT) : mValue(value) {}

    int toInt() const { return mValue; }
    QString toString() const;

    bool operator==(const Level& other) const { return mValue == other.mValue; }
    bool operator!=(const Level& other) const { return mValue != other.mValue; }
    bool operator<(const Level& other) const { return mValue < other.mValue; }
    bool operator<=(const Level& other) const { return mValue <= other.mValue; }
    bool operator>(const Level& other) const { return mValue > other.mValue; }
    bool operator>=(const Level& other) const { return mValue >= other.mValue; }

private:
    Value mValue;
};

} // namespace Log4Qt
