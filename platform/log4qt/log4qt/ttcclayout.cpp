/*
 * Builds one text line per event from the parts that are switched on. The date format is handled
 * in two steps: setDateFormat() stores the text, and activateOptions() resolves it into mNamed and
 * mPattern, which formatDate() reads. A format changed after construction therefore needs another
 * activateOptions() call to show in the output.
 */
#include "log4qt/ttcclayout.h"

#include "log4qt/loggingevent.h"

#include <QLocale>

namespace Log4Qt {

namespace {
qint64 processStartMs()
{
    // Set at the first call and kept for the rest of the process; RELATIVE times count from here.
    static const qint64 start = QDateTime::currentMSecsSinceEpoch();
    return start;
}
} // namespace

TTCCLayout::TTCCLayout(QObject* parent) : TTCCLayout(RELATIVE, parent) {}

TTCCLayout::TTCCLayout(DateFormat dateFormat, QObject* parent) : Layout(parent)
{
    // Fixes the zero point while the layout is made; otherwise the first RELATIVE line would set
    // it and print about 0.
    processStartMs();
    setDateFormat(dateFormat);
    activateOptions();
}

void TTCCLayout::setDateFormat(const QString& dateFormat)
{
    mDateFormat = dateFormat;
}

void TTCCLayout::setDateFormat(DateFormat dateFormat)
{
    static const char* const names[] = {"NONE", "ISO8601", "ABSOLUTE", "DATE", "RELATIVE"};
    const int index = static_cast<int>(dateFormat);
    // A value outside the enumeration keeps the format that was set.
    if (index < 0 || index >= static_cast<int>(sizeof(names) / sizeof(names[0])))
        return;
    mDateFormat = QString::fromLatin1(names[index]);
}

void TTCCLayout::activateOptions()
{
    // Names match whatever their case or outer blanks, so " iso8601 " selects ISO8601.
    const QString key = mDateFormat.trimmed().toUpper();
    mPattern.clear();
    if (key == QLatin1String("ISO8601"))
        mNamed = ISO8601;
    else if (key == QLatin1String("ABSOLUTE"))
        mNamed = ABSOLUTE;
    else if (key == QLatin1String("DATE"))
        mNamed = DATE;
    else if (key == QLatin1String("RELATIVE"))
        mNamed = RELATIVE;
    else {
        mNamed = NONE;
        // Other text is kept as a Qt pattern in its original case, because Qt tells "MM" (month)
        // from "mm" (minute). An empty format leaves the pattern empty too, and no date is
        // printed.
        if (key != QLatin1String("NONE"))
            mPattern = mDateFormat;
    }
}

QString TTCCLayout::formatDate(const QDateTime& timeStamp) const
{
    switch (mNamed) {
    case ISO8601:
        return QLocale::c().toString(timeStamp, QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
    case ABSOLUTE:
        return QLocale::c().toString(timeStamp, QStringLiteral("HH:mm:ss.zzz"));
    case DATE:
        return QLocale::c().toString(timeStamp, QStringLiteral("dd MMM yyyy HH:mm:ss.zzz"));
    case RELATIVE:
        // Milliseconds since the zero point: with a start of 1000 and an event at 1250 this prints
        // "250".
        return QString::number(timeStamp.toMSecsSinceEpoch() - processStartMs());
    case NONE:
        break;
    }
    return mPattern.isEmpty() ? QString() : QLocale::c().toString(timeStamp, mPattern);
}

QString TTCCLayout::format(const LoggingEvent& event)
{
    QString line;
    line.reserve(48 + event.message().size());
    // The blank belongs to the date, so a line without one does not start with a blank.
    if (mNamed != NONE || !mPattern.isEmpty()) {
        line += formatDate(event.timeStamp());
        line += QLatin1Char(' ');
    }
    if (mThreadPrinting) {
        line += QLatin1Char('[');
        line += event.threadName();
        line += QLatin1String("] ");
    }
    // Pads short names, "INFO" to "INFO ", so that the text after the level lines up.
    line += event.level().toString().leftJustified(5, QLatin1Char(' '));
    line += QLatin1Char(' ');
    if (mCategoryPrefixing) {
        line += event.loggerName();
        line += QLatin1Char(' ');
    }
    if (mContextPrinting) {
        line += event.ndc();
        line += QLatin1Char(' ');
    }
    line += QLatin1String("- ");
    line += event.message();
    line += endOfLine();
    return line;
}

} // namespace Log4Qt
