#pragma once

#include <QByteArrayList>
#include <QElapsedTimer>
#include <QList>
#include <QMap>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVariant>

#include <deque>
#include <memory>
#include <mutex>
#include <unordered_set>
#include <utility>

class CBoundedInflater;
class CTcpSendProgress;
class QHttpMultiPart;

// The part of a service call that runs on the service's network lane
// (CNetworkThread::Service): the send, its bounds (the reply's size and
// deadline, an upload's floor), the body as it arrives and the cookies the
// reply sets, so that nothing of a reply is read on the caller's thread. One
// per CHttpClient, which moves it there, sends through it with calls posted
// to the lane, hears of its outcomes through `finished`, takes them with
// takeOutcomes() and lets it go with the lane's deleteOnLane().
class CHttpTransfer : public QObject
{
    Q_OBJECT

public:
    // What the caller's thread learns of a finished reply.
    struct Outcome
    {
        QNetworkRequest request;
        QUrl url;
        QNetworkAccessManager::Operation operation = QNetworkAccessManager::UnknownOperation;
        QNetworkReply::NetworkError error = QNetworkReply::NoError;
        QString errorString;
        QVariant statusCode;
        QVariant reasonPhrase;
        QVariant contentLength;
        QByteArray contentType;
        QByteArray contentEncoding; // null when the reply named none
        QString abortReason;        // why this side gave up; "" when it did not
        QByteArrayList body;        // as it arrived; empty when given up
        // The newest cookies the reply set (at most the most a host keeps),
        // and how many older ones it set beyond them.
        QList<QNetworkCookie> cookies;
        int cookiesBeyond = 0;
    };

    CHttpTransfer();
    ~CHttpTransfer() override;

    // On the lane's thread. A send replaces what the last one left.
    void post(QNetworkRequest request, const QByteArray &body);
    void get(QNetworkRequest request);
    // Multipart: one part per existing, non-empty file (field name -> local
    // path, named by its file name only), then one text part per parameter.
    void postWithFile(QNetworkRequest request, const QMap<QString, QString> &params,
                      const QMap<QString, QString> &files);

    // Any thread: the outcomes of the replies finished since the last take,
    // oldest first.
    std::deque<Outcome> takeOutcomes();

    // As the application's quit begins, so that nothing sets TLS up while
    // OpenSSL ends: any thread, no upload starts from then on (no turn
    // passes); on the lane, every upload under way ends there (its reply
    // given up, its manager and the thread Qt sends it on gone) and those
    // made ready are dropped, their files kept.
    static void stopStartingUploads();
    static void endUploads();

signals:
    // Outcomes wait to be taken.
    void finished();

private:
    void prepare();
    // Sends the upload postWithFile made ready (m_waitingRequest).
    void sendUpload();
    // Uploads to one server (no proxy between) open their connections one
    // after another: an upload waits until the one sent before it to that
    // server is known by its connection, which it is from the connection's
    // opening (before its TLS is up or it has handed anything over), or has
    // ended, or has held the turn for kTurnMs. Two that hold the same bytes,
    // opened together, would leave neither known by its own connection (see
    // CTcpSendProgress). True when this one may go now; else it goes when
    // its turn comes (passTurn of the one before).
    bool takeTurn();
    // Lets the next upload to the server go, or leaves the queue.
    void passTurn();
    // The turn is this upload's: until it passes, its connection is looked
    // for (lookForConnection) and it holds the turn for kTurnMs at most.
    void holdTurn();
    // Passes the turn once the upload follows its connection from its
    // opening (CTcpSendProgress::claimOpened), whether or not its TLS is up
    // or it has handed anything over yet.
    void lookForConnection();
    // At the quit: gives the upload up, or drops it before it was sent.
    void endUpload();
    // Bounds the reply of a send that uploads `uploadBytes`: its size as it
    // arrives, and its whole time.
    void guard(QNetworkReply *reply, qint64 uploadBytes);
    void watchUpload(QNetworkReply *reply, qint64 uploadBytes);
    void uploadProgressed(QNetworkReply *reply, qint64 sent, qint64 total);
    void checkUpload();
    // The reply's deadline once the system took the whole upload in: unless
    // the server is known to have taken all of it, with the time for what
    // the system may still hold on top.
    void startDeadlineAfterUpload(bool allTaken);
    void collect(QNetworkReply *reply);
    // Adds arrived bytes to the body, as a piece of its own or onto the last.
    void keep(const QByteArray &bytes);
    void keep(const char *data, int size);
    bool fitsLastPiece(int size) const;
    void checkSize(QNetworkReply *reply, qint64 bytes, bool announced);
    void giveUp(QNetworkReply *reply, const QString &reason);
    void replyFinished(QNetworkReply *reply);
    // This client's own manager, made on the lane on first use: each client
    // has a connection pool of its own, so a caller's slow or stalled calls
    // (a look-up the service takes seconds over, an upload on a slow line)
    // never hold the connections the others' calls wait for.
    QNetworkAccessManager *manager();
    void dropUploadManager();

    QNetworkAccessManager *m_manager = nullptr; // a child, on the lane
    // An upload made ready, until sent (its body a child until then).
    QNetworkRequest m_waitingRequest;
    QHttpMultiPart *m_waitingBody = nullptr;
    qint64 m_waitingBytes = 0;
    // The server whose turn this upload waits for or holds ("host:port");
    // empty when none.
    QString m_turnServer;
    QTimer m_turnHeld{this}; // the longest it holds the next back
    static constexpr int kTurnMs = 1000;
    // When its connection is looked for next: from a few milliseconds after
    // it was sent, each wait twice the last, at most kLastTurnLookMs.
    QTimer m_turnLook{this};
    int m_turnLookMs = 0;
    static constexpr int kFirstTurnLookMs = 2;
    static constexpr int kLastTurnLookMs = 64;
    // An upload's own manager, so that it goes on a connection of its own
    // (a child, made for each upload; its reply is its child).
    QNetworkAccessManager *m_uploadManager = nullptr;
    std::unordered_set<quint64> m_socketsBeforeUpload;
    QPointer<QNetworkReply> m_reply;
    QTimer m_deadline{this};
    QTimer m_uploadCheck{this}; // judges an upload's floor (children: they move with it)
    QElapsedTimer m_uploadClock;
    qint64 m_uploadBytes = 0;
    // The server's side of an upload, once its address is known: what it
    // acknowledged when (ms on m_uploadClock), back to the last one before
    // the window.
    std::unique_ptr<CTcpSendProgress> m_peer;
    int m_peerLookup = -1;
    std::deque<std::pair<qint64, qint64>> m_acknowledged;
    qint64 m_peerSeenSinceMs = -1;
    // Qt's count of the upload: what it handed to the system, and when that
    // last moved; when half of it was handed over.
    qint64 m_handed = 0;
    qint64 m_handedAtMs = 0;
    bool m_allHanded = false;
    qint64 m_halfHandedAtMs = -1;
    qint64 m_halfHandedBytes = 0;
    // All handed over, and one of the connections it may be on held
    // nothing since then (ms on m_uploadClock); -1: not yet.
    qint64 m_mayBeTakenSinceMs = -1;
    QString m_abortReason;
    // The body as it arrived, in pieces joined once it is taken. Grown in
    // one block it would be copied whole whenever it outgrew its room. A
    // body whose length was announced is one piece, made room for at the
    // headers.
    QByteArrayList m_pieces;
    qint64 m_bodySize = 0;
    // Reads smaller than this are gathered onto the last piece.
    static constexpr int kPieceBytes = 256 * 1024;
    // Unpacks a packed reply as it arrives; none for a plain one.
    std::unique_ptr<CBoundedInflater> m_inflater;

    // Handed to the client's thread under a std::mutex, which
    // ThreadSanitizer sees (Qt's event queue is not).
    std::mutex m_outcomesMutex;
    std::deque<Outcome> m_outcomes; // under m_outcomesMutex
};
