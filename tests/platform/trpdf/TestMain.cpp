#include "TrpdfTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QStyleFactory>

namespace trpdftest {
namespace {
// Times each event delivered from the event loop itself, not the ones sent inside it.
class TimingApplication : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (m_depth > 0 || !EventTiming::active) {
            ++m_depth;
            const bool result = QApplication::notify(receiver, event);
            --m_depth;
            return result;
        }
        QElapsedTimer timer;
        timer.start();
        ++m_depth;
        const bool result = QApplication::notify(receiver, event);
        --m_depth;
        const qint64 us = timer.nsecsElapsed() / 1000;
        ++EventTiming::count;
        if (us > EventTiming::maxMicros) {
            EventTiming::maxMicros = us;
            EventTiming::maxType = int(event->type());
            EventTiming::maxReceiver = QString::fromLatin1(receiver->metaObject()->className()) + QLatin1Char(' ')
                                       + receiver->objectName();
        }
        return result;
    }

private:
    int m_depth = 0;
};
} // namespace

bool EventTiming::active = false;
qint64 EventTiming::maxMicros = 0;
int EventTiming::maxType = 0;
QString EventTiming::maxReceiver;
qint64 EventTiming::count = 0;

void EventTiming::Start()
{
    maxMicros = 0;
    maxType = 0;
    maxReceiver.clear();
    count = 0;
    active = true;
}
} // namespace trpdftest

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    trpdftest::TimingApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("trpdf_tests"));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    return RUN_ALL_TESTS();
}
