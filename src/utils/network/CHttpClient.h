#pragma once

#include "utils/network/CHttpTransfer.h"

#include <QByteArrayList>
#include <QList>
#include <QMap>
#include <QNetworkCookie>
#include <QNetworkRequest>
#include <QObject>
#include <QString>

class QNetworkReply;
class QUrl;

// The transport under every call of the service's API. One client sends for
// one request object: a form POST or a multipart upload, with the stored
// cookies, and hands the finished reply back through requestCommit_signal.
// Cookies are kept per host, in memory and in the table "tq_cookies": what a
// successful reply sets replaces the cookie of that name (an expired one
// removes it); the others stay until the service changes them.
// Clients are made through a process-wide pool that numbers them; a client
// lives on the thread that made it, its send on the service's network lane
// (CHttpTransfer), so that no reply's headers are read on the client's
// thread. Whatever the service does, a reply ends: its body is bounded as it
// arrives, an upload the server takes in slower than a floor over a window
// ends and the reply has a deadline; a reply given up for any of these
// finishes as an aborted one (abortReason says why).
class CHttpClient : public QObject
{
    Q_OBJECT

public:
    // Every send but an upload gives up after this long without any bytes
    // moving.
    static constexpr int kDefaultTransferTimeoutMs = 30000;
    // A reply body beyond this is aborted as it arrives (or on its header
    // when that announces more).
    static constexpr qint64 kMaxReplyBytes = 16 * 1024 * 1024;
    // Every send fails when its whole reply is not in within this long. An
    // upload has no deadline while its bytes move; its reply's deadline
    // starts when the server has acknowledged the last byte (where the
    // system shows the server's side of the connection), or else when the
    // last byte has been handed to the system, with the time the bytes it
    // may still hold (its send buffer, systemSendBufferBytes()) take at
    // kMinUploadBytesPerSecond on top, or at the pace the upload went when
    // that was slower, never faster than the floor.
    static constexpr int kDefaultDeadlineMs = 30000;
    static constexpr qint64 kMinUploadBytesPerSecond = 64 * 1024;
    // Until the server has taken its last byte, an upload ends when the
    // server took less than the floor over the last window (kUploadWindowMs),
    // as its acknowledgements show: the file stays with its owner, to be sent
    // again later. Where the system does not show the server's side (a proxy
    // in between), only Qt's count is seen, which moves in steps of a third
    // of the send buffer as the system takes bytes in: the upload then ends
    // when nothing was handed over for as long as one such step takes at
    // the floor (uploadStallMs(), 357 s for 4 MB), so that every line above
    // the floor completes.
    static constexpr qint64 kUploadFloorBytesPerSecond = 4 * 1024;
    static constexpr int kUploadWindowMs = 60000;
    // The most the system holds of a send, as it says (its largest send
    // buffer), or 4 MB when it does not.
    static qint64 systemSendBufferBytes();
    // What Qt reads ahead of the client taking it.
    static constexpr qint64 kReadAheadBytes = 1024 * 1024;
    // The cookies kept for a host (its newest), and the most one may hold
    // (name and value).
    static constexpr int kMaxCookiesPerHost = 50;
    static constexpr int kMaxCookieBytes = 4096;

    ~CHttpClient() override;

    // A new client without parent, registered in the pool under the next id
    // (2, 3, ... never reused). Its owner deletes it after removeFromPool.
    static CHttpClient *createClient();
    static void removeFromPool(int id);
    // How many clients are registered (leak checks).
    static int poolSize();

    // "key=value" pairs joined by "&", in key order; keys and values are
    // percent-encoded so that "&", "=", "+" and spaces arrive as sent.
    static QString buildQueryString(const QMap<QString, QString> &params);

    static void setTransferTimeout(int milliseconds);
    static int transferTimeout();
    // Tests only: the whole-request deadline; 0 or less restores the default.
    static void setDeadlineForTesting(int milliseconds);
    static int deadline();
    // Tests only: the slowest line an upload's held bytes are given time
    // for; 0 or less restores kMinUploadBytesPerSecond.
    static void setMinUploadRateForTesting(qint64 bytesPerSecond);
    static qint64 minUploadBytesPerSecond();
    // Tests only: an upload's floor and window; 0 or less restores the
    // defaults.
    static void setUploadFloorForTesting(qint64 bytesPerSecond, int windowMs);
    static qint64 uploadFloorBytesPerSecond();
    // The window over which the server's progress is judged.
    static int uploadWindowMs();
    // How long Qt's count of an upload may stand still where the server's
    // side is unseen.
    static int uploadStallMs();

    int poolId() const;
    // Why this client gave up the reply of its last send before it finished
    // (too large, too late); empty when it did not.
    QString abortReason() const { return m_abortReason; }
    // The body of the last reply, read as it arrived (empty when given up);
    // the client keeps nothing of it. Receivers of requestCommit_signal take
    // it here, not from the reply.
    QByteArray takeBody();

    void post(const QString &url, const QMap<QString, QString> &params);
    // Multipart form: one part per existing, non-empty file (field name ->
    // local path, named by its file name only), then one text part per
    // parameter, each group in key order.
    void postWithFile(const QString &url, const QMap<QString, QString> &params,
                      const QMap<QString, QString> &files);
    void get(const QString &url, const QMap<QString, QString> &params);

    static QString getUserAgent();
    static QString getMimeType(const QString &path);

    static QList<QNetworkCookie> loadCookiesFromDb(const QString &host);
    // Tests only: every host's cookies forgotten, in memory and stored, so
    // that a test starts from none whatever an earlier one left.
    static void forgetCookiesForTesting();

    // As the application's quit begins (its aboutToQuit, or its end when
    // that never came): no upload starts any more, and those under way end
    // on the service's lane before this returns (CHttpTransfer::endUploads).
    // Tied to the application by the first client.
    static void endUploads();
    static void saveCookiesToDb(const QString &host, const QList<QNetworkCookie> &cookies);

signals:
    // `reply` stands for the finished reply on this client's thread (its
    // request, error, status and headers); it goes once the signal returns.
    void requestCommit_signal(QNetworkReply *reply, int indexInPool);

private:
    CHttpClient();

    void setRequestHeaders();
    void setRequestCookies(const QUrl &url);
    void saveReplyCookies(const QString &host, const QList<QNetworkCookie> &setByReply, int beyond);
    void prepareRequest(const QUrl &url);

private slots:
    // The transfer's outcome waits to be taken.
    void takeOutcomes();

private:
    QNetworkRequest m_request;
    // Lives on the service's network lane; deleted there (deleteOnLane).
    CHttpTransfer *m_transfer = nullptr;
    QString m_abortReason;
    QByteArrayList m_pieces; // the last reply's body, joined once taken
    int m_poolId = 0;
};
