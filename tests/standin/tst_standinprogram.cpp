// The stand-in as the run script starts it: a program on a given port that
// answers the client's sign-in, course lists and course detail from the
// fixture folder, with the generated media of the course's players, and
// keeps every upload at an address of its own, through the client's own
// request layer.
#include "RequestProbe.h"
#include "SimStudent.h"
#include "StandInService.h"
#include "TiedChild.h"

#include "common/CommonRequestFactory.h"
#include "common/CommonRequestParams.h"
#include "modules/coach/course/CourseRequestFactory.h"
#include "modules/coach/course/CourseRequestParams.h"
#include "platform/http/ApiPaths.h"
#include "platform/http/AppInfo.h"
#include "platform/http/httpRequest.h"
#include "utils/storage/GlobalConfig.h"
#include "rtsdk/MediaToken.h"

#include <QDate>
#include <QDirIterator>
#include <QImage>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryDir>
#include <QTcpServer>
#include <QtTest>

#include <functional>

// One upload endpoint of the client, sending this file.
using Upload = std::function<httpRequest *(const QString &file)>;
// QFETCH and addColumn pass values through QVariant, so the function type has to be registered as
// a metatype before a data row can hold it.
Q_DECLARE_METATYPE(Upload)

class TestStandInProgram : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void signIn();
    void courseLists();
    void courseDetailWithPages();
    void configuration();
    // Has to run before chosenMaterialsJoinTheCourse, as Qt Test does by running the slots in the
    // order declared: it expects exactly the materials 7001 to 7005, and the other adds 5009 to
    // the same running program.
    void coursePlayers();
    void chosenMaterialsJoinTheCourse();
    void uploadsComeBack_data();
    void uploadsComeBack();
    void addressesDifferAcrossRuns();
    // Stays last: it leaves the program running on a temporary fixture folder that is deleted when
    // the test returns, and its secrets remain in the environment.
    void courseReadForEachRequest();

private:
    // Needs m_process to be stopped. On success m_base and the api_host setting name the new
    // program; on failure they keep their old values.
    bool startProgram(const QString &port, const QStringList &more = QStringList());
    void stopProgram();
    QJsonObject call(httpRequest *request);
    QByteArray fetch(const QString &url);

    // One program serves the test functions in turn, so what one of them adds stays visible to the
    // next until a restart.
    QProcess m_process;
    // Scheme, host and port without a slash at the end, as the program printed them; tests append
    // paths to it and check returned addresses against it.
    QString m_base;
};

void TestStandInProgram::initTestCase()
{
    // Port 0: the program takes a free port and says which. A port probed
    // here and freed again could be taken by another test before the
    // program listens on it.
    QVERIFY(startProgram(QStringLiteral("0")));
}

// Starts the program, then reads its output until it names its address. The options in more follow
// the fixed ones.
bool TestStandInProgram::startProgram(const QString &port, const QStringList &more)
{
    const QString program = qEnvironmentVariable("VELTRO_STANDIN_BINARY");
    if (!QFile::exists(program)) {
        qWarning("VELTRO_STANDIN_BINARY names no program");
        return false;
    }
    TiedChild::start(m_process, program,
                     QStringList{QStringLiteral("--port"), port, QStringLiteral("--media"),
                                 qEnvironmentVariable("VELTRO_RUN_MEDIA")} + more);
    if (!m_process.waitForStarted(5000))
        return false;
    const QRegularExpression listening(QStringLiteral("listening on (http://127\\.0\\.0\\.1:[1-9][0-9]*)\n"));
    QByteArray out;
    // A sanitized program starting on a busy machine can take many seconds
    // to listen; the wait ends as soon as it says so, or ends.
    QTest::qWaitFor([&] {
        // Each read returns only what is new, and the line may arrive in pieces, so the pieces are
        // gathered in out.
        out += m_process.readAllStandardOutput();
        return listening.match(QString::fromUtf8(out)).hasMatch() || m_process.state() != QProcess::Running;
    }, 60000);
    // Matched once more because the wait also ends when the program exits or the time is up; only
    // a match means that it listens.
    const QRegularExpressionMatch said = listening.match(QString::fromUtf8(out));
    if (!said.hasMatch()) {
        qWarning("%s", out.constData());
        return false;
    }
    m_base = said.captured(1);
    // Set again on each start, since port 0 can give another port than the run before, while the
    // requests in these tests name a path and no host.
    GlobalConfig().setValue(QStringLiteral("api_host"), m_base);
    return true;
}

// Asks the program to end and kills it if it has not done so in 5 seconds. The waits matter:
// m_process can be started again only once the old process has ended, and
// addressesDifferAcrossRuns needs its port back.
void TestStandInProgram::stopProgram()
{
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

void TestStandInProgram::cleanupTestCase()
{
    stopProgram();
}

// Sends the request, waits, and returns the "returnResult" object of the answer. A failed request
// and an answer without that object both give an empty object, so callers have to check a field
// they expect; chosenMaterialsJoinTheCourse, which must recognise a failure, uses RequestProbe
// directly.
QJsonObject TestStandInProgram::call(httpRequest *request)
{
    RequestProbe probe(request);
    if (!probe.execAndWait() || !probe.succeeded())
        return QJsonObject();
    return probe.response().value(QStringLiteral("returnResult")).toObject();
}

void TestStandInProgram::signIn()
{
    const QJsonObject result = call(new httpRequest(
        ApiPaths::kLoginCheck, {{"mobilePhone", "13800000001"}, {"loginMode", "3"}, {"passwordStr", "any"},
                                {"fromStudentPoint", "0"}, {"loginForUserType", "8"}}));
    // Missing keys read as empty values all the way down, so a failed call shows here as an empty
    // token.
    QVERIFY(!result.value("tokenStatus").toObject().value("token").toString().isEmpty());
    const QJsonObject user = result.value("accountDetails").toObject();
    // toString() gives an empty string for a JSON number, so this also holds the program to
    // sending the id as a string.
    QCOMPARE(user.value("user_id").toString(), QStringLiteral("10001"));
    const QJsonArray orgs = user.value("orgs").toArray();
    // The count also keeps the loop below from passing on an empty list.
    QCOMPARE(orgs.size(), 2);
    for (const QJsonValue &org : orgs) {
        QVERIFY(org.toObject().value("org_id").isString());
        // The organisation reader takes "user_id" first: it must not be there.
        QVERIFY(!org.toObject().contains("user_id"));
    }
    const QJsonObject code =
        call(new httpRequest(ApiPaths::kSendVerificationCode, {{"mobilePhone", "13800000001"}}));
    QCOMPARE(code.value("forLogin").toInt(), 1);
}

void TestStandInProgram::courseLists()
{
    const QJsonArray week =
        call(CourseRequestFactory::getCourseSchedulesForLecturer(
                 CourseRequestParams::getCourseSchedulesForLecturer(1, 2, 3, 20, QString(), QString())))
            .value("course_schedules")
            .toArray();
    // Without this count a failed call, which reads as an empty array, would pass the loop
    // unnoticed.
    QCOMPARE(week.size(), 7);
    const QDate today = QDate::currentDate();
    for (int i = 0; i < week.size(); ++i) {
        const QJsonObject schedule = week[i].toObject();
        QVERIFY(schedule.value("course_schedule_id").isString());
        // Qt calls every JSON number a double: the size has to be a number, whereas the id above
        // has to be a string.
        QVERIFY(schedule.value("current_size").isDouble());
        QCOMPARE(schedule.value("lecture_teacher_id").toString(), QStringLiteral("10001"));
        const QDateTime start =
            QDateTime::fromString(schedule.value("course_time").toString(), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        // One course a day in order of date: entry 0 is today, entry 6 is six days ahead. A time
        // in another format parses to an invalid date and fails here too.
        QCOMPARE(start.date(), today.addDays(i));
    }
    const QJsonArray past =
        call(CourseRequestFactory::getCourseSchedulesForLecturer(
                 CourseRequestParams::getCourseSchedulesForLecturer(1, 3, 20, 5, QString(), QString())))
            .value("course_schedules")
            .toArray();
    QCOMPARE(past.size(), 3);
    for (const QJsonValue &schedule : past) {
        const QString time = schedule.toObject().value("course_time").toString();
        QVERIFY(QDateTime::fromString(time, QStringLiteral("yyyy-MM-dd hh:mm:ss")).date() < today);
    }
}

void TestStandInProgram::courseDetailWithPages()
{
    const QJsonObject detail = call(CourseRequestFactory::getCourseScheduleDetailForLecturer(
        CourseRequestParams::getCourseScheduleDetailForLecturer(30001, 0)));
    QCOMPARE(detail.value("course_schedule_id").toString(), QStringLiteral("30001"));
    QCOMPARE(detail.value("participants").toArray().size(), 4);
    const QJsonArray pages = detail.value("course_materials").toArray().at(0).toObject().value("file_items").toArray();
    QCOMPARE(pages.size(), 3);
    QNetworkAccessManager manager;
    for (const QJsonValue &page : pages) {
        const QString url = page.toObject().value("file_url").toString();
        // The address has to carry the port of this very run, which is known only once the program
        // listens.
        QVERIFY2(url.startsWith(m_base + QStringLiteral("/files/course/")), qPrintable(url));
        // The reply is a child of the manager. Declared after it, the pointer deletes the reply
        // first; the other way round it would be deleted twice.
        QScopedPointer<QNetworkReply> reply(manager.get(QNetworkRequest(QUrl(url))));
        QSignalSpy finished(reply.data(), &QNetworkReply::finished);
        // isFinished() is asked first because a reply that is already done does not signal again,
        // and the wait would then run to its limit.
        QVERIFY(reply->isFinished() || finished.wait(60000));
        const QByteArray bytes = reply->readAll();
        // file_size is a string in the answer, so the byte count is compared as text: 2048 bytes
        // must read "2048".
        QCOMPARE(QByteArray::number(bytes.size()), page.toObject().value("file_size").toString().toUtf8());
        // Decodes the bytes by their content, so a file of the right length that is no picture
        // fails.
        QVERIFY(!QImage::fromData(bytes).isNull());
    }
}

// Every player has its material: the animation on the handout's third page,
// the video material's index of clips, the audio material; each file is
// served and is what its name says.
void TestStandInProgram::coursePlayers()
{
    const QJsonObject detail = call(CourseRequestFactory::getCourseScheduleDetailForLecturer(
        CourseRequestParams::getCourseScheduleDetailForLecturer(30001, 0)));
    QMap<QString, QJsonObject> materials;
    for (const QJsonValue &m : detail.value("course_materials").toArray())
        materials.insert(m.toObject().value("material_id").toString(), m.toObject());
    // The map sorts by id, so this checks which materials there are and not the order in which the
    // course lists them.
    QCOMPARE(materials.keys(), (QStringList{"7001", "7002", "7003", "7004", "7005"}));
    // An MP4 file opens with a four-byte box size followed by the box type "ftyp", hence the look
    // at bytes 4 to 7. The minimum size refuses a file that is little more than a header.
    const auto isMp4 = [](const QByteArray &bytes) { return bytes.size() > 1000 && bytes.mid(4, 4) == "ftyp"; };

    const QJsonObject third = materials["7001"].value("file_items").toArray().at(2).toObject();
    const QJsonObject animation = third.value("material_page_extras").toArray().at(0).toObject();
    QCOMPARE(animation.value("attribute").toObject().value("time_line").toArray(), (QJsonArray{1000, 2500}));
    QVERIFY(isMp4(fetch(animation.value("file_url").toString())));

    const QJsonObject card = materials["7004"].value("file_items").toArray().at(0).toObject();
    // The index is plain text with one clip to a line. Skipping empty parts drops the piece after
    // a final newline, which would otherwise count as a third clip.
    const QStringList index = QString::fromUtf8(fetch(card.value("attribute").toObject().value("index_url").toString()))
                                  .split('\n', Qt::SkipEmptyParts);
    QCOMPARE(index.size(), 2);
    // The path is what stands before the first comma, and it starts at the server's root: a line
    // "/a/1.mp4,5" is fetched from m_base + "/a/1.mp4".
    for (const QString &clip : index)
        QVERIFY2(isMp4(fetch(m_base + clip.section(',', 0, 0))), qPrintable(clip));

    const QJsonObject audio = materials["7005"].value("file_items").toArray().at(0).toObject();
    // A WAV file begins with the four letters RIFF.
    QCOMPARE(fetch(audio.value("file_url").toString()).left(4), QByteArray("RIFF"));
}

// Adding materials answers with those the teacher chose (an id the library
// does not hold is left out), and the course lists them from then on, once.
void TestStandInProgram::chosenMaterialsJoinTheCourse()
{
    // Returns a "failed" marker where call() would return an empty object, so that the refusals at
    // the end can be told from an answer with nothing in it.
    const auto prepare = [this](const char *data) {
        RequestProbe probe(CourseRequestFactory::prepareCourseSchedule(
            CourseRequestParams::prepareCourseSchedule(3001, 30001, QString::fromUtf8(data), false)));
        return probe.execAndWait() && probe.succeeded()
            ? probe.response().value(QStringLiteral("returnResult")).toObject()
            : QJsonObject{ { "failed", true } };
    };
    // Asks the program again on each use, so every comparison sees the course as it stands then.
    const auto courseIds = [this] {
        QStringList ids;
        for (const QJsonValue &m : call(CourseRequestFactory::getCourseScheduleDetailForLecturer(
                                            CourseRequestParams::getCourseScheduleDetailForLecturer(30001, 0)))
                                       .value("course_materials")
                                       .toArray())
            ids << m.toObject().value("material_id").toString();
        return ids;
    };
    // Taken before the first addition, so the later checks compare against the course as found and
    // not against fixed ids.
    const QStringList before = courseIds();
    const QJsonObject added = prepare(R"([{"prepareID":"5009"},{"prepareID":"404"}])");
    // Comparing the whole array proves that 404 is absent and that the entry for 5009 has these
    // three fields and no others. One unknown id does not make the request fail.
    QCOMPARE(added.value("course_materials").toArray(),
             (QJsonArray{ QJsonObject{ { "material_id", "5009" }, { "raw_material_id", "5009" },
                                       { "material_name", "分式方程" } } }));
    QCOMPARE(courseIds(), before + QStringList{ "5009" });
    // Adding the same material again succeeds, but leaves the list as it was.
    QVERIFY(!prepare(R"([{"prepareID":"5009"}])").contains("failed"));
    QCOMPARE(courseIds(), before + QStringList{ "5009" });
    // With no known id left, whether all are unknown or the list is empty, the request is refused.
    QVERIFY(prepare(R"([{"prepareID":"404"}])").contains("failed"));
    QVERIFY(prepare("[]").contains("failed"));
}

void TestStandInProgram::configuration()
{
    const QJsonObject remote = call(CommonRequestFactory::getAppRemoteConfig(
        CommonRequestParams::getAppRemoteConfig(AppInfo::getPlatformType())));
    // The version announced is the one this client reports for itself, so it is told of nothing
    // newer.
    QCOMPARE(remote.value("upgradeInfo").toObject().value("currentVersion").toString(), AppInfo::getAppVersion());
    const QJsonObject live =
        call(CommonRequestFactory::getLiveConfig(CommonRequestParams::getLiveConfig()));
    QCOMPARE(live.value("default_live_profiles").toArray().size(), 2);
}

// Downloads an address and waits for up to 60 seconds. Timeout and network error both give empty
// bytes, which fail the content checks of the callers.
QByteArray TestStandInProgram::fetch(const QString &url)
{
    QNetworkAccessManager manager;
    QScopedPointer<QNetworkReply> reply(manager.get(QNetworkRequest(QUrl(url))));
    QSignalSpy finished(reply.data(), &QNetworkReply::finished);
    if (!reply->isFinished() && !finished.wait(60000))
        return QByteArray();
    return reply->error() == QNetworkReply::NoError ? reply->readAll() : QByteArray();
}

// Each row wraps the building and creating of one request in a function of the file path, so
// uploadsComeBack can run the same checks on every endpoint without knowing its parameters.
void TestStandInProgram::uploadsComeBack_data()
{
    QTest::addColumn<Upload>("upload");
    QTest::addColumn<bool>("storeKey"); // the reply names a key that finds the file again
    QTest::newRow("board picture") << Upload([](const QString &f) {
        const UploadParams u = CommonRequestParams::uploadTempFile(f, 0, QString());
        return CommonRequestFactory::uploadTempFile(u.params, u.files);
    }) << true;
    // The same endpoint as the board picture, with 1 in place of 0 as the second argument.
    QTest::newRow("moment") << Upload([](const QString &f) {
        const UploadParams u = CommonRequestParams::uploadTempFile(f, 1, QString());
        return CommonRequestFactory::uploadTempFile(u.params, u.files);
    }) << true;
    // This row and the two after it have no store key to look up, so only the returned address is
    // checked.
    QTest::newRow("student photo") << Upload([](const QString &f) {
        const UploadParams u =
            CourseRequestParams::pushParticipantCourseScheduleBinaryRecord(3001, 30001, 7001, 1, f, 0, "20001");
        return CourseRequestFactory::pushParticipantCourseScheduleBinaryRecord(u.params, u.files);
    }) << false;
    QTest::newRow("head picture") << Upload([](const QString &f) {
        const UploadParams u = CommonRequestParams::uploadLiveProfile(f);
        return CommonRequestFactory::uploadLiveProfile(u.params, u.files);
    }) << false;
    QTest::newRow("recording") << Upload([](const QString &f) {
        const UploadParams u = CommonRequestParams::pushCourseScheduleBinaryRecord(f, 3001, 30001, 2);
        return CommonRequestFactory::pushCourseScheduleBinaryRecord(u.params, u.files);
    }) << false;
}

// What is uploaded comes back, byte for byte, at an address no earlier
// upload had: the client keeps pictures by address.
void TestStandInProgram::uploadsComeBack()
{
    QFETCH(Upload, upload);
    QFETCH(bool, storeKey);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QStringList addresses;
    QList<QByteArray> sent;
    // Two files with different contents, so that an answer mixing up the uploads would show.
    for (const char *name : { "first.png", "second.png" }) {
        // "first.png" gives 9 * 1000 + 2 = 9002 bytes. The explicit length 2 keeps the zero byte,
        // at which a plain C string would end; zero and 0xff together reveal any step that treats
        // the file as text.
        sent << QByteArray(name).repeated(1000) + QByteArray("\0\xff", 2);
        QFile file(dir.filePath(QLatin1String(name)));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(sent.last()) == sent.last().size());
        // Closing writes out the buffered bytes before the request reads the file by its name.
        file.close();
        const QJsonObject result = call(upload(file.fileName()));
        const QString address = result.value(QStringLiteral("file_url")).toString();
        QVERIFY2(address.startsWith(m_base + "/files/uploads/") && !addresses.contains(address), qPrintable(address));
        addresses << address;
        QCOMPARE(fetch(address), sent.last());
        if (storeKey) {
            const QString key = result.value(QStringLiteral("storeKey")).toString();
            QVERIFY(!key.isEmpty());
            // Looking the upload up by its key must lead to the address given at the upload
            // itself.
            const QJsonObject found = call(CommonRequestFactory::getUploadedTempFile(
                CommonRequestParams::getUploadedTempFile(key)));
            QCOMPARE(found.value(QStringLiteral("file_url")).toString(), address);
        }
    }
    // The first is still there.
    QCOMPARE(fetch(addresses.first()), sent.first());
}

// The client keeps pictures by address in its data folder from one run to
// the next: a stand-in started again on the same port never hands out an
// address its earlier run gave.
void TestStandInProgram::addressesDifferAcrossRuns()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("screenshot.png"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(QByteArray("picture", 7)) == 7);
    file.close();
    // Same file and same arguments each time, so nothing but the run can make the addresses
    // differ.
    const auto uploadOnce = [&] {
        const UploadParams u = CommonRequestParams::pushCourseScheduleBinaryRecord(path, 3001, 30001, 2);
        return call(CommonRequestFactory::pushCourseScheduleBinaryRecord(u.params, u.files))
            .value(QStringLiteral("file_url"))
            .toString();
    };
    // Read before the restart and asked for again: with port 0 the two runs could get different
    // ports, and their addresses would differ for that reason alone.
    const QString port = QString::number(QUrl(m_base).port());
    // Each run's first upload.
    stopProgram();
    QVERIFY(startProgram(port));
    const QString first = uploadOnce();
    QVERIFY(!first.isEmpty());
    stopProgram();
    QVERIFY(startProgram(port));
    const QString second = uploadOnce();
    // The port is unchanged, so m_base is too; the check also refuses an empty answer, which would
    // differ from the first address without proving anything.
    QVERIFY(second.startsWith(m_base + QStringLiteral("/files/uploads/")));
    QVERIFY2(second != first, qPrintable(second));
}

// The course detail is read for each request: a student renamed in the
// fixture between two class entries shows at the next, with what the teacher
// added meanwhile. The simulated class the run starts (--students) is in the
// course, and its students, and only they, get their tokens through the
// student's path.
void TestStandInProgram::courseReadForEachRequest()
{
    // Works on a copy, because the test rewrites one of the fixture files.
    QTemporaryDir fixtures;
    QVERIFY(fixtures.isValid());
    const QDir source(StandInService::defaultFixtureRoot());
    for (QDirIterator it(source.path(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString from = it.next();
        const QString to = fixtures.filePath(source.relativeFilePath(from));
        // QFile::copy creates no folders, so the target's folder is made first.
        QVERIFY(QDir().mkpath(QFileInfo(to).path()) && QFile::copy(from, to));
    }
    // Set before the start, since a process gets its environment when it is launched. The token
    // checks below use the same media secret.
    qputenv("RTSDK_MEDIA_SECRET", "program-secret");
    qputenv(StandInService::kStudentSecretVariable, "program-students");
    stopProgram();
    // Five students from 20001 on means the ids 20001 to 20005.
    QVERIFY(startProgram(QStringLiteral("0"), {QStringLiteral("--fixtures"), fixtures.path(), QStringLiteral("--students"),
                                               QStringLiteral("5"), QStringLiteral("--first-uid"), QStringLiteral("20001")}));
    // Returns the names by user id and the material ids from a single answer, so both describe the
    // same moment.
    const auto course = [this] {
        QMap<QString, QString> names;
        const QJsonObject detail = call(CourseRequestFactory::getCourseScheduleDetailForLecturer(
            CourseRequestParams::getCourseScheduleDetailForLecturer(30001, 0)));
        for (const QJsonValue &p : detail.value("participants").toArray()) {
            const QJsonObject user = p.toObject().value("user_brief_info").toObject();
            names.insert(user.value("user_id").toString(), user.value("user_nick_name").toString());
        }
        QStringList materials;
        for (const QJsonValue &m : detail.value("course_materials").toArray())
            materials << m.toObject().value("material_id").toString();
        return qMakePair(names, materials);
    };
    const auto before = course();
    QCOMPARE(before.first.value("20001"), QStringLiteral("小明"));
    // 20001 goes by a name of its own, while these two have one made from their id; 20006 is the
    // first id past the class.
    QCOMPARE(before.first.value("20004"), QStringLiteral("学生20004"));
    QCOMPARE(before.first.value("20005"), QStringLiteral("学生20005"));
    QVERIFY(!before.first.contains("20006"));
    RequestProbe add(CourseRequestFactory::prepareCourseSchedule(
        CourseRequestParams::prepareCourseSchedule(3001, 30001, QStringLiteral(R"([{"prepareID":"5009"}])"), false)));
    QVERIFY(add.execAndWait() && add.succeeded());

    // The fixture lies under the path of its API call. mid(1) drops the first character because
    // QTemporaryDir::filePath takes relative names only.
    const QString detailFile =
        fixtures.filePath(ApiPaths::kGetCourseScheduleDetailForLecturer.mid(1) + QStringLiteral(".json"));
    QFile file(detailFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(file.readAll());
    file.close();
    // Makes sure there is something to replace; otherwise the comparison after the edit would fail
    // with no hint of the cause.
    QVERIFY(text.contains(QStringLiteral("\"小明\"")));
    // The quotes belong to the pattern, so only a whole JSON string is replaced and not part of a
    // longer name.
    text.replace(QStringLiteral("\"小明\""), QStringLiteral("\"小明明\""));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text.toUtf8()) > 0);
    // The new text has to be on disk before the next request makes the program read the file.
    file.close();
    const auto after = course();
    QCOMPARE(after.first.value("20001"), QStringLiteral("小明明"));
    // The material added before the edit is still listed, so reading the file again does not
    // discard what was added in this run.
    QCOMPARE(after.second, before.second + QStringList{"5009"});

    // Tokens through the student's path: for the run's class, not beyond it.
    const QString base = m_base;
    for (qint64 uid : {20001, 20004, 20005}) {
        const SimStudent::CourseTokens tokens = SimStudent::fetchCourseTokens(base, uid, 30001);
        // The media token is checked for this course and this student's number.
        QVERIFY2(rtsdk::mediaTokenAdmits("program-secret", tokens.media.toStdString(), "30001", uint32_t(uid)),
                 qPrintable(tokens.media));
        // The message token is made out to an account name instead: 20001 becomes "20001_rtm".
        QVERIFY(rtsdk::messageTokenAdmits("program-secret", tokens.message.toStdString(),
                                          QStringLiteral("%1_rtm").arg(uid).toStdString()));
    }
    const SimStudent::CourseTokens outsider = SimStudent::fetchCourseTokens(base, 20006, 30001);
    QVERIFY(outsider.media.isEmpty() && outsider.message.isEmpty());
}

// Runs on a core application without a GUI, so no display is needed; decoding with QImage works
// without one.
QTEST_GUILESS_MAIN(TestStandInProgram)
#include "tst_standinprogram.moc"
