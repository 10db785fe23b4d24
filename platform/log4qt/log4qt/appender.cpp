/*
 * Keeps an appender's settings and state behind one mutex and lets events through to the subclass
 * only between a successful activation and close.
 */
#include "log4qt/appender.h"

#include "log4qt/loggingevent.h"

#include <QMutexLocker>

namespace Log4Qt {

Appender::Appender(QObject* parent) : QObject(parent) {}

Appender::~Appender() = default;

LayoutSharedPtr Appender::layout() const
{
    QMutexLocker lock(&mObjectGuard);
    return mLayout;
}

void Appender::setLayout(const LayoutSharedPtr& layout)
{
    QMutexLocker lock(&mObjectGuard);
    mLayout = layout;
}

Level Appender::threshold() const
{
    QMutexLocker lock(&mObjectGuard);
    return mThreshold;
}

void Appender::setThreshold(Level level)
{
    QMutexLocker lock(&mObjectGuard);
    mThreshold = level;
}

bool Appender::isActive() const
{
    QMutexLocker lock(&mObjectGuard);
    return mActive;
}

bool Appender::isClosed() const
{
    QMutexLocker lock(&mObjectGuard);
    return mClosed;
}

void Appender::activateOptions()
{
    QMutexLocker lock(&mObjectGuard);
    mActive = activateOptionsLocked();
    // Cleared even when activation fails, so a closed appender can be activated again.
    mClosed = false;
}

void Appender::close()
{
    QMutexLocker lock(&mObjectGuard);
    if (mClosed)
        return;
    closeLocked();
    mClosed = true;
    mActive = false;
}

// The mutex is not recursive: an append override runs with it held and must use layoutLocked(), as
// layout() would deadlock.
void Appender::doAppend(const LoggingEvent& event)
{
    QMutexLocker lock(&mObjectGuard);
    if (!mActive || mClosed || !mLayout)
        return;
    // An event exactly at the threshold is written.
    if (event.level() < mThreshold)
        return;
    append(event);
}

bool Appender::activateOptionsLocked()
{
    return true;
}

void Appender::closeLocked() {}

} // namespace Log4Qt
