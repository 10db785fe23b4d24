#pragma once

#include "log4qt/layout.h"
#include "log4qt/level.h"

#include <QMutex>
#include <QObject>
#include <QSharedPointer>

namespace Log4Qt {

class LoggingEvent;

// Base of the appenders: a name, a layout, a threshold, and one lock that serialises the
// events written from several threads.
class LOG4QT_EXPORT Appender : public QObject
{
    Q_OBJECT

public:
    explicit Appender(QObject* parent = nullptr);
    ~Appender() override;

    QString name() const { return objectName(); }
    void setName(const QString& name) { setObjectName(name); }

    LayoutSharedPtr layout() const;
    void setLayout(const LayoutSharedPtr& layout);

    Level threshold() const;
    void setThreshold(Level level);

    bool isActive() const;
    bool isClosed() const;

    // Prepares the appender after its options were set; events are written only afterwards.
    void activateOptions();
    void close();

    // Writes the event when it passes the threshold and the appender is active.
    void doAppend(const LoggingEvent& event);

protected:
    // Called with the lock held.
    virtual bool activateOptionsLocked();
    virtual void closeLocked();
    virtual void append(const LoggingEvent& event) = 0;
    const LayoutSharedPtr& layoutLocked() const { return mLayout; }

    mutable QMutex mObjectGuard;

private:
    LayoutSharedPtr mLayout;
    Level mThreshold = Level::NULL_INT;
    bool mActive = false;
    bool mClosed = false;
};

using AppenderSharedPtr = QSharedPointer<Appender>;

} // namespace Log4Qt
