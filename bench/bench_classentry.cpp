// "进入课堂" as the teacher sees it: from the click on the week's first
// course's enter button in the main window to the first frame of the class
// window, against the stand-in service on 127.0.0.1 and the stand-in
// real-time SDK (tests/support/ClassHarness). The first entry of the process
// pays the class pages' first load; later ones find them loaded. The class
// library is linked here as in the tests: the time to map it at entry is
// bench_startup's "class code" figure, to be added.
//
//   bench_classentry [entries]   (default 5; run it again for more first entries)
#include "BenchFigure.h"
#include "BenchHome.h"

#include "ClassHarness.h"
#include "MainWindowProbe.h"

#include "modules/live/broadcast/TQLiveBroadCastActivity.h"
#include "modules/main/mainWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QSet>
#include <QtTest>

#include <cstdio>
#include <optional>

namespace {

constexpr int kWaitMs = 30000;

// The enter button of the week's first course once it lies within the window.
QQuickItem *enterButton(mainWindow *home)
{
    QQuickItem *week = MainWindowProbe::item(home, QStringLiteral("weekRepeater"));
    QQuickItem *first = nullptr;
    if (week && week->property("count").toInt() > 0)
        QMetaObject::invokeMethod(week, "itemAt", Q_RETURN_ARG(QQuickItem *, first), Q_ARG(int, 0));
    QQuickItem *enter = MainWindowProbe::item(first, QStringLiteral("enterButton"));
    if (!enter || !enter->isVisible())
        return nullptr;
    const QPointF centre = enter->mapToScene(QPointF(enter->width() / 2, enter->height() / 2));
    return QRectF(QPointF(), QSizeF(home->quickView()->size())).contains(centre) ? enter : nullptr;
}

// One entry in milliseconds; nothing when the class window showed no frame.
std::optional<double> enterOnce()
{
    ClassHarness harness;
    if (!harness.isReady()) {
        std::fprintf(stderr, "the stand-in service is not ready\n");
        return std::nullopt;
    }
    QPointer<mainWindow> home = new mainWindow();
    home->init();
    home->show();
    QQuickItem *enter = nullptr;
    if (!QTest::qWaitFor([&] { return home->quickView()->isExposed() && (enter = enterButton(home)); }, kWaitMs)) {
        std::fprintf(stderr, "no course to enter\n");
        return std::nullopt;
    }
    MainWindowProbe::waitForFrame(home);

    QSet<QWindow *> before;
    for (QWindow *window : QGuiApplication::allWindows())
        before.insert(window);
    bool swapped = false;
    QElapsedTimer clock;
    clock.start();
    MainWindowProbe::click(home, enter);
    // The class window and its view are made during the click; their first
    // frame comes from the event loop.
    for (QWindow *window : QGuiApplication::allWindows()) {
        if (auto *quick = qobject_cast<QQuickWindow *>(window); quick && !before.contains(window))
            QObject::connect(quick, &QQuickWindow::frameSwapped, quick, [&] { swapped = true; });
    }
    const bool shown = QTest::qWaitFor([&] { return swapped; }, kWaitMs);
    const double ms = clock.nsecsElapsed() / 1e6;

    if (TQLiveBroadCastActivity *window = home->liveWindow())
        harness.adopt(window);
    harness.close();
    home->close();
    QTest::qWaitFor([&] { return home.isNull(); }, kWaitMs);
    if (!shown) {
        std::fprintf(stderr, "the class window showed no frame\n");
        return std::nullopt;
    }
    return ms;
}

} // namespace

int main(int argc, char *argv[])
{
    // The harness works only inside the program's own home.
    qputenv("VELTRO_TEST_HOME", BenchHome::path());
    QApplication app(argc, argv);
    const int entries = argc > 1 ? std::max(2, atoi(argv[1])) : 5;
    std::vector<double> later;
    double first = 0;
    for (int i = 0; i < entries; ++i) {
        const std::optional<double> ms = enterOnce();
        if (!ms) {
            std::fprintf(stderr, "entry %d failed\n", i + 1);
            return 1;
        }
        if (i == 0)
            first = *ms;
        else
            later.push_back(*ms);
    }
    std::printf("bench_classentry: click on \"进入课堂\" to the class window's first frame\n");
    std::printf("first entry of the process %.1f ms; later entries %s ms\n", first,
                BenchFigure::of(later).text().c_str());
    return 0;
}
