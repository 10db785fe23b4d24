/*
 * Declares the base of the layouts: a subclass must supply format() and may override
 * activateOptions() to resolve its settings before the first event. The name is stored as the
 * QObject's object name, so both always agree.
 */
#pragma once

#include "log4qt/log4qtglobal.h"

#include <QObject>
#include <QSharedPointer>
#include <QString>

namespace Log4Qt {

class LoggingEvent;

// Turns an event into the text an appender writes.
class LOG4QT_EXPORT Layout : public QObject
{
    Q_OBJECT

public:
    explicit Layout(QObject* parent = nullptr);
    ~Layout() override;

    QString name() const { return objectName(); }
    void setName(const QString& name) { setObjectName(name); }

    virtual void activateOptions();
    virtual QString format(const LoggingEvent& event) = 0;

    static QString endOfLine();
};

using LayoutSharedPtr = QSharedPointer<Layout>;

} // namespace Log4Qt
