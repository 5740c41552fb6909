// A whole live class as a teacher runs it: from the course list's
// "进入课堂" to the end of the class, against the stand-in service on
// 127.0.0.1 and the stand-in real-time SDK, with two simulated students on
// their own SDK threads. Nothing pumps the class's queues: its own timers
// send what the students see.
#include "ClassHarness.h"
#include "MainWindowProbe.h"
#include "SimStudent.h"

#include "modules/live/bean/CParticipantBean.h"
#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/bean/TQDataModelBean.h"
#include "modules/live/broadcast/TQBroadCastMethodService.h"
#include "modules/live/broadcast/TQLiveBroadCastActivity.h"
#include "modules/live/draws/TQDrawManager.h"
#include "modules/login/LoginManager.h"
#include "modules/main/mainWindow.h"
#include "utils/TimeUtils.h"

#include <QPointer>
#include <QQuickItem>
#include <QQuickView>
#include <QRegularExpression>
#include <QtTest>

namespace {

constexpr qint64 kWriter = 20001;  // gets the pen
constexpr qint64 kWatcher = 20002; // only watches
constexpr int kWaitMs = 15000;

// What a student saw of the teacher until the teacher left the main
// channel, one entry per record: "code" or, for a stroke, "line" (the
// teacher's) or "line 20001" (a student's, passed on).
QStringList seenBeforeLeave(const SimStudent &student, bool *left)
{
    static const QRegularExpression record(QStringLiteral("\\[([^\\[\\]]*)\\]"));
    const QString teacher = LoginManager::getUserID();
    const QString leave = QStringLiteral("member left %1_rtm in %2").arg(teacher, student.mainChannel());
    QStringList seen;
    *left = false;
    for (const QString &entry : student.timeline()) {
        if (entry == leave) {
            *left = true;
            break;
        }
        if (!entry.startsWith(QLatin1String("envelope ")))
            continue;
        auto it = record.globalMatch(entry.mid(9));
        while (it.hasNext()) {
            const QStringList fields = it.next().captured(1).split(QLatin1Char(','));
            if (fields.size() < 2)
                continue;
            const QString code = fields.at(1);
            if (code == QLatin1String("0") && fields.size() > 11)
                seen << (fields.at(11) == QLatin1String("0") ? QStringLiteral("line")
                                                            : QStringLiteral("line ") + fields.at(11));
            else if (code == QLatin1String("105") || code == QLatin1String("106") || code == QLatin1String("121"))
                seen << code;
        }
    }
    return seen;
}

// The enter button of the week's first course, or null while that list is
// still empty. The finished courses come in a list of their own below it
// and may arrive first: their buttons then move down as the week's arrive.
QQuickItem *firstWeekButton(mainWindow *home)
{
    QQuickItem *week = MainWindowProbe::item(home, QStringLiteral("weekRepeater"));
    QQuickItem *first = nullptr;
    if (week && week->property("count").toInt() > 0)
        QMetaObject::invokeMethod(week, "itemAt", Q_RETURN_ARG(QQuickItem *, first), Q_ARG(int, 0));
    return MainWindowProbe::item(first, QStringLiteral("enterButton"));
}

// Whether `sequence` holds `wanted` in this order (other entries between).
bool inOrder(const QStringList &sequence, const QStringList &wanted)
{
    int at = 0;
    for (const QString &entry : sequence) {
        if (at < wanted.size() && entry == wanted.at(at))
            ++at;
    }
    return at == wanted.size();
}

} // namespace

class TestClassRoad : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void aWholeClass();

private:
    QPointer<mainWindow> m_home;
};

void TestClassRoad::cleanup()
{
    // A window still open at the end would be torn down by the application's
    // destructor, where its view waits for Qt Quick's image loader for ever:
    // a failed run would hang instead of failing.
    if (m_home)
        m_home->close();
    QTRY_VERIFY(m_home.isNull());
}

void TestClassRoad::aWholeClass()
{
    ClassHarness harness;
    QVERIFY(harness.isReady());

    // The teacher's course list, and today's first course entered from it.
    m_home = new mainWindow();
    mainWindow *home = m_home;
    home->init();
    home->show();
    QVERIFY(QTest::qWaitFor([&] { return home->quickView()->isExposed(); }, kWaitMs));
    // Today's course leads the week's list; entered once the list is laid
    // out within the window.
    QQuickItem *enter = nullptr;
    QVERIFY(QTest::qWaitFor(
        [&] {
            enter = firstWeekButton(home);
            if (!enter || !enter->isVisible())
                return false;
            const QPointF centre = enter->mapToScene(QPointF(enter->width() / 2, enter->height() / 2));
            return QRectF(QPointF(), QSizeF(home->quickView()->size())).contains(centre);
        },
        kWaitMs));
    QVERIFY(MainWindowProbe::click(home, enter));
    QPointer<TQLiveBroadCastActivity> window = home->liveWindow();
    QVERIFY(window);
    QCOMPARE(window->courseScheduleID(), ClassHarness::kCourseScheduleID);
    QVERIFY(!home->isVisible());
    harness.adopt(window);
    window->resize(1350, 800);
    QVERIFY(harness.waitForTeaching());

    // Two students come in.
    SimStudent *writer = harness.addStudent(kWriter);
    SimStudent *watcher = harness.addStudent(kWatcher);
    QVERIFY(writer && watcher);
    CourseDetailBean *course = TQDataModelBean::m_pOngoingCourse;
    QVERIFY(course && course->getParticipant(int(kWriter)));
    QVERIFY(QTest::qWaitFor([&] { return course->getParticipant(int(kWriter))->mClassJoinedInData; }, kWaitMs));

    // The teacher draws a line.
    TQDrawManager *board = window->drawManager();
    QVERIFY(board);
    board->drawLineAddPoint(100, 100, 0, currentTimeMillis());
    board->drawLineAddPoint(200, 150, 1, currentTimeMillis());
    board->drawLineAddPoint(300, 200, 2, currentTimeMillis());
    bool left = false;
    QVERIFY(SimStudent::waitUntil([&] { return seenBeforeLeave(*watcher, &left).contains("line"); }, kWaitMs));

    // The writer comes on the stage and gets the pen, the way the student
    // list's popover does it.
    course->getParticipant(int(kWriter))->mPickedForTalk = 1;
    TQBroadCastMethodService control(window, window->context());
    control.assignWritingRight(int(kWriter));
    QVERIFY(SimStudent::waitUntil([&] { return seenBeforeLeave(*writer, &left).contains("105"); }, kWaitMs));

    // He writes a red V with its save; the teacher takes it and passes it on
    // to the watcher.
    const QString stroke = QStringLiteral("[0,0,501,0,0,0,3280,2080,3,1,0,%1,0,5,FF0000FF,0,"
                                          "(800,800,0),(1600,1200,0),(2400,800,0)],[1,2,501,0,0,%1,5]")
                               .arg(kWriter);
    QCOMPARE(writer->sendEnvelope(stroke, 0), 0);
    const QString passedOn = QStringLiteral("line %1").arg(kWriter);
    QVERIFY(SimStudent::waitUntil([&] { return seenBeforeLeave(*watcher, &left).contains(passedOn); }, kWaitMs));

    // The teacher takes the stage away from him and ends the class.
    control.studentOffStage(int(kWriter));
    QCOMPARE(course->getParticipant(int(kWriter))->mPickedForTalk, 0);
    QVERIFY(harness.close());
    QVERIFY(window.isNull());
    QTRY_VERIFY(home->isVisible());
    QCOMPARE(home->liveWindow(), nullptr);

    // Both saw the class since they came in, in order, before the teacher
    // left: the teacher's line, the pen, the writer's stroke
    // (passed on to the watcher only), the stage taken away and the pen
    // taken back.
    for (SimStudent *student : {writer, watcher}) {
        QVERIFY(SimStudent::waitUntil([&] {
            seenBeforeLeave(*student, &left);
            return left;
        }, kWaitMs));
        const QStringList seen = seenBeforeLeave(*student, &left);
        QStringList wanted{"line", "105"};
        if (student == watcher)
            wanted << passedOn;
        wanted << "121" << "106";
        QVERIFY2(inOrder(seen, wanted), qPrintable(seen.join(QLatin1Char(' '))));
        QCOMPARE(seen.count("105"), 1);
    }

    home->close();
    QTRY_VERIFY(m_home.isNull());
    // The course list's pictures stay in Qt Quick's cache after its window.
    ClassHarness::releaseQuickCaches();
}

QTEST_MAIN(TestClassRoad)
#include "tst_classroad.moc"
