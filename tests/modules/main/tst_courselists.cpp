// The course lists as the course page gets them: which schedules, in which
// order, with which texts and button states, the week's request period and
// the pace of the refresh entry. Runs in Berlin time (see CMakeLists.txt) so
// that China time, local time and daylight saving differ.
#include "ServiceFixtures.h"
#include "TestClock.h"

#include "modules/login/LoginManager.h"
#include "modules/main/CourseListModel.h"
#include "modules/main/CoursePageModel.h"
#include "modules/main/CourseScheduleEntry.h"
#include "modules/main/mainWindow.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Builds one list entry with its ids as text. The default lecturer 10001 is the user initTestCase
// signs in, so an entry counts as the teacher's own unless a test passes another id.
QJsonObject schedule(const QString &scheduleId, const QString &time, const QString &lecturer = QStringLiteral("10001"))
{
    return QJsonObject{{"course_id", "2001"},
                       {"course_schedule_id", scheduleId},
                       {"course_content", QStringLiteral("讲次 ") + scheduleId},
                       {"course_time", time},
                       {"lecture_teacher_id", lecturer},
                       {"course_schedule_status", 1},
                       {"live_valid", 0},
                       {"teaching_method", 1}};
}

// Reads the ids back through the model in row order, so one comparison checks both which entries
// were kept and how they were sorted. An id that is no number would show as "0".
QStringList scheduleIds(const CourseListModel *model)
{
    QStringList ids;
    for (int row = 0; row < model->rowCount(); ++row)
        ids << QString::number(model->data(model->index(row), CourseListModel::CourseScheduleIdRole).toInt());
    return ids;
}

// Without an explicit time zone, fromString reads the text as local time. The result is a Berlin
// instant only because the process runs in that zone, which initTestCase checks.
qint64 berlinMillis(const QString &text)
{
    return QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd hh:mm:ss")).toMSecsSinceEpoch();
}

} // namespace

// The slots run in the order declared here and share the stored sign-in, so a test that clears it
// has to put it back for the later ones. Each _data slot supplies the rows for the test of the
// same name.
class TestCourseLists : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cardTexts_data();
    void cardTexts();
    void buttonState_data();
    void buttonState();
    void startTimeIsChinaTimeShownLocally_data();
    void startTimeIsChinaTimeShownLocally();
    void weekListKeepsOwnLecturesEarliestFirst();
    void weekListIsEmptyWithoutSignedInUser();
    void finishedListKeepsAllLatestFirst();
    void fixtureListsAsTheServiceSendsThem();
    void weekPeriod_data();
    void weekPeriod();
    void refreshEntryPace();
};

void TestCourseLists::initTestCase()
{
    // The expected times and periods below hold for Berlin only. A failure here makes Qt Test skip
    // the remaining tests, so a wrong zone shows up once instead of as many odd mismatches.
    QCOMPARE(QDateTime::currentDateTime().timeZone().id(), QByteArray("Europe/Berlin"));
    ServiceFixtures::storeSignedInTeacher();
    QCOMPARE(LoginManager::getUserID(), QStringLiteral("10001"));
}

void TestCourseLists::cardTexts_data()
{
    QTest::addColumn<QJsonObject>("fields");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("size");

    QTest::newRow("password course") << QJsonObject{{"course_id", "2003"}, {"price_type", 3}, {"password", "8848"},
                                                    {"current_size", 3}, {"bystander_size", 1}}
                                     << "课程编号:2003;口令:8848" << "正式生3个   旁听生1个";
    // An empty password leaves out the whole password part, separator included. Missing counts
    // leave a gap in the size text instead of turning into 0, unlike the real 0 in the next row.
    QTest::newRow("password course without password")
        << QJsonObject{{"course_id", "2003"}, {"price_type", 3}, {"password", ""}} << "课程编号:2003"
        << "正式生个   旁听生个";
    // A password is shown for price type 3 only, so this one stays hidden although it is filled
    // in. The id given as a number and the count given as text must read the same as their other
    // forms.
    QTest::newRow("password of another price type")
        << QJsonObject{{"course_id", 2004}, {"price_type", 1}, {"password", "1234"}, {"current_size", "12"},
                       {"bystander_size", 0}}
        << "课程编号:2004" << "正式生12个   旁听生0个";
}

void TestCourseLists::cardTexts()
{
    QFETCH(QJsonObject, fields);
    QFETCH(QString, number);
    QFETCH(QString, size);
    const CourseScheduleEntry entry(fields);
    QCOMPARE(entry.numberText(), number);
    QCOMPARE(entry.sizeText(), size);
}

void TestCourseLists::buttonState_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("liveValid");
    QTest::addColumn<int>("method");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("tag");

    // Status 4 and status 16 decide the button by themselves; this row has live_valid 1 to show
    // that an ended lecture can't be entered even then. For status 1, live_valid and the teaching
    // method decide.
    QTest::newRow("ended, though open") << 4 << 1 << 1 << "ended" << "已结束" << "live";
    QTest::newRow("not held") << 16 << 0 << 2 << "notHeld" << "未上课" << "dt";
    // "notOpen" and "enter" carry the same button text, so only the state name tells them apart.
    QTest::newRow("not open yet") << 1 << 0 << 3 << "notOpen" << "进入课堂" << "face_to_face";
    QTest::newRow("open live class") << 1 << 1 << 1 << "enter" << "进入课堂" << "live";
    // Methods 4 and 5 have no button once the lecture is open, but they keep their tag picture.
    QTest::newRow("open AI class") << 1 << 1 << 4 << "hidden" << "" << "ai";
    QTest::newRow("open recorded shown as live") << 1 << 1 << 5 << "hidden" << "" << "pseudo_live";
    // A method outside the known ones still gets a button state; it only loses the tag, and the
    // empty tag here stands for an empty picture source.
    QTest::newRow("unknown method") << 1 << 0 << 9 << "notOpen" << "进入课堂" << "";
}

void TestCourseLists::buttonState()
{
    QFETCH(int, status);
    QFETCH(int, liveValid);
    QFETCH(int, method);
    QFETCH(QString, state);
    QFETCH(QString, text);
    QFETCH(QString, tag);

    const CourseScheduleEntry entry(QJsonObject{
        {"course_schedule_status", status}, {"live_valid", liveValid}, {"teaching_method", method}});
    QCOMPARE(entry.buttonStateName(), state);
    QCOMPARE(entry.buttonText(), text);
    QCOMPARE(entry.liveValid(), liveValid == 1);
    QCOMPARE(entry.tagSource(),
             tag.isEmpty() ? QString() : QStringLiteral("qrc:/res/course_tag_teaching_method_%1.png").arg(tag));
}

void TestCourseLists::startTimeIsChinaTimeShownLocally_data()
{
    QTest::addColumn<QString>("courseTime");
    QTest::addColumn<QString>("shown");

    // China is UTC+8 all year, while Berlin is UTC+2 in summer and UTC+1 in winter. 10:00 in China
    // is therefore 04:00 here in June and 03:00 in the January row.
    QTest::newRow("summer, six hours behind") << "2024-06-03 10:00:00" << "6月03日 周一 04:00";
    QTest::newRow("winter, seven hours behind") << "2024-01-15 10:00:00" << "1月15日 周一 03:00";
    // The date and the weekday must come from the converted time: Monday 05:30 in China is still
    // Sunday 23:30 in Berlin.
    QTest::newRow("previous day in Berlin") << "2024-06-03 05:30:00" << "6月02日 周日 23:30";
    QTest::newRow("ISO form") << "2024-06-03T10:00:00" << "6月03日 周一 04:00";
    QTest::newRow("not a time") << "tomorrow" << "";
    QTest::newRow("missing") << "" << "";
}

void TestCourseLists::startTimeIsChinaTimeShownLocally()
{
    QFETCH(QString, courseTime);
    QFETCH(QString, shown);
    const CourseScheduleEntry entry(QJsonObject{{"course_time", courseTime}});
    QCOMPARE(entry.timeText(), shown);
    // A start time that can't be read is a negative number of milliseconds, and exactly those
    // entries show no time text.
    QCOMPARE(entry.startMillis() < 0, shown.isEmpty());
}

void TestCourseLists::weekListKeepsOwnLecturesEarliestFirst()
{
    CoursePageModel page;
    QSignalSpy count(page.weekCourses(), &CourseListModel::countChanged);
    // Of these seven values, 9 goes for its lecturer and 42 for not being an object. Entry 7 stays
    // although its lecturer id is a number, and 5 stays without a readable time but sorts behind
    // the dated ones: 7, 1, 2, 3, 5.
    const QJsonArray schedules{schedule("3", "2024-06-05 10:00:00"),
                               schedule("9", "2024-06-03 08:00:00", "10002"), // another lecturer
                               schedule("1", "2024-06-03 10:00:00"),
                               QJsonValue(42), // no schedule at all
                               schedule("5", "not a time"),
                               schedule("2", "2024-06-04 09:00:00"),
                               QJsonObject{{"course_schedule_id", "7"}, {"lecture_teacher_id", 10001},
                                           {"course_time", "2024-06-03 09:00:00"}}};
    page.setUndergoingCourses(schedules);
    QCOMPARE(scheduleIds(page.weekCourses()), QStringList({"7", "1", "2", "3", "5"}));
    // Filling the list announces the new count once, not once for each row.
    QCOMPARE(count.count(), 1);

    // A new list replaces the old one as a whole.
    page.setUndergoingCourses(QJsonArray{schedule("4", "2024-06-06 10:00:00")});
    QCOMPARE(scheduleIds(page.weekCourses()), QStringList({"4"}));
    page.cleanCourses();
    QCOMPARE(page.weekCourses()->rowCount(), 0);
}

void TestCourseLists::weekListIsEmptyWithoutSignedInUser()
{
    LoginManager::cleanLoginInfo();
    CoursePageModel page;
    // The second entry has an empty lecturer id, which equals the empty id of a signed-out user. A
    // plain comparison of the two would let it into the list.
    page.setUndergoingCourses(QJsonArray{schedule("1", "2024-06-03 10:00:00"), schedule("2", "2024-06-03 11:00:00", "")});
    QCOMPARE(page.weekCourses()->rowCount(), 0);
    // Later tests filter by the signed-in teacher again, so the account is stored anew.
    ServiceFixtures::storeSignedInTeacher();
}

void TestCourseLists::finishedListKeepsAllLatestFirst()
{
    CoursePageModel page;
    QSignalSpy replaced(&page, &CoursePageModel::finishedCoursesReplaced);
    // Unlike the week's list, this one keeps the lecture of teacher 10002. Entry 4 has no readable
    // time and comes last here too, so this order is not simply the week's order reversed.
    page.setFinishedCourses(QJsonArray{schedule("1", "2024-06-01 10:00:00", "10002"), schedule("4", "bad"),
                                       schedule("3", "2024-06-02 10:00:00"), schedule("2", "2024-06-01 11:00:00")});
    QCOMPARE(scheduleIds(page.finishedCourses()), QStringList({"3", "2", "1", "4"}));
    QCOMPARE(replaced.count(), 1);
    page.setFinishedCourses(QJsonArray());
    QCOMPARE(page.finishedCourses()->rowCount(), 0);
    // The signal comes for an empty list as well, so a listener also learns that the list was
    // emptied.
    QCOMPARE(replaced.count(), 2);
}

void TestCourseLists::fixtureListsAsTheServiceSendsThem()
{
    CoursePageModel page;
    const QJsonArray week = ServiceFixtures::reply("biz_mv/edu/v3/courses/getCourseSchedulesForLecturer.json")
                                .value("returnResult").toObject().value("course_schedules").toArray();
    // The same lecturer filter applies here, so the seven rows expected below are those of the
    // fixture that belong to the signed-in teacher.
    page.setUndergoingCourses(week);
    CourseListModel *model = page.weekCourses();
    QCOMPARE(model->rowCount(), 7);
    const QModelIndex first = model->index(0);
    QCOMPARE(model->data(first, CourseListModel::CourseIdRole).toInt(), 3001);
    QCOMPARE(model->data(first, CourseListModel::CourseScheduleIdRole).toInt(), 30001);
    QCOMPARE(model->data(first, CourseListModel::StartTypeRole).toInt(), 0);
    QCOMPARE(model->data(first, CourseListModel::TitleRole).toString(), QStringLiteral("二次函数的图像与性质"));
    // The card and the course detail the class asks for name the same course
    // (re-entering a class asks about its board only then).
    const QJsonObject detail = ServiceFixtures::reply("biz_mv/edu/v3/courses/getCourseScheduleDetailForLecturer.json")
                                   .value("returnResult").toObject();
    // toString() gives an empty string for a JSON number, so this also checks that the detail
    // sends its id as text, while the model hands out the card's id as a number.
    QCOMPARE(detail.value("course_schedule_id").toString(), QStringLiteral("30001"));
    QCOMPARE(detail.value("course_id").toString().toInt(), model->data(first, CourseListModel::CourseIdRole).toInt());
    QCOMPARE(detail.value("course_content").toString(), model->data(first, CourseListModel::TitleRole).toString());
    QCOMPARE(model->data(first, CourseListModel::ButtonStateRole).toString(), QStringLiteral("enter"));
    QCOMPARE(model->data(model->index(2), CourseListModel::NumberTextRole).toString(),
             QStringLiteral("课程编号:2003;口令:8848"));
    // Seven rows end at index 6, so row 7 is just past the end and must give an invalid value.
    QVERIFY(!model->data(model->index(7), CourseListModel::TitleRole).isValid());
    QCOMPARE(model->roleNames().value(CourseListModel::TimeTextRole), QByteArray("timeText"));
}

void TestCourseLists::weekPeriod_data()
{
    QTest::addColumn<QString>("now");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");

    // The period starts with today, not with a Monday, and covers seven local days. At this moment
    // it is already Monday 05:59 in China, yet the start is Berlin's 2 June.
    QTest::newRow("Sunday 23:59") << "2024-06-02 23:59:00" << "2024-06-02 00:00:00" << "2024-06-08 23:59:59";
    QTest::newRow("Monday 00:00") << "2024-06-03 00:00:00" << "2024-06-03 00:00:00" << "2024-06-09 23:59:59";
    // The clocks change on 31 March, so these seven days last 167 hours. Adding 7 × 24 hours to
    // the start would end the period at 00:59:59 on 6 April; the end has to be counted in calendar
    // days.
    QTest::newRow("clocks go forward in the week")
        << "2024-03-30 12:00:00" << "2024-03-30 00:00:00" << "2024-04-05 23:59:59";
    // Here the seven days last 169 hours, and counting in hours would stop at 22:59:59 on 1
    // November, an hour short.
    QTest::newRow("clocks go back in the week")
        << "2024-10-26 23:59:00" << "2024-10-26 00:00:00" << "2024-11-01 23:59:59";
    QTest::newRow("over the year's end") << "2024-12-28 08:00:00" << "2024-12-28 00:00:00" << "2025-01-03 23:59:59";
}

void TestCourseLists::weekPeriod()
{
    QFETCH(QString, now);
    QFETCH(QString, start);
    QFETCH(QString, end);
    // The clock has to be set before the period is asked for, since weekSchedulePeriod takes no
    // time and works from the current one.
    TestClock clock(berlinMillis(now));
    const QPair<QString, QString> period = mainWindow::weekSchedulePeriod();
    QCOMPARE(period.first, start);
    QCOMPARE(period.second, end);
}

void TestCourseLists::refreshEntryPace()
{
    TestClock clock(berlinMillis("2024-06-03 10:00:00"));
    CoursePageModel page;
    // A new page has no earlier refresh to wait for, so the first try is let through at once.
    QVERIFY(page.tryRefresh());
    clock.advance(4999);
    QVERIFY(!page.tryRefresh());
    clock.advance(1);
    // Exactly 5000 ms after the accepted try the entry opens again. The refused try at 4999 ms
    // must not restart the wait, or only 1 ms would have passed here.
    QVERIFY(page.tryRefresh());
    QVERIFY(!page.tryRefresh());
    // A clock set back does not lock the entry.
    clock.advance(-60000);
    // The time since the last accepted try is now minus 60 seconds. A bare check for less than
    // 5000 ms would refuse until the clock had caught up, over a minute later.
    QVERIFY(page.tryRefresh());
}

// Runs on a QCoreApplication without a display, which is enough because the tests use only
// entries, models and the static period function. A test that creates a window or widget can't go
// in here.
QTEST_GUILESS_MAIN(TestCourseLists)
#include "tst_courselists.moc"
