// Opens one document in 1, 10 and 20 tabs of one window, as the main window does (a stack of
// document tabs, the newest one shown, the others hidden), at fit width or a given zoom, and
// prints the resident memory of the process after each count with the bytes of the page
// images held. Needs an X server (or QT_QPA_PLATFORM=offscreen).
//
//   trpdf_tabs_memory_bench [-z zoom-percent] [-w width] [-h height] file.pdf

#include <CPageRenderThread.h>
#include <CPdfView.h>
#include <MainBox.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStackedWidget>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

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

// The view has what it asked for once its thread has drawn nothing new for a while.
void WaitForQuiet(CPdfView *view)
{
    int last = -1;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 60000) {
        const int now = view->RenderThread()->RenderedCount();
        if (now == last)
            return;
        last = now;
        QTest::qWait(400);
    }
}

long ResidentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

int Usage()
{
    std::fprintf(stderr, "usage: trpdf_tabs_memory_bench [-z zoom-percent] [-w width] [-h height] file.pdf\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    double zoom = CPdfView::ZoomFitWidth;
    int width = 900;
    int height = 1000;
    const char *input = nullptr;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if ((arg == "-z" || arg == "-w" || arg == "-h") && i + 1 < argc) {
            const int value = std::atoi(argv[++i]);
            if (value <= 0)
                return Usage();
            if (arg == "-z")
                zoom = value;
            else
                (arg == "-w" ? width : height) = value;
        } else if (!input && !arg.startsWith('-')) {
            input = argv[i];
        } else {
            return Usage();
        }
    }
    if (!input)
        return Usage();

    QApplication app(argc, argv);
    QWidget window;
    window.resize(width, height);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *stack = new QStackedWidget(&window);
    layout->addWidget(stack);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        std::fprintf(stderr, "no window\n");
        return 1;
    }
    QTest::qWait(200);
    std::printf("0 tabs: %ld MB resident\n", ResidentKb() / 1024);

    const QString path = QString::fromLocal8Bit(input);
    std::vector<MainBox *> tabs;
    for (int count : {1, 10, 20}) {
        while (int(tabs.size()) < count) {
            int status = -1;
            MainBox *box = MainBox::CreatePdfBox(stack, path, QString(), {{"zoom", float(zoom)}}, status);
            if (!box) {
                std::fprintf(stderr, "the document did not open (status %d)\n", status);
                return 1;
            }
            stack->addWidget(box);
            stack->setCurrentWidget(box);
            tabs.push_back(box);
            CPdfView *view = box->View();
            if (!WaitFor([&] { return view->IsPageRendered(std::max(0, view->CurrentPage())); }, 60000)) {
                std::fprintf(stderr, "the first page never came\n");
                return 1;
            }
            WaitForQuiet(view);
        }
        QTest::qWait(500);
        qint64 images = 0;
        for (MainBox *box : tabs)
            images += box->View()->Cache().Bytes();
        std::printf("%d tabs: %ld MB resident, %lld MB of it page images\n", count, ResidentKb() / 1024,
                    static_cast<long long>(images >> 20));
        std::fflush(stdout);
    }
    for (MainBox *box : tabs)
        delete box;
    MainBox::DestroyPDF();
    return 0;
}
