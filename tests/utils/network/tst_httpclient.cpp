// The transport against the local stand-in: form bodies, headers, multipart
// uploads, the client pool and cookies that survive a restart.
#include "CookieFlood.h"
#include "GuiStallProbe.h"
#include "PacingProxy.h"
#include "RequestProbe.h"
#include "StandInService.h"
#include "TestChildProcess.h"
#include "TlsFront.h"
#include "TlsTestServer.h"

#include "platform/http/AppInfo.h"
#include "platform/http/httpRequest.h"
#include "utils/network/CCustomNetworkAccessManagerFactory.h"
#include "utils/network/CHttpClient.h"
#include "utils/network/CTcpSendProgress.h"
#include "utils/storage/FileUtils.h"
#include "utils/storage/GlobalConfig.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <limits>

#include <optional>
#include <unordered_set>
#include <vector>

Q_DECLARE_METATYPE(StandInService::Reply)

namespace {

const QString kPath = QStringLiteral("/biz_mv/edu/test/echo");

// Sends one form POST through a bare client and waits for its reply.
int postAndWait(CHttpClient &client, const QString &url, const QMap<QString, QString> &params)
{
    QSignalSpy commit(&client, &CHttpClient::requestCommit_signal);
    client.post(url, params);
    if (!commit.wait(10000))
        return -1;
    return commit.size();
}

// What the child process does after a "restart": one plain call.
int childMain(const QString &mode)
{
    GlobalConfig().setValue(QStringLiteral("api_host"), mode.section(QLatin1Char(' '), 1));
    auto *request = new httpRequest(kPath, {{QStringLiteral("k"), QStringLiteral("v")}});
    RequestProbe probe(request);
    const bool gone = probe.execAndWait();
    TestChildProcess::report({{"gone", gone}, {"succeeded", probe.succeeded()}});
    return 0;
}

// The upload tests' clocks, set short for a test and put back at its end:
// a reply's deadline of 5 s, 1 s without data, and an upload judged over a
// window of 3 s against `floorBytesPerSecond` (and, when given, the rate
// below which a send buffer's time is not waited for).
class UploadClocks
{
public:
    explicit UploadClocks(int floorBytesPerSecond, int minUploadRate = 0)
    {
        CHttpClient::setDeadlineForTesting(5000);
        if (minUploadRate > 0)
            CHttpClient::setMinUploadRateForTesting(minUploadRate);
        CHttpClient::setTransferTimeout(1000);
        CHttpClient::setUploadFloorForTesting(floorBytesPerSecond, 3000);
    }
    ~UploadClocks()
    {
        CHttpClient::setDeadlineForTesting(0);
        CHttpClient::setMinUploadRateForTesting(0);
        CHttpClient::setTransferTimeout(0);
        CHttpClient::setUploadFloorForTesting(0, 0);
    }
    UploadClocks(const UploadClocks &) = delete;
    UploadClocks &operator=(const UploadClocks &) = delete;
};

} // namespace

class TestHttpClient : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void buildQueryString_data();
    void buildQueryString();
    void formPost();
    void userAgent();
    void poolIds();
    void multipart();
    void multipartWithoutFile();
    void slowUplink_data();
    void slowUplink();
    void uploadsJudgedApart_data();
    void uploadsJudgedApart();
    void stalledTogether_data();
    void stalledTogether();
    void batchOverSlowConnections_data();
    void batchOverSlowConnections();
    void uploadConnectionFound();
    void cookies();
    void cookieFloodOffThisThread();
    void slowCallsHoldNoOtherClient();
    void qmlNetworkCache();

private:
    StandInService m_service;
};

void TestHttpClient::initTestCase()
{
    QVERIFY(m_service.listen());
    GlobalConfig().setValue(QStringLiteral("api_host"), m_service.baseUrl());
}

void TestHttpClient::init()
{
    // Each test's calls start with no cookies, whatever an earlier test (or
    // an earlier run in this home) had the service set.
    CHttpClient::forgetCookiesForTesting();
    m_service.clearReplies();
    m_service.clearRequests();
    m_service.setReply(kPath, StandInService::Reply::ok());
}

void TestHttpClient::buildQueryString_data()
{
    QTest::addColumn<QVariantMap>("params");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty") << QVariantMap() << QString();
    QTest::newRow("key order") << QVariantMap{{"b", "2"}, {"a", "1"}} << "a=1&b=2";
    QTest::newRow("separators and text are encoded")
        << QVariantMap{{"k", QStringLiteral("a&b=c+d 中")}} << "k=a%26b%3Dc%2Bd%20%E4%B8%AD";
    QTest::newRow("keys too, empty values kept") << QVariantMap{{"x y", ""}, {"z", "~._-"}} << "x%20y=&z=~._-";
}

void TestHttpClient::buildQueryString()
{
    QFETCH(QVariantMap, params);
    QFETCH(QString, expected);
    QMap<QString, QString> map;
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        map.insert(it.key(), it.value().toString());
    QCOMPARE(CHttpClient::buildQueryString(map), expected);
}

void TestHttpClient::formPost()
{
    std::unique_ptr<CHttpClient> client(CHttpClient::createClient());
    const QMap<QString, QString> params{{QStringLiteral("zeta"), QStringLiteral("a&b=c+d 中")},
                                        {QStringLiteral("alpha"), QString()},
                                        {QStringLiteral("Mid"), QStringLiteral("100%")}};
    QCOMPARE(postAndWait(*client, m_service.baseUrl() + kPath, params), 1);
    CHttpClient::removeFromPool(client->poolId());

    const auto seen = m_service.requestsTo(kPath);
    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen[0].method, QByteArray("POST"));
    // Keys in byte order (upper case first), values exactly as given.
    QCOMPARE(seen[0].formKeys(), (QStringList{"Mid", "alpha", "zeta"}));
    QCOMPARE(seen[0].formValue("zeta"), QStringLiteral("a&b=c+d 中"));
    QCOMPARE(seen[0].formValue("Mid"), QStringLiteral("100%"));
    QCOMPARE(seen[0].formValue("alpha"), QString());
    QCOMPARE(seen[0].header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
    QCOMPARE(seen[0].header("Accept"), QByteArray("application/json, text/plain, */*"));
    QCOMPARE(seen[0].header("User-Agent"), CHttpClient::getUserAgent().toUtf8());
    QVERIFY(seen[0].header("Cookie").isEmpty());

    // No parameters: an empty body with the same headers.
    m_service.clearRequests();
    std::unique_ptr<CHttpClient> empty(CHttpClient::createClient());
    QCOMPARE(postAndWait(*empty, m_service.baseUrl() + kPath, {}), 1);
    CHttpClient::removeFromPool(empty->poolId());
    const auto bare = m_service.requestsTo(kPath);
    QCOMPARE(bare.size(), 1);
    QVERIFY(bare[0].body.isEmpty());
    QCOMPARE(bare[0].header("User-Agent"), CHttpClient::getUserAgent().toUtf8());
}

void TestHttpClient::userAgent()
{
    QCOMPARE(AppInfo::formatOsVersion(QStringLiteral("Windows"), QVersionNumber(10, 0, 19041)),
             QStringLiteral("Windows_10.0.19041"));
    const QRegularExpression shape(
        QStringLiteral("^os/(\\S+) AT_Axiebdy_Tmtjdvi appVersion/5\\.10\\.0 appCode/5100 osVersion/(\\S+)_\\d+\\.\\d+\\.\\d+$"));
    const auto match = shape.match(CHttpClient::getUserAgent());
    QVERIFY2(match.hasMatch(), qPrintable(CHttpClient::getUserAgent()));
    QVERIFY(!match.captured(1).isEmpty());
    QCOMPARE(match.captured(2), match.captured(1));

    // A stored version code never reaches the header.
    QCOMPARE(AppInfo::getCurrentVersionCode(), 5100);
    AppInfo::setVersionCode(5200);
    QCOMPARE(AppInfo::getCurrentVersionCode(), 5200);
    QVERIFY(CHttpClient::getUserAgent().contains(QLatin1String("appCode/5100 ")));
    AppInfo::setVersionCode(0);
    QCOMPARE(AppInfo::getCurrentVersionCode(), 5100);
}

void TestHttpClient::poolIds()
{
    const int before = CHttpClient::poolSize();
    std::unique_ptr<CHttpClient> a(CHttpClient::createClient());
    std::unique_ptr<CHttpClient> b(CHttpClient::createClient());
    QVERIFY(a->poolId() >= 2);
    QCOMPARE(b->poolId(), a->poolId() + 1);
    QCOMPARE(CHttpClient::poolSize(), before + 2);
    CHttpClient::removeFromPool(a->poolId());
    CHttpClient::removeFromPool(a->poolId()); // a second removal is nothing
    CHttpClient::removeFromPool(-7);
    QCOMPARE(CHttpClient::poolSize(), before + 1);
    CHttpClient::removeFromPool(b->poolId());
    std::unique_ptr<CHttpClient> c(CHttpClient::createClient());
    QCOMPARE(c->poolId(), b->poolId() + 1); // ids are never reused
    CHttpClient::removeFromPool(c->poolId());
    QCOMPARE(CHttpClient::poolSize(), before);
}

void TestHttpClient::multipart()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // PNG signature, zero bytes and something that looks like a boundary.
    const QByteArray bytes = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(3, '\0') + "\r\n--boundary\r\n"
                             + QByteArray(70000, 'x') + QByteArray("\xff\xfe", 2);
    const QString path = dir.filePath(QStringLiteral("课件 \"一\".png"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();

    auto *request = new httpRequest(kPath, {{"userID", "7"}, {"b", "a&b=c+d 中"}, {"a", ""}}, {{"binaryFile", path}});
    RequestProbe probe(request);
    QVERIFY(probe.execAndWait());
    QVERIFY(probe.succeeded());

    const auto seen = m_service.requestsTo(kPath);
    QCOMPARE(seen.size(), 1);
    QVERIFY(seen[0].header("Content-Type").startsWith("multipart/form-data; boundary="));
    QCOMPARE(seen[0].parts.size(), 4);
    const StandInService::Part &filePart = seen[0].parts[0];
    QCOMPARE(filePart.name, QByteArray("binaryFile"));
    // The name only, never the local folder; quotes cannot end the value.
    QCOMPARE(QString::fromUtf8(filePart.fileName), QStringLiteral("课件 %22一%22.png"));
    QCOMPARE(filePart.contentType, QByteArray("image/png"));
    QCOMPARE(filePart.data, bytes);
    QStringList names;
    for (int i = 1; i < seen[0].parts.size(); ++i)
        names.append(QString::fromUtf8(seen[0].parts[i].name));
    QCOMPARE(names, (QStringList{"a", "b", "userID"}));
    QCOMPARE(QString::fromUtf8(seen[0].parts[2].data), QStringLiteral("a&b=c+d 中"));
    QVERIFY(seen[0].parts[1].data.isEmpty());
    QVERIFY(QFile::exists(path)); // only removed when asked to
}

void TestHttpClient::slowUplink_data()
{
    QTest::addColumn<int>("uploadKb");
    QTest::addColumn<int>("kbPerSecond"); // the line's pace towards the service
    QTest::addColumn<int>("stallAfterKb"); // the line stops after this much; -1: never
    QTest::addColumn<int>("floorKb");      // the upload's floor, a second; 0: the real one
    QTest::addColumn<StandInService::Reply>("reply");
    QTest::addColumn<QString>("reason"); // why the client gave up; "" when the upload succeeds

    // Lines at the real floor's scale, each row a few seconds: a file of four
    // seconds of its line. The server's acknowledgements move with the line,
    // whatever the system's send buffer, so an honest line just over the
    // floor completes (once a window sized for 32 KB/s ended everything
    // under 12 KB/s when the buffer was 4 MB), and one under it ends.
    const StandInService::Reply ok = StandInService::Reply::ok();
    QTest::newRow("5 KB/s, just over the floor") << 20 << 5 << -1 << 0 << ok << QString();
    QTest::newRow("8 KB/s") << 32 << 8 << -1 << 0 << ok << QString();
    QTest::newRow("12 KB/s") << 48 << 12 << -1 << 0 << ok << QString();
    QTest::newRow("32 KB/s") << 128 << 32 << -1 << 0 << ok << QString();
    QTest::newRow("3 KB/s, under the floor") << 24 << 3 << -1 << 0 << ok << QStringLiteral("upload stalled: ");

    // The system takes in some megabytes of an upload at once on 127.0.0.1,
    // and its time shows only for a larger one. With the slowest line allowed
    // set to 1 MB/s, an upload once had the reply's deadline and its file's
    // time at 1 MB/s in all after Qt handed the last byte over, less than
    // these 8 MB take the line.
    QTest::newRow("steady, slower than the slowest allowed") << 8192 << 800 << -1 << 64 << ok << QString();
    // The system takes more in only when a third of what it holds has left:
    // Qt's count moves every 2.7 s on this line, the server's all along.
    QTest::newRow("steady at eight times the floor") << 6144 << 512 << -1 << 64 << ok << QString();
    // Bytes that stop, or barely move, end the upload once its window shows
    // less than the floor (the file is larger than what the system takes in
    // at once).
    QTest::newRow("line stops mid-upload") << 8192 << 256 << 64 << 64 << ok << QStringLiteral("upload stalled: ");
    QTest::newRow("line trickles under the floor") << 8192 << 16 << -1 << 64 << ok << QStringLiteral("upload stalled: ");
    // Once the upload is in, its reply has its deadline as any reply does.
    StandInService::Reply trickle = StandInService::Reply::ok({{"long", QString(200, QLatin1Char('x'))}});
    trickle.trickleMs = 50;
    QTest::newRow("reply trickles after the upload") << 64 << 1024 << -1 << 64 << trickle
                                                     << QStringLiteral("no whole reply within");
}

// An upload over a slow line goes on while the server takes its bytes at the
// floor's pace, however long it takes; a line under the floor and a late
// reply end it, the file kept. The window is scaled down to 3 s.
void TestHttpClient::slowUplink()
{
    QFETCH(int, uploadKb);
    QFETCH(int, kbPerSecond);
    QFETCH(int, stallAfterKb);
    QFETCH(int, floorKb);
    QFETCH(StandInService::Reply, reply);
    QFETCH(QString, reason);

    m_service.setReply(kPath, reply);
    PacingProxy line(m_service.port(), kbPerSecond * 1024);
    if (stallAfterKb >= 0)
        line.setStallAfterBytes(stallAfterKb * 1024);
    QVERIFY(line.listen());
    // The reply's deadline starts once the stand-in line acknowledged the
    // last byte: it takes a few KB in ahead of its pace (its socket's
    // buffer), which a line at a few KB/s takes a second or two for, and the
    // service (on this thread) then reads megabytes of multipart.
    const UploadClocks clocks(floorKb * 1024, 1024 * 1024);

    QTemporaryDir dir;
    const QByteArray segment(uploadKb * 1024, 'v');
    const QString path = dir.filePath(QStringLiteral("segment.mp4"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(segment);
    file.close();

    std::unique_ptr<CHttpClient> client(CHttpClient::createClient());
    const auto leave = qScopeGuard([&client] { CHttpClient::removeFromPool(client->poolId()); });
    // What the reply said, read as it is handed over (it goes afterwards).
    std::optional<QNetworkReply::NetworkError> error;
    QString errorString;
    connect(client.get(), &CHttpClient::requestCommit_signal, this, [&](QNetworkReply *finished) {
        error = finished->error();
        errorString = finished->errorString();
    });
    QElapsedTimer clock;
    clock.start();
    client->postWithFile(line.baseUrl() + kPath, {{"k", "v"}}, {{"binary_file", path}});
    QVERIFY(QTest::qWaitFor([&] { return error.has_value(); }, 120000));
    std::fprintf(stderr, "%s: ended after %lld ms, %lld KB through the line; %s\n", QTest::currentDataTag(),
                 static_cast<long long>(clock.elapsed()), static_cast<long long>(line.forwarded() / 1024),
                 qPrintable(client->abortReason() + (*error ? errorString : QString())));

    QVERIFY(QFile::exists(path)); // the file stays with its owner
    const auto seen = m_service.requestsTo(kPath);
    if (reason.isEmpty()) {
        QCOMPARE(*error, QNetworkReply::NoError);
        QCOMPARE(client->abortReason(), QString());
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen[0].parts.size(), 2);
        QVERIFY(seen[0].parts[0].data == segment);
        // It went at the line's pace, not past it.
        QVERIFY2(clock.elapsed() >= qint64(uploadKb) * 1000 / kbPerSecond * 3 / 4, qPrintable(QString::number(clock.elapsed())));
        return;
    }
    QCOMPARE(*error, QNetworkReply::OperationCanceledError);
    QVERIFY2((client->abortReason() + errorString).contains(reason), qPrintable(client->abortReason() + errorString));
    // A line under the floor never delivered the file.
    if (reason.startsWith(QLatin1String("upload stalled")))
        QVERIFY(seen.isEmpty());
}

void TestHttpClient::uploadsJudgedApart_data()
{
    QTest::addColumn<int>("uploadKb");
    QTest::addColumn<int>("kbPerSecond");  // the first upload's line
    QTest::addColumn<int>("stallAfterKb"); // it stops after this much; -1: never
    QTest::addColumn<bool>("beside");      // a second upload to the server moves meanwhile
    QTest::addColumn<int>("replyDelayMs"); // the service answers this late
    QTest::addColumn<QString>("reason");   // why the first was given up; "" when it succeeds

    const QString stalled = QStringLiteral("upload stalled: ");
    QTest::newRow("stalled, alone") << 1024 << 512 << 64 << false << 0 << stalled;
    // Once the stalled upload went on as long as the other moved: the
    // progress of every connection to the server was counted as its own.
    QTest::newRow("stalled, beside a moving upload") << 1024 << 512 << 64 << true << 0 << stalled;
    QTest::newRow("5 KB/s, beside a moving upload") << 20 << 5 << -1 << true << 0 << QString();
    // Once its reply's deadline waited for the other's unsent bytes.
    QTest::newRow("late reply, beside a moving upload")
        << 64 << 512 << -1 << true << 60000 << QStringLiteral("no whole reply within 5000 ms");
}

// Two uploads to the same server, each over a line of its own: the first
// is judged by its own connection only, whatever the second's does. One
// that stops ends once its window shows less than the floor (the real floor,
// the window scaled down to 3 s) and succeeds when sent again; an honest slow
// one completes.
void TestHttpClient::uploadsJudgedApart()
{
    QFETCH(int, uploadKb);
    QFETCH(int, kbPerSecond);
    QFETCH(int, stallAfterKb);
    QFETCH(bool, beside);
    QFETCH(int, replyDelayMs);
    QFETCH(QString, reason);

    StandInService::Reply reply = StandInService::Reply::ok();
    reply.delayMs = replyDelayMs;
    m_service.setReply(kPath, reply);
    // The second upload: larger than its line takes in the longest the
    // first may honestly take, so that it still moves when the first ends.
    PacingProxy line(m_service.port(), 2 * 1024 * 1024);
    line.setFirstConnection(kbPerSecond * 1024, stallAfterKb < 0 ? -1 : qint64(stallAfterKb) * 1024);
    QVERIFY(line.listen());
    const UploadClocks clocks(0);

    QTemporaryDir dir;
    const auto fileOf = [&dir](const QString &name, const QByteArray &bytes) {
        const QString path = dir.filePath(name);
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() ? path : QString();
    };
    const QByteArray segment(uploadKb * 1024, 'v');
    const QString path = fileOf(QStringLiteral("first.mp4"), segment);
    const QString besidePath = fileOf(QStringLiteral("second.mp4"), "s");
    QVERIFY(!path.isEmpty() && QFile::resize(besidePath, 24 * 1024 * 1024));

    std::unique_ptr<CHttpClient> first(CHttpClient::createClient());
    std::unique_ptr<CHttpClient> second(CHttpClient::createClient());
    const auto leave = qScopeGuard([&] {
        CHttpClient::removeFromPool(first->poolId());
        CHttpClient::removeFromPool(second->poolId());
    });
    std::optional<QNetworkReply::NetworkError> error;
    QString errorString;
    connect(first.get(), &CHttpClient::requestCommit_signal, this, [&](QNetworkReply *finished) {
        error = finished->error();
        errorString = finished->errorString();
    });
    QSignalSpy secondDone(second.get(), &CHttpClient::requestCommit_signal);

    QElapsedTimer clock;
    clock.start();
    first->postWithFile(line.baseUrl() + kPath, {{"k", "first"}}, {{"binary_file", path}});
    // The first takes the line's first connection.
    QTRY_COMPARE_WITH_TIMEOUT(line.connections(), 1, 10000);
    if (beside)
        second->postWithFile(line.baseUrl() + kPath, {{"k", "second"}}, {{"binary_file", besidePath}});
    QTRY_VERIFY_WITH_TIMEOUT(error.has_value(), 60000);
    const qint64 firstMs = clock.elapsed();
    const bool secondWasMoving = beside && secondDone.isEmpty() && line.connections() == 2;
    std::fprintf(stderr, "%s: the first ended after %lld ms, %lld KB through the line; %s\n", QTest::currentDataTag(),
                 static_cast<long long>(firstMs), static_cast<long long>(line.forwarded() / 1024),
                 qPrintable(first->abortReason() + (*error ? errorString : QString())));
    // Judged while the other still moved, not after it.
    if (beside)
        QVERIFY(secondWasMoving);
    QVERIFY(QFile::exists(path));
    const auto firstSeen = [this] {
        QList<StandInService::Request> seen;
        for (const StandInService::Request &request : m_service.requestsTo(kPath)) {
            if (request.parts.size() == 2 && request.parts[1].data == "first")
                seen.append(request);
        }
        return seen;
    };

    if (reason.isEmpty()) {
        QCOMPARE(*error, QNetworkReply::NoError);
        QCOMPARE(first->abortReason(), QString());
        QCOMPARE(firstSeen().size(), 1);
        QVERIFY(firstSeen()[0].parts[0].data == segment);
        QVERIFY2(firstMs >= qint64(uploadKb) * 1000 / kbPerSecond * 3 / 4, qPrintable(QString::number(firstMs)));
        return;
    }
    QCOMPARE(*error, QNetworkReply::OperationCanceledError);
    QVERIFY2(first->abortReason().startsWith(reason), qPrintable(first->abortReason()));
    if (!reason.startsWith(QLatin1String("upload stalled")))
        return;
    QVERIFY(firstSeen().isEmpty());

    // Sent again as its owner does, it takes a connection of its own, which
    // moves: the stopped one holds nothing up.
    error.reset();
    first->postWithFile(line.baseUrl() + kPath, {{"k", "first"}}, {{"binary_file", path}});
    QTRY_VERIFY_WITH_TIMEOUT(error.has_value(), 60000);
    QCOMPARE(*error, QNetworkReply::NoError);
    QCOMPARE(firstSeen().size(), 1);
    QVERIFY(firstSeen()[0].parts[0].data == segment);
}

void TestHttpClient::stalledTogether_data()
{
    QTest::addColumn<int>("stalled");
    QTest::addColumn<int>("moving");
    // All sent at one moment to a server with the system's socket buffers,
    // where a line that stopped holds megabytes of its upload in the system;
    // else the stalled ones first, to small buffers.
    QTest::addColumn<bool>("together");
    QTest::newRow("1 stalled beside 2 honest") << 1 << 2 << false;
    QTest::newRow("5 stalled beside 2 honest") << 5 << 2 << false;
    // Once a stalled one went on as long as its neighbours moved: opened
    // together, each handed its whole file to the system at once, so every
    // connection fitted what each had handed over and none was known as its
    // own.
    QTest::newRow("1 stalled beside 1 moving, sent together") << 1 << 1 << true;
    QTest::newRow("1 stalled beside 5 moving, sent together") << 1 << 5 << true;
    QTest::newRow("5 stalled beside 2 moving, sent together") << 5 << 2 << true;
}

// Uploads to one server that stall together, each over a line of its own
// that stops after 64 KB, and honest ones sent beside them: each stalled one
// ends on its own window as the server's side shows it (the real floor, the
// window scaled down to 3 s), while the honest ones still move, and the
// honest ones complete. Once five that stopped at the same count each
// fitted all five connections: none was ever known as its own, and all went
// on by Qt's count (minutes) until the server closed them. The window
// thread's longest stall meanwhile is printed.
void TestHttpClient::stalledTogether()
{
    QFETCH(int, stalled);
    QFETCH(int, moving);
    QFETCH(bool, together);

    // The honest ones move for some 12 s, well past a stalled one's window.
    const qint64 movingBytesPerSecond = together ? 256 * 1024 : 512 * 1024;
    PacingProxy line(m_service.port(), movingBytesPerSecond);
    line.setFirstConnections(stalled, 1024 * 1024, 64 * 1024);
    if (together)
        line.setSystemBuffers();
    QVERIFY(line.listen());
    const UploadClocks clocks(0);
    // The line's buffers may take in a whole honest upload, which then
    // reaches the service at the line's pace: its reply has the product's
    // time.
    if (together)
        CHttpClient::setDeadlineForTesting(CHttpClient::kDefaultDeadlineMs);

    QTemporaryDir dir;
    // Larger than a stopped line and the buffers on its way take in.
    const QByteArray segment(together ? 3 * 1024 * 1024 : 1024 * 1024, 'v');
    const QString path = dir.filePath(QStringLiteral("segment.mp4"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(segment) == segment.size());
    file.close();

    struct Upload
    {
        std::unique_ptr<CHttpClient> client;
        std::optional<QNetworkReply::NetworkError> error;
        QString reason;
        qint64 endedMs = -1;
    };
    std::vector<Upload> uploads(size_t(stalled + moving));
    const auto leave = qScopeGuard([&uploads] {
        for (const Upload &upload : uploads) {
            if (upload.client)
                CHttpClient::removeFromPool(upload.client->poolId());
        }
    });
    QElapsedTimer clock;
    const auto send = [&](size_t i) {
        Upload &upload = uploads[i];
        upload.client.reset(CHttpClient::createClient());
        CHttpClient *client = upload.client.get();
        connect(client, &CHttpClient::requestCommit_signal, this, [&upload, &clock, client](QNetworkReply *finished) {
            upload.error = finished->error();
            upload.reason = client->abortReason();
            upload.endedMs = clock.elapsed();
        });
        client->postWithFile(line.baseUrl() + kPath, {{"k", QString::number(i)}}, {{"binary_file", path}});
    };
    GuiStallProbe probe;
    probe.start();
    clock.start();
    if (together) {
        for (size_t i = 0; i < uploads.size(); ++i)
            send(i);
    } else {
        for (size_t i = 0; i < size_t(stalled); ++i)
            send(i);
        // The stalled ones take the line's first connections.
        QTRY_COMPARE_WITH_TIMEOUT(line.connections(), stalled, 10000);
        for (size_t i = size_t(stalled); i < uploads.size(); ++i)
            send(i);
    }
    QTRY_VERIFY_WITH_TIMEOUT(std::all_of(uploads.cbegin(), uploads.cend(), [](const Upload &u) { return u.error.has_value(); }),
                             60000);
    probe.stop();

    // Sent together, the line's first connections are whichever connected
    // first: the stalled ones are those that ended so.
    std::vector<const Upload *> gaveUp;
    std::vector<const Upload *> completed;
    for (size_t i = 0; i < uploads.size(); ++i) {
        const Upload &upload = uploads[i];
        const bool stalledOne = together ? *upload.error != QNetworkReply::NoError : i < size_t(stalled);
        (stalledOne ? gaveUp : completed).push_back(&upload);
        if (stalledOne) {
            QCOMPARE(*upload.error, QNetworkReply::OperationCanceledError);
            QVERIFY2(upload.reason.startsWith(QLatin1String("upload stalled: the server took")), qPrintable(upload.reason));
            continue;
        }
        QCOMPARE(*upload.error, QNetworkReply::NoError);
        QCOMPARE(upload.reason, QString());
        const auto seen = m_service.requestsTo(kPath);
        QVERIFY(std::any_of(seen.cbegin(), seen.cend(), [&](const StandInService::Request &request) {
            return request.parts.size() == 2 && request.parts[1].data == QByteArray::number(qulonglong(i))
                   && request.parts[0].data == segment;
        }));
    }
    const auto endOf = [](const std::vector<const Upload *> &some, bool last) {
        qint64 ms = last ? 0 : std::numeric_limits<qint64>::max();
        for (const Upload *upload : some)
            ms = last ? std::max(ms, upload->endedMs) : std::min(ms, upload->endedMs);
        return ms;
    };
    std::fprintf(stderr, "%s: the stalled ended after %lld-%lld ms, the honest after %lld-%lld ms; longest stall of this thread: %s\n",
                 QTest::currentDataTag(), static_cast<long long>(endOf(gaveUp, false)),
                 static_cast<long long>(endOf(gaveUp, true)), static_cast<long long>(endOf(completed, false)),
                 static_cast<long long>(endOf(completed, true)), qPrintable(probe.longestStallText()));
    QCOMPARE(int(gaveUp.size()), stalled);
    // Each stalled one ended on its own window, while every honest one still
    // moved.
    if (together)
        QVERIFY2(endOf(gaveUp, true) < endOf(completed, false), "a stalled upload lived as long as an honest neighbour");
}

void TestHttpClient::batchOverSlowConnections_data()
{
    QTest::addColumn<int>("uploads");
    QTest::addColumn<int>("openMs"); // how long each connection takes to open
    // Once each waited for the one before it to have set its TLS up (or for
    // a second): 21.3 s for the twenty, where one alone takes 2.7 s.
    QTest::newRow("20 uploads, connections that take 2 s to open") << 20 << 2000;
}

// A batch of uploads to one https server whose connections are slow to open
// (a far server, a busy one: the TLS front sets each connection up that late)
// costs about one connection's opening: the last ends no later than the same
// uploads sent together, each to a server of its own (a port of its own of
// the same front), where none waits for another, but for a quarter of an
// opening. That margin is the machine's, not the turns' (each waits a few
// milliseconds for Qt to make the connection before it): a batch's time
// moves with the moment it runs in, by up to 120 ms between two batches of
// one upload each, the same work either way, and by more on a busy machine
// whose load changes (one after the other, the batch to one server ended
// first in half the runs of an optimised build, up to 0.5 s after in
// others). So the process's first upload goes first, untimed (it sets TLS
// up for the process), and the batch sent together goes once before and
// once after the one to one server, which is held against their mean. Each
// waiting out the one before it's TLS took 21 s. None is lost or sent
// twice.
void TestHttpClient::batchOverSlowConnections()
{
    QFETCH(int, uploads);
    QFETCH(int, openMs);
    TlsTestServer::trust();
    TlsFront front(m_service.port());
    front.setOpenDelay(openMs);
    QVERIFY(front.listen(uploads));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("board.png"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(QByteArray(64 * 1024, 'p')) == 64 * 1024);
    file.close();

    // When the last of a batch of `count` ended, in ms from its sends, each
    // reply ok.
    const auto batch = [&](const QString &name, bool apart, int count) -> qint64 {
        std::vector<std::unique_ptr<CHttpClient>> clients;
        const auto leave = qScopeGuard([&clients] {
            for (const std::unique_ptr<CHttpClient> &client : clients)
                CHttpClient::removeFromPool(client->poolId());
        });
        int ended = 0;
        int failed = 0;
        qint64 lastMs = 0;
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < count; ++i) {
            clients.emplace_back(CHttpClient::createClient());
            connect(clients.back().get(), &CHttpClient::requestCommit_signal, this, [&](QNetworkReply *reply) {
                ++ended;
                failed += reply->error() != QNetworkReply::NoError ? 1 : 0;
                lastMs = clock.elapsed();
            });
            clients.back()->postWithFile(front.baseUrl(apart ? i : 0) + kPath, {{"k", name + QString::number(i)}},
                                         {{"binary_file", path}});
        }
        if (!QTest::qWaitFor([&] { return ended == count; }, 120000) || failed > 0)
            return -1;
        return lastMs;
    };
    QVERIFY(batch(QStringLiteral("first-"), false, 1) > 0);
    const qint64 beforeMs = batch(QStringLiteral("before-"), true, uploads);
    const int connectionsApart = front.connections() - 1;
    const qint64 oneServerMs = batch(QStringLiteral("one-"), false, uploads);
    const qint64 afterMs = batch(QStringLiteral("after-"), true, uploads);
    std::fprintf(stderr, "%s: the last ended after %lld ms, sent together to servers of their own after %lld and %lld ms\n",
                 QTest::currentDataTag(), static_cast<long long>(oneServerMs), static_cast<long long>(beforeMs),
                 static_cast<long long>(afterMs));
    QVERIFY(beforeMs > 0 && oneServerMs > 0 && afterMs > 0);
    QCOMPARE(connectionsApart, uploads);
    QCOMPARE(front.connections(), 1 + 3 * uploads);
    for (const QString &name : {QStringLiteral("before-"), QStringLiteral("one-"), QStringLiteral("after-")}) {
        for (int i = 0; i < uploads; ++i) {
            const QString key = name + QString::number(i);
            const auto seen = m_service.requestsTo(kPath);
            QCOMPARE(std::count_if(seen.cbegin(), seen.cend(), [&](const StandInService::Request &request) {
                         return request.parts.size() == 2 && request.parts[1].data == key.toUtf8()
                                && request.parts[0].data.size() == 64 * 1024;
                     }),
                     1);
        }
    }
    QVERIFY2(oneServerMs <= (beforeMs + afterMs) / 2 + openMs / 4,
             qPrintable(QStringLiteral("%1 ms, %2 and %3 ms together").arg(oneServerMs).arg(beforeMs).arg(afterMs)));
}

// Which of the process's connections to a server is an upload's, over real
// sockets: one opened after it was sent, followed by no other upload, that
// took in about what Qt handed over, and only when one alone fits; until
// then it is judged by all it may be on together.
void TestHttpClient::uploadConnectionFound()
{
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    std::vector<std::unique_ptr<QTcpSocket>> accepted;
    connect(&server, &QTcpServer::newConnection, this, [&] {
        while (QTcpSocket *socket = server.nextPendingConnection()) {
            accepted.emplace_back(socket);
            connect(socket, &QTcpSocket::readyRead, socket, [socket] { socket->readAll(); });
        }
    });
    const QList<QHostAddress> at{QHostAddress(QHostAddress::LocalHost)};
    const auto connected = [&server](QTcpSocket &socket) {
        socket.connectToHost(QHostAddress::LocalHost, server.serverPort());
        return socket.waitForConnected(10000);
    };
    const auto written = [](QTcpSocket &socket, qint64 bytes) {
        return socket.write(QByteArray(int(bytes), 'u')) == bytes
               && QTest::qWaitFor([&socket] { return socket.bytesToWrite() == 0; }, 10000);
    };
    constexpr qint64 kBytes = 100 * 1024;
    constexpr qint64 kFirst = 16 * 1024;

    QTcpSocket before;
    QVERIFY(connected(before));
    const std::unordered_set<quint64> beforeSent = CTcpSendProgress::socketsNow();
    CTcpSendProgress upload(at, server.serverPort(), beforeSent);
    QVERIFY(written(before, kBytes));
    // A connection that was there before the upload is never its own.
    CTcpSendProgress::Sample sample = upload.sample(kBytes);
    QVERIFY(!sample.found && !sample.bounded);

    QTcpSocket own;
    QVERIFY(connected(own));
    QTcpSocket another;
    QVERIFY(connected(another));
    // Nothing handed over yet: its connection may not be up.
    QVERIFY(!upload.sample(0).found);
    // Two new ones that both fit: neither is known as the upload's, and it
    // moved no more than both together.
    QVERIFY(written(own, kFirst) && written(another, kFirst));
    QTRY_COMPARE((sample = upload.sample(kFirst)).acknowledged, 2 * kFirst);
    QVERIFY(sample.bounded && !sample.found);
    // The other took in far less than was handed over: the upload's own is
    // followed, what it took while it was one of two not counted again.
    QVERIFY(written(own, kBytes));
    QTRY_VERIFY((sample = upload.sample(kFirst + kBytes)).found && sample.held == 0);
    QCOMPARE(sample.acknowledged, 2 * kFirst + kBytes);

    // A second upload sent at the same time never follows the first's.
    {
        CTcpSendProgress beside(at, server.serverPort(), beforeSent);
        QVERIFY(!beside.sample(kBytes).found);
        // Sent again from its start, it is weighed by a look taken since.
        CTcpSendProgress::Sample other;
        QTRY_VERIFY((other = beside.sample(1)).found);
        QCOMPARE(other.acknowledged, kFirst);
        // Followed from then on, whatever is handed over.
        QVERIFY(beside.sample(kBytes).found);
    }
    // Once given up, another may take it.
    CTcpSendProgress later(at, server.serverPort(), beforeSent);
    QTRY_VERIFY(later.sample(1).found);

    // The upload's connection ends: what it was acknowledged stays counted,
    // and none is followed until another fits. (A look serves every upload
    // for a moment: the end shows at the next.)
    own.abort();
    QTRY_VERIFY(!(sample = upload.sample(kFirst + kBytes)).found);
    QCOMPARE(sample.acknowledged, 2 * kFirst + kBytes);
}

void TestHttpClient::multipartWithoutFile()
{
    QTemporaryDir dir;
    const QString empty = dir.filePath(QStringLiteral("empty.bin"));
    QFile file(empty);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    auto *request = new httpRequest(kPath, {{"k", "v"}},
                                    {{"a_missing", dir.filePath(QStringLiteral("gone.png"))}, {"b_empty", empty}});
    RequestProbe probe(request);
    QVERIFY(probe.execAndWait());
    const auto seen = m_service.requestsTo(kPath);
    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen[0].parts.size(), 1);
    QCOMPARE(seen[0].parts[0].name, QByteArray("k"));
    QVERIFY(seen[0].parts[0].fileName.isEmpty());
}

void TestHttpClient::cookies()
{
    const QString host = QStringLiteral("127.0.0.1");
    auto call = [this](const StandInService::Reply &reply) {
        m_service.queueReply(kPath, reply);
        auto *request = new httpRequest(kPath, {});
        RequestProbe probe(request);
        return probe.execAndWait();
    };

    StandInService::Reply setting = StandInService::Reply::ok();
    setting.headers = {{"Set-Cookie", "sid=abc=def==; Path=/; HttpOnly"}, {"Set-Cookie", "lang=zh"}};
    QVERIFY(call(setting));
    const QList<QNetworkCookie> stored = CHttpClient::loadCookiesFromDb(host);
    QCOMPARE(stored.size(), 2);
    QMap<QByteArray, QByteArray> byName;
    for (const QNetworkCookie &cookie : stored)
        byName.insert(cookie.name(), cookie.value());
    QCOMPARE(byName.value("sid"), QByteArray("abc=def=="));
    QCOMPARE(byName.value("lang"), QByteArray("zh"));

    // A new client object sends them back.
    m_service.clearRequests();
    QVERIFY(call(StandInService::Reply::ok()));
    const QByteArray sent = m_service.requestsTo(kPath).value(0).header("Cookie");
    QVERIFY2(sent.contains("sid=abc=def==") && sent.contains("lang=zh"), sent.constData());

    // After a restart of the program (a fresh process over the same data
    // folder) they come from the database.
    QVERIFY(call(setting));
    m_service.clearRequests();
    const TestChildProcess::Result child =
        TestChildProcess::run(QStringLiteral("cookies ") + m_service.baseUrl());
    QVERIFY2(child.finished && child.exitCode == 0, child.err.constData());
    QVERIFY2(child.out.contains("\"succeeded\":true"), child.out.constData());
    const QByteArray afterRestart = m_service.requestsTo(kPath).value(0).header("Cookie");
    QVERIFY2(afterRestart.contains("sid=abc=def==") && afterRestart.contains("lang=zh"), afterRestart.constData());

    // A failed reply leaves them alone.
    StandInService::Reply broken = StandInService::Reply::raw("oops", 500);
    broken.headers = {{"Set-Cookie", "sid=other"}};
    QVERIFY(call(broken));
    QCOMPARE(CHttpClient::loadCookiesFromDb(host).size(), 2);

    // A success that sets nothing keeps them (the restart's call was one);
    // one that sets a cookie replaces that one, or removes it when expired.
    QVERIFY(call(StandInService::Reply::ok()));
    QCOMPARE(CHttpClient::loadCookiesFromDb(host).size(), 2);
    StandInService::Reply changing = StandInService::Reply::ok();
    changing.headers = {{"Set-Cookie", "lang=; Max-Age=0"}, {"Set-Cookie", "sid=new"}};
    QVERIFY(call(changing));
    const QList<QNetworkCookie> left = CHttpClient::loadCookiesFromDb(host);
    QCOMPARE(left.size(), 1);
    QCOMPARE(left[0].name(), QByteArray("sid"));
    QCOMPARE(left[0].value(), QByteArray("new"));
    m_service.clearRequests();
    QVERIFY(call(StandInService::Reply::ok()));
    QCOMPARE(m_service.requestsTo(kPath).value(0).header("Cookie"), QByteArray("sid=new"));

    // They go back with every request: a host keeps its newest 50, none of
    // over 4 KB, whatever one reply sets.
    StandInService::Reply flood = StandInService::Reply::ok();
    for (int i = 0; i < 200; ++i)
        flood.headers.append({"Set-Cookie", "c" + QByteArray::number(i) + "=" + QByteArray::number(i)});
    flood.headers.append({"Set-Cookie", "huge=" + QByteArray(CHttpClient::kMaxCookieBytes, 'h')});
    QVERIFY(call(flood));
    QList<QByteArray> kept;
    for (const QNetworkCookie &cookie : CHttpClient::loadCookiesFromDb(host))
        kept.append(cookie.name());
    QCOMPARE(kept.size(), CHttpClient::kMaxCookiesPerHost);
    QCOMPARE(kept.first(), QByteArray("sid"));
    QCOMPARE(kept.at(1), QByteArray("c151"));
    QCOMPARE(kept.last(), QByteArray("c199"));
    m_service.clearRequests();
    QVERIFY(call(StandInService::Reply::ok()));
    const QByteArray bounded = m_service.requestsTo(kPath).value(0).header("Cookie");
    QVERIFY2(bounded.startsWith("sid=new") && bounded.endsWith("c199=199") && !bounded.contains("huge"),
             bounded.left(200).constData());
}

// A reply of thousands of Set-Cookie lines, which Qt reads again for each
// line, is read off the thread that asked: it keeps turning, and what the
// host keeps stays bounded.
void TestHttpClient::cookieFloodOffThisThread()
{
    StandInService::Reply flood = StandInService::Reply::ok();
    const int lines = addCookieFlood(flood);
    m_service.setReply(kPath, flood);
    std::unique_ptr<CHttpClient> client(CHttpClient::createClient());
    const auto leave = qScopeGuard([&client] { CHttpClient::removeFromPool(client->poolId()); });
    GuiStallProbe probe;
    probe.start();
    QSignalSpy commit(client.get(), &CHttpClient::requestCommit_signal);
    client->post(m_service.baseUrl() + kPath, {});
    QVERIFY(commit.wait(120000));
    probe.stop();
    std::fprintf(stderr, "longest stall of this thread: %s\n", qPrintable(probe.longestStallText()));
    // Read here, the lines held it for seconds.
    QVERIFY2(probe.longestStallMs() < 1000, qPrintable(probe.longestStallText()));
    QCOMPARE(client->abortReason(), QString());
    const QList<QNetworkCookie> kept = CHttpClient::loadCookiesFromDb(QStringLiteral("127.0.0.1"));
    QVERIFY(kept.size() <= CHttpClient::kMaxCookiesPerHost);
    const QByteArray newest = "f" + QByteArray::number(lines - 1);
    QVERIFY(std::any_of(kept.cbegin(), kept.cend(), [&](const QNetworkCookie &c) { return c.name() == newest; }));
}

// Calls the service takes long over (a flood of look-ups of made-up ids)
// hold no connection another client's call needs: it is answered while
// they all still wait, more of them than a connection pool has connections.
void TestHttpClient::slowCallsHoldNoOtherClient()
{
    constexpr int kSlowCalls = 8;
    const QString slowPath = QStringLiteral("/biz_mv/edu/test/slow");
    StandInService::Reply slow = StandInService::Reply::ok();
    slow.delayMs = 120000;
    m_service.setReply(slowPath, slow);
    std::vector<std::unique_ptr<CHttpClient>> slowClients;
    std::vector<std::unique_ptr<QSignalSpy>> slowAnswered;
    const auto leave = qScopeGuard([&slowClients] {
        for (const std::unique_ptr<CHttpClient> &client : slowClients)
            CHttpClient::removeFromPool(client->poolId());
    });
    for (int i = 0; i < kSlowCalls; ++i) {
        slowClients.emplace_back(CHttpClient::createClient());
        slowAnswered.push_back(
            std::make_unique<QSignalSpy>(slowClients.back().get(), &CHttpClient::requestCommit_signal));
        slowClients.back()->post(m_service.baseUrl() + slowPath, {});
    }
    QTRY_COMPARE_WITH_TIMEOUT(m_service.requestsTo(slowPath).size(), kSlowCalls, 60000);

    std::unique_ptr<CHttpClient> client(CHttpClient::createClient());
    const auto leaveToo = qScopeGuard([&client] { CHttpClient::removeFromPool(client->poolId()); });
    QSignalSpy commit(client.get(), &CHttpClient::requestCommit_signal);
    client->post(m_service.baseUrl() + kPath, {});
    QVERIFY(commit.wait(120000));
    for (const std::unique_ptr<QSignalSpy> &answered : slowAnswered)
        QCOMPARE(answered->size(), 0);
}

// The managers QML gets keep what they fetched in the data folder.
void TestHttpClient::qmlNetworkCache()
{
    const QString path = QStringLiteral("/files/cached.png");
    StandInService::Reply image = StandInService::Reply::raw(QByteArray(2048, 'p'), 200, "image/png");
    image.headers = {{"Cache-Control", "max-age=600"}};
    m_service.setReply(path, image);

    CCustomNetworkAccessManagerFactory factory;
    QObject owner;
    QNetworkAccessManager *manager = factory.create(&owner);
    QCOMPARE(manager->parent(), &owner);
    auto *cache = qobject_cast<QNetworkDiskCache *>(manager->cache());
    QVERIFY(cache);
    QCOMPARE(cache->maximumCacheSize(), qint64(100) * 1024 * 1024);
    QVERIFY(cache->cacheDirectory().startsWith(FileUtils::getQmlCacheDir()));

    QList<bool> fromCache;
    for (int i = 0; i < 2; ++i) {
        QScopedPointer<QNetworkReply> reply(manager->get(QNetworkRequest(QUrl(m_service.baseUrl() + path))));
        QSignalSpy finished(reply.data(), &QNetworkReply::finished);
        QVERIFY(reply->isFinished() || finished.wait(5000));
        QCOMPARE(reply->readAll().size(), 2048);
        fromCache.append(reply->attribute(QNetworkRequest::SourceIsFromCacheAttribute).toBool());
    }
    QCOMPARE(fromCache, (QList<bool>{false, true}));
    QCOMPARE(m_service.requestsTo(path).size(), 1);
}

VELTRO_TEST_MAIN_WITH_CHILD(TestHttpClient, childMain)
#include "tst_httpclient.moc"
