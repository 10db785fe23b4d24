#pragma once

#include "log4qt/fileappender.h"

#include <QDateTime>

namespace Log4Qt {

// A file appender that starts a new file at the start of every period. The file of the
// period that ended is renamed to the file name followed by the period's suffix, for
// monthly rollover ".yyyy-MM". A file left from an earlier period (by its modification
// time) is rolled over when the appender is activated.
class LOG4QT_EXPORT DailyRollingFileAppender : public FileAppender
{
    Q_OBJECT

public:
    enum DatePattern {
        MINUTELY_ROLLOVER = 0,
        HOURLY_ROLLOVER,
        HALFDAILY_ROLLOVER,
        DAILY_ROLLOVER,
        WEEKLY_ROLLOVER,
        MONTHLY_ROLLOVER
    };
    Q_ENUM(DatePattern)

    explicit DailyRollingFileAppender(QObject* parent = nullptr);
    ~DailyRollingFileAppender() override;

    DatePattern datePattern() const;
    void setDatePattern(DatePattern pattern);

    // The suffix that the file of the period holding the given time gets.
    QString rolloverSuffix(const QDateTime& time) const;

protected:
    bool activateOptionsLocked() override;
    void append(const LoggingEvent& event) override;

private:
    QDateTime periodStart(const QDateTime& time) const;
    QDateTime nextPeriodStart(const QDateTime& start) const;
    QString suffixLocked(const QDateTime& time) const;
    void startPeriod(const QDateTime& time);
    void moveToRolledName(const QDateTime& periodTime);

    DatePattern mDatePattern = DAILY_ROLLOVER;
    QDateTime mPeriodStart;
    QDateTime mPeriodEnd;
};

} // namespace Log4Qt
