/*
 * Keeps one stack of texts per thread in a thread_local list, so no lock is needed and a push
 * shows up on that thread alone. Taking from or peeking at an empty stack gives a null string.
 */
#include "log4qt/ndc.h"

#include <QStringList>

namespace Log4Qt {

namespace {
QStringList& threadStack()
{
    thread_local QStringList stack;
    return stack;
}
} // namespace

void NDC::push(const QString& message)
{
    threadStack().append(message);
}

QString NDC::pop()
{
    QStringList& stack = threadStack();
    return stack.isEmpty() ? QString() : stack.takeLast();
}

QString NDC::peek()
{
    const QStringList& stack = threadStack();
    return stack.isEmpty() ? QString() : stack.last();
}

void NDC::clear()
{
    threadStack().clear();
}

int NDC::depth()
{
    return threadStack().size();
}

QString NDC::get()
{
    return threadStack().join(QLatin1Char(' '));
}

} // namespace Log4Qt
