/*
 * Checks how a CourseDetailBean is filled from a course-detail reply and how it then manages
 * materials, drawings, public messages and session data. initTestCase() fetches the reply once
 * over HTTP, keeps its returnResult in m_reply and parses it into m_course; the fixture tests read
 * those two, while most others build small records from JSON written in place. memberValues()
 * flattens a record into named values, so one table row can check one member and two records can
 * be compared key by key. Some tests put a record into the static
 * TQDataModelBean::m_pOngoingCourse, which other classes read; at their end they delete it and set
 * the pointer back to null.
 */
#include "actions/drawing/TQDrawingActionNone.h"
#include "actions/message/TQPrivateMessageAction.h"
#include "modules/live/bean/CParticipantBean.h"
#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/bean/MaterialDetailBean.h"
#include "modules/live/bean/TQDataModelBean.h"
#include "modules/live/bean/TQInClassMessage.h"
#include "modules/live/broadcast/TQLiveStreamInfo.h"
#include "modules/live/broadcast/TQStageTimeTracker.h"
#include "modules/live/communications/TQCallQualityStats.h"
#include "modules/live/draws/TQBoardSize.h"
#include "modules/live/draws/TQDrawingElement.h"
#include "modules/live/draws/TQPreSendingImage.h"
#include "actions/TQActionHelpers.h"
#include "utils/CDataHelper.h"
#include "utils/TimeUtils.h"

#include <QCryptographicHash>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QtTest>

#include "CourseFixture.h"
#include "StandInService.h"
#include "StdTestPrinting.h"
#include "TestClock.h"
#include "TestLogCapture.h"

#include <memory>

namespace {

// fromStdString() decodes UTF-8, which keeps the Chinese names and titles intact when they are
// compared or printed.
QString q(const std::string &text)
{
    return QString::fromStdString(text);
}

// Every member the parse fills or defaults, by name; the lists by size and
// the records they point at by a few fields.
QVariantMap memberValues(const CourseDetailBean &c)
{
    // The keys are the names used by the data rows. Pointers are entered as whether they are set,
    // because two records parsed from the same JSON hold different addresses. A missing lecturer
    // reads as -1 or "null" instead of being dereferenced. mStageTimeTracker is true when the
    // tracker exists and has no records yet.
    QVariantMap m{
        {"course_id", q(c.course_id)},
        {"course_schedule_id", q(c.course_schedule_id)},
        {"course_content", q(c.course_content)},
        {"course_prototype_id", q(c.course_prototype_id)},
        {"lecture_teacher_user_id", q(c.lecture_teacher_user_id)},
        {"substitute_teacher_id", q(c.substitute_teacher_id)},
        {"is_prepared", c.is_prepared},
        {"current_size", q(c.current_size)},
        {"course_time", q(c.course_time)},
        {"max_video_index", c.max_video_index},
        {"bystander_size", q(c.bystander_size)},
        {"bystander_entered", q(c.bystander_entered)},
        {"lecturer_invalid", q(c.lecturer_invalid)},
        {"course_end_time", q(c.course_end_time)},
        {"course_progress", q(c.course_progress)},
        {"course_schedule_progress", q(c.course_schedule_progress)},
        {"course_schedule_status", q(c.course_schedule_status)},
        {"courseDurationSecs", c.courseDurationSecs},
        {"course_category_type", q(c.course_category_type)},
        {"course_knowledge", q(c.course_knowledge)},
        {"record_video_status", q(c.record_video_status)},
        {"record_video_file_id", q(c.record_video_file_id)},
        {"applicants_count", c.applicants_count},
        {"allow_bystander", q(c.allow_bystander)},
        {"entry_class_state", c.entry_class_state},
        {"entry_class_state_info", q(c.entry_class_state_info)},
        {"app_id", q(c.app_id)},
        {"dynamic_key", q(c.dynamic_key)},
        {"rtm_token", q(c.rtm_token)},
        {"signaling_token", q(c.signaling_token)},
        {"data_channel", c.data_channel},
        {"rtm", c.rtm},
        {"evaluated", c.evaluated},
        {"in_student_list", c.in_student_list},
        {"state", c.state},
        {"state_msg", q(c.state_msg)},
        {"bystander", c.bystander},
        {"lecture_teacher.mUserId", c.lecture_teacher ? c.lecture_teacher->mUserId : -1},
        {"lecture_teacher.nick", c.lecture_teacher ? q(c.lecture_teacher->userBriefInfo.userNickName) : "null"},
        {"lecture_teacher.bystander", c.lecture_teacher ? q(c.lecture_teacher->bystander) : "null"},
        {"mSelfParticipant", bool(c.mSelfParticipant)},
        {"course_materials", c.course_materials.size()},
        {"mExtraMaterials", c.mExtraMaterials.size()},
        {"participants", c.participants.size()},
        {"bystanders", c.bystanders.size()},
        {"supervisors", c.supervisors.size()},
        {"mFourthGroup", c.mFourthGroup.size()},
        {"mRecordFile.fileUrl", q(c.mRecordFile.fileUrl)},
        {"mStatusZeroA", c.mStatusZeroA},
        {"mRandomPickRunning", c.mRandomPickRunning},
        {"mStatusZeroB", c.mStatusZeroB},
        {"mBlackBoardErasedTime", c.mBlackBoardErasedTime},
        {"mStatusZeroC", c.mStatusZeroC},
        {"mFreeTalkEnabled", c.mFreeTalkEnabled},
        {"mCutImagePortionValue", c.mCutImagePortionValue},
        {"mSmallBlackBoardValue", c.mSmallBlackBoardValue},
        {"mTeacherAudioMuted", c.mTeacherAudioMuted},
        {"mTeacherVideoState", c.mTeacherVideoState},
        {"mTeacherVideoOff", c.mTeacherVideoOff},
        {"mTeacherVideoFallback", c.mTeacherVideoFallback},
        {"mTeacherOnStage", c.mTeacherOnStage},
        {"mCallQualityStats", bool(c.mCallQualityStats)},
        {"mTeacherHeadImage", q(c.mTeacherHeadImage)},
        {"mTeacherViewMode", c.mTeacherViewMode},
        {"time_available", c.time_available},
        {"pay_for_communication", c.pay_for_communication},
        {"price_type", c.price_type},
        {"teaching_method", c.teaching_method},
        {"mShareDialogOpen", c.mShareDialogOpen},
        {"price_per_minute", c.price_per_minute},
        {"l_balance", c.l_balance},
        {"org_id", c.org_id},
        {"mDeviceId", q(c.mDeviceId)},
        {"mClassEntryStamp", c.mClassEntryStamp},
        {"popup_id", q(c.popup_id)},
        {"popup_msg", q(c.popup_msg)},
        {"coin_available", c.coin_available},
        {"bonus_coin_available", c.bonus_coin_available},
        {"high_price", c.high_price},
        {"price_per_hour", c.price_per_hour},
        {"mPlayMode", c.mPlayMode},
        {"mLiveStreamInfo", bool(c.mLiveStreamInfo)},
        {"mRotationWasOn", c.mRotationWasOn},
        {"mStageCapacity", c.mStageCapacity},
        {"mRotationSeconds", c.mRotationSeconds},
        {"mSessionStatusDue", c.mSessionStatusDue},
        {"mArrayOfNewlyAddedStudents", c.mArrayOfNewlyAddedStudents.size()},
        {"m_pOngoingMaterial", c.m_pOngoingMaterial != nullptr},
        {"mUserMap", int(c.mUserMap.size())},
        {"mLatestDurationActions", int(c.mLatestDurationActions.size())},
        {"mNewStudentInfos", int(c.mNewStudentInfos.size())},
        {"mPublicMessages", c.mPublicMessages.size()},
        {"mDefaultStudentAudioOn", c.mDefaultStudentAudioOn},
        {"mTeacherMessageLogs", c.mTeacherMessageLogs.privateMessages.size() + c.mTeacherMessageLogs.notices.size()},
        {"mStageTimeTracker", c.mStageTimeTracker && c.mStageTimeTracker->records.empty()},
    };
    // These keys exist just when the record has a stream, so a test that asks for one must first
    // check that the map contains it.
    if (c.mLiveStreamInfo) {
        m.insert("stream.stream", c.mLiveStreamInfo->stream);
        m.insert("stream.duration", c.mLiveStreamInfo->duration);
        m.insert("stream.width", c.mLiveStreamInfo->width);
    }
    return m;
}

// A fresh record of the given JSON text.
std::unique_ptr<CourseDetailBean> parse(const QByteArray &json)
{
    // Text that does not parse gives an empty object here, hence a record of defaults and no
    // error. Callers that care check the JSON themselves, as malformed() does.
    return std::make_unique<CourseDetailBean>(QJsonDocument::fromJson(json).object());
}

// Builds one material entry as the reply would carry it, with both ids as text. The raw id is
// derived from the id: material(11, ...) has material_id "11" and raw_material_id "1011". Each
// page has nothing but its file_url, so sizes and extras take their defaults.
QJsonObject material(qint64 id, int type, int state, const QStringList &pageUrls)
{
    QJsonArray pages;
    for (const QString &url : pageUrls)
        pages.append(QJsonObject{{"file_url", url}});
    return QJsonObject{{"material_id", QString::number(id)},
                       {"raw_material_id", QString::number(id + 1000)},
                       {"material_type", type},
                       {"material_file_process_state", state},
                       {"file_items", pages}};
}

// The record gets course_materials and no other key, so its lecturer, messages and prices start
// from what the parser assumes for an empty reply.
std::unique_ptr<CourseDetailBean> courseWithMaterials(const QJsonArray &materials)
{
    return std::make_unique<CourseDetailBean>(QJsonObject{{"course_materials", materials}});
}

// Allocated with new because addPublicMessage() takes the message over: the record deletes it when
// it drops out of the list. A test must not delete it after handing it in.
TQInClassMessage *messageOf(int bytes, char fill = 'x')
{
    auto *message = new TQInClassMessage;
    message->mMessageBody.assign(size_t(bytes), fill);
    return message;
}

} // namespace

// QtTest runs the private slots in the order declared here, with initTestCase() before the tests
// and cleanup() after each test or data row. A slot ending in _data supplies the rows for the slot
// of the same name and gets no run of its own. If initTestCase() fails, the tests are not run, so
// they can rely on both members being set.
class TestCourseDetail : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void fixtureMembers_data();
    void fixtureMembers();
    void fixtureRecords();
    void fixturePagesAreServed();
    void currentCourseIsReplaced();
    void anotherEntryKeepsOnlyTheBoard();
    void malformed_data();
    void malformed();
    void parseNeverCrashes_data();
    void parseNeverCrashes();
    void coursePredicates_data();
    void coursePredicates();
    void qualityTextInSpeedMode();
    void defaultMaterialAndPage_data();
    void defaultMaterialAndPage();
    void clearDrawings();
    void prepareNewMaterial();
    void changeOngoingMaterial();
    void findMaterialPageByUrl_data();
    void findMaterialPageByUrl();
    void publicMessageBodies_data();
    void publicMessageBodies();
    void publicMessageBound();
    void publicMessageStamps();
    void recentPublicMessages_data();
    void recentPublicMessages();
    void classSessionId();
    void displayNameLookup();

private:
    // The returnResult object of the fetched reply. Tests that need a changed reply copy it and
    // edit the copy, which leaves this one as it came.
    QJsonObject m_reply;
    // Parsed once from m_reply and shared by the fixture tests, which just read it. A test that
    // changes a record has to build its own.
    std::unique_ptr<CourseDetailBean> m_course;
};

void TestCourseDetail::initTestCase()
{
    // The reply travels through the stand-in service like the client's request.
    StandInService service;
    // The service must be listening before baseUrl() is used for the request.
    QVERIFY(service.listen());
    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(service.baseUrl() + "/biz_mv/edu/v3/courses/getCourseScheduleDetailForLecturer"));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    // The caller owns the reply of a QNetworkAccessManager, so the unique_ptr frees it even when a
    // check below returns early.
    std::unique_ptr<QNetworkReply> reply(manager.post(request, QByteArray("course_schedule_id=30001")));
    // Creating the spy after post() misses nothing, because finished is emitted from the event
    // loop, which does not run until wait().
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    QVERIFY(finished.wait(10000));
    QCOMPARE(reply->error(), QNetworkReply::NoError);
    // The expectations below name the address the stand-in has under scripts/run.
    const QByteArray bytes = reply->readAll().replace(service.baseUrl().toUtf8(), "http://127.0.0.1:18480");
    const QJsonObject envelope = QJsonDocument::fromJson(bytes).object();
    // The default of -1 makes a reply without a statusCode fail here; with toInt() alone it would
    // read as 0 and pass for success.
    QCOMPARE(envelope.value("statusCode").toInt(-1), 0);
    QCOMPARE(envelope.value("errorMsg").toString(), QString());
    m_reply = envelope.value("returnResult").toObject();
    // An empty result would still parse into a record of defaults, and the fixture tests would
    // then fail one by one without showing the cause.
    QVERIFY(!m_reply.isEmpty());
    m_course = std::make_unique<CourseDetailBean>(m_reply);
}

// The clock and the board size are set through free functions and outlive the test that changed
// them. Restoring them here keeps one test or row from influencing the next, for instance after a
// TestClock was moved or when page backgrounds are measured against the board.
void TestCourseDetail::cleanup()
{
    setTestClockMillis(0);
    setBoardSize(1000, 640);
}

// Makes one row per member, so a failure names the member and the other rows still run. The map is
// sorted by key, so the rows run in alphabetical order, not in the order written.
void TestCourseDetail::fixtureMembers_data()
{
    QTest::addColumn<QString>("member");
    QTest::addColumn<QVariant>("expected");
    // Values come either from the reply or from the parser's defaults. courseDurationSecs is
    // derived: 10:00:00 to 11:30:00 is 90 minutes, or 5400 seconds. mUserMap is 0 although three
    // participants are listed, since parsing alone does not file them by id.
    const QVariantMap expected{
        {"course_id", "3001"},
        {"course_schedule_id", "30001"},
        {"course_content", "二次函数的图像与性质"},
        {"course_prototype_id", "5501"},
        {"lecture_teacher_user_id", "12345678"},
        {"substitute_teacher_id", ""},
        {"is_prepared", 1},
        {"current_size", "3"},
        {"course_time", "2024-03-01 10:00:00"},
        {"max_video_index", 2},
        {"bystander_size", "1"},
        {"bystander_entered", "0"},
        {"lecturer_invalid", "0"},
        {"course_end_time", "2024-03-01 11:30:00"},
        {"course_progress", "5"},
        {"course_schedule_progress", "2"},
        {"course_schedule_status", "1"},
        {"courseDurationSecs", 5400},
        {"course_category_type", "2"},
        {"course_knowledge", "函数图像"},
        {"record_video_status", "0"},
        {"record_video_file_id", ""},
        {"applicants_count", 3},
        {"allow_bystander", "1"},
        {"entry_class_state", 1},
        {"entry_class_state_info", ""},
        {"app_id", "standin-app-id"},
        {"dynamic_key", "standin-dynamic-key"},
        {"rtm_token", "standin-rtm-token"},
        {"signaling_token", "standin-signaling-token"},
        {"data_channel", 1},
        {"rtm", 0},
        {"evaluated", 0},
        {"in_student_list", 0},
        {"state", 0},
        {"state_msg", ""},
        {"bystander", 1},
        {"lecture_teacher.mUserId", 12345678},
        {"lecture_teacher.nick", "王老师"},
        {"lecture_teacher.bystander", "5"},
        {"mSelfParticipant", false},
        {"course_materials", 3},
        {"mExtraMaterials", 0},
        {"participants", 3},
        {"bystanders", 1},
        {"supervisors", 1},
        {"mFourthGroup", 0},
        {"mRecordFile.fileUrl", ""},
        {"mStatusZeroA", 0},
        {"mRandomPickRunning", false},
        {"mStatusZeroB", 0},
        {"mBlackBoardErasedTime", 0},
        {"mStatusZeroC", 0},
        {"mFreeTalkEnabled", true},
        {"mCutImagePortionValue", 0},
        {"mSmallBlackBoardValue", 0},
        {"mTeacherAudioMuted", false},
        {"mTeacherVideoState", 3},
        {"mTeacherVideoOff", false},
        {"mTeacherVideoFallback", false},
        {"mTeacherOnStage", 0},
        {"mCallQualityStats", true},
        {"mTeacherHeadImage", ""},
        {"mTeacherViewMode", 0},
        {"time_available", 3600},
        {"pay_for_communication", 0},
        {"price_type", 0},
        {"teaching_method", 1},
        {"mShareDialogOpen", false},
        {"price_per_minute", 2.5},
        {"l_balance", 600},
        {"org_id", 12},
        {"mDeviceId", ""},
        {"mClassEntryStamp", 0},
        {"popup_id", "0"},
        {"popup_msg", ""},
        {"coin_available", 12.5},
        {"bonus_coin_available", 3.0},
        {"high_price", 0},
        {"price_per_hour", 150.0},
        {"mPlayMode", 0},
        {"mLiveStreamInfo", false},
        {"mRotationWasOn", true},
        {"mStageCapacity", 12},
        {"mRotationSeconds", 300},
        {"mSessionStatusDue", 0},
        {"mArrayOfNewlyAddedStudents", 0},
        {"m_pOngoingMaterial", false},
        {"mUserMap", 0},
        {"mLatestDurationActions", 0},
        {"mNewStudentInfos", 0},
        {"mPublicMessages", 0},
        {"mDefaultStudentAudioOn", true},
        {"mTeacherMessageLogs", 0},
        {"mStageTimeTracker", true},
    };
    for (auto it = expected.begin(); it != expected.end(); ++it)
        QTest::newRow(qPrintable(it.key())) << it.key() << it.value();
}

// Compares as text, so the number types on the two sides need not agree: a size held as a 64-bit
// count still equals an int 3, and 150.0 reads "150" on both sides. A bool reads "true" or "false"
// and so does not match 1 or 0.
void TestCourseDetail::fixtureMembers()
{
    QFETCH(QString, member);
    QFETCH(QVariant, expected);
    const QVariantMap values = memberValues(*m_course);
    // Without this check a misspelt name would yield an invalid QVariant, whose text is empty, and
    // a row expecting "" would pass.
    QVERIFY2(values.contains(member), qPrintable(member));
    QCOMPARE(values.value(member).toString(), expected.toString());
}

// Looks inside the records that memberValues() covers by count alone. The indexes rely on the
// lists keeping the order of the reply.
void TestCourseDetail::fixtureRecords()
{
    const CourseDetailBean &c = *m_course;
    const CParticipantBean *first = c.participants.at(0);
    // The user's own id and participantUserId are two different ids: 20001 as a number and 90001
    // as text. Lookups by student use the first.
    QCOMPARE(first->mUserId, 20001);
    QCOMPARE(first->participantUserId, std::string("90001"));
    QCOMPARE(first->bystander, std::string("0"));
    QCOMPARE(first->goldCupNum, 3);
    QCOMPARE(first->handPickNum, 2);
    QCOMPARE(first->handRaiseNum, 5);
    QCOMPARE(first->remarkName, std::string("小明（三班）"));
    QCOMPARE(first->userBriefInfo.mobilePhone, std::string("13800020001"));
    QCOMPARE(first->userBriefInfo.imageFileAddr, std::string("http://127.0.0.1:18480/files/avatar/student.png"));
    QCOMPARE(c.participants.at(1)->remarkName, std::string("小红")); // no remark: the nick name
    QCOMPARE(c.participants.at(2)->remarkName, std::string("Leo"));  // empty remark: the nick name
    QCOMPARE(c.bystanders.at(0)->userBriefInfo.userNickName, std::string("旁听家长"));
    QCOMPARE(c.supervisors.at(0)->mUserId, 40001);
    QCOMPARE(c.lecture_teacher->userBriefInfo.imageFileAddr, std::string("http://127.0.0.1:18480/files/avatar/teacher.png"));

    // The first material carries two ids, 7001 and 6001, and hasMaterial() needs both to agree
    // before it treats two materials as the same.
    const MaterialDetailBean *lecture = c.course_materials.at(0);
    QCOMPARE(lecture->materialId, Q_INT64_C(7001));
    QCOMPARE(lecture->rawMaterialId, Q_INT64_C(6001));
    QCOMPARE(lecture->materialName, std::string("二次函数讲义"));
    QCOMPARE(int(lecture->mFileItems.size()), 3);
    QCOMPARE(lecture->mFileItems[0].attribute.width, 400);
    // Time lines belong to a single file: the second page has its own, and so does the extra file
    // attached to the first page.
    QCOMPARE(lecture->mFileItems[1].attribute.timeLine, (std::vector<int>{5, 15}));
    QCOMPARE(lecture->mFileItems[0].materialPageExtras.at(0).attribute.timeLine, (std::vector<int>{10, 20, 30}));
    QCOMPARE(lecture->mFileItems[0].correlations.at(0).type, 2);
    // A material still being converted is listed all the same.
    QCOMPARE(c.course_materials.at(1)->materialFileProcessState, 2);
    // State 2 means not yet usable, so getDefaultMaterialAndPage() passes over such a material
    // even though it stays in the list.
    QVERIFY(!c.course_materials.at(1)->isFileProcessed());
    QVERIFY(c.course_materials.at(2)->isVideoMaterial());

    // The element is created for the caller, who must delete it; the unique_ptr does so here.
    const std::unique_ptr<TQPreSendingImage> image(lecture->createPageBackgroundElement(0));
    // The page picture becomes the element's main address, and the page's extra file travels along
    // in extraUrls.
    QCOMPARE(image->url, std::string("http://127.0.0.1:18480/files/course/page1.png"));
    QVERIFY(image->currentPage);
    QCOMPARE(image->extraUrls, std::vector<std::string>{"http://127.0.0.1:18480/files/course/page1_note.png"});
}

// Downloads each page picture and extra file named in the reply and compares it with the size,
// checksum and dimensions the reply claims. A fixture picture that is changed without its JSON
// entry, or the other way round, fails here.
void TestCourseDetail::fixturePagesAreServed()
{
    StandInService service;
    QVERIFY(service.listen());
    QNetworkAccessManager manager;
    int checked = 0;
    for (const MaterialDetailBean *m : m_course->course_materials) {
        for (const FileBean &page : m->mFileItems) {
            // Collects pointers to the page and to its extras through their common base, so one
            // loop checks both kinds. The extras are taken by reference, which makes the pointers
            // refer to the record's own files and not to loop copies.
            std::vector<const FileBaseBean *> files{&page};
            for (const FileBaseBean &extra : page.materialPageExtras)
                files.push_back(&extra);
            for (const FileBaseBean *file : files) {
                // The recorded address has the fixed port 18480, but this service has its own
                // address. Just the path is taken over and joined to baseUrl().
                const QUrl url(q(file->fileUrl));
                QCOMPARE(url.host(), QString("127.0.0.1"));
                std::unique_ptr<QNetworkReply> reply(manager.get(QNetworkRequest(QUrl(service.baseUrl() + url.path()))));
                QSignalSpy finished(reply.get(), &QNetworkReply::finished);
                // wait() runs the event loop that drives the request, and gives up after ten
                // seconds.
                QVERIFY(finished.wait(10000));
                QCOMPARE(reply->error(), QNetworkReply::NoError);
                const QByteArray bytes = reply->readAll();
                // The record holds the size as text, so the byte count is turned into text before
                // comparing.
                QCOMPARE(QByteArray::number(bytes.size()).toStdString(), file->fileSize);
                // toHex() gives lower-case digits, so the checksum in the reply has to be written
                // in lower case too.
                QCOMPARE(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().toStdString(), file->fileMd5);
                const QImage picture = QImage::fromData(bytes);
                QVERIFY2(!picture.isNull(), qPrintable(url.path()));
                QCOMPARE(picture.width(), file->attribute.width);
                QCOMPARE(picture.height(), file->attribute.height);
                ++checked;
            }
        }
    }
    // Guards against loops that pass because they found nothing. Five is three pages of the first
    // material, the one extra file on its first page, and one page of the second material.
    QCOMPARE(checked, 5);
}

// Takes a record through a whole entry and then replaces it, so that the second round deletes one
// that has been fully used: with a shown page, backgrounds, students, a message and a duration
// action.
void TestCourseDetail::currentCourseIsReplaced()
{
    // What the class window does on every course-detail reply.
    QCOMPARE(TQDataModelBean::m_pOngoingCourse, nullptr);
    for (int round = 0; round < 2; ++round) {
        // In the first round the pointer is null, and deleting null does nothing. The second round
        // deletes the record filled in the first.
        delete TQDataModelBean::m_pOngoingCourse;
        // Cleared before the new record is built, so code that reads the current course during
        // construction finds null and not a deleted record.
        TQDataModelBean::m_pOngoingCourse = nullptr;
        TQDataModelBean::m_pOngoingCourse = new CourseDetailBean(m_reply);
        CourseDetailBean *c = TQDataModelBean::m_pOngoingCourse;
        c->stampClassEntry();
        c->resetParticipantsForNewSession();
        c->clearDrawings();
        QCOMPARE(c->m_pOngoingMaterial, c->course_materials.at(1)); // the last one with pages
        // clearDrawings() leaves the last material with pages selected, while the default is the
        // first usable one, 7001. The class therefore has to be switched explicitly with the two
        // calls that follow.
        const auto defaults = c->getDefaultMaterialAndPage();
        QCOMPARE(defaults.first, Q_INT64_C(7001));
        QVERIFY(c->changeOngoingMaterial(int(defaults.first)));
        QVERIFY(c->m_pOngoingMaterial->changeOngoingPage(defaults.second));
        // The background element was created by clearDrawings(), and its height depends on the
        // board size that cleanup() restores.
        QCOMPARE(c->m_pOngoingMaterial->m_pOngoingPage->mReservoirBackgroundElements.first()->height, 750);
        QVERIFY(c->checkStudentStatus(777, true));
        c->addPublicMessage(messageOf(10));
        // operator[] adds the entry and reset() leaves it empty, so deleting the record also has
        // to cope with a null action in the map.
        c->mLatestDurationActions["20001_60"].reset();
    }
    delete TQDataModelBean::m_pOngoingCourse;
    TQDataModelBean::m_pOngoingCourse = nullptr;
}

// A class entered again with the board kept ("保留板书") takes every field
// of that entry's reply: its media and message tokens, its signalling
// token, end time, prices, modes, lecturer and stream. The materials, the
// page shown and the drawings stay the last entry's.
void TestCourseDetail::anotherEntryKeepsOnlyTheBoard()
{
    CourseDetailBean kept(m_reply);
    // clearDrawings() sets up the pages first; then 7001 is chosen, so that the material shown
    // differs from the one clearDrawings() selects by itself.
    kept.clearDrawings();
    QVERIFY(kept.changeOngoingMaterial(7001));
    // Two drawings mark the board. Their count is checked again after takeEntry() to show that the
    // page was not set up anew.
    kept.addDrawingAction(new TQDrawingActionNone, -1);
    kept.addDrawingAction(new TQDrawingActionNone, -1);
    const QVariantMap before = memberValues(kept);
    const MaterialDetailBean *shown = kept.m_pOngoingMaterial;

    // The new entry starts as a copy of the first reply, so the keys not listed in the changes
    // keep their old values.
    QJsonObject next = m_reply;
    // Taking an object out of a QJsonObject gives a copy. The changed lecturer has to be put back
    // under its key through the changes below.
    QJsonObject lecturer = next.value("lecture_teacher").toObject();
    lecturer.insert("user_nick_name", "王老师（新）");
    // The lists change their length on purpose: one material in place of three and two
    // participants in place of three. A count then tells whether the old or the new list is in the
    // record.
    const QJsonObject changes{
        {"app_id", "next-app-id"},
        {"dynamic_key", "next-dynamic-key"},
        {"rtm_token", "next-rtm-token"},
        {"signaling_token", "next-signaling-token"},
        {"course_end_time", "2024-03-01 12:00:00"},
        {"course_content", "二次函数（续）"},
        {"data_channel", 2},
        {"rtm", 1},
        {"price_type", 2},
        {"price_per_hour", 300},
        {"price_per_minute", 5},
        {"pay_for_communication", 1},
        {"l_balance", 900},
        {"time_available", 1800},
        {"max_video_index", 4},
        {"lecture_teacher", lecturer},
        {"stream", QJsonObject{{"stream", "rtmp://127.0.0.1/live/next"}, {"duration", 60}, {"width", 640}}},
        {"course_materials", QJsonArray{next.value("course_materials").toArray().at(2)}},
        {"participants",
         QJsonArray{next.value("participants").toArray().at(0), next.value("participants").toArray().at(1)}},
    };
    // insert() overwrites a key that is already there and adds one that is not, such as stream.
    for (auto it = changes.begin(); it != changes.end(); ++it)
        next.insert(it.key(), it.value());
    // A record parsed straight from the new reply is the yardstick: outside the board, takeEntry()
    // must end with the same values as a fresh parse.
    const QVariantMap fresh = memberValues(CourseDetailBean(next));

    kept.takeEntry(next);
    const QVariantMap after = memberValues(kept);
    // These two are compared with the state before the entry: three materials, not one, and a
    // shown material, where a freshly parsed record has none.
    const QStringList board{"course_materials", "m_pOngoingMaterial"};
    // Walks the keys of the fresh record because it has the stream entries, which the record did
    // not have before.
    for (auto it = fresh.begin(); it != fresh.end(); ++it) {
        // The kept record files its listed students by id at once.
        if (it.key() == QLatin1String("mUserMap"))
            continue;
        const QVariant expected = board.contains(it.key()) ? before.value(it.key()) : it.value();
        QVERIFY2(after.value(it.key()) == expected,
                 qPrintable(it.key() + ": " + after.value(it.key()).toString() + " != " + expected.toString()));
    }
    // Checked against a literal as well, since the loop above would also pass if both records had
    // missed the change in the same way.
    QCOMPARE(after.value("dynamic_key").toString(), QStringLiteral("next-dynamic-key"));
    // Derived from the new end time and the unchanged start: 10:00:00 to 12:00:00 is 7200 seconds.
    QCOMPARE(after.value("courseDurationSecs").toInt(), 7200);
    // Compares addresses: the shown material must be the same object, because pointers to it and
    // its page are still in use.
    QCOMPARE(kept.m_pOngoingMaterial, shown);
    QCOMPARE(kept.getDrawingActionCount(), 2);
}

// Each row feeds a small JSON text and checks one member. The members do not convert alike:
// price_type accepts "1" as 1, while is_prepared reads the same text as 0. A change to one shared
// conversion would therefore break rows for other members.
void TestCourseDetail::malformed_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("member");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("empty: course_id") << QByteArray("{}") << "course_id" << QVariant("");
    // A lecturer record is made even when the reply has none, so code may read lecture_teacher
    // without a null check.
    QTest::newRow("empty: lecturer record") << QByteArray("{}") << "lecture_teacher.bystander" << QVariant("5");
    QTest::newRow("empty: statistics") << QByteArray("{}") << "mCallQualityStats" << QVariant(true);
    QTest::newRow("empty: is_prepared reads 0") << QByteArray("{}") << "is_prepared" << QVariant(0);
    QTest::newRow("empty: price_per_minute reads 0") << QByteArray("{}") << "price_per_minute" << QVariant(0.0);
    QTest::newRow("empty: duration") << QByteArray("{}") << "courseDurationSecs" << QVariant(0);
    // A text member does not take a number: 3001 reads as "", not as "3001". popup_id further down
    // does turn its number into text.
    QTest::newRow("course_id as number") << QByteArray(R"({"course_id":3001})") << "course_id" << QVariant("");
    QTest::newRow("price_type as text") << QByteArray(R"({"price_type":"1"})") << "price_type" << QVariant(1);
    QTest::newRow("is_prepared as text") << QByteArray(R"({"is_prepared":"1"})") << "is_prepared" << QVariant(0);
    QTest::newRow("rtm as bool") << QByteArray(R"({"rtm":true})") << "rtm" << QVariant(1);
    // A fraction is not rounded; 1.5 gives the default 0, as does a number too large for an int in
    // the next row.
    QTest::newRow("org_id fraction") << QByteArray(R"({"org_id":1.5})") << "org_id" << QVariant(0);
    QTest::newRow("huge max_video_index") << QByteArray(R"({"max_video_index":1e300})") << "max_video_index" << QVariant(0);
    QTest::newRow("popup_id number") << QByteArray(R"({"popup_id":1234567})") << "popup_id" << QVariant("1234567");
    QTest::newRow("popup_msg object") << QByteArray(R"({"popup_msg":{"a":1}})") << "popup_msg" << QVariant(R"({"a":1})");
    QTest::newRow("price_per_hour text") << QByteArray(R"({"price_per_hour":"90.5"})") << "price_per_hour" << QVariant(90.5);
    // A missing end time counts as 0 seconds, so the result is 0 minus the start. The expectation
    // is calculated with the same helper because the start in seconds is not a constant worth
    // writing out.
    QTest::newRow("duration without end") << QByteArray(R"({"course_time":"2024-03-01 10:00:00"})")
                                          << "courseDurationSecs"
                                          << QVariant(-dateStringToSecs("2024-03-01 10:00:00", "yyyy-MM-dd hh:mm:ss"));
    QTest::newRow("lecturer as text") << QByteArray(R"({"lecture_teacher":"1024"})") << "lecture_teacher_user_id"
                                      << QVariant("");
    // The numeric id and the text id are read separately. The number 1024 fills mUserId, while
    // lecture_teacher_user_id stays empty because it takes text.
    QTest::newRow("lecturer id as number") << QByteArray(R"({"lecture_teacher":{"user_id":1024}})")
                                           << "lecture_teacher.mUserId" << QVariant(1024);
    QTest::newRow("lecturer id number: no id text") << QByteArray(R"({"lecture_teacher":{"user_id":1024}})")
                                                    << "lecture_teacher_user_id" << QVariant("");
    QTest::newRow("participants not an array") << QByteArray(R"({"participants":{"user_brief_info":{}}})")
                                               << "participants" << QVariant(0);
    // Entries without a user id read as id 0, the number of the missing
    // lecturer id: they are taken for the lecturer and left out.
    QTest::newRow("participants of non-objects") << QByteArray(R"({"participants":[1,"x",null,[]]})")
                                                 << "participants" << QVariant(0);
    // The lecturer filter applies to participants and not to bystanders, so the same four useless
    // entries that vanish above each become a record here.
    QTest::newRow("bystanders of non-objects") << QByteArray(R"({"bystanders":[1,"x",null,[]]})")
                                               << "bystanders" << QVariant(4);
    // Participant 5 has the lecturer's id and is dropped; 6 stays, which leaves one.
    QTest::newRow("lecturer listed as participant is left out")
        << QByteArray(R"({"lecture_teacher":{"user_id":"5"},
                          "participants":[{"user_brief_info":{"user_id":"5"}},{"user_brief_info":{"user_id":6}}]})")
        << "participants" << QVariant(1);
    QTest::newRow("lecturer listed as bystander stays")
        << QByteArray(R"({"lecture_teacher":{"user_id":"5"},"bystanders":[{"user_brief_info":{"user_id":"5"}}],
                          "supervisors":[{"user_brief_info":{"user_id":"5"}}]})")
        << "bystanders" << QVariant(1);
    QTest::newRow("materials not an array") << QByteArray(R"({"course_materials":"7001"})") << "course_materials"
                                            << QVariant(0);
    // Each entry becomes a material, even null and 3, so the size of the list equals the size of
    // the array: three.
    QTest::newRow("materials of non-objects") << QByteArray(R"({"course_materials":[null,3,{"file_items":7}]})")
                                              << "course_materials" << QVariant(3);
    // A stream record is made when there is an address. An empty object or a plain text leaves
    // mLiveStreamInfo null.
    QTest::newRow("stream empty") << QByteArray(R"({"stream":{}})") << "mLiveStreamInfo" << QVariant(false);
    QTest::newRow("stream text") << QByteArray(R"({"stream":"rtmp://x"})") << "mLiveStreamInfo" << QVariant(false);
    QTest::newRow("stream with address only") << QByteArray(R"({"stream":{"stream":"rtmp://x/live"}})")
                                              << "stream.width" << QVariant(0);
    QTest::newRow("stream address") << QByteArray(R"({"stream":{"stream":"rtmp://x/live","duration":"3600"}})")
                                    << "stream.stream" << QVariant("rtmp://x/live");
    QTest::newRow("stream duration as text") << QByteArray(R"({"stream":{"stream":"rtmp://x/live","duration":"3600"}})")
                                             << "stream.duration" << QVariant(3600);
}

// Parses the row's JSON into a new record and compares a single member as text, in the same way as
// fixtureMembers().
void TestCourseDetail::malformed()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, member);
    QFETCH(QVariant, expected);
    // A typing error in a row would parse to an empty object, and rows that expect a default would
    // then pass without testing their case. The text is therefore checked first.
    QJsonParseError error;
    QJsonDocument::fromJson(json, &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    const auto c = parse(json);
    const QVariantMap values = memberValues(*c);
    QVERIFY2(values.contains(member), qPrintable(member));
    QCOMPARE(values.value(member).toString(), expected.toString());
}

void TestCourseDetail::parseNeverCrashes_data()
{
    QTest::addColumn<QByteArray>("json");
    // Every key of the reply given a value of every wrong type.
    const QStringList keys = m_reply.keys();
    // One value for each JSON type. The number is far outside the range of an int, so it also
    // tests the range check in the conversions.
    const QList<QPair<const char *, QJsonValue>> wrong{
        {"null", QJsonValue()},      {"true", true},           {"number", -1e308},
        {"text", "x"},               {"array", QJsonArray{1}}, {"object", QJsonObject{{"k", QJsonArray{}}}},
    };
    // One row per wrong type, in which every key of the reply gets that value at once. The key
    // list comes from m_reply, so keys added to the fixture are covered without a change here.
    for (const auto &value : wrong) {
        QJsonObject broken = m_reply;
        for (const QString &key : keys)
            broken.insert(key, value.second);
        QTest::newRow(value.first) << QJsonDocument(broken).toJson();
    }
    // Lists whose entries have every key wrong.
    QJsonObject nested = m_reply;
    // Six entries, one for each wrong type, each with keys from several kinds of record. The same
    // array can thus serve as participants, bystanders, supervisors and materials.
    QJsonArray entries;
    for (const auto &value : wrong)
        entries.append(QJsonObject{{"user_brief_info", value.second}, {"file_items", value.second},
                                   {"videos", value.second}, {"bystander", value.second},
                                   {"material_id", value.second}, {"attribute", value.second}});
    for (const char *list : {"participants", "bystanders", "supervisors", "course_materials"})
        nested.insert(list, entries);
    QTest::newRow("entries") << QJsonDocument(nested).toJson();
}

// After the parse it also runs the methods that walk the lists, because a bad entry may do no harm
// until it is used. Their results are ignored; what counts is that they return.
void TestCourseDetail::parseNeverCrashes()
{
    QFETCH(QByteArray, json);
    const auto c = parse(json);
    c->resetParticipantsForNewSession();
    c->clearDrawings();
    c->getDefaultMaterialAndPage();
    c->findMaterialPageByUrl("http://127.0.0.1:18480/files/course/page1.png");
    // These two exist whatever the reply held, which is what lets other code use them without
    // asking.
    QVERIFY(c->lecture_teacher);
    QVERIFY(c->mCallQualityStats);
}

void TestCourseDetail::coursePredicates_data()
{
    QTest::addColumn<int>("playMode");
    QTest::addColumn<int>("priceType");
    QTest::addColumn<int>("rtm");
    QTest::addColumn<int>("teachingMethod");
    // live, rtcVideo, speed, imageVideo, bigClass
    QTest::addColumn<QString>("truth");
    // The letters follow the order given above. "TTFFF" is a live class with RTC video and none of
    // the three special modes.
    QTest::newRow("ordinary") << 0 << 0 << 0 << 0 << "TTFFF";
    QTest::newRow("speed, rtm 0") << 0 << 1 << 0 << 0 << "TTTFF";
    // Speed mode comes from price type 1. RTC video is lost when speed mode meets a nonzero rtm:
    // rtm 0 keeps it in the row above, 1 and 2 lose it.
    QTest::newRow("speed, rtm 1") << 0 << 1 << 1 << 0 << "TFTTF";
    QTest::newRow("speed, rtm 2") << 0 << 1 << 2 << 0 << "TFTFF";
    QTest::newRow("image-video") << 0 << 2 << 0 << 0 << "TTFTF";
    // rtm 1 is enough for image-video mode whatever the price type, but without speed mode it
    // leaves RTC video on.
    QTest::newRow("rtm 1 without speed") << 0 << 0 << 1 << 0 << "TTFTF";
    QTest::newRow("big class 3") << 0 << 3 << 0 << 0 << "TTFFT";
    QTest::newRow("big class 4") << 0 << 4 << 2 << 0 << "TTFFT";
    // A big class follows from price type 3 or 4, or from teaching method 5; method 4 in the next
    // row does not count.
    QTest::newRow("teaching method 5") << 0 << 0 << 0 << 5 << "TTFFT";
    QTest::newRow("teaching method 4") << 0 << 0 << 0 << 4 << "TTFFF";
    QTest::newRow("rehearsal") << 2 << 0 << 0 << 0 << "FFFFF";
    // Play mode 2 switches live mode and RTC video off. Image-video mode and the big class do not
    // depend on it, so both stay true here.
    QTest::newRow("rehearsal, big class") << 2 << 3 << 1 << 5 << "FFFTT";
}

void TestCourseDetail::coursePredicates()
{
    QFETCH(int, playMode);
    QFETCH(int, priceType);
    QFETCH(int, rtm);
    QFETCH(int, teachingMethod);
    QFETCH(QString, truth);
    auto c = parse(QJsonDocument(QJsonObject{{"price_type", priceType}, {"rtm", rtm}, {"teaching_method", teachingMethod}})
                       .toJson());
    // Set on the record by hand, since a parsed record starts with play mode 0.
    c->mPlayMode = playMode;
    // Builds the five letters in the order of the truth column, so a failure shows the complete
    // pattern and not just the first wrong predicate.
    const QString actual = QString(c->isLiveMode() ? "T" : "F") + (c->isRtcVideoEnabled() ? "T" : "F")
                           + (c->isSpeedMode() ? "T" : "F") + (c->isImageVideoMode() ? "T" : "F")
                           + (c->isBigClass() ? "T" : "F");
    QCOMPARE(actual, truth);
    QVERIFY(c->isTeacherRole());

    // Neither key was in the JSON, so both members are 0 and both predicates are false. Setting
    // the members to nonzero values is enough to turn them, with no new parse.
    QVERIFY(!c->isPayForCommunication());
    QVERIFY(!c->isOrgCourse());
    c->pay_for_communication = 1;
    c->org_id = 3;
    QVERIFY(c->isPayForCommunication());
    QVERIFY(c->isOrgCourse());
}

// The statistics object is not given a course; it looks at the static current course at each call.
// The same arguments therefore produce a different text once a speed-mode course is in place.
void TestCourseDetail::qualityTextInSpeedMode()
{
    TQCallQualityStats stats;
    // There is no current course yet, so describeQuality() must also cope with the null pointer.
    QCOMPARE(stats.describeQuality(0, 0).videoText, std::string("关闭了视频"));
    // Price type 1 with rtm 1 is the speed mode without RTC video from the predicate table, which
    // explains why the text speaks of the camera.
    TQDataModelBean::m_pOngoingCourse = new CourseDetailBean(QJsonObject{{"price_type", 1}, {"rtm", 1}});
    const TQMediaQualityInfo info = stats.describeQuality(0, 0);
    QCOMPARE(info.videoText, std::string("极速模式下无法使用摄像头"));
    QCOMPARE(info.videoLevel, 0);
    delete TQDataModelBean::m_pOngoingCourse;
    TQDataModelBean::m_pOngoingCourse = nullptr;
}

void TestCourseDetail::defaultMaterialAndPage_data()
{
    QTest::addColumn<QJsonArray>("materials");
    QTest::addColumn<qint64>("id");
    QTest::addColumn<int>("page");
    // Material 1 is in state 2, not yet converted, and is passed over. Material 2 of type 4 is in
    // state 0 and is taken with its first page, index 0.
    QTest::newRow("unconverted first, type 4 second")
        << QJsonArray{material(1, 1, 2, {"a"}), material(2, 4, 0, {"b", "c"})} << qint64(2) << 0;
    // Types 6 and 3 are not offered as default although their states, 0 and 4, would do. The
    // answer for "nothing suitable" is id 0 and page 0, so a caller has to look at the id.
    QTest::newRow("only audio and video") << QJsonArray{material(1, 6, 0, {"a"}), material(2, 3, 4, {"b"})}
                                          << qint64(0) << 0;
    QTest::newRow("none") << QJsonArray{} << qint64(0) << 0;
    // State 4 is as good as 0, and the material need not have pages: 9 is chosen with page 0
    // although its list is empty.
    QTest::newRow("state 4 counts") << QJsonArray{material(9, 1, 4, {})} << qint64(9) << 0;
}

void TestCourseDetail::defaultMaterialAndPage()
{
    QFETCH(QJsonArray, materials);
    QFETCH(qint64, id);
    QFETCH(int, page);
    const auto c = courseWithMaterials(materials);
    const auto result = c->getDefaultMaterialAndPage();
    QCOMPARE(result.first, id);
    QCOMPARE(result.second, page);
}

void TestCourseDetail::clearDrawings()
{
    // The capture has to exist before clearDrawings() runs, since the log line is checked
    // afterwards.
    TestLogCapture log;
    auto empty = courseWithMaterials({});
    empty->clearDrawings();
    QCOMPARE(empty->m_pOngoingMaterial, nullptr);

    auto c = courseWithMaterials({material(11, 1, 0, {"a", "b"}), material(12, 1, 0, {"c"}), material(13, 3, 0, {})});
    // Moves the first material to its second page, so that the checks below can tell a reset from
    // a value that was 0 all along.
    c->course_materials.at(0)->changeOngoingPage(1);
    c->course_materials.at(0)->mOngoingPageIndex = 1;
    c->clearDrawings();
    // Material 13 comes last but has no pages, so 12 at index 1 is selected. The log names the
    // index and then the id: "1:[12]".
    QCOMPARE(c->m_pOngoingMaterial, c->course_materials.at(1));
    QVERIFY(log.messages().join("\n").contains("get material 1:[12]"));
    const MaterialDetailBean *first = c->course_materials.at(0);
    QCOMPARE(first->mOngoingPageIndex, 0);
    // The current page points into the material's own mFileItems. Anything that makes that vector
    // move its elements would leave the pointer dangling.
    QCOMPARE(first->m_pOngoingPage, &first->mFileItems.front());
    // Every page gets its single background, including pages of materials that are not shown, so
    // switching later finds them ready.
    for (const MaterialDetailBean *m : c->course_materials) {
        for (const FileBean &page : m->mFileItems) {
            QCOMPARE(page.mReservoirBackgroundElements.size(), 1);
            QCOMPARE(page.mReservoirBackgroundElements.first()->url, QString::fromStdString(page.fileUrl));
        }
    }

    // With no pages anywhere the first material is selected, so the pointer is null just for an
    // empty list.
    auto noPages = courseWithMaterials({material(21, 3, 0, {}), material(22, 6, 0, {})});
    noPages->clearDrawings();
    QCOMPARE(noPages->m_pOngoingMaterial, noPages->course_materials.at(0));
}

void TestCourseDetail::prepareNewMaterial()
{
    auto c = courseWithMaterials({material(11, 1, 0, {"a"})});
    // Has the ids of the listed material, 11 and 1011, but a different page. prepareNewMaterial()
    // takes it as known and leaves it untouched: no current page and no background.
    MaterialDetailBean known(material(11, 1, 0, {"x"}));
    c->prepareNewMaterial(&known);
    QCOMPARE(known.m_pOngoingPage, nullptr);
    QVERIFY(known.mFileItems[0].mReservoirBackgroundElements.isEmpty());

    // Id 12 is not in the list, so this one is set up as clearDrawings() would do it: the first
    // page becomes current and each page gets its background. The caller still has to add it to
    // the list.
    MaterialDetailBean fresh(material(12, 1, 0, {"y", "z"}));
    c->prepareNewMaterial(&fresh);
    QCOMPARE(fresh.m_pOngoingPage, &fresh.mFileItems.front());
    QCOMPARE(fresh.mFileItems[1].mReservoirBackgroundElements.size(), 1);
    QCOMPARE(c->course_materials.size(), 1); // not added
    // Null is accepted and ignored.
    c->prepareNewMaterial(nullptr);

    // known is a local object that is not in the list, so the match is made by ids and not by
    // address.
    QVERIFY(c->hasMaterial(&known));
    MaterialDetailBean otherRaw(material(11, 1, 0, {}));
    // The id still agrees, but raw id 5 is not 1011, and one difference is enough for no match.
    otherRaw.rawMaterialId = 5;
    QVERIFY(!c->hasMaterial(&otherRaw));
    QVERIFY(!c->hasMaterial(&fresh));
}

void TestCourseDetail::changeOngoingMaterial()
{
    TestLogCapture log;
    // Two materials share the id 12, which shows that the search runs in list order and stops at
    // the first match, index 1.
    auto c = courseWithMaterials({material(11, 1, 0, {"a"}), material(12, 1, 0, {"b"}), material(12, 4, 0, {"c"})});
    QVERIFY(c->changeOngoingMaterial(12));
    QCOMPARE(c->m_pOngoingMaterial, c->course_materials.at(1));
    // Choosing the material already shown counts as success and changes nothing.
    QVERIFY(c->changeOngoingMaterial(12));
    QCOMPARE(c->m_pOngoingMaterial, c->course_materials.at(1));
    // An unknown id returns false, writes a log line and keeps the previous selection, so the
    // board does not go blank.
    QVERIFY(!c->changeOngoingMaterial(99));
    QCOMPARE(c->m_pOngoingMaterial, c->course_materials.at(1));
    QVERIFY(log.messages().join("\n").contains("LiveBroadcast:can not find material with id 99"));
}

void TestCourseDetail::findMaterialPageByUrl_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<qint64>("id");
    QTest::addColumn<int>("page");
    // The result is the material id with a page index counted from 0, so 2 is the third page.
    QTest::newRow("page 2 of the second") << "http://h/m2p2" << qint64(12) << 2;
    // This address is page 1 of material 11 and page 0 of material 12. The materials are searched
    // in list order, so 11 answers.
    QTest::newRow("first match wins") << "http://h/same" << qint64(11) << 1;
    QTest::newRow("first page") << "http://h/m1p0" << qint64(11) << 0;
    QTest::newRow("unknown") << "http://h/none" << qint64(-1) << -1;
    QTest::newRow("one character") << "h" << qint64(-1) << -1;
    QTest::newRow("empty") << "" << qint64(-1) << -1;
    QTest::newRow("null") << QString() << qint64(-1) << -1;
    // The address has to match as a whole. The text in this row is the start of two page addresses
    // and still finds neither.
    QTest::newRow("prefix is no match") << "http://h/m2p" << qint64(-1) << -1;
}

void TestCourseDetail::findMaterialPageByUrl()
{
    QFETCH(QString, url);
    QFETCH(qint64, id);
    QFETCH(int, page);
    const auto c = courseWithMaterials({material(11, 1, 0, {"http://h/m1p0", "http://h/same"}),
                                        material(12, 1, 0, {"http://h/same", "http://h/m2p1", "http://h/m2p2"})});
    const auto found = c->findMaterialPageByUrl(url);
    QCOMPARE(found.first, id);
    QCOMPARE(found.second, page);
    // With no materials the search must return the same -1 as for an unknown address.
    QCOMPARE(courseWithMaterials({})->findMaterialPageByUrl("http://h/m2p2").first, qint64(-1));
}

void TestCourseDetail::publicMessageBodies_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("bytes");
    // A body may have 1000 bytes. A longer one is cut to at most 999, and further back if that
    // would split a character. The rows place the characters differently against this limit.
    const QByteArray chinese = QString(400, QChar(0x4E2D)).toUtf8(); // "中": 3 bytes each, 1200 in all
    // 333 characters of 3 bytes make exactly 999, so nothing more has to go.
    QTest::newRow("1200-byte Chinese") << chinese << 999;
    // One byte plus 332 characters is 1 + 996 = 997. The next character would end at 1000, beyond
    // 999. With two leading bytes the same count gives 998.
    QTest::newRow("Chinese one byte off the boundary") << ("a" + chinese) << 997;
    QTest::newRow("Chinese two bytes off the boundary") << ("ab" + chinese) << 998;
    QTest::newRow("1000 bytes stay") << QByteArray(1000, 'x') << 1000;
    QTest::newRow("1001 bytes") << QByteArray(1001, 'x') << 999;
    // Each emoji has 4 bytes, 1200 in total. 249 of them make 996; the 250th would end at 1000 and
    // is dropped.
    QTest::newRow("emoji") << QString::fromUtf8("😀").repeated(300).toUtf8() << 996;
}

void TestCourseDetail::publicMessageBodies()
{
    QFETCH(QByteArray, body);
    QFETCH(int, bytes);
    auto c = courseWithMaterials({});
    auto *message = new TQInClassMessage;
    message->mMessageBody = body.toStdString();
    c->addPublicMessage(message);
    // The message can still be read through this pointer because the record keeps the very object
    // it was given and shortens the body in place.
    QCOMPARE(int(message->mMessageBody.size()), bytes);
    // The cut removes bytes from the end and changes none of those that remain.
    QVERIFY(body.startsWith(QByteArray::fromStdString(message->mMessageBody)));
    // The cut never leaves half a character behind.
    QCOMPARE(QString::fromUtf8(QByteArray::fromStdString(message->mMessageBody)).toUtf8(),
             QByteArray::fromStdString(message->mMessageBody));
}

void TestCourseDetail::publicMessageBound()
{
    auto c = courseWithMaterials({});
    QList<TQInClassMessage *> added;
    // 501 messages fit without one leaving; the next one starts pushing out the oldest.
    for (int i = 0; i < 501; ++i) {
        added.append(messageOf(1));
        c->addPublicMessage(added.last());
    }
    QCOMPARE(c->mPublicMessages.size(), 501);
    QCOMPARE(c->mPublicMessages.first(), added.first());

    // From this call on added.first() points to a deleted message. The checks below therefore use
    // added.at(1), now the oldest, and just compare addresses.
    auto *next = messageOf(2);
    c->addPublicMessage(next);
    QCOMPARE(c->mPublicMessages.size(), 501);
    QCOMPARE(c->mPublicMessages.first(), added.at(1));
    QCOMPARE(c->mPublicMessages.last(), next);
    // The message that left is deleted, not kept aside: the records on
    // their way to the students hold copies of theirs.
    QCOMPARE(c->keptMessageCount(), 501);

    // A message handed over twice is kept once.
    c->addPublicMessage(next);
    QCOMPARE(c->mPublicMessages.size(), 501);
    // Null is ignored and takes no place in the list.
    c->addPublicMessage(nullptr);
    QCOMPARE(c->mPublicMessages.size(), 501);
}

void TestCourseDetail::publicMessageStamps()
{
    // Holds the clock still, so the stamps can be compared exactly.
    TestClock clock(1700000000000);
    auto c = courseWithMaterials({});
    const qint64 now = secondsSinceReferenceDate();
    auto *first = messageOf(1);
    // The sender's stamp does not count; the record sets its own from the current time.
    first->mIndexStamp = 5; // overwritten
    c->addPublicMessage(first);
    QCOMPARE(first->mIndexStamp, now);
    // Changes the stamp of the last listed message. The next one must not be stamped earlier than
    // its predecessor, so second gets now + 1000 although the clock still says now.
    first->mIndexStamp = now + 1000; // a stamp in the future
    auto *second = messageOf(1);
    c->addPublicMessage(second);
    QCOMPARE(second->mIndexStamp, now + 1000);
    // Five seconds later the clock reads now + 5, still behind now + 1000, so the previous stamp
    // is used once more. Equal stamps are allowed, falling ones are not.
    clock.advance(5000);
    auto *third = messageOf(1);
    c->addPublicMessage(third);
    QCOMPARE(third->mIndexStamp, now + 1000);
    // Another 2000 seconds bring the clock to now + 2005, past the last stamp, and the clock is
    // used again.
    clock.advance(2000000);
    auto *fourth = messageOf(1);
    c->addPublicMessage(fourth);
    QCOMPARE(fourth->mIndexStamp, now + 2005);
}

void TestCourseDetail::recentPublicMessages_data()
{
    QTest::addColumn<QList<int>>("sizes");
    QTest::addColumn<int>("returned");
    // Sizes are added up from the newest message backwards until 8000 bytes are reached. 3000 +
    // 2000 = 5000 is not enough, so the 5000-byte message is taken too, which makes three.
    QTest::newRow("5000, 2000, 3000") << QList<int>{5000, 2000, 3000} << 3;
    // Three times 3000 gives 9000, passing 8000 with the third message, so the one of 100 bytes is
    // left out.
    QTest::newRow("the message crossing 8000 is included") << QList<int>{100, 3000, 3000, 3000} << 3;
    // 4000 + 4000 reaches 8000 exactly and stops there; in the next row 7999 falls one short and
    // the 1-byte message is still added.
    QTest::newRow("exactly 8000") << QList<int>{1, 4000, 4000} << 2;
    QTest::newRow("7999") << QList<int>{1, 3999, 4000} << 3;
    // The newest message is returned even if it alone exceeds the limit.
    QTest::newRow("one long message") << QList<int>{1, 9000} << 1;
    QTest::newRow("none") << QList<int>{} << 0;
}

void TestCourseDetail::recentPublicMessages()
{
    QFETCH(QList<int>, sizes);
    QFETCH(int, returned);
    auto c = courseWithMaterials({});
    for (int size : sizes) {
        auto *message = new TQInClassMessage;
        message->mMessageBody.assign(size_t(size), 'x');
        message->mFromSeqNum = size;
        // Set the body after the cut so that sizes above 1000 stay.
        c->addPublicMessage(message);
        message->mMessageBody.assign(size_t(size), 'x');
    }
    const QList<TQInClassMessage *> recent = c->getRecentPublicMessages();
    QCOMPARE(recent.size(), returned);
    // The result is the tail of the list in its original order, oldest first, although the sizes
    // are counted from the end.
    QCOMPARE(recent, c->mPublicMessages.mid(c->mPublicMessages.size() - returned));
}

// The id joins the schedule id, the lecturer's id, the device id and the entry stamp with
// underscores. Two entries to the same class therefore differ in their last part.
void TestCourseDetail::classSessionId()
{
    auto c = parse(R"({"course_schedule_id":"30001","lecture_teacher":{"user_id":"1024"}})");
    // Read from the machine, so the test runs on any device.
    const QString device = CDataHelper::getDeviceId();
    QCOMPARE(c->getClassSessionId(), QString("30001_1024_%1_0").arg(device));
    // getClassSessionId() also stores the device id in the record; after parsing alone mDeviceId
    // is empty.
    QCOMPARE(c->mDeviceId, device.toStdString());

    // The stamp counts seconds from midnight on 1 January 2020, local time. One day and ten
    // seconds later it is 86400 + 10 = 86410.
    TestClock clock(QDateTime(QDate(2020, 1, 2), QTime(0, 0, 10)).toMSecsSinceEpoch());
    c->stampClassEntry();
    QCOMPARE(c->mClassEntryStamp, 86410);
    QCOMPARE(c->getClassSessionId(), QString("30001_1024_%1_86410").arg(device));
}

void TestCourseDetail::displayNameLookup()
{
    const auto lookup = CourseDetailBean::displayNameLookup();
    std::string name;
    // With no current course the lookup returns false and does not follow the null pointer.
    QVERIFY(!lookup(20001, &name)); // no current course

    TQDataModelBean::m_pOngoingCourse = new CourseDetailBean(m_reply);
    // Files the participants by id. It has to come before the lookups, as the map is empty after
    // parsing.
    TQDataModelBean::m_pOngoingCourse->resetParticipantsForNewSession();
    // The message class knows nothing of the course; it asks this function for the sender's name
    // when it builds a message.
    TQPrivateMessageAction::setDisplayNameLookup(CourseDetailBean::displayNameLookup());
    const std::unique_ptr<TQPrivateMessageAction> known(TQPrivateMessageAction::privateMessageFromString("老师好", 20001));
    QCOMPARE(known->mMessage->mFromUserName, std::string("小明（三班）"));
    const std::unique_ptr<TQPrivateMessageAction> nick(TQPrivateMessageAction::privateMessageFromString("hi", 20002));
    QCOMPARE(nick->mMessage->mFromUserName, std::string("小红"));
    // For an id that is not in the class the message is still made, with an empty sender name.
    const std::unique_ptr<TQPrivateMessageAction> unknown(TQPrivateMessageAction::privateMessageFromString("hi", 999));
    QCOMPARE(unknown->mMessage->mFromUserName, std::string());

    // The lookup reads the current course at each call.
    delete TQDataModelBean::m_pOngoingCourse;
    TQDataModelBean::m_pOngoingCourse = nullptr;
    const std::unique_ptr<TQPrivateMessageAction> later(TQPrivateMessageAction::privateMessageFromString("hi", 20001));
    QCOMPARE(later->mMessage->mFromUserName, std::string());
    // The lookup is registered for the whole class and would stay in force after this test, so it
    // is taken out again.
    TQPrivateMessageAction::setDisplayNameLookup(nullptr);
}

// The guiless main creates a QCoreApplication: it supplies the event loop the network requests
// need, and the tests can run without a display.
QTEST_GUILESS_MAIN(TestCourseDetail)
#include "tst_coursedetail.moc"
