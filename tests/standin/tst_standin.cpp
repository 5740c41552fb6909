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
#include <QtTest>

class TestStandIn : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_service.listen()); }
    void init()
    {
        m_service.clearReplies();
        m_service.clearRequests();
        m_service.setMediaTokenSecret(QByteArray());
        m_service.setStudentPassword(QString());
    }
    void formAndRecording();
    void multipart();
    void keptUploads();
    void misbehaviour_data();
    void misbehaviour();
    void fixtures();
    void mediaTokenOnlyForItsSignIn_data();
    void mediaTokenOnlyForItsSignIn();

private:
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
    m_service.setReply(QStringLiteral("biz_mv/edu/x"), StandInService::Reply::ok({{"a", 1}}));
    QNetworkRequest request(QUrl(m_service.baseUrl() + QStringLiteral("/biz_mv/edu/x")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    QScopedPointer<QNetworkReply> reply(finished(m_manager.post(request, "b=2&a=%E4%B8%AD+x%26y&empty=")));
    QCOMPARE(reply->error(), QNetworkReply::NoError);
    QCOMPARE(reply->readAll(), QByteArray(R"({"errorMsg":"","returnResult":{"a":1},"statusCode":0})"));

    const auto seen = m_service.requestsTo(QStringLiteral("/biz_mv/edu/x"));
    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen[0].method, QByteArray("POST"));
    QCOMPARE(seen[0].formKeys(), (QStringList{"b", "a", "empty"}));
    QCOMPARE(seen[0].formValue("a"), QStringLiteral("中 x&y"));
}

void TestStandIn::multipart()
{
    auto *multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart file;
    file.setHeader(QNetworkRequest::ContentDispositionHeader, R"(form-data; name="binaryFile"; filename="a.png")");
    file.setHeader(QNetworkRequest::ContentTypeHeader, "image/png");
    const QByteArray bytes("\x89PNG\r\n\x1a\n\0\0binary\r\n--", 20);
    file.setBody(bytes);
    multi->append(file);
    QHttpPart text;
    text.setHeader(QNetworkRequest::ContentDispositionHeader, R"(form-data; name="userID")");
    text.setBody("42");
    multi->append(text);
    QScopedPointer<QNetworkReply> reply(
        finished(m_manager.post(QNetworkRequest(QUrl(m_service.baseUrl() + "/up")), multi)));
    delete multi;

    const auto seen = m_service.requestsTo(QStringLiteral("/up"));
    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen[0].parts.size(), 2);
    QCOMPARE(seen[0].parts[0].name, QByteArray("binaryFile"));
    QCOMPARE(seen[0].parts[0].fileName, QByteArray("a.png"));
    QCOMPARE(seen[0].parts[0].data, bytes);
    QCOMPARE(seen[0].parts[1].name, QByteArray("userID"));
    QCOMPARE(seen[0].parts[1].data, QByteArray("42"));
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 404);
}

// Each kept upload has its own address, which serves what was uploaded.
void TestStandIn::keptUploads()
{
    m_service.keepUploads(QStringLiteral("/kept"));
    QStringList addresses;
    for (const QByteArray &bytes : {QByteArray("first picture"), QByteArray("second picture")}) {
        QHttpMultiPart multi(QHttpMultiPart::FormDataType);
        QHttpPart file;
        file.setHeader(QNetworkRequest::ContentDispositionHeader, R"(form-data; name="binary_file"; filename="p.jpg")");
        file.setHeader(QNetworkRequest::ContentTypeHeader, "image/jpeg");
        file.setBody(bytes);
        multi.append(file);
        QScopedPointer<QNetworkReply> reply(
            finished(m_manager.post(QNetworkRequest(QUrl(m_service.baseUrl() + "/kept")), &multi)));
        const QJsonObject result = QJsonDocument::fromJson(reply->readAll()).object().value("returnResult").toObject();
        addresses << result.value("file_url").toString();
        QVERIFY2(addresses.last().startsWith(m_service.baseUrl()) && addresses.last().endsWith(".jpg"),
                 qPrintable(addresses.last()));
        QScopedPointer<QNetworkReply> served(finished(m_manager.get(QNetworkRequest(QUrl(addresses.last())))));
        QCOMPARE(served->readAll(), bytes);
        QCOMPARE(served->header(QNetworkRequest::ContentTypeHeader).toString(), QStringLiteral("image/jpeg"));
    }
    QVERIFY(addresses[0] != addresses[1]);
}

void TestStandIn::misbehaviour_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("error");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("gzip") << "gzip" << int(QNetworkReply::NoError) << QByteArray("{\"statusCode\":0}");
    QTest::newRow("drop") << "drop" << int(QNetworkReply::RemoteHostClosedError) << QByteArray();
    QTest::newRow("500") << "500" << int(QNetworkReply::InternalServerError) << QByteArray("boom");
    QTest::newRow("delay") << "delay" << int(QNetworkReply::NoError) << QByteArray("late");
    QTest::newRow("stalled body times out") << "stall" << int(QNetworkReply::OperationCanceledError) << QByteArray();
}

void TestStandIn::misbehaviour()
{
    QFETCH(QString, mode);
    QFETCH(int, error);
    QFETCH(QByteArray, body);

    StandInService::Reply reply = StandInService::Reply::raw(body.isEmpty() ? QByteArray(400, 'x') : body);
    reply.gzip = mode == "gzip";
    reply.drop = mode == "drop";
    reply.delayMs = mode == "delay" ? 300 : 0;
    reply.stallAfterBytes = mode == "stall" ? 10 : -1;
    if (mode == "500")
        reply.status = 500;
    m_service.setReply(QStringLiteral("/m"), reply);

    QNetworkRequest request(QUrl(m_service.baseUrl() + "/m"));
    request.setTransferTimeout(1000);
    QElapsedTimer timer;
    timer.start();
    QScopedPointer<QNetworkReply> answer(finished(m_manager.get(request)));
    QCOMPARE(int(answer->error()), error);
    if (error == QNetworkReply::NoError || mode == "500")
        QCOMPARE(answer->readAll(), body);
    if (mode == "delay")
        QVERIFY(timer.elapsed() >= 250);
}

void TestStandIn::fixtures()
{
    QScopedPointer<QNetworkReply> file(
        finished(m_manager.get(QNetworkRequest(QUrl(m_service.baseUrl() + "/files/hello.txt")))));
    QCOMPARE(file->readAll(), QByteArray("fixture-bytes\n"));
    QScopedPointer<QNetworkReply> escape(
        finished(m_manager.get(QNetworkRequest(QUrl(m_service.baseUrl() + "/files/../../CMakeLists.txt")))));
    QVERIFY(escape->error() != QNetworkReply::NoError);
}

// A media token goes only to the user whose sign-in the request's token is:
// a student signed in as himself gets his own, never another number's nor
// one for 0, and no made-up sign-in gets any. Asked over HTTP as the
// students' and the teacher's clients ask.
void TestStandIn::mediaTokenOnlyForItsSignIn_data()
{
    QTest::addColumn<QString>("asker"); // whose sign-in the token is: a student's number, "teacher", or a text sent as it is
    QTest::addColumn<qint64>("uid"); // the number asked for
    QTest::addColumn<bool>("teacherPath");
    QTest::addColumn<bool>("issued");
    QTest::newRow("his own") << "20003" << qint64(20003) << false << true;
    QTest::newRow("another student's number") << "20003" << qint64(20001) << false << false;
    QTest::newRow("number 0") << "20003" << qint64(0) << false << false;
    QTest::newRow("the teacher's number") << "20003" << qint64(10001) << true << false;
    QTest::newRow("a made-up sign-in") << "sim-student-20001" << qint64(20001) << false << false;
    QTest::newRow("no sign-in") << "" << qint64(20001) << false << false;
    QTest::newRow("the teacher's own") << "teacher" << qint64(10001) << true << true;
    QTest::newRow("the teacher for a student") << "teacher" << qint64(20001) << false << false;
    QTest::newRow("the teacher for 0") << "teacher" << qint64(0) << true << false;
}

void TestStandIn::mediaTokenOnlyForItsSignIn()
{
    QFETCH(QString, asker);
    QFETCH(qint64, uid);
    QFETCH(bool, teacherPath);
    QFETCH(bool, issued);
    const QByteArray secret = "secret-of-this-run";
    m_service.setMediaTokenSecret(secret);
    m_service.setStudentPassword(QStringLiteral("students-password"));
    const QString base = m_service.baseUrl();
    QString userToken = asker;
    if (asker == QLatin1String("teacher")) {
        userToken = QStringLiteral("standin-token-7f3a9c"); // the fixture teacher's sign-in
    } else if (asker.toLongLong() > 0) {
        // He signs in as himself; a wrong password or the teacher's number
        // from the student side gets no sign-in.
        QCOMPARE(SimStudent::signIn(base, asker.toLongLong(), QStringLiteral("guess")), QString());
        QCOMPARE(SimStudent::signIn(base, 10001, QStringLiteral("students-password")), QString());
        userToken = SimStudent::signIn(base, asker.toLongLong(), QStringLiteral("students-password"));
        QVERIFY(!userToken.isEmpty());
    }
    QString key;
    if (teacherPath) {
        QNetworkRequest request(QUrl(base + ApiPaths::kGetCourseScheduleDetailForLecturer));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
        QUrlQuery form;
        form.addQueryItem(QStringLiteral("userID"), QString::number(uid));
        form.addQueryItem(QStringLiteral("userToken"), userToken);
        form.addQueryItem(QStringLiteral("courseScheduleID"), QStringLiteral("30001"));
        QScopedPointer<QNetworkReply> reply(
            finished(m_manager.post(request, form.toString(QUrl::FullyEncoded).toUtf8())));
        key = QJsonDocument::fromJson(reply->readAll())
                  .object()
                  .value(QLatin1String("returnResult"))
                  .toObject()
                  .value(QLatin1String("dynamic_key"))
                  .toString();
    } else {
        key = SimStudent::fetchMediaToken(base, uid, 30001, userToken);
    }
    if (issued) {
        QVERIFY(rtsdk::mediaTokenAdmits(secret.toStdString(), key.toStdString(), "30001", uint32_t(uid)));
    } else {
        // No token of the media channel at all (the teacher's fixture keeps
        // its placeholder).
        QVERIFY2(!key.startsWith(QLatin1String("vmt1.")), qPrintable(key));
    }
}

QTEST_GUILESS_MAIN(TestStandIn)
#include "tst_standin.moc"
