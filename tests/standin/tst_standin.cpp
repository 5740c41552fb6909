// The stand-in service is what every HTTP test trusts: check that it parses
// what a real client sends and misbehaves exactly as asked.
#include "SimStudent.h"
#include "StandInService.h"

#include "platform/http/ApiPaths.h"
#include "rtsdk/MediaToken.h"

#include <QHttpMultiPart>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QtTest>

// One service and one network manager are shared by all the tests, so what a test scripts or sets
// on the service would reach the next one if init() did not put it back.
class TestStandIn : public QObject
{
    Q_OBJECT

private slots:
    // The service listens once for the whole run, and each test builds its addresses from
    // baseUrl().
    void initTestCase() { QVERIFY(m_service.listen()); }
    // Qt Test calls this before each test function and again before each data row, so every row
    // has to set the secrets it needs itself, and requestsTo() counts from zero.
    void init()
    {
        m_service.clearReplies();
        m_service.clearRequests();
        m_service.setMediaTokenSecret(QByteArray());
        m_service.issueTokensPerEntry(QString());
        m_service.setStudentSecret(QString());
    }
    void formAndRecording();
    void multipart();
    void keptUploads();
    void misbehaviour_data();
    void misbehaviour();
    void fixtures();
    void mediaTokenOnlyForItsSignIn_data();
    void mediaTokenOnlyForItsSignIn();
    void tokensOfEachEntry();
    void studentsOwnPasswords_data();
    void studentsOwnPasswords();

private:
    // Runs the event loop until the reply is finished, for at most 5 seconds, and hands back the
    // same pointer, which the caller still owns. After a timeout the reply comes back unfinished,
    // and the caller's own checks have to notice. The limit must stay above the 1 second transfer
    // timeout in misbehaviour(), or the stalled row would be looked at too early.
    QNetworkReply *finished(QNetworkReply *reply)
    {
        QSignalSpy spy(reply, &QNetworkReply::finished);
        if (!reply->isFinished())
            spy.wait(5000);
        return reply;
    }
    StandInService m_service;
    QNetworkAccessManager m_manager;
};

void TestStandIn::formAndRecording()
{
    // The path is scripted without its leading slash and requested with one; both have to mean the
    // same reply.
    m_service.setReply(QStringLiteral("biz_mv/edu/x"), StandInService::Reply::ok({{"a", 1}}));
    QNetworkRequest request(QUrl(m_service.baseUrl() + QStringLiteral("/biz_mv/edu/x")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    // The value of a mixes three encodings: %E4%B8%AD is one character in UTF-8, + is a space and
    // %26 is an ampersand that must not split the field, so x%26y decodes to x&y.
    QScopedPointer<QNetworkReply> reply(finished(m_manager.post(request, "b=2&a=%E4%B8%AD+x%26y&empty=")));
    QCOMPARE(reply->error(), QNetworkReply::NoError);
    // QJsonObject keeps its keys sorted, so the text of the whole reply can be compared byte for
    // byte.
    QCOMPARE(reply->readAll(), QByteArray(R"({"errorMsg":"","returnResult":{"a":1},"statusCode":0})"));

    const auto seen = m_service.requestsTo(QStringLiteral("/biz_mv/edu/x"));
    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen[0].method, QByteArray("POST"));
    // The keys come in the order they were sent, not sorted, and a key with nothing after its =
    // still counts.
    QCOMPARE(seen[0].formKeys(), (QStringList{"b", "a", "empty"}));
    QCOMPARE(seen[0].formValue("a"), QStringLiteral("中 x&y"));
}

void TestStandIn::multipart()
{
    auto *multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart file;
    file.setHeader(QNetworkRequest::ContentDispositionHeader, R"(form-data; name="binaryFile"; filename="a.png")");
    file.setHeader(QNetworkRequest::ContentTypeHeader, "image/png");
    // The length is given because the data holds zero bytes: without it QByteArray would stop at
    // the first one, after 8 of the 20 bytes. The closing line break and two dashes look like the
    // start of a part boundary, so a parser that does not compare the whole boundary would cut the
    // data short.
    const QByteArray bytes("\x89PNG\r\n\x1a\n\0\0binary\r\n--", 20);
    file.setBody(bytes);
    multi->append(file);
    QHttpPart text;
    text.setHeader(QNetworkRequest::ContentDispositionHeader, R"(form-data; name="userID")");
    text.setBody("42");
    multi->append(text);
    QScopedPointer<QNetworkReply> reply(
        finished(m_manager.post(QNetworkRequest(QUrl(m_service.baseUrl() + "/up")), multi)));
    // The reply does not own the multipart, and the manager reads from it while sending, so it can
    // go only once finished() has returned.
    delete multi;

    const auto seen = m_service.requestsTo(QStringLiteral("/up"));
    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen[0].parts.size(), 2);
    QCOMPARE(seen[0].parts[0].name, QByteArray("binaryFile"));
    QCOMPARE(seen[0].parts[0].fileName, QByteArray("a.png"));
    QCOMPARE(seen[0].parts[0].data, bytes);
    QCOMPARE(seen[0].parts[1].name, QByteArray("userID"));
    QCOMPARE(seen[0].parts[1].data, QByteArray("42"));
    // Nothing is scripted for /up, so the client gets 404, yet the request was parsed and recorded
    // in full.
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 404);
}

// Each kept upload has its own address, recorded with its request, which
// serves what was uploaded for as long as the service runs. A reply the test
// scripts for the path answers instead and keeps nothing.
void TestStandIn::keptUploads()
{
    m_service.keepUploads(QStringLiteral("/kept"));
    // Posts one picture and returns the file_url of the answer, or an empty string if the reply
    // has none. The multipart can live on the stack because finished() waits for the exchange
    // before the lambda returns.
    const auto upload = [this](const QByteArray &bytes) {
        QHttpMultiPart multi(QHttpMultiPart::FormDataType);
        QHttpPart file;
        file.setHeader(QNetworkRequest::ContentDispositionHeader, R"(form-data; name="binary_file"; filename="p.jpg")");
        file.setHeader(QNetworkRequest::ContentTypeHeader, "image/jpeg");
        file.setBody(bytes);
        multi.append(file);
        QScopedPointer<QNetworkReply> reply(
            finished(m_manager.post(QNetworkRequest(QUrl(m_service.baseUrl() + "/kept")), &multi)));
        return QJsonDocument::fromJson(reply->readAll()).object().value("returnResult").toObject().value("file_url").toString();
    };
    const auto served = [this](const QString &address) {
        QScopedPointer<QNetworkReply> reply(finished(m_manager.get(QNetworkRequest(QUrl(address)))));
        return reply->readAll();
    };
    QStringList addresses;
    for (const QByteArray &bytes : {QByteArray("first picture"), QByteArray("second picture")}) {
        addresses << upload(bytes);
        // The address lies on this service and keeps the extension of the uploaded name, p.jpg.
        QVERIFY2(addresses.last().startsWith(m_service.baseUrl()) && addresses.last().endsWith(".jpg"),
                 qPrintable(addresses.last()));
        // Fetched here rather than through served(), which returns the bytes alone, because the
        // content type given with the upload has to come back too.
        QScopedPointer<QNetworkReply> reply(finished(m_manager.get(QNetworkRequest(QUrl(addresses.last())))));
        QCOMPARE(reply->readAll(), bytes);
        QCOMPARE(reply->header(QNetworkRequest::ContentTypeHeader).toString(), QStringLiteral("image/jpeg"));
    }
    QVERIFY(addresses[0] != addresses[1]);
    // The addresses are listed in the order of the uploads. init() emptied the request list, so
    // index 1 is the second upload.
    QCOMPARE(m_service.keptAddresses(QStringLiteral("/kept")), addresses);
    QCOMPARE(m_service.requestsTo(QStringLiteral("/kept")).at(1).keptAddress, addresses[1]);

    // From here the scripted reply answers. The third upload is still recorded, making three
    // requests, but the list of kept addresses stays at two.
    m_service.setReply(QStringLiteral("/kept"), StandInService::Reply::ok({{"file_url", "http://127.0.0.1/scripted.jpg"}}));
    QCOMPARE(upload("third picture"), QStringLiteral("http://127.0.0.1/scripted.jpg"));
    QCOMPARE(m_service.keptAddresses(QStringLiteral("/kept")), addresses);
    QCOMPARE(m_service.requestsTo(QStringLiteral("/kept")).size(), 3);

    // Clearing the replies removes the scripted one, but neither the uploads kept so far nor the
    // setting that keeps new ones: the first picture is still served and the fourth gets a new
    // address.
    m_service.clearReplies();
    QCOMPARE(served(addresses[0]), QByteArray("first picture"));
    const QString fourth = upload("fourth picture");
    QVERIFY(!addresses.contains(fourth));
    QCOMPARE(served(fourth), QByteArray("fourth picture"));
}

// The error is stored as an int, since that is how misbehaviour() compares it. An empty body means
// that the row does not check what arrived.
void TestStandIn::misbehaviour_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("error");
    QTest::addColumn<QByteArray>("body");
    // The expected body is the plain text: QNetworkAccessManager unpacks gzip itself as long as
    // the request sets no Accept-Encoding of its own.
    QTest::newRow("gzip") << "gzip" << int(QNetworkReply::NoError) << QByteArray("{\"statusCode\":0}");
    QTest::newRow("drop") << "drop" << int(QNetworkReply::RemoteHostClosedError) << QByteArray();
    QTest::newRow("500") << "500" << int(QNetworkReply::InternalServerError) << QByteArray("boom");
    QTest::newRow("delay") << "delay" << int(QNetworkReply::NoError) << QByteArray("late");
    // The client ends this one: the transfer timeout of the request aborts it, which Qt reports as
    // a cancelled operation.
    QTest::newRow("stalled body times out") << "stall" << int(QNetworkReply::OperationCanceledError) << QByteArray();
}

void TestStandIn::misbehaviour()
{
    QFETCH(QString, mode);
    QFETCH(int, error);
    QFETCH(QByteArray, body);

    // Rows without a body get 400 bytes of filler, so that the stalled reply, which stops after 10
    // bytes, still has 390 to hold back.
    StandInService::Reply reply = StandInService::Reply::raw(body.isEmpty() ? QByteArray(400, 'x') : body);
    reply.gzip = mode == "gzip";
    reply.drop = mode == "drop";
    reply.delayMs = mode == "delay" ? 300 : 0;
    // -1 stands for no stall; 0 would be a count of bytes like any other.
    reply.stallAfterBytes = mode == "stall" ? 10 : -1;
    if (mode == "500")
        reply.status = 500;
    m_service.setReply(QStringLiteral("/m"), reply);

    QNetworkRequest request(QUrl(m_service.baseUrl() + "/m"));
    // One second lies well above the 300 ms of the delayed row, which must succeed, and below the
    // 5 seconds that finished() waits for the stalled one.
    request.setTransferTimeout(1000);
    QElapsedTimer timer;
    timer.start();
    QScopedPointer<QNetworkReply> answer(finished(m_manager.get(request)));
    QCOMPARE(int(answer->error()), error);
    // The 500 row is an error for Qt, but its body still has to arrive. For drop and stall there
    // is no complete body to compare.
    if (error == QNetworkReply::NoError || mode == "500")
        QCOMPARE(answer->readAll(), body);
    // The check asks for 250 ms of the 300, which leaves room for an inexact timer while still
    // telling a delayed reply from an immediate one.
    if (mode == "delay")
        QVERIFY(timer.elapsed() >= 250);
}

void TestStandIn::fixtures()
{
    // init() cleared the scripted replies, so these bytes come from the fixture folder.
    QScopedPointer<QNetworkReply> file(
        finished(m_manager.get(QNetworkRequest(QUrl(m_service.baseUrl() + "/files/hello.txt")))));
    QCOMPARE(file->readAll(), QByteArray("fixture-bytes\n"));
    // The path climbs out of the files folder with .. steps. Any error will do, as long as the
    // request does not succeed.
    QScopedPointer<QNetworkReply> escape(
        finished(m_manager.get(QNetworkRequest(QUrl(m_service.baseUrl() + "/files/../../CMakeLists.txt")))));
    QVERIFY(escape->error() != QNetworkReply::NoError);
}

// The real-time tokens go only to the user whose sign-in the request's token
// is, through his own path: a student signed in as himself gets his own
// through the student's course detail, for a class that lists him, never
// another number's nor one for 0, nor through the lecturer's path; the
// teacher hers through the lecturer's; no made-up sign-in gets any. Asked
// over HTTP as the students' and the teacher's clients ask.
void TestStandIn::mediaTokenOnlyForItsSignIn_data()
{
    QTest::addColumn<QString>("asker"); // whose sign-in the token is: a student's number, "teacher", or a text sent as it is
    QTest::addColumn<qint64>("uid"); // the number asked for
    QTest::addColumn<QString>("schedule");
    QTest::addColumn<bool>("teacherPath");
    QTest::addColumn<bool>("issued");
    // The last two values of a row are the path, true for the lecturer's, and whether tokens are
    // expected. The rows after this one mostly change one thing at a time, so a failing row points
    // to the rule that broke.
    QTest::newRow("his own") << "20003" << qint64(20003) << "30001" << false << true;
    // In this row 30001 is both the user's number and the class; they are separate values that
    // happen to be equal.
    QTest::newRow("a bystander's own") << "30001" << qint64(30001) << "30001" << false << true;
    QTest::newRow("his own, through the lecturer's path") << "20003" << qint64(20003) << "30001" << true << false;
    QTest::newRow("his own, of a class he is not in") << "20003" << qint64(20003) << "30002" << false << false;
    QTest::newRow("a student the class does not list") << "20009" << qint64(20009) << "30001" << false << false;
    QTest::newRow("another student's number") << "20003" << qint64(20001) << "30001" << false << false;
    QTest::newRow("number 0") << "20003" << qint64(0) << "30001" << false << false;
    QTest::newRow("the teacher's number") << "20003" << qint64(10001) << "30001" << true << false;
    // This text is no number, so the test sends it as the token without signing in first.
    QTest::newRow("a made-up sign-in") << "sim-student-20001" << qint64(20001) << "30001" << false << false;
    QTest::newRow("no sign-in") << "" << qint64(20001) << "30001" << false << false;
    QTest::newRow("the teacher's own") << "teacher" << qint64(10001) << "30001" << true << true;
    QTest::newRow("the teacher's own, through the student's path") << "teacher" << qint64(10001) << "30001" << false
                                                                   << false;
    QTest::newRow("the teacher for a student") << "teacher" << qint64(20001) << "30001" << false << false;
    QTest::newRow("the teacher for 0") << "teacher" << qint64(0) << "30001" << true << false;
}

void TestStandIn::mediaTokenOnlyForItsSignIn()
{
    QFETCH(QString, asker);
    QFETCH(qint64, uid);
    QFETCH(QString, schedule);
    QFETCH(bool, teacherPath);
    QFETCH(bool, issued);
    const QByteArray secret = "secret-of-this-run";
    // Both secrets are set before the sign-in below, because init() has just reset them: the first
    // is what the tokens are checked against, the second is what the student's password is derived
    // from.
    m_service.setMediaTokenSecret(secret);
    m_service.setStudentSecret(QStringLiteral("students-secret"));
    const QString base = m_service.baseUrl();
    // Holds for the rows that are neither the teacher nor a number: "sim-student-20001" converts
    // to 0, so it passes both branches and is sent unchanged.
    QString userToken = asker;
    if (asker == QLatin1String("teacher")) {
        userToken = QStringLiteral("standin-token-7f3a9c"); // the fixture teacher's sign-in
    } else if (asker.toLongLong() > 0) {
        // A real sign-in over HTTP, with the password derived from the same secret the service was
        // given above.
        userToken = SimStudent::signIn(
            base, asker.toLongLong(), StandInService::studentPassword(QStringLiteral("students-secret"), asker.toLongLong()));
        // Without this check a failed sign-in would let the rows that expect no token pass for the
        // wrong reason.
        QVERIFY(!userToken.isEmpty());
    }
    QNetworkRequest request(QUrl(base + (teacherPath ? ApiPaths::kGetCourseScheduleDetailForLecturer
                                                     : ApiPaths::kGetCourseScheduleDetailForStudent)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    QUrlQuery form;
    form.addQueryItem(QStringLiteral("userID"), QString::number(uid));
    form.addQueryItem(QStringLiteral("userToken"), userToken);
    form.addQueryItem(QStringLiteral("courseScheduleID"), schedule);
    QScopedPointer<QNetworkReply> reply(finished(m_manager.post(request, form.toString(QUrl::FullyEncoded).toUtf8())));
    const QJsonObject detail =
        QJsonDocument::fromJson(reply->readAll()).object().value(QLatin1String("returnResult")).toObject();
    const QString media = detail.value(QLatin1String("dynamic_key")).toString();
    const QString message = detail.value(QLatin1String("rtm_token")).toString();
    if (issued) {
        // The media token is tied to the class and the user's number, the message token to a login
        // id made from the number: 20003 gives "20003_rtm".
        QVERIFY(rtsdk::mediaTokenAdmits(secret.toStdString(), media.toStdString(), schedule.toStdString(),
                                        uint32_t(uid)));
        QVERIFY(rtsdk::messageTokenAdmits(secret.toStdString(), message.toStdString(),
                                          QStringLiteral("%1_rtm").arg(uid).toStdString()));
        // A message token admits its own login id only.
        QVERIFY(!rtsdk::messageTokenAdmits(secret.toStdString(), message.toStdString(),
                                           QStringLiteral("%1_rtm").arg(uid + 1).toStdString()));
    } else {
        // No token of either channel at all (the teacher's fixture keeps its
        // placeholders).
        QVERIFY2(!media.startsWith(QLatin1String("vmt1.")), qPrintable(media));
        // qPrintable puts the token into the failure message, so the log shows what was handed
        // out.
        QVERIFY2(!message.startsWith(QLatin1String("vrt1.")), qPrintable(message));
    }
}

// Issued per entry, every course detail carries the teacher's next tokens,
// counted where the channels read them: the last entry's admit, the
// earlier ones no longer.
void TestStandIn::tokensOfEachEntry()
{
    const QByteArray secret = "secret-of-this-run";
    // The service and the reader below share this folder, so it has to outlive both loops. init()
    // takes the setting back before the next test.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    m_service.setMediaTokenSecret(secret);
    m_service.issueTokensPerEntry(folder.path());
    // Reads the entry counts from the folder the service was told to use, as a channel would.
    const rtsdk::TokenEntries entries(folder.path().toStdString());
    QStringList media, message;
    // The same sign-in asks for the same class twice, so the two replies can differ in their
    // tokens only through the counting of entries.
    for (int entry = 0; entry < 2; ++entry) {
        QNetworkRequest request(QUrl(m_service.baseUrl() + ApiPaths::kGetCourseScheduleDetailForLecturer));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
        QScopedPointer<QNetworkReply> reply(finished(m_manager.post(
            request, "userID=10001&userToken=standin-token-7f3a9c&courseScheduleID=30001")));
        const QJsonObject detail =
            QJsonDocument::fromJson(reply->readAll()).object().value(QLatin1String("returnResult")).toObject();
        media << detail.value(QLatin1String("dynamic_key")).toString();
        message << detail.value(QLatin1String("rtm_token")).toString();
    }
    QVERIFY(media.at(0) != media.at(1));
    QVERIFY(message.at(0) != message.at(1));
    for (int entry = 0; entry < 2; ++entry) {
        // Entry 0 was overtaken by entry 1, so its tokens must be refused now, while those of
        // entry 1 are admitted.
        const bool current = entry == 1;
        QCOMPARE(rtsdk::mediaTokenAdmits(secret.toStdString(), media.at(entry).toStdString(), "30001", 10001, entries),
                 current);
        QCOMPARE(rtsdk::messageTokenAdmits(secret.toStdString(), message.at(entry).toStdString(), "10001_rtm", entries),
                 current);
        // Where nothing counts entries, each is a token of its own.
        QVERIFY(rtsdk::mediaTokenAdmits(secret.toStdString(), media.at(entry).toStdString(), "30001", 10001));
        // The same token under number 10002 is refused even where entries are not counted.
        QVERIFY(!rtsdk::mediaTokenAdmits(secret.toStdString(), media.at(entry).toStdString(), "30001", 10002));
    }
}

// Each student signs in with his own password only: another student's, the
// run's secret itself, a guess, and the teacher's number from the student
// side are refused as a wrong password.
void TestStandIn::studentsOwnPasswords_data()
{
    QTest::addColumn<qint64>("uid");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("signedIn");
    const QString secret = QStringLiteral("students-secret");
    QTest::newRow("his own") << qint64(20001) << StandInService::studentPassword(secret, 20001) << true;
    QTest::newRow("another's") << qint64(20001) << StandInService::studentPassword(secret, 20002) << false;
    QTest::newRow("the secret") << qint64(20001) << secret << false;
    QTest::newRow("a guess") << qint64(20001) << QStringLiteral("guess") << false;
    QTest::newRow("empty") << qint64(20001) << QString() << false;
    // The right number and the right derivation, but starting from another secret: a password must
    // not carry over between runs.
    QTest::newRow("his own under another run's secret")
        << qint64(20001) << StandInService::studentPassword(QStringLiteral("other"), 20001) << false;
    // The password is derived correctly for 10001, so the refusal can come only from the number
    // itself.
    QTest::newRow("the teacher's number") << qint64(10001) << StandInService::studentPassword(secret, 10001) << false;
}

void TestStandIn::studentsOwnPasswords()
{
    QFETCH(qint64, uid);
    QFETCH(QString, password);
    QFETCH(bool, signedIn);
    // This has to be the same text as in the data function, which derives the passwords from it,
    // and it is set for each row because init() resets it.
    m_service.setStudentSecret(QStringLiteral("students-secret"));
    const QString token = SimStudent::signIn(m_service.baseUrl(), uid, password);
    QCOMPARE(!token.isEmpty(), signedIn);
    // The service must agree with the client: an accepted sign-in leads back to the same number, a
    // refused one to 0.
    QCOMPARE(m_service.signedInUser(token), signedIn ? uid : qint64(0));
}

// The guiless main makes a QCoreApplication, which gives the network classes their event loop
// without needing a display.
QTEST_GUILESS_MAIN(TestStandIn)
#include "tst_standin.moc"
