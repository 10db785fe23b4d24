/*
 * Writes events to one current file and, when an event falls past the end of the running period,
 * moves that file to a name carrying the period's date. The period is kept as a half-open range
 * from mPeriodStart to mPeriodEnd, which startPeriod sets from a time and the date pattern.
 * Activation handles a file left from an earlier period, and append handles the changes after
 * that. Both run under the base class's lock, as do the helpers they call.
 */
#include "log4qt/dailyrollingfileappender.h"

#include "log4qt/loggingevent.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMutexLocker>
#include <QtDebug>

namespace Log4Qt {

DailyRollingFileAppender::DailyRollingFileAppender(QObject* parent) : FileAppender(parent) {}

DailyRollingFileAppender::~DailyRollingFileAppender() = default;

DailyRollingFileAppender::DatePattern DailyRollingFileAppender::datePattern() const
{
    QMutexLocker lock(&mObjectGuard);
    return mDatePattern;
}

void DailyRollingFileAppender::setDatePattern(DatePattern pattern)
{
    QMutexLocker lock(&mObjectGuard);
    mDatePattern = pattern;
}

QString DailyRollingFileAppender::rolloverSuffix(const QDateTime& time) const
{
    QMutexLocker lock(&mObjectGuard);
    return suffixLocked(time);
}

// Needs the lock held by the caller; rolloverSuffix is the locking entry for others.
QString DailyRollingFileAppender::suffixLocked(const QDateTime& time) const
{
    // The C locale keeps file names the same whatever language the machine uses.
    const QLocale c = QLocale::c();
    const QDate date = time.date();
    switch (mDatePattern) {
    case MINUTELY_ROLLOVER:
        return c.toString(time, QStringLiteral(".yyyy-MM-dd-hh-mm"));
    case HOURLY_ROLLOVER:
        return c.toString(time, QStringLiteral(".yyyy-MM-dd-hh"));
    case HALFDAILY_ROLLOVER:
        return c.toString(date, QStringLiteral(".yyyy-MM-dd-"))
               + (time.time().hour() < 12 ? QLatin1String("AM") : QLatin1String("PM"));
    case DAILY_ROLLOVER:
        return c.toString(date, QStringLiteral(".yyyy-MM-dd"));
    case WEEKLY_ROLLOVER: {
        // The week's year can differ from the date's: 1 January 2021 lies in week 53 of 2020 and
        // gives .2020-53.
        int weekYear = 0;
        const int week = date.weekNumber(&weekYear);
        return QStringLiteral(".%1-%2").arg(weekYear, 4, 10, QLatin1Char('0')).arg(week, 2, 10, QLatin1Char('0'));
    }
    case MONTHLY_ROLLOVER:
        return c.toString(date, QStringLiteral(".yyyy-MM"));
    }
    return QString();
}

QDateTime DailyRollingFileAppender::periodStart(const QDateTime& time) const
{
    const QDate date = time.date();
    const QTime t = time.time();
    switch (mDatePattern) {
    case MINUTELY_ROLLOVER:
        return QDateTime(date, QTime(t.hour(), t.minute()));
    case HOURLY_ROLLOVER:
        return QDateTime(date, QTime(t.hour(), 0));
    case HALFDAILY_ROLLOVER:
        return QDateTime(date, QTime(t.hour() < 12 ? 0 : 12, 0));
    case DAILY_ROLLOVER:
        return QDateTime(date, QTime(0, 0));
    case WEEKLY_ROLLOVER:
        // Goes back to Monday, which is day 1: a Wednesday is day 3, so two days are taken off.
        return QDateTime(date.addDays(1 - date.dayOfWeek()), QTime(0, 0));
    case MONTHLY_ROLLOVER:
        return QDateTime(QDate(date.year(), date.month(), 1), QTime(0, 0));
    }
    return QDateTime(date, QTime(0, 0));
}

// Expects a value made by periodStart. Daily and longer periods step by calendar date and not by a
// number of seconds, so they end at midnight even when the clocks change.
QDateTime DailyRollingFileAppender::nextPeriodStart(const QDateTime& start) const
{
    const QDate date = start.date();
    switch (mDatePattern) {
    case MINUTELY_ROLLOVER:
        return start.addSecs(60);
    case HOURLY_ROLLOVER:
        return start.addSecs(3600);
    case HALFDAILY_ROLLOVER:
        return start.time().hour() < 12 ? QDateTime(date, QTime(12, 0)) : QDateTime(date.addDays(1), QTime(0, 0));
    case DAILY_ROLLOVER:
        return QDateTime(date.addDays(1), QTime(0, 0));
    case WEEKLY_ROLLOVER:
        return QDateTime(date.addDays(7), QTime(0, 0));
    case MONTHLY_ROLLOVER:
        // The start is the first of a month, so adding a month never has to shorten the day.
        return QDateTime(date.addMonths(1), QTime(0, 0));
    }
    return QDateTime(date.addDays(1), QTime(0, 0));
}

void DailyRollingFileAppender::startPeriod(const QDateTime& time)
{
    mPeriodStart = periodStart(time);
    mPeriodEnd = nextPeriodStart(mPeriodStart);
}

// Renames the current file to its rolled name. When a file of that name is already there
// (the clock went back, or a second process), the current file's lines are added to it, so
// no earlier log is lost.
void DailyRollingFileAppender::moveToRolledName(const QDateTime& periodTime)
{
    const QString current = fileNameLocked();
    const QString target = current + suffixLocked(periodTime);
    // QFile::rename does not overwrite an existing file, so that case is handled by appending
    // below.
    if (!QFile::exists(target)) {
        if (!QFile::rename(current, target))
            qWarning("Log4Qt: cannot rename %s to %s", qPrintable(current), qPrintable(target));
        return;
    }
    QFile in(current);
    QFile out(target);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Append)) {
        qWarning("Log4Qt: cannot roll %s over into %s", qPrintable(current), qPrintable(target));
        return;
    }
    bool ok = true;
    while (ok && !in.atEnd()) {
        const QByteArray chunk = in.read(1 << 16);
        // An empty read before the end means an error and stops the copy.
        ok = !chunk.isEmpty() && out.write(chunk) == chunk.size();
    }
    // Flushing brings out write errors still held in the buffer, before the result decides whether
    // the current file is removed.
    ok = out.flush() && ok;
    in.close();
    out.close();
    if (ok)
        QFile::remove(current);
    else
        qWarning("Log4Qt: cannot roll %s over into %s", qPrintable(current), qPrintable(target));
}

bool DailyRollingFileAppender::activateOptionsLocked()
{
    if (fileNameLocked().isEmpty())
        return false;
    const QDateTime now = QDateTime::currentDateTime();
    // Has to come first, as the file's age is judged against mPeriodStart.
    startPeriod(now);
    const QFileInfo info(fileNameLocked());
    if (info.exists() && info.isFile()) {
        const QDateTime modified = info.lastModified();
        // The old file is named after its last change: with daily rollover, one last written on 3
        // May and found on 5 May gets the suffix of 3 May.
        if (modified.isValid() && modified < mPeriodStart)
            moveToRolledName(modified);
    }
    return FileAppender::activateOptionsLocked();
}

void DailyRollingFileAppender::append(const LoggingEvent& event)
{
    const QDateTime& time = event.timeStamp();
    // The event's own time decides, not the clock. An event older than the current period still
    // goes into the current file.
    if (time >= mPeriodEnd) {
        closeFile();
        // The file is closed before it is renamed, and the rename uses the old mPeriodStart, so it
        // must precede startPeriod. Starting from the event's time skips periods without events.
        moveToRolledName(mPeriodStart);
        startPeriod(time);
    }
    // A file that could not be opened again after the rollover is tried again at every
    // line, so one failure does not end the log for the rest of the run.
    if (!isFileOpenLocked() && !openFile(true))
        return;
    FileAppender::append(event);
}

} // namespace Log4Qt
