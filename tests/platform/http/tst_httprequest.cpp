// The request layer against the local stand-in: every kind of reply ends in
// exactly one signal of the right kind and the request object is gone, also
// one that never ends, announces too much or trickles, and one whose callback
// spins an event loop; the API host rule, the log masking and the
// https-to-http fallback.
#include "GuiStallProbe.h"
#include "RequestProbe.h"
#include "StandInService.h"
#include "TestLogCapture.h"

#include "platform/http/ApiPaths.h"
#include "platform/http/Failure.h"
#include "platform/http/ServerReplyQueue.h"
#include "platform/http/httpRequest.h"
#include "utils/network/CBoundedInflater.h"
#include "utils/network/CHttpClient.h"
#include "utils/log/CLog.h"
#include "utils/storage/GlobalConfig.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <charconv>
#include <cstdio>
#include <memory>

Q_DECLARE_METATYPE(StandInService::Reply)

namespace {

const QString kPath = QStringLiteral("/biz_mv/edu/test/reply");

QByteArray json(const char *text)
{
    return QByteArray(text);
}

StandInService::Reply body(const QByteArray &text)
{
    return StandInService::Reply::raw(text, 200, "application/json;charset=UTF-8");
}

// A reply of `rows` list entries under `statusText` ("0" for a success):
// 120,000 rows are some 6 MB, well beyond what is parsed on the spot.
// Written into room made once: under ASan every allocation records its
// stack, and a few temporaries a row made the table's five bodies most of
// this program's time.
QByteArray rowsBody(int rows, const QByteArray &statusText = "0")
{
    QByteArray text = "{\"statusCode\":" + statusText + ",\"returnResult\":{\"materials\":[";
    text.reserve(text.size() + rows * 48 + 4); // a row is some 45 bytes
    char id[16];
    for (int i = 0; i < rows; ++i) {
        if (i)
            text += ',';
        text += "{\"material_id\":\"";
        text.append(id, int(std::to_chars(id, id + sizeof id, 100000 + i).ptr - id));
        text += "\",\"material_name\":\"m\"}";
    }
    text += "]}}";
    return text;
}

// Takes a reply a worker's request hands to this thread. Its connection is
// made on the worker, so ThreadSanitizer sees it made there and read here,
// but not Qt's event-queue lock between (tests/tsan.supp names it).
struct WorkerReplyTaker
{
    QJsonObject *received;
    int *count;
    void operator()(QJsonObject response) const
    {
        *received = response;
        ++*count;
    }
};

} // namespace

class TestHttpRequest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void failureTexts_data();
    void failureTexts();
    void replyConventions_data();
    void replyConventions();
    void signalVariants_data();
    void signalVariants();
    void workerThread();
    void largeRepliesKeepTheirOrder();
    void callbackSpinsEventLoop();
    void boundedReplies_data();
    void boundedReplies();
    void removeFilesAfterSuccess();
    void hostRule_data();
    void hostRule();
    void logMasksSecrets();
    // These change the process-wide host state; they run last.
    void fallbackRule_data();
    void fallbackRule();
    void hostAfterFallback();

private:
    StandInService m_service;
};

void TestHttpRequest::initTestCase()
{
    QVERIFY(m_service.listen());
    GlobalConfig().setValue(QStringLiteral("api_host"), m_service.baseUrl());
}

void TestHttpRequest::init()
{
    m_service.clearReplies();
    m_service.clearRequests();
    CHttpClient::setTransferTimeout(CHttpClient::kDefaultTransferTimeoutMs);
    CHttpClient::setDeadlineForTesting(0);
}

void TestHttpRequest::cleanup()
{
    // Whatever happened, no client may be left behind.
    QTRY_COMPARE(CHttpClient::poolSize(), 0);
}

void TestHttpRequest::failureTexts_data()
{
    QTest::addColumn<Failure>("failure");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("debug");
    Failure network = Failure::networkError();
    network.setCode(99);
    network.setMessage(QStringLiteral("unreachable"));
    QTest::newRow("network") << network << "网络错误" << "网络错误==错误码[99]==错误信息[unreachable]";
    QTest::newRow("server") << Failure::serverError() << "服务器异常" << "服务器错误";
    QTest::newRow("data") << Failure::dataError() << "数据错误" << "数据格式错误";
    QTest::newRow("operation without text") << Failure::operationError(5, QString()) << "错误码[5]"
                                            << "操作错误==错误码[5]";
    QTest::newRow("operation with text") << Failure::operationError(7, QStringLiteral("课程不存在"))
                                         << "课程不存在" << "操作错误==错误码[7]==错误信息[课程不存在]";
    QTest::newRow("upload") << Failure::uploadFileError() << "上传文件失败" << "上传文件错误";
    QTest::newRow("unknown kind") << Failure(9, 0, QString()) << QString() << QString();
}

void TestHttpRequest::failureTexts()
{
    QFETCH(Failure, failure);
    QFETCH(QString, user);
    QFETCH(QString, debug);
    QCOMPARE(failure.getMessageForUser(), user);
    QCOMPARE(failure.getDebugMessage(), debug);
    QCOMPARE(failure.isOperationError(), failure.getKind() == Failure::kOperation);
}

void TestHttpRequest::replyConventions_data()
{
    QTest::addColumn<StandInService::Reply>("reply");
    QTest::addColumn<int>("timeoutMs");
    QTest::addColumn<int>("kind"); // 0: success
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("userText");

    const int normal = 10000;
    QTest::newRow("statusCode 0") << body(json(R"({"statusCode":0,"errorMsg":"","returnResult":{"a":"1"}})"))
                                  << normal << 0 << 0 << QString();
    QTest::newRow("statusCode 5 without text") << body(json(R"({"statusCode":5})")) << normal
                                               << int(Failure::kOperation) << 5 << "错误码[5]";
    QTest::newRow("statusCode with errorMsg")
        << StandInService::Reply::failure(1003, QStringLiteral("密码错误")) << normal << int(Failure::kOperation)
        << 1003 << "密码错误";
    // The service may write its code as text, a bool or null; missing is 0.
    QTest::newRow("statusCode missing") << body(json(R"({"errorMsg":"","returnResult":{"a":"1"}})")) << normal << 0
                                        << 0 << QString();
    QTest::newRow("statusCode as text 0") << body(json(R"({"statusCode":"0","returnResult":{"a":"1"}})")) << normal
                                          << 0 << 0 << QString();
    QTest::newRow("statusCode null") << body(json(R"({"statusCode":null,"returnResult":{"a":"1"}})")) << normal << 0
                                     << 0 << QString();
    QTest::newRow("statusCode false") << body(json(R"({"statusCode":false,"returnResult":{"a":"1"}})")) << normal
                                      << 0 << 0 << QString();
    QTest::newRow("statusCode as text, lock-out")
        << body(json(R"({"statusCode":" 10030 ","errorMsg":"锁定"})")) << normal << int(Failure::kOperation) << 10030
        << "锁定";
    QTest::newRow("statusCode as negative text") << body(json(R"({"statusCode":"-2"})")) << normal
                                                 << int(Failure::kOperation) << -2 << "错误码[-2]";
    QTest::newRow("statusCode true") << body(json(R"({"statusCode":true})")) << normal << int(Failure::kOperation)
                                     << 1 << "错误码[1]";
    QTest::newRow("array document") << body(json(R"([{"statusCode":5}])")) << normal << 0 << 0 << QString();
    // A code that is no whole number in any form is never read as success.
    QTest::newRow("statusCode fraction") << body(json(R"({"statusCode":0.5})")) << normal << int(Failure::kData)
                                         << 0 << "数据错误";
    QTest::newRow("statusCode not a number") << body(json(R"({"statusCode":"ok"})")) << normal
                                             << int(Failure::kData) << 0 << "数据错误";
    QTest::newRow("statusCode text fraction") << body(json(R"({"statusCode":"0.5"})")) << normal
                                              << int(Failure::kData) << 0 << "数据错误";
    QTest::newRow("statusCode object") << body(json(R"({"statusCode":{}})")) << normal << int(Failure::kData) << 0
                                       << "数据错误";
    QTest::newRow("statusCode beyond int") << body(json(R"({"statusCode":"99999999999"})")) << normal
                                           << int(Failure::kData) << 0 << "数据错误";
    QTest::newRow("not JSON") << StandInService::Reply::raw("<html>busy</html>") << normal << int(Failure::kData)
                              << int(QJsonParseError::IllegalValue) << "数据错误";
    QTest::newRow("empty body") << StandInService::Reply::raw(QByteArray()) << normal << int(Failure::kData) << -1
                                << "数据错误";
    QTest::newRow("HTTP 404") << StandInService::Reply::raw("missing", 404) << normal << int(Failure::kNetwork)
                              << int(QNetworkReply::ContentNotFoundError) << "网络错误";
    // A success body behind an error status is not read.
    QTest::newRow("HTTP 500") << StandInService::Reply::json({{"statusCode", 0}}, 500) << normal
                              << int(Failure::kNetwork) << int(QNetworkReply::InternalServerError) << "网络错误";

    // Bodies of megabytes are parsed off this thread, to the same outcomes.
    QTest::newRow("6 MB success") << body(rowsBody(120000)) << normal << 0 << 0 << QString();
    QTest::newRow("6 MB, statusCode 5") << body(rowsBody(120000, "5")) << normal << int(Failure::kOperation) << 5
                                        << "错误码[5]";
    // However they arrive: in chunks without a length, or packed, unpacked
    // a piece at a time.
    StandInService::Reply chunked = body(rowsBody(120000));
    chunked.chunked = true;
    QTest::newRow("6 MB in chunks") << chunked << normal << 0 << 0 << QString();
    StandInService::Reply packed = body(rowsBody(120000));
    packed.gzip = true;
    QTest::newRow("6 MB packed") << packed << normal << 0 << 0 << QString();
    QTest::newRow("6 MB cut JSON") << body(rowsBody(120000).chopped(2)) << normal << int(Failure::kData) << -1
                                   << "数据错误";

    StandInService::Reply gzip = body(json(R"({"statusCode":0,"returnResult":{"a":"1"}})"));
    gzip.gzip = true;
    QTest::newRow("gzip body") << gzip << normal << 0 << 0 << QString();

    StandInService::Reply drop = StandInService::Reply::ok();
    drop.drop = true;
    QTest::newRow("dropped connection") << drop << normal << int(Failure::kNetwork)
                                        << int(QNetworkReply::RemoteHostClosedError) << "网络错误";
    StandInService::Reply cut = body(json(R"({"statusCode":0,"returnResult":{"long":"xxxxxxxxxxxxxxxx"}})"));
    cut.dropAfterBytes = 10;
    QTest::newRow("dropped within the body") << cut << normal << int(Failure::kNetwork)
                                             << int(QNetworkReply::RemoteHostClosedError) << "网络错误";

    StandInService::Reply slow = StandInService::Reply::ok();
    slow.delayMs = 2000;
    QTest::newRow("slower than the time-out") << slow << 400 << int(Failure::kNetwork)
                                              << int(QNetworkReply::OperationCanceledError) << "网络错误";
    StandInService::Reply stalled = StandInService::Reply::ok();
    stalled.stallAfterBytes = 5;
    QTest::newRow("body stalls") << stalled << 400 << int(Failure::kNetwork)
                                 << int(QNetworkReply::OperationCanceledError) << "网络错误";
}

void TestHttpRequest::replyConventions()
{
    QFETCH(StandInService::Reply, reply);
    QFETCH(int, timeoutMs);
    QFETCH(int, kind);
    QFETCH(int, code);
    QFETCH(QString, userText);

    // A standing reply: the network layer may send a dropped request again.
    m_service.setReply(kPath, reply);
    CHttpClient::setTransferTimeout(timeoutMs);
    auto *request = new httpRequest(kPath, {{"k", "v"}});
    RequestProbe probe(request);
    // A 6 MB body takes many seconds to parse under the sanitizers on a
    // loaded machine.
    QVERIFY(probe.execAndWait(60000));
    QCOMPARE(probe.total(), 1);
    // Nothing arrives later either.
    QTest::qWait(50);
    QCOMPARE(probe.total(), 1);

    if (kind == 0) {
        QCOMPARE(probe.count(RequestProbe::kSuccess), 1);
        // The whole object; an array document gives an empty one.
        const QJsonDocument sent = QJsonDocument::fromJson(reply.body);
        QCOMPARE(probe.response(), sent.isObject() ? sent.object() : QJsonObject());
        return;
    }
    QCOMPARE(probe.count(RequestProbe::kFailure), 1);
    QCOMPARE(probe.failure().getKind(), kind);
    if (code >= 0)
        QCOMPARE(probe.failure().getCode(), code);
    QCOMPARE(probe.failure().getMessageForUser(), userText);
}

void TestHttpRequest::signalVariants_data()
{
    QTest::addColumn<bool>("succeed");
    QTest::addColumn<bool>("withContext");
    QTest::addColumn<bool>("threadMode");
    QTest::addColumn<int>("expected");
    QTest::newRow("success") << true << false << false << int(RequestProbe::kSuccess);
    QTest::newRow("success, thread mode") << true << false << true << int(RequestProbe::kThreadSuccess);
    QTest::newRow("success, context") << true << true << false << int(RequestProbe::kSuccessWithContext);
    QTest::newRow("success, context and thread mode") << true << true << true
                                                      << int(RequestProbe::kSuccessWithContext);
    QTest::newRow("failure") << false << false << false << int(RequestProbe::kFailure);
    QTest::newRow("failure, thread mode") << false << false << true << int(RequestProbe::kFailure);
    QTest::newRow("failure, context") << false << true << false << int(RequestProbe::kFailureWithContext);
}

void TestHttpRequest::signalVariants()
{
    QFETCH(bool, succeed);
    QFETCH(bool, withContext);
    QFETCH(bool, threadMode);
    QFETCH(int, expected);

    m_service.setReply(kPath, succeed ? StandInService::Reply::ok({{"n", 1}})
                                      : StandInService::Reply::failure(3, QStringLiteral("no")));
    auto token = std::make_shared<int>(0);
    const std::weak_ptr<int> held = token;
    void *const lent = token.get();
    auto *request = new httpRequest(kPath, {});
    if (withContext)
        request->setContext(token);
    token.reset();
    if (threadMode)
        request->setThreadMode();
    RequestProbe probe(request);
    QVERIFY(probe.execAndWait());
    QCOMPARE(probe.total(), 1);
    QCOMPARE(probe.count(RequestProbe::Signal(expected)), 1);
    QCOMPARE(probe.context(), withContext ? lent : nullptr);
    // The context went with the request.
    QVERIFY(held.expired());
}

// A request made on a worker thread with its own event loop hands the reply
// by value to a receiver on this thread, and is deleted on its thread.
void TestHttpRequest::workerThread()
{
    m_service.setReply(kPath, StandInService::Reply::ok({{"worker", "yes"}}));
    QThread worker;
    QObject receiver;
    QJsonObject received;
    int receivedCount = 0;
    std::atomic<bool> destroyed{false};
    std::atomic<bool> destroyedOnWorker{false};
    // Sent as the worker starts, before its event loop runs; all it uses
    // was made before the thread was.
    connect(
        &worker, &QThread::started, &worker,
        [&] {
            auto *request = new httpRequest(kPath, {});
            request->setThreadMode();
            connect(request, &httpRequest::onThreadSuccess_signal, &receiver,
                    WorkerReplyTaker{&received, &receivedCount}, Qt::QueuedConnection);
            connect(request, &QObject::destroyed, [&] {
                destroyedOnWorker = QThread::currentThread() == &worker;
                destroyed = true;
            });
            request->exec();
        },
        Qt::DirectConnection);
    worker.start();
    QTRY_VERIFY_WITH_TIMEOUT(destroyed.load(), 10000);
    QTRY_COMPARE(receivedCount, 1);
    worker.quit();
    QVERIFY(worker.wait(5000));
    QVERIFY(destroyedOnWorker.load());
    QCOMPARE(received.value("returnResult").toObject().value("worker").toString(), QStringLiteral("yes"));
}

// Replies finish in an order; their callbacks keep it, on this thread,
// while a body of megabytes is parsed elsewhere: what finished after it
// (a success, a network failure) waits for it, and one whose request is gone
// meanwhile is skipped without holding the others.
void TestHttpRequest::largeRepliesKeepTheirOrder()
{
    const QByteArray big = rowsBody(120000);
    QElapsedTimer clock;
    clock.start();
    const int rowsParsedHere = ServerReply::fromBody(big).object().value("returnResult").toObject()
                                   .value("materials").toArray().size();
    const qint64 parseHereMs = clock.elapsed();
    QCOMPARE(rowsParsedHere, 120000);

    ServerReplyQueue &queue = ServerReplyQueue::ofCurrentThread();
    QObject receiver;
    auto *goneReceiver = new QObject;
    QStringList order;
    bool allHere = true;
    auto note = [&](const QString &what) {
        order << what;
        allHere = allHere && QThread::currentThread() == thread();
    };
    GuiStallProbe probe;
    probe.start();
    queue.parse(big, &receiver, [&](const ServerReply &reply) {
        note(QStringLiteral("big %1").arg(
            reply.object().value("returnResult").toObject().value("materials").toArray().size()));
    });
    queue.parse(big, goneReceiver, [&](const ServerReply &) { note(QStringLiteral("gone")); });
    queue.post(&receiver, [&] { note(QStringLiteral("network failure")); });
    queue.parse(R"({"statusCode":3})", &receiver,
                [&](const ServerReply &reply) { note(QStringLiteral("small %1").arg(reply.failure().getCode())); });
    delete goneReceiver;
    QVERIFY(order.isEmpty());
    QCOMPARE(queue.pending(), 4);
    QTRY_COMPARE_WITH_TIMEOUT(order, (QStringList{"big 120000", "network failure", "small 3"}), 30000);
    probe.stop();
    QVERIFY(allHere);
    QCOMPARE(queue.pending(), 0);
    // With nothing waiting, a reply is handed on at once.
    queue.post(&receiver, [&] { note(QStringLiteral("at once")); });
    QCOMPARE(order.last(), QStringLiteral("at once"));
    // Two parses of the body held this thread less than one parse here does.
    qInfo("6 MB body: parsed here in %lld ms; this thread's longest stall meanwhile %lld ms", parseHereMs,
          probe.longestStallMs());
    QVERIFY2(probe.longestStallMs() < std::max<qint64>(parseHereMs, 100),
             qPrintable(QString::number(probe.longestStallMs())));
}

// A callback of a reply parsed on a worker that spins an event loop (a
// message box does) while another request is answered: the request still
// has its own body when it logs it afterwards.
void TestHttpRequest::callbackSpinsEventLoop()
{
    const QByteArray big = rowsBody(20000);
    QVERIFY(big.size() > ServerReplyQueue::kInlineBytes);
    const QString otherPath = QStringLiteral("/biz_mv/edu/test/other");
    m_service.setReply(kPath, body(big));
    m_service.setReply(otherPath, StandInService::Reply::ok({{"n", 2}}));
    TestLogCapture log;
    auto *request = new httpRequest(kPath, {{"k", "v"}});
    bool otherAnswered = false;
    connect(request, &httpRequest::onSuccess_signal, this, [&](QJsonObject &) {
        RequestProbe other(new httpRequest(otherPath, {}));
        otherAnswered = other.execAndWait() && other.succeeded();
    });
    RequestProbe probe(request);
    QVERIFY(probe.execAndWait(60000));
    QVERIFY(probe.succeeded());
    QVERIFY(otherAnswered);
    QCOMPARE(log.messages().filter(QStringLiteral("response:(%1 bytes, not shown)").arg(big.size())).size(), 1);
}

void TestHttpRequest::boundedReplies_data()
{
    QTest::addColumn<StandInService::Reply>("reply");
    QTest::addColumn<int>("kind");      // 0: success
    QTest::addColumn<QString>("reason"); // in the failure's message
    QTest::addColumn<int>("boundMb");   // on what the service sent and the memory taken; 0: not bounded
    QTest::addColumn<int>("uploadKb");  // a file uploaded with the call; 0: a form call

    const int limit = int(CHttpClient::kMaxReplyBytes);
    const int network = Failure::kNetwork;
    StandInService::Reply endless = body(R"({"statusCode":0,"returnResult":{"rows":[)");
    endless.endless = true;
    QTest::newRow("endless chunked body") << endless << network << "past" << 40 << 0;
    StandInService::Reply lying = StandInService::Reply::ok();
    lying.announcedLength = 2147483648LL;
    QTest::newRow("announces 2 GB") << lying << network << "announced as 2147483648" << 1 << 0;
    // Unpacked bytes count, and a packed body is unpacked as it arrives: a
    // quarter of a megabyte that unpacks to 256 MB never takes them.
    // Packed here, not as the stand-in sends it: its time to pack 32 MB (tens
    // of seconds under a sanitizer on a busy machine) is no part of the bound.
    StandInService::Reply packed = StandInService::Reply::raw(StandInService::gzipped(QByteArray(2 * limit, ' ')), 200,
                                                              "application/json");
    packed.headers.append(qMakePair(QByteArray("Content-Encoding"), QByteArray("gzip")));
    QTest::newRow("gzip of 32 MB") << packed << network << "unpacks to over" << 40 << 0;
    StandInService::Reply bomb = StandInService::Reply::raw(StandInService::packedZeros(256 << 20), 200,
                                                            "application/json");
    bomb.headers.append(qMakePair(QByteArray("Content-Encoding"), QByteArray("gzip")));
    QTest::newRow("gzip bomb of 256 MB") << bomb << network << "unpacks to over" << 40 << 0;
    const QByteArray whole = StandInService::packedZeros(1 << 20);
    StandInService::Reply cutShort = StandInService::Reply::raw(whole.left(whole.size() / 2), 200, "application/json");
    cutShort.headers.append(qMakePair(QByteArray("Content-Encoding"), QByteArray("gzip")));
    QTest::newRow("packed body cut short") << cutShort << network << "cut short" << 0 << 0;
    // Every coding asked for is undone, in layers too; one not asked for is
    // refused rather than read as the reply.
    const QByteArray reply = R"({"statusCode":0,"returnResult":{"a":"1"}})";
    StandInService::Reply twice = StandInService::Reply::raw(StandInService::gzipped(StandInService::gzipped(reply)),
                                                             200, "application/json");
    twice.headers.append(qMakePair(QByteArray("Content-Encoding"), QByteArray("gzip, gzip")));
    QTest::newRow("packed twice") << twice << 0 << QString() << 0 << 0;
    StandInService::Reply identity = StandInService::Reply::raw(StandInService::gzipped(reply), 200, "application/json");
    identity.headers.append(qMakePair(QByteArray("Content-Encoding"), QByteArray("identity, gzip")));
    QTest::newRow("identity, then gzip") << identity << 0 << QString() << 0 << 0;
    // A list of codings is judged before anything is made for it, however
    // long: thousands of "gzip" in one 8 KB line, four such lines (read as
    // one list), 97 KB of them; a list of more than 16 entries is refused
    // whatever they are.
    const auto listed = [&reply](const QList<QByteArray> &lines, bool packed) {
        StandInService::Reply listing = StandInService::Reply::raw(packed ? StandInService::gzipped(reply) : reply,
                                                                   200, "application/json");
        for (const QByteArray &line : lines)
            listing.headers.append(qMakePair(QByteArray("Content-Encoding"), line));
        return listing;
    };
    const QByteArray line = QByteArray("gzip,").repeated(1600);
    const QString tooMany = QStringLiteral("packed more than %1 times over").arg(CBoundedInflater::kMaxLayers);
    QTest::newRow("1,600 codings in one line") << listed({line}, true) << network << tooMany << 0 << 0;
    QTest::newRow("four such lines") << listed({line, line, line, line}, true) << network << tooMany << 0 << 0;
    QTest::newRow("97 KB of codings") << listed({QByteArray("gzip,").repeated(97 * 1024 / 5)}, true) << network
                                      << tooMany << 0 << 0;
    QTest::newRow("97 KB of identity, then gzip")
        << listed({QByteArray("identity, ").repeated(97 * 1024 / 10) + "gzip"}, true) << network
        << "more than 16 codings listed" << 0 << 0;
    QTest::newRow("15 identity, then gzip") << listed({QByteArray("identity, ").repeated(15) + "gzip"}, true) << 0
                                           << QString() << 0 << 0;
    StandInService::Reply brotli = StandInService::Reply::raw(reply, 200, "application/json");
    brotli.headers.append(qMakePair(QByteArray("Content-Encoding"), QByteArray("br")));
    QTest::newRow("packed as br") << brotli << network << "\"br\", which was not asked for" << 0 << 0;
    // Up to the limit a body arrives whole (and is read: this one is no JSON).
    QTest::newRow("16 MB") << body(QByteArray(limit, 'x')) << int(Failure::kData) << QString() << 0 << 0;
    QTest::newRow("16 MB and one byte") << body(QByteArray(limit + 1, 'x')) << network << "announced as 16777217" << 0
                                        << 0;
    // Bytes that keep coming do not stop the deadline (2 s here).
    StandInService::Reply trickle = StandInService::Reply::ok({{"long", "xxxxxxxxxxxxxxxxxxxx"}});
    trickle.trickleMs = 100;
    QTest::newRow("trickle past the deadline") << trickle << network << "no whole reply within 2000 ms" << 0 << 0;
    StandInService::Reply quick = body(R"({"statusCode":0})");
    quick.trickleMs = 20;
    QTest::newRow("trickle within the deadline") << quick << 0 << QString() << 0 << 0;
    StandInService::Reply slow = StandInService::Reply::ok();
    slow.delayMs = 2500;
    QTest::newRow("slow answer") << slow << network << "no whole reply within 2000 ms" << 0 << 0;
    // An upload's reply has its deadline once the server has taken the last
    // byte (128 KB, taken at once here), seen at the latest a look at the
    // upload later (3.75 s): an answer later than both ends as late.
    StandInService::Reply slower = StandInService::Reply::ok();
    slower.delayMs = 6500;
    QTest::newRow("slow answer to an upload") << slower << network << "no whole reply within 2000 ms" << 0 << 128;
}

// Whatever the service sends, a reply ends: too large as it arrives, too
// late at its deadline, each a network failure with its reason logged.
void TestHttpRequest::boundedReplies()
{
    QFETCH(StandInService::Reply, reply);
    QFETCH(int, kind);
    QFETCH(QString, reason);
    QFETCH(int, boundMb);
    QFETCH(int, uploadKb);

    m_service.setReply(kPath, reply);
    // The rows about time meet a deadline of 2 s; the others the product's,
    // which a bound must end them well before however loaded the machine.
    const bool aboutTime = reply.trickleMs > 0 || reply.delayMs > 0;
    const int deadlineMs = aboutTime ? 2000 : CHttpClient::kDefaultDeadlineMs;
    CHttpClient::setDeadlineForTesting(deadlineMs);
    QTemporaryDir dir;
    QMap<QString, QString> files;
    if (uploadKb > 0) {
        QFile file(dir.filePath(QStringLiteral("segment.mp4")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(uploadKb * 1024, 'v'));
        files.insert(QStringLiteral("binary_file"), file.fileName());
    }
    TestLogCapture log;
    GuiStallProbe probe;
    probe.start();
    const qint64 sentBefore = m_service.bytesSent();
    QElapsedTimer clock;
    clock.start();
    RequestProbe request(new httpRequest(kPath, {}, files));
    // Whatever happens the deadline ends it: the wait outlasts that.
    QVERIFY(request.execAndWait(deadlineMs + 60000));
    const qint64 tookMs = clock.elapsed();
    probe.stop();
    m_service.clearReplies();
    const qint64 sentMb = (m_service.bytesSent() - sentBefore) >> 20;
    const qint64 growthMb = probe.peakResidentGrowthBytes() >> 20;
    std::fprintf(stderr, "%s: ended after %lld ms, %lld MB sent, peak memory growth %lld MB\n",
                 QTest::currentDataTag(), tookMs, sentMb, growthMb);

    QCOMPARE(request.total(), 1);
    if (kind == 0) {
        QVERIFY(request.succeeded());
        return;
    }
    QCOMPARE(request.failure().getKind(), kind);
    if (kind != Failure::kNetwork)
        return;
    QCOMPARE(request.failure().getCode(), int(QNetworkReply::OperationCanceledError));
    QCOMPARE(request.failure().getMessageForUser(), QStringLiteral("网络错误"));
    QVERIFY2(request.failure().getDebugMessage().contains(reason), qPrintable(request.failure().getDebugMessage()));
    QCOMPARE(log.messages().filter(QStringLiteral("CHttpClient::giveUp")).size(), 1);
    if (reason.startsWith(QLatin1String("no whole reply")))
        QVERIFY2(tookMs >= deadlineMs, qPrintable(QString::number(tookMs)));
    else
        QVERIFY2(tookMs < deadlineMs, qPrintable(QString::number(tookMs)));
    if (boundMb == 0)
        return;
    // The service could not push more than the limit and what the network
    // holds; memory stays near that (the sanitizers keep freed memory).
    QVERIFY2(sentMb < boundMb, qPrintable(QString::number(sentMb)));
#ifndef VELTRO_SLOW_BUILD
    QVERIFY2(growthMb < boundMb, qPrintable(QString::number(growthMb)));
#endif
}

void TestHttpRequest::removeFilesAfterSuccess()
{
    QTemporaryDir dir;
    auto upload = [&](const QString &name, const StandInService::Reply &reply) {
        const QString path = dir.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write("log lines\n");
        file.close();
        m_service.setReply(kPath, reply);
        auto *request = new httpRequest(kPath, {{"k", "v"}}, {{"course_log", path}});
        request->setRemoveFilesAfterSuccess();
        RequestProbe probe(request);
        probe.execAndWait();
        return path;
    };
    QVERIFY(!QFile::exists(upload(QStringLiteral("sent.log"), StandInService::Reply::ok())));
    QVERIFY(QFile::exists(upload(QStringLiteral("refused.log"), StandInService::Reply::failure(2, "full"))));
    QVERIFY(QFile::exists(upload(QStringLiteral("broken.log"), StandInService::Reply::raw("x", 500))));
}

void TestHttpRequest::hostRule_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("host");
    QTest::newRow("host") << "api.veltro.example" << "https://api.veltro.example";
    QTest::newRow("host and port") << "127.0.0.1:18480" << "https://127.0.0.1:18480";
    QTest::newRow("with scheme") << "http://127.0.0.1:18480" << "http://127.0.0.1:18480";
    QTest::newRow("https, trailing slash") << " https://api.veltro.example/ " << "https://api.veltro.example";
}

void TestHttpRequest::hostRule()
{
    QFETCH(QString, setting);
    QFETCH(QString, host);
    QCOMPARE(httpRequest::hostFromSetting(setting), host);

    GlobalConfig config;
    config.setValue(QStringLiteral("api_host"), setting);
    const std::unique_ptr<httpRequest> request(new httpRequest(ApiPaths::kLoginCheck, {}));
    QCOMPARE(request->url(), host + QStringLiteral("/biz_mv/edu/user/loginCheck"));
    QCOMPARE(httpRequest::getHost(), host);
    config.setValue(QStringLiteral("api_host"), m_service.baseUrl());

    QCOMPARE(httpRequest::buildUrl(QStringLiteral("/x"), QStringLiteral("http://h:1")), QStringLiteral("http://h:1/x"));
    QCOMPARE(httpRequest::buildUrl(QStringLiteral("http://other/y"), QString()), QStringLiteral("http://other/y"));
}

void TestHttpRequest::logMasksSecrets()
{
    TestLogCapture capture;
    const QString password = QStringLiteral("Pw#9183-secret");
    const QString code = QStringLiteral("864209");
    const QString token = QStringLiteral("standin-token-7f3a9c"); // in the fixture's sign-in reply
    const QList<QMap<QString, QString>> calls = {
        {{"mobilePhone", "13800000001"}, {"loginMode", "3"}, {"passwordStr", password}, {"fromStudentPoint", "0"},
         {"loginForUserType", "8"}},
        {{"mobilePhone", "13800000001"}, {"loginMode", "1"}, {"verificationCode", code}},
        {{"mobilePhone", "13800000001"}, {"loginMode", "2"}, {"userID", "10001"}, {"tokenPassed", token}},
    };
    for (const auto &params : calls) {
        auto *request = new httpRequest(ApiPaths::kLoginCheck, params);
        RequestProbe probe(request);
        QVERIFY(probe.execAndWait());
        QVERIFY(probe.succeeded());
        QCOMPARE(probe.response().value("returnResult").toObject().value("tokenStatus").toObject()
                     .value("token").toString(), token);
    }
    // A later call carries the token as a common parameter.
    m_service.setReply(kPath, StandInService::Reply::ok());
    auto *request = new httpRequest(kPath, {{"userID", "10001"}, {"userToken", token}, {"orgID", ""}});
    RequestProbe probe(request);
    QVERIFY(probe.execAndWait());
    // Bodies that are no JSON are masked as text: one cut short in the token,
    // and an error page that quotes it.
    const QByteArray signIn = R"({"statusCode":0,"returnResult":{"tokenStatus":{"token":")" + token.toUtf8() + "\"}}}";
    StandInService::Reply cut = body(signIn);
    cut.dropAfterBytes = signIn.indexOf("-token") + 3;
    StandInService::Reply page = StandInService::Reply::raw("<p>bad \"userToken\" : \"" + token.toUtf8() + "\"</p>", 500);
    for (const StandInService::Reply &reply : {cut, page}) {
        m_service.setReply(kPath, reply);
        RequestProbe failed(new httpRequest(kPath, {}));
        QVERIFY(failed.execAndWait());
        QVERIFY(failed.failed());
    }

    const QString file = TestLogCapture::currentLogFileText();
    const QString console = capture.messages().join(QLatin1Char('\n'));
    for (const QString &text : {file, console}) {
        for (const QString &secret : {password, code, token.left(11)})
            QVERIFY2(!text.contains(secret), qPrintable(secret));
        // The lines keep their shape.
        QVERIFY(text.contains(QLatin1String("loginMode=3&mobilePhone=13800000001&passwordStr=***")));
        QVERIFY(text.contains(QLatin1String("&verificationCode=***")));
        QVERIFY(text.contains(QLatin1String("&tokenPassed=***&userID=10001")));
        QVERIFY(text.contains(QLatin1String("orgID=&userID=10001&userToken=***")));
        QVERIFY(text.contains(QLatin1String("\"token\": \"***\"")));
        QVERIFY(text.contains(QStringLiteral("\"user_nick_name\": \"王老师\"")));
    }
    QCOMPARE(httpRequest::paramTextForLog({{"a", "1"}}, {{"f", "C:/x.png"}}), QStringLiteral("a=1&f=C:/x.png"));
}

void TestHttpRequest::fallbackRule_data()
{
    QTest::addColumn<bool>("allowed");
    QTest::addColumn<int>("retries");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("retry");

    const int unknown = QNetworkReply::UnknownNetworkError;
    const QString https = QStringLiteral("https://api.veltro.example/biz_mv/edu/user/loginCheck");
    QTest::newRow("off by default") << false << 0 << unknown << https << false;
    QTest::newRow("allowed") << true << 0 << unknown << https << true;
    QTest::newRow("upper-case scheme") << true << 0 << unknown << "HTTPS://api.veltro.example/x" << true;
    QTest::newRow("other error") << true << 0 << int(QNetworkReply::SslHandshakeFailedError) << https << false;
    QTest::newRow("plain http") << true << 0 << unknown << "http://api.veltro.example/x" << false;
    QTest::newRow("last retry") << true << httpRequest::kMaxHttpRetries - 1 << unknown << https << true;
    QTest::newRow("retries used up") << true << httpRequest::kMaxHttpRetries << unknown << https << false;
}

void TestHttpRequest::fallbackRule()
{
    QFETCH(bool, allowed);
    QFETCH(int, retries);
    QFETCH(int, error);
    QFETCH(QString, url);
    QFETCH(bool, retry);

    GlobalConfig().setValue(QStringLiteral("allow_http_fallback"), allowed ? QStringLiteral("1") : QStringLiteral("0"));
    httpRequest::setHttpRetryCountForTesting(retries);
    QCOMPARE(httpRequest::mayRetryOverHttp(error, url), retry);
    httpRequest::setHttpRetryCountForTesting(0);
    GlobalConfig().setValue(QStringLiteral("allow_http_fallback"), QStringLiteral("0"));
}

void TestHttpRequest::hostAfterFallback()
{
    GlobalConfig().setValue(QStringLiteral("api_host"), QStringLiteral("api.veltro.example"));
    QCOMPARE(httpRequest::getHost(), QStringLiteral("https://api.veltro.example"));
    // After a retry the API host stays on http for the rest of the run.
    httpRequest::setHttpRetryCountForTesting(1);
    QCOMPARE(httpRequest::getHost(), QStringLiteral("http://api.veltro.example"));
    httpRequest::setHttpRetryCountForTesting(0);
    GlobalConfig().setValue(QStringLiteral("api_host"), m_service.baseUrl());
}

QTEST_GUILESS_MAIN(TestHttpRequest)
#include "tst_httprequest.moc"
