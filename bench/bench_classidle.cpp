// A class that idles: the teacher's real class window (the tests' class
// harness: the stand-in service on 127.0.0.1, the window and its QML, shown)
// with simulated students in another process (VeltroSimClass) over the
// loopback relay (VeltroRelay), each pushing a moving test pattern at 10
// frames a second. Nobody touches anything. Measured in windows of a few
// seconds: the process's processor time per second of wall time (cores, all
// threads), the frames the class view rendered and the video frames its tiles
// received per second (all tiles, and per tile: the students' own frames as
// the teacher's engine hands them over, each once), and the resident memory. The reference, measured
// first in the same run, is the same process idling with no class open.
//
// Run it where the class view draws as it does for a teacher, e.g. on a
// virtual X screen with Mesa's software OpenGL:
//   xvfb-run -a -s "-screen 0 1920x1080x24" bench_classidle
// It picks the scene graph as the program does; QT_QUICK_BACKEND=opengl
// measures OpenGL regardless.
// Options: --students N (3), --seconds S to measure (30), --window S (5),
// --minutes M for a long run that samples memory every --sample S seconds
// (60) and prints its trend (use --students 15 --minutes 30 for the memory
// figure; --minutes 5 --sample 15 shows the trend sooner), --scene to list
// the items that draw a large area of the view, --messages to keep Qt's and
// the client's messages (for QSG_RENDER_TIMING=1), --chat-every MS and
// --hand-every MS for talking students (each a chat line and a raised hand
// at those intervals; off by default): the memory figure of a talking class
// is --students 60 --chat-every 20000 --hand-every 60000 --minutes 30, and
// shorter intervals fill the class's bounded lists sooner.
// The processor figure is also printed against the reference's median.
#include "BenchFigure.h"
#include "ChildProgram.h"
#include "ClassHarness.h"

#include "modules/live/TeachingAssistant/TQTeachingAssistant.h"
#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/bean/TQDataModelBean.h"
#include "modules/live/broadcast/TQLiveBroadCastActivity.h"
#include "modules/live/broadcast/tempView.h"
#include "modules/live/userlist/TQAgoraVideoWidget.h"
#include "utils/startup/QuickBackend.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QElapsedTimer>
#include <QPointer>
#include <QFile>
#include <QSGRendererInterface>
#include <QTimer>
#include <QQuickItem>
#include <QQuickPaintedItem>
#include <QTest>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <cstdio>
#include <vector>

namespace {

void silent(QtMsgType, const QMessageLogContext &, const QString &) {}

double processorSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// A line of /proc/self/status in MiB ("VmRSS", "RssAnon", "RssFile"), -1 when unread.
double statusMiB(const QByteArray &key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key + ':'))
            return line.mid(key.size() + 1).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1;
}

// Processor seconds of every thread of this process, by thread name.
std::map<QString, double> threadSeconds()
{
    std::map<QString, double> seconds;
    const double tick = double(sysconf(_SC_CLK_TCK));
    for (const QString &task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(QStringLiteral("/proc/self/task/%1/stat").arg(task));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        const int open = text.indexOf('(');
        const int close = text.lastIndexOf(')');
        if (open < 0 || close < open)
            continue;
        // utime and stime are fields 14 and 15; the name may hold spaces.
        const QList<QByteArray> fields = text.mid(close + 2).split(' ');
        if (fields.size() < 13)
            continue;
        QString name = QString::fromUtf8(text.mid(open + 1, close - open - 1));
        // Numbered pools (llvmpipe-0..7) count as one.
        name.remove(QRegularExpression(QStringLiteral("[-:]?\\d+$")));
        seconds[name] += (fields.at(11).toDouble() + fields.at(12).toDouble()) / tick;
    }
    return seconds;
}

// Frames rendered by the class view and video frames its tiles received,
// counted on whichever thread says so.
struct Counters
{
    std::atomic<long> rendered{0};
    std::atomic<long> delivered{0};
};

struct Window
{
    double cores = 0;
    double renderedPerSecond = 0;
    double deliveredPerSecond = 0;
    double residentMiB = 0;
    // Of the resident memory: the process's own (heap, thread arenas,
    // textures of a software renderer) and mapped files (libraries, fonts).
    double anonymousMiB = 0;
    double filesMiB = 0;
};

// Lets the event loop run for `seconds` and says what it cost.
Window idle(double seconds, const Counters &counters)
{
    const long rendered = counters.rendered;
    const long delivered = counters.delivered;
    const double cpu = processorSeconds();
    QElapsedTimer wall;
    wall.start();
    QTest::qWait(int(seconds * 1000));
    const double elapsed = wall.nsecsElapsed() / 1e9;
    Window w;
    w.cores = (processorSeconds() - cpu) / elapsed;
    w.renderedPerSecond = double(counters.rendered - rendered) / elapsed;
    w.deliveredPerSecond = double(counters.delivered - delivered) / elapsed;
    w.residentMiB = statusMiB("VmRSS");
    w.anonymousMiB = statusMiB("RssAnon");
    w.filesMiB = statusMiB("RssFile");
    return w;
}

template <class Field>
std::string figureOf(const std::vector<Window> &windows, Field field, int decimals)
{
    std::vector<double> values;
    for (const Window &w : windows)
        values.push_back(field(w));
    return BenchFigure::of(std::move(values)).text(1.0, decimals);
}

void printWindows(const char *what, const std::vector<Window> &windows)
{
    std::printf("  %s, %zu windows\n", what, windows.size());
    std::printf("    processor        %s cores\n", figureOf(windows, [](const Window &w) { return w.cores; }, 3).c_str());
    std::printf("    frames rendered  %s per s\n",
                figureOf(windows, [](const Window &w) { return w.renderedPerSecond; }, 1).c_str());
    std::printf("    video received   %s frames per s\n",
                figureOf(windows, [](const Window &w) { return w.deliveredPerSecond; }, 1).c_str());
    std::printf("    resident         %s MiB\n",
                figureOf(windows, [](const Window &w) { return w.residentMiB; }, 1).c_str());
    std::printf("      anonymous      %s MiB\n",
                figureOf(windows, [](const Window &w) { return w.anonymousMiB; }, 1).c_str());
    std::printf("      mapped files   %s MiB\n",
                figureOf(windows, [](const Window &w) { return w.filesMiB; }, 1).c_str());
}

// Slope of the least-squares line through (minute, MiB), in MiB per 10 minutes.
double trendPerTenMinutes(const std::vector<double> &minutes, const std::vector<double> &mib)
{
    const size_t n = minutes.size();
    if (n < 2)
        return 0;
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (size_t i = 0; i < n; ++i) {
        sx += minutes[i];
        sy += mib[i];
        sxx += minutes[i] * minutes[i];
        sxy += minutes[i] * mib[i];
    }
    const double d = double(n) * sxx - sx * sx;
    return d == 0 ? 0 : 10 * (double(n) * sxy - sx * sy) / d;
}

const char *graphicsOf(QQuickWindow *window)
{
    switch (window->rendererInterface()->graphicsApi()) {
    case QSGRendererInterface::Software:
        return "software scene graph";
    case QSGRendererInterface::OpenGL:
        return "OpenGL";
    default:
        return "other";
    }
}

// The items that draw an area of the class view (at least 200 x 200 pixels)
// and are shown, as a tree: what a frame under OpenGL draws again.
void printScene(QQuickItem *item, int depth, qreal parentOpacity)
{
    const qreal opacity = parentOpacity * item->opacity();
    if (!item->isVisible() || opacity <= 0)
        return;
    const QRectF r = item->mapRectToScene(item->boundingRect());
    if ((item->flags() & QQuickItem::ItemHasContents) && r.width() * r.height() >= 40000)
        std::printf("    %*s%s \"%s\" %.0f x %.0f at %.0f,%.0f\n", depth, "", item->metaObject()->className(),
                    qPrintable(item->objectName()), r.width(), r.height(), r.x(), r.y());
    for (QQuickItem *child : item->childItems())
        printScene(child, depth + 1, opacity);
}

// Every painted item the view holds, shown or not, with the picture its node
// keeps (the software scene graph keeps that picture twice).
void printPaintedItems(QQuickItem *root)
{
    double total = 0;
    QList<QQuickPaintedItem *> items = root->findChildren<QQuickPaintedItem *>();
    std::printf("    painted items:\n");
    for (QQuickPaintedItem *item : items) {
        QSize size = item->textureSize();
        if (!size.isValid())
            size = QSizeF(item->width(), item->height()).toSize();
        const double mib = double(size.width()) * size.height() * 4 / (1024.0 * 1024.0);
        total += mib;
        std::printf("      %-28s %-26s %4d x %-4d %s %.2f MiB\n", item->metaObject()->className(),
                    qPrintable(item->objectName()), size.width(), size.height(),
                    item->isVisible() ? "shown " : "hidden", mib);
    }
    std::printf("      %d items, %.1f MiB of pictures\n", int(items.size()), total);
}

} // namespace

int main(int argc, char *argv[])
{
    if (const int probed = runGlProbeIfAsked(argc, argv); probed >= 0)
        return probed;
    QApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption studentsOption(QStringLiteral("students"), QStringLiteral("Students (3)."),
                                            QStringLiteral("n"), QStringLiteral("3"));
    const QCommandLineOption secondsOption(QStringLiteral("seconds"), QStringLiteral("Seconds measured (30)."),
                                           QStringLiteral("s"), QStringLiteral("30"));
    const QCommandLineOption windowOption(QStringLiteral("window"), QStringLiteral("Seconds per window (5)."),
                                          QStringLiteral("s"), QStringLiteral("5"));
    const QCommandLineOption minutesOption(QStringLiteral("minutes"),
                                           QStringLiteral("A long run of this many minutes, memory every minute."),
                                           QStringLiteral("m"), QStringLiteral("0"));
    const QCommandLineOption sampleOption(QStringLiteral("sample"),
                                          QStringLiteral("Seconds between memory samples of the long run (60)."),
                                          QStringLiteral("s"), QStringLiteral("60"));
    const QCommandLineOption sceneOption(QStringLiteral("scene"),
                                         QStringLiteral("Print the items that draw a large area of the class view."));
    const QCommandLineOption messagesOption(
        QStringLiteral("messages"), QStringLiteral("Keep Qt's and the client's messages (e.g. QSG_RENDER_TIMING)."));
    const QCommandLineOption sizeOption(QStringLiteral("size"),
                                        QStringLiteral("Class window size (default: the size the window takes)."),
                                        QStringLiteral("WxH"));
    const QCommandLineOption chatOption(QStringLiteral("chat-every"),
                                        QStringLiteral("Each student chats every this many ms (0: never)."),
                                        QStringLiteral("ms"), QStringLiteral("0"));
    const QCommandLineOption handOption(QStringLiteral("hand-every"),
                                        QStringLiteral("Each student raises his hand every this many ms (0: never)."),
                                        QStringLiteral("ms"), QStringLiteral("0"));
    parser.addOptions({studentsOption, secondsOption, windowOption, minutesOption, sizeOption, sampleOption,
                       sceneOption, messagesOption, chatOption, handOption});
    parser.addHelpOption();
    parser.process(app);
    const int students = qBound(0, parser.value(studentsOption).toInt(), 100);
    const double seconds = qMax(1.0, parser.value(secondsOption).toDouble());
    const double windowSeconds = qBound(1.0, parser.value(windowOption).toDouble(), seconds);
    const int minutes = qMax(0, parser.value(minutesOption).toInt());
    const double sampleSeconds = qBound(5.0, parser.value(sampleOption).toDouble(), 600.0);
    const QStringList size = parser.value(sizeOption).split(QLatin1Char('x'));
    const int chatEveryMs = qMax(0, parser.value(chatOption).toInt());
    const int handEveryMs = qMax(0, parser.value(handOption).toInt());
    const QSize windowSize = parser.isSet(sizeOption) ? QSize(size.value(0).toInt(), size.value(1).toInt()) : QSize();
    if (!parser.isSet(messagesOption))
        qInstallMessageHandler(silent);
    // The scene graph the program itself would pick here (QT_QUICK_BACKEND
    // set in the environment stands).
    const QString backend = chooseQuickBackend();

    // The relay admits a number only with the token the class's service
    // issues for it (the harness takes the same secret).
    qputenv("RTSDK_MEDIA_SECRET", QByteArray::number(QRandomGenerator::system()->generate64(), 16));
    ChildProgram relay{QStringLiteral(VELTRO_RELAY_BINARY)};
    relay.start({QStringLiteral("--port"), QStringLiteral("0")});
    if (!relay.waitForLine(QStringLiteral("listening on 127.0.0.1:"))) {
        std::fprintf(stderr, "the relay did not start\n");
        return 1;
    }
    const QString port = relay.firstLine(QStringLiteral("listening on")).section(QLatin1Char(':'), -1);
    relay.keepLatestLines(100);
    // The stand-in SDK's own configuration, read at its first use.
    qputenv("RTSDK_RELAY", QByteArray("127.0.0.1:") + port.toUtf8());

    ClassHarness harness;
    const int firstUid = 70001;
    harness.setCourseDetail(harness.courseDetailWithStudents(students));
    ChildProgram simulated{QStringLiteral(VELTRO_SIMCLASS_BINARY)};
    if (students > 0) {
        QStringList arguments{QStringLiteral("--relay"), QStringLiteral("127.0.0.1:") + port, QStringLiteral("--service"),
                              harness.service().baseUrl(), QStringLiteral("--course"),
                              QString::number(ClassHarness::kCourseID), QStringLiteral("--schedule"),
                              QString::number(ClassHarness::kCourseScheduleID), QStringLiteral("--students"),
                              QString::number(students), QStringLiteral("--first-uid"), QString::number(firstUid),
                              QStringLiteral("--no-choice")};
        // Quiet students neither greet with a hand nor chat.
        if (chatEveryMs == 0 && handEveryMs == 0)
            arguments << QStringLiteral("--no-hand") << QStringLiteral("--no-chat");
        arguments << QStringLiteral("--chat-every") << QString::number(chatEveryMs) << QStringLiteral("--hand-every")
                  << QString::number(handEveryMs);
        simulated.start(arguments);
        // The students enter one after another: a large class on a busy
        // machine takes longer than a few.
        if (!simulated.waitForLine(QStringLiteral("class ready"), 1, 30000 + 1000 * students)) {
            std::fprintf(stderr, "the simulated class did not start:\n%s\n", qPrintable(simulated.dump()));
            return 1;
        }
        // Talking students say how much they talked every few seconds: the
        // lines this process keeps of them must not grow the figure.
        simulated.keepLatestLines(100);
    }

    Counters counters;
    std::printf("Class idle: %d students with video over the relay, platform %s, %s\n", students,
                qPrintable(QGuiApplication::platformName()), qPrintable(backend));
    if (chatEveryMs > 0 || handEveryMs > 0)
        std::printf("  talking: each student chats every %d ms and raises his hand every %d ms (0: never)\n",
                    chatEveryMs, handEveryMs);

    // The reference: the same process, nothing open.
    std::vector<Window> reference;
    for (double done = 0; done < qMin(seconds, 10.0); done += windowSeconds)
        reference.push_back(idle(windowSeconds, counters));

    TQLiveBroadCastActivity *window = harness.openTeaching(0, windowSize);
    if (!window) {
        std::fprintf(stderr, "the class did not start teaching\n");
        return 1;
    }
    QQuickWindow *view = window->quickView();
    QObject::connect(view, &QQuickWindow::frameSwapped, view, [&counters] { ++counters.rendered; },
                     Qt::DirectConnection);
    // Tiles come and go with the students: count every tile the scene holds now and later.
    // A tile is counted once (by its student: a tile made again for him
    // replaces his old one), from the SDK's render thread.
    QList<QPointer<TQAgoraVideoWidget>> watched;
    const auto watchTiles = [&] {
        for (TQAgoraVideoWidget *tile : view->contentItem()->findChildren<TQAgoraVideoWidget *>()) {
            if (watched.contains(tile))
                continue;
            watched << tile;
            QObject::connect(tile, &TQAgoraVideoWidget::frameDelivered, view, [&counters] { ++counters.delivered; },
                             Qt::DirectConnection);
        }
        watched.removeAll(nullptr);
    };
    QTimer tileWatch;
    // Ends with the view: the class's close runs the event loop after it.
    QObject::connect(&tileWatch, &QTimer::timeout, view, watchTiles);
    tileWatch.start(500);
    // Every student's video reaches a tile before measuring.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 20000) {
        watchTiles();
        const long before = counters.delivered;
        QTest::qWait(1000);
        if (students == 0 || counters.delivered - before >= long(students) * 8)
            break;
    }
    // Talking students are read: the discussion is the tab shown.
    if ((chatEveryMs > 0 || handEveryMs > 0) && !ClassHarness::chooseAssistantTab(view, 1))
        std::printf("  (the discussion tab could not be chosen)\n");
    QTest::qWait(2000);
    std::printf("  scene: %s, class window %d x %d, %d video tiles\n", graphicsOf(view), view->width(), view->height(),
                int(watched.size()));

    if (parser.isSet(sceneOption))
    {
        printScene(view->contentItem(), 0, 1.0);
        printPaintedItems(view->contentItem());
    }
    std::vector<Window> open;
    const std::map<QString, double> threadsBefore = threadSeconds();
    QElapsedTimer measured;
    measured.start();
    for (double done = 0; done < seconds; done += windowSeconds)
        open.push_back(idle(windowSeconds, counters));
    const double measuredSeconds = measured.nsecsElapsed() / 1e9;
    std::vector<std::pair<double, QString>> byThread;
    for (const auto &entry : threadSeconds()) {
        const auto before = threadsBefore.find(entry.first);
        const double used = entry.second - (before == threadsBefore.end() ? 0 : before->second);
        if (used > 0)
            byThread.emplace_back(used / measuredSeconds, entry.first);
    }
    std::sort(byThread.rbegin(), byThread.rend());
    printWindows("no class open (reference)", reference);
    printWindows("class open", open);
    if (!watched.isEmpty()) {
        std::vector<double> perTile;
        for (const Window &w : open)
            perTile.push_back(w.deliveredPerSecond / double(watched.size()));
        std::printf("    per video tile   %s frames per s (each student sends 10)\n",
                    BenchFigure::of(perTile).text(1.0, 1).c_str());
    }
    std::printf("    by thread       ");
    for (size_t i = 0; i < byThread.size() && i < 8; ++i)
        std::printf(" %s %.3f", qPrintable(byThread[i].second), byThread[i].first);
    std::printf(" (cores)\n");
    std::vector<double> cores;
    for (const Window &w : open)
        cores.push_back(w.cores);
    std::printf("  class open against one core  %s  (goal with 3 students: 0.3 or less)\n",
                BenchFigure::of(cores).text(1.0, 3).c_str());
    // Each window of the open class against the reference's median.
    std::vector<double> referenceCores;
    for (const Window &w : reference)
        referenceCores.push_back(w.cores);
    const double referenceMedian = BenchFigure::of(referenceCores).median;
    std::vector<double> ratios;
    for (double c : cores)
        ratios.push_back(c / qMax(referenceMedian, 1e-3));
    std::printf("  class open / reference       %s x (processor)\n", BenchFigure::of(ratios).text(1.0, 1).c_str());

    if (minutes > 0) {
        std::vector<double> at, mib;
        QElapsedTimer since;
        since.start();
        const qint64 sampleMs = qint64(sampleSeconds * 1000);
        std::printf("  memory over %d minutes, every %.0f s (minute, resident, anonymous MiB, cores):\n", minutes,
                    sampleSeconds);
        while (since.elapsed() < qint64(minutes) * 60000 - sampleMs / 2) {
            const Window w = idle(double(sampleMs - since.elapsed() % sampleMs) / 1000.0, counters);
            at.push_back(since.elapsed() / 60000.0);
            mib.push_back(w.residentMiB);
            std::printf("    %5.1f  %7.1f  %7.1f  %.3f\n", at.back(), w.residentMiB, w.anonymousMiB, w.cores);
            std::fflush(stdout);
        }
        double first = mib.front(), last = mib.back(), most = mib.front();
        for (double v : mib)
            most = qMax(most, v);
        std::printf("  memory: first %.1f, last %.1f, most %.1f MiB, trend %+.2f MiB per 10 minutes "
                    "(goal: within 250 MiB and flat)\n",
                    first, last, most, trendPerTenMinutes(at, mib));
    }
    if (chatEveryMs > 0 || handEveryMs > 0) {
        // What the class keeps of the students' talk at the end.
        const CourseDetailBean *course = TQDataModelBean::m_pOngoingCourse;
        QQuickItem *page = window->quickView()->rootObject();
        QQuickItem *chatList = page ? page->findChild<QQuickItem *>(QStringLiteral("publicMessages")) : nullptr;
        QQuickItem *handList = page ? page->findChild<QQuickItem *>(QStringLiteral("privateView")) : nullptr;
        std::printf("  kept at the end: discussion %d messages, chat list %d rows, hands and messages list %d "
                    "rows, notices %d shown %d waiting\n",
                    course ? int(course->mPublicMessages.size()) : -1,
                    chatList ? chatList->property("count").toInt() : -1,
                    handList ? handList->property("noticeCount").toInt() : -1,
                    window->teachingAssistant()->shownNoticeCount(), window->teachingAssistant()->waitingNoticeCount());
        std::fflush(stdout);
    }
    tileWatch.stop();
    harness.close();
    return 0;
}
