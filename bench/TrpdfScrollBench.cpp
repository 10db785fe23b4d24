// Scrolls a long document in the document tab from top to bottom by page-downs at a steady pace
// while its pages render, and prints what a user would feel: the time to open it, the time of
// the scroll, the longest event of the GUI thread and the pages drawn. Needs an X server (or
// QT_QPA_PLATFORM=offscreen).
//
//   trpdf_scroll_bench [-n pages] [-p pause-ms] file.pdf
//
// The document is the file's pages joined with qpdf, again and again, into a temporary
// document of the given number of pages (500 by default).

#include <CPageRenderThread.h>
#include <CPdfView.h>
#include <MainBox.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

namespace {

// Times each event delivered from the event loop itself, not the ones sent inside it.
class TimingApplication : public QApplication
{
public:
    using QApplication::QApplication;

    bool timing = false;
    qint64 count = 0;
    qint64 longestMicros = 0;
    int longestType = 0;
    QString longestReceiver;

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (m_depth > 0 || !timing) {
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
        ++count;
        if (us > longestMicros) {
            longestMicros = us;
            longestType = int(event->type());
            longestReceiver = QString::fromLatin1(receiver->metaObject()->className());
        }
        return result;
    }

private:
    int m_depth = 0;
};

bool WaitFor(const std::function<bool()> &condition, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QTest::qWait(5);
    }
    return true;
}

int Usage()
{
    std::fprintf(stderr, "usage: trpdf_scroll_bench [-n pages] [-p pause-ms] file.pdf\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    int pages = 500;
    int pauseMs = 12;
    const char *input = nullptr;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if ((arg == "-n" || arg == "-p") && i + 1 < argc) {
            const int value = std::atoi(argv[++i]);
            if (value <= 0)
                return Usage();
            (arg == "-n" ? pages : pauseMs) = value;
        } else if (!input && !arg.startsWith('-')) {
            input = argv[i];
        } else {
            return Usage();
        }
    }
    if (!input)
        return Usage();

    TimingApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("long.pdf"));
    {
        // Count the input's pages, then join whole copies and a part of one.
        QProcess count;
        count.start(QStringLiteral("qpdf"), {QStringLiteral("--show-npages"), QString::fromLocal8Bit(input)});
        const int inputPages = count.waitForFinished(60000) ? count.readAllStandardOutput().trimmed().toInt() : 0;
        if (inputPages <= 0) {
            std::fprintf(stderr, "qpdf cannot read %s\n", input);
            return 1;
        }
        QStringList args{QStringLiteral("--empty"), QStringLiteral("--pages")};
        for (int left = pages; left > 0; left -= inputPages)
            args << QString::fromLocal8Bit(input) << QStringLiteral("1-%1").arg(std::min(left, inputPages));
        args << QStringLiteral("--") << path;
        QProcess join;
        join.start(QStringLiteral("qpdf"), args);
        if (!join.waitForFinished(300000) || join.exitCode() != 0) {
            std::fprintf(stderr, "qpdf could not join the pages\n");
            return 1;
        }
    }

    QWidget window;
    window.resize(900, 1000);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        std::fprintf(stderr, "no window\n");
        return 1;
    }

    QElapsedTimer opening;
    opening.start();
    int status = -1;
    std::unique_ptr<MainBox> box(MainBox::CreatePdfBox(&window, path, QString(), {{"zoom", -2.0f}}, status));
    const qint64 openMs = opening.elapsed();
    if (!box) {
        std::fprintf(stderr, "the document did not open (status %d)\n", status);
        return 1;
    }
    box->resize(window.size());
    box->show();
    CPdfView *view = box->View();
    const int last = view->PageCount() - 1;
    if (!WaitFor([&] { return view->IsPageRendered(0); }, 120000)) {
        std::fprintf(stderr, "the first page never came\n");
        return 1;
    }

    QScrollBar *bar = view->verticalScrollBar();
    app.timing = true;
    QElapsedTimer scrolling;
    scrolling.start();
    int steps = 0;
    while (bar->value() < bar->maximum()) {
        QTest::keyClick(view, Qt::Key_PageDown);
        ++steps;
        QTest::qWait(pauseMs);
    }
    const bool lastShown = WaitFor([&] { return view->IsPageRendered(last); }, 120000);
    app.timing = false;
    const qint64 scrollMs = scrolling.elapsed();

    std::printf("%d pages: open %lld ms; %d page-downs in %lld ms; %lld events, longest %.1f ms (type %d, %s); "
                "%d pages rendered%s\n",
                last + 1, static_cast<long long>(openMs), steps, static_cast<long long>(scrollMs),
                static_cast<long long>(app.count), app.longestMicros / 1000.0, app.longestType,
                app.longestReceiver.toUtf8().constData(), view->RenderThread()->RenderedCount(),
                lastShown ? "" : "; the last page never came");
    return lastShown ? 0 : 1;
}
