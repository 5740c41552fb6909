// The course service and the course list view model against the local
// stand-in: every course operation's fields and reply, and the week's and
// the past schedules as the main window asks for them.
#include "ServiceCheck.h"
#include "StandInService.h"

#include "modules/coach/course/CourseService.h"
#include "modules/coach/course/CourseViewModel.h"
#include "modules/live/bean/CourseScheduleFeedback.h"
#include "modules/live/bean/SendCourseSchedulePictureBean.h"
#include "modules/login/LoginManager.h"
#include "platform/http/ApiPaths.h"
#include "platform/http/ApiRequestParams.h"
#include "platform/http/AppInfo.h"
#include "platform/http/httpRequest.h"
#include "utils/storage/GlobalConfig.h"

#include <QDate>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QtTest>

#include <vector>

namespace {

const QString kUserID = QStringLiteral("10001");
// The space, &, = and + have a meaning of their own in form data, so this token arrives intact
// only if it is escaped on the way out.
const QString kToken = QStringLiteral("tk=1 &+");
const QString kOrgID = QStringLiteral("101");
// The smallest accepted reply, for cases that are about the request more than the reply; those
// look for "1" at returnResult/ok. Cases without it rely on what the service answers by default.
const QByteArray kOk = R"({"statusCode":0,"errorMsg":"","returnResult":{"ok":1}})";

ParamMap common(const ParamMap &own = {})
{
    return ServiceCheck::withCommon(own, {{"userID", kUserID}, {"userToken", kToken}, {"orgID", kOrgID}});
}

QString path(const char *rest)
{
    return ApiPaths::kPrefix + QLatin1String(rest);
}

// Every signal of the view model, by name, with what it carried.
struct CourseResults
{
    // The connections have no context object, so nothing cuts them when this struct goes, and the
    // lambdas hold its address. It must not be copied or moved once built, and it has to exist for
    // as long as the model can still emit; the tests declare it right after the model.
    explicit CourseResults(CourseViewModel &model)
    {
        using M = CourseViewModel;
        record(model, &M::getNewCourseSchedulesSuccess_signal, "new");
        record(model, &M::getPastCourseSchedulesSuccess_signal, "past");
        record(model, &M::getNewCourseSchedulesForStudentSuccess_signal, "newForStudent");
        record(model, &M::getPastCourseSchedulesForStudentSuccess_signal, "pastForStudent");
        record(model, &M::searchDataSuccessForStudent_signal, "search");
        record(model, &M::requestBystander_signal, "bystander");
        record(model, &M::getProductDetailSuccess_singal, "productDetail");
        record(model, &M::getOrderForFreeSuccess_singal, "order");
        // Failures get one event name whichever operation they belong to. This signal has a
        // different argument type from the others, so it can't go through record().
        QObject::connect(&model, &M::failure_signal, [this](Failure &f) {
            events << "failure";
            failures << f;
        });
    }
    // Accepts just signals that pass one QJsonObject by reference. The reply is copied into the
    // map, and a repeat under the same name replaces the earlier reply while events keeps both
    // entries, so duplicates are to be looked for in events.
    void record(CourseViewModel &model, void (CourseViewModel::*signal)(QJsonObject &), const QString &name)
    {
        QObject::connect(&model, signal, [this, name](QJsonObject &reply) {
            events << name;
            replies.insert(name, reply);
        });
    }
    // Runs the event loop until the total since construction reaches count, or gives up after 10
    // seconds and returns false. More events than asked for also satisfy it, so callers compare
    // events afterwards.
    bool waitFor(int count) { return QTest::qWaitFor([&] { return events.size() >= count; }, 10000); }
    // A reply that didn't come, or one without the expected levels, ends as an empty array,
    // because QJsonValue gives empty objects and arrays for what is missing.
    QJsonArray schedules(const QString &name) const
    {
        return replies.value(name).value("returnResult").toObject().value("course_schedules").toArray();
    }

    QStringList events;
    QHash<QString, QJsonObject> replies;
    QList<Failure> failures;
};

} // namespace

class TestCourseService : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void operation_data();
    void operation();
    void missingRecordsMakeNoRequest();
    void weekAndPastSchedules();
    void pastReplyFirst();
    void listFailures_data();
    void listFailures();
    void otherListOperations_data();
    void otherListOperations();

private:
    StandInService m_service;
    CourseService m_courses;
    QTemporaryDir m_dir;
    CourseScheduleFeedback m_feedback;
    SendCourseSchedulePictureBean m_picture;
    SendCourseSchedulePictureBean m_bareHomework;
    std::vector<ServiceCheck::Case> m_cases;
};

// Prepares what the whole run shares. The login has to be saved before any operation runs, as the
// expected userID and userToken, and for a purchase order the contact name and phone number, come
// from it; orgID is set separately through AppInfo.
void TestCourseService::initTestCase()
{
    QVERIFY(m_service.listen());
    GlobalConfig().setValue(QStringLiteral("api_host"), m_service.baseUrl());
    LoginManager::saveLoginInfo(QJsonObject{
        {"tokenStatus", QJsonObject{{"token", kToken}}},
        {"accountDetails", QJsonObject{{"user_id", kUserID}, {"user_nick_name", QStringLiteral("王老师")},
                                       {"mobile_phone", "13800000001"}}}});
    AppInfo::setOrgId(kOrgID);

    QVERIFY(m_dir.isValid());
    const QString file = m_dir.filePath(QStringLiteral("homework.jpg"));
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(QByteArray("\xff\xd8\xff\xe0 picture", 12));
    out.close();

    // Text with the separators of form data, a space and a character outside ASCII. Feedback,
    // moments, messages and the product search send it, and it must come out of the decoded form
    // unchanged.
    const QString odd = QStringLiteral("a&b=c+d 中");
    // Filled by position, in the order in which the feedback case lists its fields: course 2001,
    // schedule 30001, material 5001, page 3, target 20001, type 5, the text, the time and video
    // index 4. The time 1234567890123 doesn't fit in 32 bits and must not be cut.
    m_feedback = {2001, 30001, 5001, 3, "20001", 5, odd.toStdString(), 1234567890123LL, 4};
    m_picture = {2001, 30001, 5001, 2, file.toStdString(), file.toStdString(), 9, "20001", "", false};
    // The sparse counterpart of m_picture. Its homework number 0 and empty target are expected to
    // be left out of the form, whereas page 0 is still sent as "0": zero doesn't mean absent for
    // every field.
    m_bareHomework = {2001, 30001, 5001, 0, file.toStdString(), file.toStdString(), 0, "", "", true};

    // The lambdas capture by value because they run after this function has returned: they keep
    // copies of this pointer, the dates and the texts. Where they name a member record they
    // capture the test object instead, so the record has to stay a member and is read at the time
    // of the call.
    CourseService *s = &m_courses;
    const QString week0 = QStringLiteral("2024-05-06 00:00:00");
    const QString week1 = QStringLiteral("2024-05-12 23:59:59");
    const QString base = m_service.baseUrl();
    // Each case gives a row name, the call, the path, the expected form fields, the name of the
    // file part or nothing, a place in the reply with the text expected there, and optionally the
    // reply body. Numbers in a place select array elements:
    // returnResult/course_schedules/0/course_id is the first schedule's course. Some cases mark
    // when a field is left out: page size 0, an empty period bound, message cursor "0" and a first
    // live config argument of 2 drop theirs, but an empty data text in the live statistics is
    // still sent.
    m_cases = {
        {"week's schedules", [=] { return s->getNewCourseSchedules(week0, week1); },
         path("v3/courses/getCourseSchedulesForLecturer"),
         common({{"page", "1"}, {"pageSize", "20"}, {"sortOrder", "2"}, {"courseScheduleStatus", "3"},
                 {"periodStart", week0}, {"periodEnd", week1}}),
         {}, "returnResult/course_schedules/0/course_schedule_id", "30001"},
        {"new schedules, a later page of any size", [=] { return s->getNewCourseSchedules(2, 0, "", week1); },
         path("v3/courses/getCourseSchedulesForLecturer"),
         common({{"page", "2"}, {"sortOrder", "2"}, {"courseScheduleStatus", "3"}, {"periodEnd", week1}}), {},
         "returnResult/course_schedules/0/course_id", "3001"},
        {"past schedules", [=] { return s->getPastCourseSchedules("", ""); },
         path("v3/courses/getCourseSchedulesForLecturer"),
         common({{"page", "1"}, {"pageSize", "5"}, {"sortOrder", "3"}, {"courseScheduleStatus", "20"}}), {},
         "returnResult/course_schedules/0/course_schedule_id", "30008"},
        {"past schedules, paged", [=] { return s->getPastCourseSchedules(3, 10, week0, ""); },
         path("v3/courses/getCourseSchedulesForLecturer"),
         common({{"page", "3"}, {"pageSize", "10"}, {"sortOrder", "3"}, {"courseScheduleStatus", "20"},
                 {"periodStart", week0}}),
         {}, "returnResult/total", "3"},
        {"student's past schedules",
         [=] { return s->schedulesForStudent(CourseService::kPastSchedulesForStudent, "", ""); },
         path("courses/schedulesForStudent"),
         common({{"page", "1"}, {"pageSize", "10"}, {"sortOrder", "3"}, {"courseScheduleStatus", "20"}}), {},
         "returnResult/ok", "1", kOk},
        {"detail for a rehearsal", [=] { return s->getCourseScheduleDetailForLecturer(30001, 2); },
         path("v3/courses/getCourseScheduleDetailForLecturer"), common({{"courseScheduleID", "30001"}, {"preview", "1"}}),
         {}, "returnResult/ok", "1", kOk},
        {"detail for a live class", [=] { return s->getCourseScheduleDetailForLecturer(30001, 0); },
         path("v3/courses/getCourseScheduleDetailForLecturer"), common({{"courseScheduleID", "30001"}}), {},
         "returnResult/ok", "1", kOk},
        {"detail for a student", [=] { return s->getCourseScheduleDetailForStudent(30001); },
         path("v3/courses/getCourseScheduleDetailForStudent"), common({{"courseScheduleID", "30001"}}), {},
         "returnResult/ok", "1", kOk},
        {"participant", [=] { return s->getCourseScheduleParticipant(30001, "20001"); },
         path("v2/courses/getCourseScheduleParticipant"), common({{"courseScheduleID", "30001"}, {"studentID", "20001"}}),
         {}, "returnResult/user_brief_info/user_nick_name", QStringLiteral("李明")},
        {"add materials", [=] { return s->prepareCourseSchedule(2001, 30002, R"([{"material_id":"5001"}])", true); },
         path("courses/prepareCourseSchedule"),
         common({{"courseID", "2001"}, {"scheduleID", "30002"}, {"assignType", "2"}, {"undo", "0"},
                 {"prepareData", R"([{"material_id":"5001"}])"}}),
         {}, "returnResult/course_materials/0/raw_material_id", "5000"},
        {"feedback", [=] { return s->pushCourseScheduleFeedback(&m_feedback); }, path("courses/pushCourseScheduleFeedback"),
         common({{"courseID", "2001"}, {"courseScheduleID", "30001"}, {"materialID", "5001"}, {"pageNum", "3"},
                 {"targetUserID", "20001"}, {"feedbackType", "5"}, {"feedbackStr", odd},
                 {"timeIntervalSinceClassStart", "1234567890123"}, {"maxVideoIndex", "4"}}),
         {}, "statusCode", "0"},
        {"homework picture", [=] { return s->pushParticipantCourseScheduleBinaryRecord(&m_picture); },
         path("courses/pushParticipantCourseScheduleBinaryRecord"),
         common({{"courseID", "2001"}, {"courseScheduleID", "30001"}, {"materialID", "5001"}, {"pageNum", "2"},
                 {"homeworkID", "9"}, {"targetUserID", "20001"}}),
         "binary_file", "returnResult/file_url", base + "/files/board.png"},
        {"photo without homework and target", [=] { return s->pushParticipantCourseScheduleBinaryRecord(&m_bareHomework); },
         path("courses/pushParticipantCourseScheduleBinaryRecord"),
         common({{"courseID", "2001"}, {"courseScheduleID", "30001"}, {"materialID", "5001"}, {"pageNum", "0"}}),
         "binary_file", "returnResult/file_url", base + "/files/board.png"},
        {"live config, nothing valid", [=] { return s->updateLiveConfig(2, "", -1); }, path("v1/user/liveConfig"),
         common(), {}, "returnResult/ok", "1", kOk},
        {"live config", [=] { return s->updateLiveConfig(1, "http://127.0.0.1/p.png", 3); }, path("v1/user/liveConfig"),
         common({{"cameraOn", "1"}, {"liveProfileURL", "http://127.0.0.1/p.png"}, {"profileFilter", "3"}}), {},
         "returnResult/ok", "1", kOk},
        {"class log", [=] { return s->pushCourseScheduleStudentLog(file); }, path("courses/pushCourseScheduleStudentLog"),
         common(), "course_log", "statusCode", "0"},
        {"live statistics", [=] { return s->pushLiveStatistics(30001, R"({"a":1})", ""); },
         path("trade/pushLiveStatistics"), common({{"courseScheduleID", "30001"}, {"data", R"({"a":1})"}}), {},
         "returnResult/l_balance", "280"},
        {"live statistics with the lecturer's", [=] { return s->pushLiveStatistics(30001, "", "[2]"); },
         path("trade/pushLiveStatistics"),
         common({{"courseScheduleID", "30001"}, {"data", ""}, {"lecturerData", "[2]"}}), {}, "returnResult/l_balance",
         "280"},
        {"stage statistics", [=] { return s->pushStageStatistics(30001, "[1]"); }, path("courses/pushScheduleStatistics"),
         common({{"courseScheduleID", "30001"}, {"type", "1"}, {"data", "[1]"}}), {}, "statusCode", "0"},
        {"sign-in statistics", [=] { return s->pushSignInStatistics(30001, "[2]"); },
         path("courses/pushScheduleStatistics"), common({{"courseScheduleID", "30001"}, {"type", "2"}, {"data", "[2]"}}),
         {}, "statusCode", "0"},
        {"moments", [=] { return s->pushScheduleMoments("30001", odd); }, path("courses/pushScheduleMoments"),
         common({{"courseScheduleID", "30001"}, {"moments", odd}}), {}, "statusCode", "0"},
        {"live stream", [=] { return s->getScheduleLiveStream("30001"); }, path("courses/getScheduleLiveStream"),
         common({{"courseScheduleID", "30001"}}), {}, "returnResult/stream", "rtmp://127.0.0.1/live/30001"},
        {"up stream", [=] { return s->getScheduleUpStream(30001); }, path("courses/getScheduleUpStream"),
         common({{"courseScheduleID", "30001"}}), {}, "returnResult/rtmp", "rtmp://127.0.0.1/live/30001?key=standin"},
        {"newest messages", [=] { return s->getScheduleMessages(30001, "0"); }, path("courses/getScheduleMessages"),
         common({{"courseScheduleID", "30001"}, {"pageSize", "50"}}), {}, "returnResult/0/body", QStringLiteral("老师好")},
        {"messages after a cursor", [=] { return s->getScheduleMessages(30001, "17170000001234"); },
         path("courses/getScheduleMessages"),
         common({{"courseScheduleID", "30001"}, {"pageSize", "50"}, {"offset", "17170000001234"}}), {},
         "returnResult/0/microtime", "1717000000123456"},
        {"publish message", [=] { return s->pubScheduleMessage(30001, odd); }, path("courses/pubScheduleMessage"),
         common({{"courseScheduleID", "30001"}, {"body", odd}}), {}, "statusCode", "0"},
        {"test live stream", [=] { return s->getTestLiveStream(); }, path("file/getTestLiveStream"),
         {{"userID", kUserID}, {"userToken", kToken}}, {}, "returnResult/ok", "1", kOk},
        {"participate", [=] { return s->participateInCourse("30001", 1); }, path("v1/courses/participateInCourse"),
         common({{"courseScheduleID", "30001"}, {"studentID", kUserID}, {"bystander", "1"}}), {}, "returnResult/ok",
         "1", kOk},
        {"product search", [=] { return s->searchProductList(odd); }, path("trade/searchProductList"),
         common({{"includeAllOpenCourses", "1"}, {"includeVideoProduct", "1"}, {"includeCourseProduct", "1"},
                 {"orgSearchOption", "2"}, {"nameOrID", odd}}),
         {}, "returnResult/ok", "1", kOk},
        {"product detail", [=] { return s->getProductDetail("202", "7,8"); }, path("trade/getProductDetail"),
         common({{"orgID", "202"}, {"productIDs", "[7,8]"}, {"needPurchaseInfo", "1"}}), {}, "returnResult/ok", "1", kOk},
        {"purchase order", [=] { return s->getPurchaseOrder("p1", ""); }, path("trade/getPurchaseOrder"),
         common({{"productID", "p1"}, {"purchasedFor", kUserID}, {"contactUserName", QStringLiteral("王老师")},
                 {"contactUserPhoneNumber", "13800000001"}}),
         {}, "returnResult/ok", "1", kOk},
    };
}

// A reply set or queued by one test could otherwise answer the next, and requests() would still
// list older traffic where the tests count entries or read the first one.
void TestCourseService::init()
{
    m_service.clearReplies();
    m_service.clearRequests();
}

void TestCourseService::operation_data()
{
    // Relies on QtTest running initTestCase() before any data function; until then m_cases is
    // empty.
    ServiceCheck::addRows(m_cases);
}

void TestCourseService::operation()
{
    ServiceCheck::verifyRow(m_service, m_cases);
}

// A null record is refused before anything is sent, and the result tests false. The pause gives a
// request, if there were one, time to arrive before the list for all paths is checked.
void TestCourseService::missingRecordsMakeNoRequest()
{
    QVERIFY(!m_courses.pushCourseScheduleFeedback(nullptr));
    QVERIFY(!m_courses.pushParticipantCourseScheduleBinaryRecord(nullptr));
    QTest::qWait(50);
    QVERIFY(m_service.requests().isEmpty());
}

void TestCourseService::weekAndPastSchedules()
{
    // As the main window asks: today's week, then the past without a period.
    const QDateTime start(QDate::currentDate(), QTime(0, 0));
    const QString periodStart = start.toString("yyyy-MM-dd hh:mm:ss");
    // 604799 is 7 * 86400 - 1, which ends the period on the last second of the seventh day: a
    // start of 2024-05-06 00:00:00 gives 2024-05-12 23:59:59.
    const QString periodEnd = start.addSecs(604799).toString("yyyy-MM-dd hh:mm:ss");
    CourseViewModel model(&m_courses);
    CourseResults results(model);
    // Both lists are asked for without waiting in between, so their results may come in either
    // order. That is why the checks below use contains() and don't expect a sequence.
    model.getNewCourseSchedules(periodStart, periodEnd);
    model.getPastCourseSchedules(QString(), QString());
    QVERIFY(results.waitFor(2));
    QTest::qWait(50);
    QCOMPARE(results.events.size(), 2);
    QVERIFY(results.events.contains("new"));
    QVERIFY(results.events.contains("past"));

    const auto sent = m_service.requests();
    QCOMPARE(sent.size(), 2);
    for (const auto &request : sent) {
        // Both lists go to one path, and the status tells them apart: 20 comes with page size 5
        // and sort order 3, the other with page size 20 and sort order 2. For the past list the
        // two period fields must be missing, not empty.
        const bool past = request.formValue("courseScheduleStatus") == "20";
        QCOMPARE(request.formValue("pageSize"), past ? QStringLiteral("5") : QStringLiteral("20"));
        QCOMPARE(request.formValue("sortOrder"), past ? QStringLiteral("3") : QStringLiteral("2"));
        QCOMPARE(request.formKeys().contains("periodStart"), !past);
        QCOMPARE(request.formKeys().contains("periodEnd"), !past);
        if (!past)
            QCOMPARE(request.formValue("periodEnd"), periodEnd);
    }

    // The whole reply is passed on; the schedules are the fixture's.
    const QJsonArray week = results.schedules("new");
    QCOMPARE(results.replies.value("new").value("statusCode").toInt(-1), 0);
    QVERIFY(week.size() >= 7);
    // Schedule i is expected i days from today under number 30001 + i, so i = 6 is 30007 in six
    // days. The fixture therefore has to follow the current date. Entries beyond the seventh are
    // allowed and not looked at.
    for (int i = 0; i < 7; ++i) {
        const QJsonObject schedule = week.at(i).toObject();
        QCOMPARE(schedule.value("course_schedule_id").toString(), QString::number(30001 + i));
        const QDate day = QDate::fromString(schedule.value("course_time").toString().left(10), "yyyy-MM-dd");
        QCOMPARE(day, QDate::currentDate().addDays(i));
        QCOMPARE(schedule.value("lecture_teacher_id").toString(), kUserID);
    }
    const QJsonArray past = results.schedules("past");
    QCOMPARE(past.size(), 3);
    QCOMPARE(past.at(0).toObject().value("course_schedule_id").toString(), QStringLiteral("30008"));
    // The entry's own status, 16, differs from the 20 sent in the request, so the two numbers must
    // not be compared with each other.
    QCOMPARE(past.at(1).toObject().value("course_schedule_status").toInt(), 16);
    QCOMPARE(past.at(2).toObject().value("course_content").toString(), QStringLiteral("英语 第10讲"));
}

void TestCourseService::pastReplyFirst()
{
    // The week's reply is slow; each list is passed on when it arrives. Slow
    // enough that the other's round trip is shorter on a busy machine too.
    StandInService::Reply slow =
        StandInService::Reply::ok({{"course_schedules", QJsonArray{QJsonObject{{"course_schedule_id", "slow"}}}}});
    slow.delayMs = 2000;
    // Queued for one request: the next on this path gets the default list again, which is why the
    // past list still has its three schedules at the end.
    m_service.queueReply(ApiPaths::kGetCourseSchedulesForLecturer, slow);
    CourseViewModel model(&m_courses);
    CourseResults results(model);
    model.getNewCourseSchedules("", "");
    // The week's request must reach the service before the second call is made. Both use the same
    // path, and if the past request came first it would take the queued slow reply, reversing the
    // expected order.
    QVERIFY(m_service.waitForRequests(1));
    model.getPastCourseSchedules("", "");
    QVERIFY(results.waitFor(2));
    QCOMPARE(results.events, (QStringList{"past", "new"}));
    QCOMPARE(results.schedules("new").at(0).toObject().value("course_schedule_id").toString(), QStringLiteral("slow"));
    QCOMPARE(results.schedules("past").size(), 3);
}

void TestCourseService::listFailures_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("kind");
    // A negative code means that the number isn't checked, as for the error page, where just the
    // kind is compared.
    QTest::addColumn<int>("code");
    QTest::newRow("service refusal") << QByteArray(R"({"statusCode":10002,"errorMsg":"请重新登录"})") << 200
                                     << int(Failure::kOperation) << 10002;
    // A number written as text is accepted: "10002" gives the same kind and code as 10002. The
    // next row has text that isn't a number, and such a reply counts as bad data with code 0
    // rather than as a refusal by the service.
    QTest::newRow("statusCode as text") << QByteArray(R"({"statusCode":"10002","errorMsg":"请重新登录"})") << 200
                                        << int(Failure::kOperation) << 10002;
    QTest::newRow("statusCode unreadable") << QByteArray(R"({"statusCode":"ok","returnResult":{}})") << 200
                                           << int(Failure::kData) << 0;
    QTest::newRow("server error page") << QByteArray("<html>502</html>") << 502 << int(Failure::kNetwork) << -1;
}

void TestCourseService::listFailures()
{
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(int, kind);
    QFETCH(int, code);
    // A set reply, unlike a queued one, answers both requests, so the two lists fail in the same
    // way.
    m_service.setReply(ApiPaths::kGetCourseSchedulesForLecturer, StandInService::Reply::raw(body, status));
    CourseViewModel model(&m_courses);
    CourseResults results(model);
    model.getNewCourseSchedules("", "");
    model.getPastCourseSchedules("", "");
    QVERIFY(results.waitFor(2));
    QTest::qWait(50);
    // Both lists report through the one failure signal, never as a success.
    QCOMPARE(results.events, (QStringList{"failure", "failure"}));
    for (const Failure &failure : results.failures) {
        QCOMPARE(failure.getKind(), kind);
        if (code >= 0)
            QCOMPARE(failure.getCode(), code);
    }
}

void TestCourseService::otherListOperations_data()
{
    // The operation picks the branch in the test, and event is the name CourseResults gives the
    // signal. One telling field is compared per row: page size 20 against 10 separates the two
    // student lists, which share a path, and product 7 must be sent as "[7]".
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("event");
    QTest::newRow("student's new schedules") << "newForStudent" << path("courses/schedulesForStudent") << "pageSize"
                                             << "20" << "newForStudent";
    QTest::newRow("student's past schedules") << "pastForStudent" << path("courses/schedulesForStudent") << "pageSize"
                                              << "10" << "pastForStudent";
    QTest::newRow("search") << "search" << path("trade/searchProductList") << "nameOrID" << "30001" << "search";
    QTest::newRow("bystander") << "bystander" << path("v1/courses/participateInCourse") << "bystander" << "1"
                               << "bystander";
    QTest::newRow("product detail") << "productDetail" << path("trade/getProductDetail") << "productIDs" << "[7]"
                                    << "productDetail";
    QTest::newRow("free order") << "order" << path("trade/getPurchaseOrder") << "skuID" << "s2" << "order";
}

void TestCourseService::otherListOperations()
{
    QFETCH(QString, operation);
    // Hides the path() helper for the rest of this function; the column already holds the full
    // path.
    QFETCH(QString, path);
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, event);
    m_service.setReply(path, StandInService::Reply::ok({{"ok", 1}}));
    CourseViewModel model(&m_courses);
    CourseResults results(model);
    // The values passed here have to agree with the rows, such as 30001 for the search and s2 for
    // the order. The last branch takes whatever isn't named above it, so a new row needs a branch
    // of its own.
    if (operation == "newForStudent")
        model.getNewCourseSchedulesForStudent("", "");
    else if (operation == "pastForStudent")
        model.getPastCourseSchedulesForStudent("", "");
    else if (operation == "search")
        model.searchDataForStudent("30001");
    else if (operation == "bystander")
        model.requestBystander("30001", 1);
    else if (operation == "productDetail")
        model.getProductDetail("202", "7");
    else
        model.getOrderForFree("p1", "s2");
    QVERIFY(results.waitFor(1));
    QCOMPARE(results.events, QStringList{event});
    // value(0) gives a default-made request if none was sent, so the comparison fails instead of
    // reading past the end of the list.
    QCOMPARE(m_service.requests().value(0).path, path);
    QCOMPARE(m_service.requests().value(0).formValue(field), value);
    QCOMPARE(results.replies.value(event).value("returnResult").toObject().value("ok").toInt(), 1);
}

// Runs with a QCoreApplication, so the test needs no display; code that needs a GUI application
// can't be exercised from here.
QTEST_GUILESS_MAIN(TestCourseService)
#include "tst_courseservice.moc"
