#pragma once

#include "log4qt/layout.h"

#include <QDateTime>

namespace Log4Qt {

// Time, thread, category and context layout:
//   <date> [<thread>] <level padded to 5> <category> <context> - <message>
// Thread and category are printed only when switched on; the context is printed (possibly
// empty) while context printing is on.
class LOG4QT_EXPORT TTCCLayout : public Layout
{
    Q_OBJECT

public:
    enum DateFormat { NONE, ISO8601, ABSOLUTE, DATE, RELATIVE };
    Q_ENUM(DateFormat)

    explicit TTCCLayout(QObject* parent = nullptr);
    explicit TTCCLayout(DateFormat dateFormat, QObject* parent = nullptr);

    bool categoryPrefixing() const { return mCategoryPrefixing; }
    void setCategoryPrefixing(bool on) { mCategoryPrefixing = on; }
    bool contextPrinting() const { return mContextPrinting; }
    void setContextPrinting(bool on) { mContextPrinting = on; }
    bool threadPrinting() const { return mThreadPrinting; }
    void setThreadPrinting(bool on) { mThreadPrinting = on; }

    // "NONE", "ISO8601", "ABSOLUTE", "DATE", "RELATIVE" or a Qt date/time format.
    QString dateFormat() const { return mDateFormat; }
    void setDateFormat(const QString& dateFormat);
    // A value that is none of the enumeration's is ignored.
    void setDateFormat(DateFormat dateFormat);

    void activateOptions() override;
    QString format(const LoggingEvent& event) override;

private:
    QString formatDate(const QDateTime& timeStamp) const;

    bool mCategoryPrefixing = true;
    bool mContextPrinting = true;
    bool mThreadPrinting = true;
    QString mDateFormat;
    // Resolved by activateOptions(): a named format, or a Qt pattern when mNamed is NONE
    // and mPattern is not empty.
    DateFormat mNamed = RELATIVE;
    QString mPattern;
};

} // namespace Log4Qt
