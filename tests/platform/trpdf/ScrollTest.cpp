#include "TrpdfTestSupport.h"

#include <CPageRenderThread.h>
#include <CPdfView.h>
#include <FolvaneEngine.h>
#include <MainBox.h>

#include <QElapsedTimer>
#include <QScrollBar>
#include <QWidget>

#include <cstdio>
#include <memory>

using namespace trpdftest;

namespace {
// The bound holds in an optimised build; sanitizers slow every free and copy of the GUI
// thread several times over, so there it only catches real stalls.
#if defined(__SANITIZE_ADDRESS__)
constexpr qint64 kLongestEventMicros = 150000;
#else
constexpr qint64 kLongestEventMicros = 50000;
#endif
}

// A document of 500 pages of drawings and text, scrolled from top to bottom by key
// presses at a steady pace while its pages render: no event of the GUI thread may take
// 50 ms, and opening takes no time per page.
TEST(CPdfViewScrollTest, FiveHundredPagesScrollWithoutStalls)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("long.pdf"));
    QStringList args{QStringLiteral("--empty"), QStringLiteral("--pages")};
    for (int i = 0; i < 10; ++i)
        args << Corpus(QStringLiteral("texdraw.pdf")) << QStringLiteral("1-z");
    args << Corpus(QStringLiteral("texdraw.pdf")) << QStringLiteral("1-40") << QStringLiteral("--") << path;
    QString output;
    ASSERT_EQ(RunProgram(QStringLiteral("qpdf"), args, &output), 0) << output.toStdString();

    QWidget window;
    window.resize(900, 1000);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    QElapsedTimer opening;
    opening.start();
    int status = -1;
    std::unique_ptr<MainBox> box(MainBox::CreatePdfBox(&window, path, QString(), {{"zoom", -2.0f}}, status));
    const qint64 openMs = opening.elapsed();
    ASSERT_TRUE(box);
    ASSERT_EQ(box->View()->PageCount(), 500);
    box->resize(window.size());
    box->show();
    CPdfView *view = box->View();
    ASSERT_TRUE(WaitFor([&] { return view->IsPageRendered(0); }, 60000));

    QScrollBar *bar = view->verticalScrollBar();
    EventTiming::Start();
    QElapsedTimer scrolling;
    scrolling.start();
    int steps = 0;
    while (bar->value() < bar->maximum()) {
        QTest::keyClick(view, Qt::Key_PageDown);
        ++steps;
        QTest::qWait(12);
    }
    // The last pages arrive, and the view keeps answering meanwhile.
    const bool lastShown = WaitFor([&] { return view->IsPageRendered(499); }, 60000);
    EventTiming::Stop();
    const qint64 scrollMs = scrolling.elapsed();
    const int rendered = view->RenderThread()->RenderedCount();

    std::printf("[ figures  ] open %lld ms; %d page-downs in %lld ms; %lld events, longest %.1f ms (type %d); "
                "%d pages rendered\n",
                static_cast<long long>(openMs), steps, static_cast<long long>(scrollMs),
                static_cast<long long>(EventTiming::count), EventTiming::maxMicros / 1000.0, EventTiming::maxType,
                rendered);
    EXPECT_TRUE(lastShown);
    EXPECT_EQ(view->CurrentPage(), 499);
    EXPECT_LT(EventTiming::maxMicros, kLongestEventMicros)
        << "event type " << EventTiming::maxType << " to " << EventTiming::maxReceiver.toStdString();
    EXPECT_LT(openMs, 3000);
    // A fast build keeps up and draws every page about once; a slow one drops the pages the
    // scroll left behind. Neither draws pages over and over.
    EXPECT_LT(rendered, 600);
    EXPECT_GT(EventTiming::count, steps);
}
