#pragma once

#include <QByteArrayList>
#include <QElapsedTimer>
#include <QList>
#include <QMap>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <deque>
#include <memory>
#include <utility>

class CBoundedInflater;
class QNetworkReply;
class QUrl;

// The transport under every call of the service's API. One client sends for
// one request object: a form POST or a multipart upload, with the stored
// cookies, and hands the finished reply back through requestCommit_signal.
// Cookies are kept per host, in memory and in the table "tq_cookies": what a
// successful reply sets replaces the cookie of that name (an expired one
// removes it); the others stay until the service changes them.
// Clients are made through a process-wide pool that numbers them; a client
// lives on the thread that made it. Whatever the service does, a reply ends:
// its body is bounded as it arrives, an upload that moves less than a floor
// over a window ends and the reply has a deadline; a reply given up for any
// of these finishes as an aborted one (abortReason says why).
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
    // starts when the last byte has been handed to the system, with the time
    // the bytes the system may still hold (its send buffer,
    // systemSendBufferBytes()) take at kMinUploadBytesPerSecond on top, or at
    // the pace the upload went when that was slower.
    static constexpr int kDefaultDeadlineMs = 30000;
    static constexpr qint64 kMinUploadBytesPerSecond = 64 * 1024;
    // Until its last byte has been handed over, an upload ends when less than
    // the floor went over the last window: the file stays with its owner, to
    // be sent again later. The system takes bytes in as a third of its send
    // buffer has left, so bytes are seen to move only in steps that far
    // apart: the window is long enough for two such steps of a line at
    // kUploadWindowPaceFactor times the floor (32 KB/s; for 4 MB, 85 s), and
    // never shorter than kUploadWindowMs.
    static constexpr qint64 kUploadFloorBytesPerSecond = 4 * 1024;
    static constexpr int kUploadWindowMs = 60000;
    static constexpr int kUploadWindowPaceFactor = 8;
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
    // Tests only: an upload's floor and shortest window; 0 or less restores
    // the defaults.
    static void setUploadFloorForTesting(qint64 bytesPerSecond, int windowMs);
    static qint64 uploadFloorBytesPerSecond();
    // The window over which an upload's floor is judged.
    static int uploadWindowMs();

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
    static void saveCookiesToDb(const QString &host, const QList<QNetworkCookie> &cookies);

signals:
    void requestCommit_signal(QNetworkReply *reply, int indexInPool);

private slots:
    void serviceRequestFinished(QNetworkReply *reply);

private:
    CHttpClient();

    void setRequestHeaders();
    void setRequestCookies(const QUrl &url);
    void saveReplyCookies(QNetworkReply *reply);
    void prepareRequest(const QUrl &url);
    // Bounds the reply of a send that uploads `uploadBytes`: its size as it
    // arrives, and its whole time.
    void guard(QNetworkReply *reply, qint64 uploadBytes);
    void collect(QNetworkReply *reply);
    // Adds arrived bytes to the body, as a piece of its own or onto the last.
    void keep(const QByteArray &bytes);
    void keep(const char *data, int size);
    bool fitsLastPiece(int size) const;
    void checkSize(QNetworkReply *reply, qint64 bytes, bool announced);
    void checkUploadFloor();
    void giveUp(QNetworkReply *reply, const QString &reason);

    QPointer<QNetworkReply> m_lastReply;
    QNetworkRequest m_request;
    QNetworkAccessManager m_manager;
    QTimer m_deadline;
    QTimer m_uploadFloorCheck; // judges an upload's floor
    QElapsedTimer m_uploadClock;
    // What the upload had handed over when (ms on m_uploadClock), back to
    // the last one before its window.
    std::deque<std::pair<qint64, qint64>> m_uploadSent;
    int m_uploadWindowMs = 0;
    qint64 m_halfSentAtMs = -1; // when half the upload was handed over
    qint64 m_halfSentBytes = 0;
    QString m_abortReason;
    // The body as it arrived, in pieces joined once it is taken. Grown in
    // one block it would be copied whole whenever it outgrew its room: for a
    // body near the limit, megabytes of fresh memory written in one go on
    // the thread that reads it (mostly the GUI thread). A body whose length
    // was announced is one piece, made room for at the headers.
    QByteArrayList m_pieces;
    qint64 m_bodySize = 0;
    // Reads smaller than this are gathered onto the last piece.
    static constexpr int kPieceBytes = 256 * 1024;
    // Unpacks a packed reply as it arrives; none for a plain one.
    std::unique_ptr<CBoundedInflater> m_inflater;
    int m_poolId = 0;
};
