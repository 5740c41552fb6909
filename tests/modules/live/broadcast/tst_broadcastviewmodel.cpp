// The live-class requests view model against the local stand-in: each
// operation's fields as the server receives them and the signal its reply
// becomes, and the failures each operation reports its own way.
#include "ServiceCheck.h"
#include "StandInService.h"
#include "TestLogCapture.h"

#include "modules/coach/course/CourseService.h"
#include "modules/live/bean/CourseScheduleFeedback.h"
#include "modules/live/bean/SendCourseSchedulePictureBean.h"
#include "modules/live/broadcast/TQBroadcastViewModel.h"
#include "modules/login/LoginManager.h"
#include "platform/http/ApiPaths.h"
#include "platform/http/AppInfo.h"
#include "platform/http/httpRequest.h"
#include "utils/network/CHttpClient.h"
#include "utils/storage/GlobalConfig.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

namespace {

// The identity that initTestCase stores through the login and AppInfo, and that common() then
// expects back in a request. Both sides read these constants, so a changed value stays in step.
const QString kUserID = QStringLiteral("10001");
const QString kToken = QStringLiteral("tk");
const QString kOrgID = QStringLiteral("101");

using Params = QMap<QString, QString>;

// Builds the full expected field map of a request: the operation's own fields plus the three
// identity fields. A row therefore lists just what its operation adds, and an operation without
// fields could pass nothing.
Params common(const Params &own = {})
{
    return ServiceCheck::withCommon(own, {{"userID", kUserID}, {"userToken", kToken}, {"orgID", kOrgID}});
}

QString path(const char *rest)
{
    return ApiPaths::kPrefix + QLatin1String(rest);
}

// Every signal of the view model, by name, with what it carried as JSON.
struct Results
{
    // The lambdas capture this and are connected without a context object, so the connections last
    // as long as the model. A Results must therefore stay in place, uncopied, while its model can
    // still emit.
    explicit Results(TQBroadcastViewModel &m)
    {
        using M = TQBroadcastViewModel;
        object(m, &M::getCourseScheduleDetailSuccess_signal, "detail");
        object(m, &M::requestCourseScheduleParticipantSuccess_signal, "participant");
        object(m, &M::sendFeedbackToServerSuccess_signal, "feedback");
        object(m, &M::sendToServerStudentDurationStatusSuccess_signal, "duration");
        object(m, &M::getCourseLiveStreamInfoSuccess_signal, "liveStream");
        // Three signals carry a Failure in the same form. Each gets a name of its own, so a test
        // sees not only that an operation failed but through which signal it said so.
        failure(m, &M::failure_signal, "failure");
        failure(m, &M::sendStudentDurationFailure_signal, "durationFailure");
        failure(m, &M::onGetRtmpUrlFailed_signal, "rtmpFailure");
        // A failed look-up names the student it was for.
        QObject::connect(&m, &M::requestCourseScheduleParticipantFailure_signal,
                         [this](const QString &student, Failure &f) {
                             // The student's id becomes part of the event name, so
                             // "participantFailure 20001" checks the signal and its student in one
                             // comparison.
                             add(QStringLiteral("participantFailure ") + student,
                                 {{"kind", f.getKind()}, {"code", f.getCode()}, {"message", f.getMessage()}});
                         });
        // This signal carries nothing, so an empty object is stored to keep the two lists the same
        // length. The row checks it as "{}".
        QObject::connect(&m, &M::updateLiveConfigSuccess_signal, [this] { add("liveConfig", {}); });
        QObject::connect(&m, &M::onSuccessFetchRtmpUrl_signal, [this](QString url) { add("rtmp", {{"url", url}}); });
        // A bare array is wrapped under "array" because values holds objects only. A row reaches
        // the first message's text as "array/0/body".
        QObject::connect(&m, &M::onGetMessageListSuccess_signal,
                         [this](QJsonArray &list) { add("messages", {{"array", list}}); });
        // The fields are copied out during the emission. The bean pointer itself is not kept,
        // because the bean goes with its upload and may be gone when the test compares.
        QObject::connect(&m, &M::sendCourseSchedulePictureSuccess_signal, [this](SendCourseSchedulePictureBean *bean) {
            add("picture", {{"file_url", QString::fromStdString(bean->fileUrl)}, {"page", bean->pageNum}});
        });
    }
    // The signal passes a reference that need only be valid during the emission. The lambda runs
    // directly in it, and add() stores a copy.
    void object(TQBroadcastViewModel &m, void (TQBroadcastViewModel::*signal)(QJsonObject &), const QString &name)
    {
        QObject::connect(&m, signal, [this, name](QJsonObject &value) { add(name, value); });
    }
    // Flattens the failure into kind, code and message, so that failures can sit in the same list
    // as successes and be read by key.
    void failure(TQBroadcastViewModel &m, void (TQBroadcastViewModel::*signal)(Failure &), const QString &name)
    {
        QObject::connect(&m, signal, [this, name](Failure &f) {
            add(name, {{"kind", f.getKind()}, {"code", f.getCode()}, {"message", f.getMessage()}});
        });
    }
    // Appends to both lists at once: values[i] belongs to events[i], in the order of arrival. The
    // tests rely on this pairing when they look up a value by its event's index.
    void add(const QString &name, const QJsonObject &value)
    {
        events << name;
        values << value;
    }

    QStringList events;
    QList<QJsonObject> values;
};

// One operation of the model with everything expected of it. request() runs every row with a
// successful reply; failures() runs the rows that failures_data() picks and replaces the reply at
// the same path.
struct Row
{
    QString name;
    std::function<void(TQBroadcastViewModel &)> call;
    QString path;
    // The complete expected set, identity fields included, which is why the rows build it with
    // common().
    Params fields;
    QString event;     // empty: the reply emits nothing
    // Steps are separated by "/", with a number for an array index. When empty, the whole object
    // is compared with `value` as compact JSON instead.
    QString valuePath; // in the signal's JSON
    QString value;
};

} // namespace

class TestBroadcastViewModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void request_data();
    void request();
    void emptyDurationSendsNothing();
    void failures_data();
    void failures();
    void pictureFailureFreesTheBean();
    void pictureGoesWithItsUpload_data();
    void pictureGoesWithItsUpload();
    void replyShapes();

private:
    void waitQuiet(Results &results, int events);

    StandInService m_service;
    CourseService m_courses;
    QTemporaryDir m_dir;
    QString m_picture;
    // The feedback row captures a pointer to this member, so it has to live as long as m_rows and
    // keep its values after initTestCase.
    CourseScheduleFeedback m_feedback;
    // Filled in initTestCase, which QtTest runs before the _data functions. Those pass on indexes
    // into this list, so it must not change afterwards.
    QList<Row> m_rows;
};

void TestBroadcastViewModel::initTestCase()
{
    QVERIFY(m_service.listen());
    GlobalConfig().setValue(QStringLiteral("api_host"), m_service.baseUrl());
    LoginManager::saveLoginInfo(QJsonObject{{"tokenStatus", QJsonObject{{"token", kToken}}},
                                            {"accountDetails", QJsonObject{{"user_id", kUserID}}}});
    AppInfo::setOrgId(kOrgID);
    QVERIFY(m_dir.isValid());
    m_picture = m_dir.filePath(QStringLiteral("homework.jpg"));
    QFile out(m_picture);
    QVERIFY(out.open(QIODevice::WriteOnly));
    // The length is given explicitly: four leading bytes and the eight of " picture" make 12,
    // without the terminating null.
    out.write(QByteArray("\xff\xd8\xff\xe0 picture", 12));
    out.close();
    // Filled by position. The feedback row expects the same values in the same order, from
    // courseID 2001 to maxVideoIndex 4.
    m_feedback = {2001, 30001, 5001, 3, "20001", 5, "很好", 120000, 4};

    // The calls run long after this function has returned, so the lambdas capture this local copy,
    // the feedback pointer and the spans by value.
    const QString picture = m_picture;
    const CourseScheduleFeedback *feedback = &m_feedback;
    // Four different numbers show where each one lands in the stage row's JSON: 7 becomes user_id,
    // 1 type, 10 s and -1 e, all sent as strings.
    const QList<TQStageTimeSpan> spans{TQStageTimeSpan(7, 1, 10, -1)};
    m_rows = {
        {"course detail", [](TQBroadcastViewModel &m) { m.getCourseScheduleDetail(30001, 0); },
         path("v3/courses/getCourseScheduleDetailForLecturer"), common({{"courseScheduleID", "30001"}}), "detail",
         "course_content", QStringLiteral("二次函数的图像与性质")},
        {"participant", [](TQBroadcastViewModel &m) { m.requestCourseScheduleParticipant(30001, "20001"); },
         path("v2/courses/getCourseScheduleParticipant"), common({{"courseScheduleID", "30001"}, {"studentID", "20001"}}),
         "participant", "user_brief_info/user_nick_name", QStringLiteral("李明")},
        {"feedback", [feedback](TQBroadcastViewModel &m) { m.sendFeedbackToServer(feedback); },
         path("courses/pushCourseScheduleFeedback"),
         common({{"courseID", "2001"}, {"courseScheduleID", "30001"}, {"materialID", "5001"}, {"pageNum", "3"},
                 {"targetUserID", "20001"}, {"feedbackType", "5"}, {"feedbackStr", QStringLiteral("很好")},
                 {"timeIntervalSinceClassStart", "120000"}, {"maxVideoIndex", "4"}}),
         "feedback", "", "{}"},
        {"homework picture",
         [picture](TQBroadcastViewModel &m) {
             // Made inside the lambda, so each call hands over a fresh bean. The caller must not
             // delete it or use it again, since it is freed with its upload.
             m.sendCourseSchedulePicture(new SendCourseSchedulePictureBean{
                 2001, 30001, 5001, 2, picture.toStdString(), picture.toStdString(), 9, "20001", "", false});
         },
         path("courses/pushParticipantCourseScheduleBinaryRecord"),
         common({{"courseID", "2001"}, {"courseScheduleID", "30001"}, {"materialID", "5001"}, {"pageNum", "2"},
                 {"homeworkID", "9"}, {"targetUserID", "20001"}}),
         "picture", "file_url", m_service.baseUrl() + "/files/board.png"},
        {"live config", [](TQBroadcastViewModel &m) { m.updateLiveConfig(1, "http://127.0.0.1/p.png", 3); },
         path("v1/user/liveConfig"),
         common({{"cameraOn", "1"}, {"liveProfileURL", "http://127.0.0.1/p.png"}, {"profileFilter", "3"}}),
         "liveConfig", "", "{}"},
        {"duration statistics", [](TQBroadcastViewModel &m) { m.sendToServerStudentDurationStatus(30001, "[1]", "[2]"); },
         path("trade/pushLiveStatistics"),
         common({{"courseScheduleID", "30001"}, {"data", "[1]"}, {"lecturerData", "[2]"}}), "duration", "l_balance",
         "280"},
        {"stage statistics", [spans](TQBroadcastViewModel &m) { m.sendScheduleStudentStatusStatistics(30001, spans); },
         path("courses/pushScheduleStatistics"),
         common({{"courseScheduleID", "30001"}, {"type", "1"},
                 {"data", R"([{"e":"-1","s":"10","type":"1","user_id":"7"}])"}}),
         "", "", ""},
        {"sign-in statistics", [](TQBroadcastViewModel &m) { m.sendSignInStatistics(30001, "[3]"); },
         path("courses/pushScheduleStatistics"), common({{"courseScheduleID", "30001"}, {"type", "2"}, {"data", "[3]"}}),
         "", "", ""},
        {"moments", [](TQBroadcastViewModel &m) { m.uploadWonderfulMoment("30001", QStringLiteral("[精彩]")); },
         path("courses/pushScheduleMoments"), common({{"courseScheduleID", "30001"}, {"moments", QStringLiteral("[精彩]")}}),
         "", "", ""},
        {"live stream", [](TQBroadcastViewModel &m) { m.getCourseLiveStreamInfo("30001"); },
         path("courses/getScheduleLiveStream"), common({{"courseScheduleID", "30001"}}), "liveStream", "stream",
         "rtmp://127.0.0.1/live/30001"},
        {"up stream", [](TQBroadcastViewModel &m) { m.getRtmpUrl(30001); }, path("courses/getScheduleUpStream"),
         common({{"courseScheduleID", "30001"}}), "rtmp", "url", "rtmp://127.0.0.1/live/30001?key=standin"},
        {"messages", [](TQBroadcastViewModel &m) { m.getMessageListForWX(30001, "17170000001234"); },
         path("courses/getScheduleMessages"),
         common({{"courseScheduleID", "30001"}, {"pageSize", "50"}, {"offset", "17170000001234"}}), "messages",
         "array/0/body", QStringLiteral("老师好")},
        {"publish message", [](TQBroadcastViewModel &m) { m.sendMessageForWXClass(30001, QStringLiteral("同学们好")); },
         path("courses/pubScheduleMessage"), common({{"courseScheduleID", "30001"}, {"body", QStringLiteral("同学们好")}}),
         "", "", ""},
        {"detail for a student", [](TQBroadcastViewModel &m) { m.getCourseScheduleDetailForStudent(30001); },
         path("v3/courses/getCourseScheduleDetailForStudent"), common({{"courseScheduleID", "30001"}}), "detail", "", "{}"},
    };
}

// Runs before every test and every data row. Without it a failure reply set for one row would
// answer the next, and the checks for exactly one request would count older ones.
void TestBroadcastViewModel::init()
{
    m_service.clearReplies();
    m_service.clearRequests();
}

// Waits for the request, then for the given number of events, then a little longer to catch
// extras. A failed QVERIFY leaves only this helper, so the callers compare the events themselves
// afterwards.
void TestBroadcastViewModel::waitQuiet(Results &results, int events)
{
    QVERIFY(m_service.waitForRequests(1));
    // With 0 events there is no signal to wait for, and the pause below is what gives an
    // unexpected one time to show. The test is >=, so surplus events end the wait and then fail
    // the caller's exact comparison.
    if (events > 0)
        QVERIFY(QTest::qWaitFor([&] { return results.events.size() >= events; }, 10000));
    QTest::qWait(100); // nothing more arrives
}

// The datum is the index into m_rows rather than the row itself, which holds a std::function. The
// row's name becomes the test's tag.
void TestBroadcastViewModel::request_data()
{
    QTest::addColumn<int>("row");
    for (int i = 0; i < m_rows.size(); ++i)
        QTest::newRow(qPrintable(m_rows.at(i).name)) << i;
}

void TestBroadcastViewModel::request()
{
    QFETCH(int, row);
    const Row &r = m_rows.at(row);
    if (r.path.endsWith("ForStudent"))
        m_service.setReply(r.path, StandInService::Reply::ok());
    TestLogCapture log;
    TQBroadcastViewModel model(&m_courses);
    Results results(model);
    r.call(model);
    waitQuiet(results, r.event.isEmpty() ? 0 : 1);

    const auto sent = m_service.requests();
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().path, r.path);
    QCOMPARE(ServiceCheck::fieldsOf(sent.first()), ServiceCheck::inKeyOrder(r.fields));

    // Operations that succeed silently. For the two statistics operations the log line is the one
    // sign that the reply was handled; for moments and published messages the absence of signals
    // is all that is checked.
    if (r.event.isEmpty()) {
        QCOMPARE(results.events, QStringList());
        if (r.path.endsWith("pushScheduleStatistics"))
            QVERIFY(TestLogCapture::currentLogFileText().contains(
                "[WONDERFUL_MOMENT]:TQBroadcastViewModel::sendToServerStudentStatusStatisticsSuccess_slot 推送成功"));
        return;
    }
    QCOMPARE(results.events, QStringList{r.event});
    // Two ways to compare: the whole object, as with "{}" for the live config, or the text found
    // at one path, as with "280" at l_balance.
    if (r.valuePath.isEmpty())
        QCOMPARE(QJsonDocument(results.values.first()).toJson(QJsonDocument::Compact), r.value.toUtf8());
    else
        QCOMPARE(ServiceCheck::textAt(results.values.first(), r.valuePath), r.value);
}

// An empty first argument alone stops the request: the lecturer's data "[2]" is there and still
// nothing goes out, and no signal reports it.
void TestBroadcastViewModel::emptyDurationSendsNothing()
{
    TQBroadcastViewModel model(&m_courses);
    Results results(model);
    model.sendToServerStudentDurationStatus(30001, QString(), "[2]");
    // Nothing can be waited for here, so the event loop runs for a while to let a wrongly sent
    // request arrive.
    QTest::qWait(100);
    QVERIFY(m_service.requests().isEmpty());
    QVERIFY(results.events.isEmpty());
}

void TestBroadcastViewModel::failures_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("event");
    // Keyed by the row names, which must match exactly: a row whose name is not found is left out
    // without notice. An empty value means that the failure emits no signal.
    const QMap<QString, QString> events{{"course detail", "failure"},       {"participant", "participantFailure 20001"},
                                        {"feedback", "failure"},            {"live config", "failure"},
                                        {"duration statistics", "durationFailure"},
                                        {"stage statistics", ""},           {"sign-in statistics", ""},
                                        {"moments", "failure"},             {"live stream", "failure"},
                                        {"up stream", "rtmpFailure"},       {"messages", "failure"},
                                        {"publish message", "failure"}};
    for (int i = 0; i < m_rows.size(); ++i) {
        // contains() is needed because value() gives an empty string both for a row that is not
        // listed and for one that fails silently. The homework picture and the student's detail
        // are skipped here; the picture's failure has its own test.
        if (events.contains(m_rows.at(i).name))
            QTest::newRow(qPrintable(m_rows.at(i).name)) << i << events.value(m_rows.at(i).name);
    }
}

// The service refuses with code 1402 and a message, and both must reach the signal unchanged.
// Success and failure can differ in kind: moments are silent on success but emit "failure" here.
void TestBroadcastViewModel::failures()
{
    QFETCH(int, row);
    QFETCH(QString, event);
    const Row &r = m_rows.at(row);
    m_service.setReply(r.path, StandInService::Reply::failure(1402, QStringLiteral("课程不存在")));
    TestLogCapture log;
    TQBroadcastViewModel model(&m_courses);
    Results results(model);
    r.call(model);
    waitQuiet(results, event.isEmpty() ? 0 : 1);
    // Failed statistics are not reported to the class by a signal; they only leave a line in the
    // log.
    if (event.isEmpty()) {
        QCOMPARE(results.events, QStringList());
        QVERIFY(TestLogCapture::currentLogFileText().contains(
            "[WONDERFUL_MOMENT]:TQBroadcastViewModel::handleSendStudentStatusStatisticsFailure_slot 推送失败"));
        return;
    }
    QCOMPARE(results.events, QStringList{event});
    QCOMPARE(results.values.first().value("code").toInt(), 1402);
    QCOMPARE(results.values.first().value("message").toString(), QStringLiteral("课程不存在"));
}

void TestBroadcastViewModel::pictureFailureFreesTheBean()
{
    m_service.setReply(path("courses/pushParticipantCourseScheduleBinaryRecord"),
                       StandInService::Reply::failure(1500, QStringLiteral("上传失败")));
    TestLogCapture log;
    TQBroadcastViewModel model(&m_courses);
    Results results(model);
    bool logged = false;
    // The failure is announced before the bean goes.
    connect(&model, &TQBroadcastViewModel::failure_signal, this, [&] {
        // Runs inside the emission, as sender and receiver share a thread, and so records whether
        // the log line existed at that moment.
        logged = TestLogCapture::currentLogFileText().contains("LiveBroadcast:http failure:requestCourseScheduleParticipant");
    });
    model.sendCourseSchedulePicture(new SendCourseSchedulePictureBean{2001, 30001, 5001, 2, m_picture.toStdString(),
                                                                      m_picture.toStdString(), 0, "", "", true});
    waitQuiet(results, 1);
    QCOMPARE(results.events, QStringList{"failure"});
    // Still false here, while the next check finds the line: it was written after the signal, not
    // before.
    QVERIFY(!logged);
    QVERIFY(TestLogCapture::currentLogFileText().contains("LiveBroadcast:http failure:requestCourseScheduleParticipant"));

    // No request at all: the bean is not lost either, and nothing is sent.
    model.sendCourseSchedulePicture(nullptr);
    QTest::qWait(50);
    QCOMPARE(m_service.requests().size(), 1);
}

void TestBroadcastViewModel::pictureGoesWithItsUpload_data()
{
    QTest::addColumn<bool>("succeeds");
    QTest::addColumn<bool>("quits");
    QTest::newRow("the model gone before the upload succeeded") << true << false;
    // The model is gone in all three cases; what differs is how the upload ends. In the last one
    // `succeeds` has no effect, since the reply is held back longer than the test runs.
    QTest::newRow("the model gone before the upload failed") << false << false;
    QTest::newRow("the upload given up at the quit") << true << true;
}

// A picture's bean goes with its upload however the upload ends: after the
// class (and its model) ended, the upload still goes on to the service, and
// at the quit it is given up. Freed only by the model's slots, it was lost
// with the model or the quit (the sanitizers' leak check fails the program).
void TestBroadcastViewModel::pictureGoesWithItsUpload()
{
    QFETCH(bool, succeeds);
    QFETCH(bool, quits);
    StandInService::Reply reply =
        succeeds ? StandInService::Reply::ok(QJsonObject{{"file_url", m_service.baseUrl() + "/files/board.png"}})
                 : StandInService::Reply::failure(1500, QStringLiteral("上传失败"));
    // 300 ms leave time to destroy the model between the request's arrival and its reply. 60000 ms
    // outlast the 10000 ms wait below, so at the quit the pool can empty in time only because
    // endUploads() gave the upload up.
    reply.delayMs = quits ? 60000 : 300;
    m_service.setReply(path("courses/pushParticipantCourseScheduleBinaryRecord"), reply);
    auto model = std::make_unique<TQBroadcastViewModel>(&m_courses);
    model->sendCourseSchedulePicture(new SendCourseSchedulePictureBean{2001, 30001, 5001, 2, m_picture.toStdString(),
                                                                       m_picture.toStdString(), 9, "20001", "", false});
    // The upload has to be under way before the model goes; otherwise the test would not show what
    // happens to a request already sent.
    QVERIFY(m_service.waitForRequests(1));
    model.reset();
    if (quits)
        httpRequest::endUploads();
    // The upload ended (its client left the pool) and its request is gone.
    QTRY_COMPARE_WITH_TIMEOUT(CHttpClient::poolSize(), 0, 10000);
    // Carries out pending deleteLater() calls now, so that objects released that way do not
    // outlive the test and count as leaks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Neither the model's end nor giving up the upload may cause a second attempt.
    QCOMPARE(m_service.requests().size(), 1);
}

// Three replies of unexpected shape are requested side by side from one model. Each must still end
// in its success signal, with an empty value rather than a failure or silence.
void TestBroadcastViewModel::replyShapes()
{
    // A reply without "rtmp" gives an empty address; an object where the
    // message list belongs gives an empty list; no "returnResult" an empty object.
    m_service.setReply(path("courses/getScheduleUpStream"), StandInService::Reply::ok({{"other", 1}}));
    m_service.setReply(path("courses/getScheduleMessages"), StandInService::Reply::ok({{"body", "x"}}));
    // Built with json() so that the reply is a success by its statusCode 0 yet has no
    // "returnResult".
    m_service.setReply(path("courses/getScheduleLiveStream"),
                       StandInService::Reply::json({{"statusCode", 0}, {"errorMsg", ""}}));
    TQBroadcastViewModel model(&m_courses);
    Results results(model);
    model.getRtmpUrl(30001);
    model.getMessageListForWX(30001, "0");
    model.getCourseLiveStreamInfo("30001");
    QVERIFY(QTest::qWaitFor([&] { return results.events.size() >= 3; }, 10000));
    // The replies may arrive in any order, so each value is checked by its event's name. Any other
    // name falls to the last branch and is caught by the comparison of names after the loop.
    for (int i = 0; i < results.events.size(); ++i) {
        const QString e = results.events.at(i);
        const QJsonObject v = results.values.at(i);
        if (e == "rtmp")
            QCOMPARE(v, (QJsonObject{{"url", ""}}));
        else if (e == "messages")
            QCOMPARE(v, (QJsonObject{{"array", QJsonArray()}}));
        else
            QCOMPARE(v, QJsonObject());
    }
    // Compared as sets because the order is open. This also makes sure that all three signals
    // came, which the loop alone does not show.
    QCOMPARE(QSet<QString>(results.events.begin(), results.events.end()),
             (QSet<QString>{"rtmp", "messages", "liveStream"}));
}

// Runs on a QCoreApplication, without a GUI: the requests need an event loop but no window.
QTEST_GUILESS_MAIN(TestBroadcastViewModel)
#include "tst_broadcastviewmodel.moc"
