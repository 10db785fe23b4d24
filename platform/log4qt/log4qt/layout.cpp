/*
 * Gives layouts a default activation that does nothing and a line feed as line end.
 */
#include "log4qt/layout.h"

namespace Log4Qt {

Layout::Layout(QObject* parent) : QObject(parent) {}

Layout::~Layout() = default;

void Layout::activateOptions() {}

QString Layout::endOfLine()
{
    return QStringLiteral("\n");
}

} // namespace Log4Qt
