#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QString>
#include <QUrlQuery>

#include <functional>
#include <mutex>

class QThread;
class StandInListener;

// A local stand-in of the tutoring service: a small HTTP/1.1 server on
// 127.0.0.1 that runs on its own thread, parses form and multipart bodies,
// records every request and answers with scripted or fixture replies.
class StandInService : public QObject
{
    Q_OBJECT

public:
    using Header = QPair<QByteArray, QByteArray>;

    struct Part
    {
        QByteArray name;
        QByteArray fileName; // empty for a text part
        QByteArray contentType;
        QByteArray data;
        QList<Header> headers;
    };

    struct Request
    {
        QByteArray method;
        QString path;     // decoded path without the query
        QUrlQuery query;
        QList<Header> headers;
        QByteArray body;
        QList<QPair<QString, QString>> form; // form fields in the order sent
        QList<Part> parts;                   // multipart parts in the order sent
        // The address a kept upload's file got here (keepUploads()); empty
        // for any other request.
        QString keptAddress;

        QByteArray header(const QByteArray &name) const; // case-insensitive, first match
        QString formValue(const QString &key) const;
        QStringList formKeys() const;
    };

    struct Reply
    {
        int status = 200;
        QByteArray body;
        QList<Header> headers;       // extra headers, e.g. Set-Cookie
        QByteArray contentType = "application/json;charset=UTF-8";
        int delayMs = 0;             // wait before answering
        bool drop = false;           // close the connection without answering
        int dropAfterBytes = -1;     // send headers and this many body bytes, then close
        int stallAfterBytes = -1;    // send headers and this many body bytes, then go silent
        bool gzip = false;           // gzip the body and say so
        qint64 announcedLength = -1; // the Content-Length sent, true or not; -1: the body's own
        bool endless = false;        // the body again and again without end (chunked unless a length is announced)
        bool unpaced = false;        // endless as fast as the client takes it, not at a link's pace
        bool chunked = false;        // the body in chunks of 64 KB, without a length
        int trickleMs = 0;           // the body one byte every this many ms

        static Reply json(const QJsonObject &object, int status = 200);
        // The service's reply envelope: {"statusCode", "errorMsg", "returnResult"}.
        static Reply ok(const QJsonObject &returnResult = QJsonObject());
        static Reply failure(int statusCode, const QString &errorMsg);
        static Reply raw(const QByteArray &body, int status = 200, const QByteArray &contentType = "text/plain");
    };

    using Handler = std::function<Reply(const Request &)>;

    // A gzip stream of `size` zero bytes: a few hundred bytes a megabyte,
    // for bodies that unpack to far more than they take.
    static QByteArray packedZeros(qint64 size);
    // `data` as one gzip stream.
    static QByteArray gzipped(const QByteArray &data);

    explicit StandInService(QObject *parent = nullptr);
    ~StandInService() override;

    // Listens on 127.0.0.1; port 0 picks a free port.
    bool listen(quint16 port = 0);
    quint16 port() const;
    QString baseUrl() const; // "http://127.0.0.1:<port>"

    // Replies for a path (with or without the leading "/"). A queued reply is
    // used once, before the handler or the standing reply of that path.
    void setReply(const QString &path, const Reply &reply);
    void queueReply(const QString &path, const Reply &reply);
    void setHandler(const QString &path, const Handler &handler);
    // Every file uploaded to `path` gets an address of its own where the
    // service then serves it, as the real service does (its fixture gives
    // every upload one address). The reply is the path's fixture reply with
    // that address as "file_url" (and a "storeKey" of its own, or the one the
    // upload named, when the fixture has one); a request to `path` without a
    // file is answered as before. A reply scripted for the path (queued,
    // handler or standing) answers instead and keeps nothing; clearReplies()
    // leaves the kept uploads and their files, as the service keeps them.
    void keepUploads(const QString &path);
    // `path` answers a "storeKey" of a kept upload with its "file_url" (below
    // a scripted reply, as kept uploads are).
    void answerStoreKeys(const QString &path);
    // keepUploads for every upload endpoint of the client, and its store-key
    // look-up: the service as a class meets it.
    void keepClientUploads();
    // The addresses the files uploaded to `path` got, in the order they came
    // (each request's keptAddress).
    QStringList keptAddresses(const QString &path) const;
    void clearReplies();
    // While held, the replies to `path` wait (their requests recorded) until
    // released: what a client shows while a call is on its way can be seen
    // however fast the answer would have come.
    void holdReplies(const QString &path);
    void releaseReplies(const QString &path);
    bool repliesHeld(const QString &path) const;

    // A folder that mirrors URL paths: "<dir>/biz_mv/edu/user/loginCheck.json"
    // answers POST /biz_mv/edu/user/loginCheck; any other file answers a GET of
    // its path as it is. "<path>@<field>=<value>.json" answers only requests
    // whose form has that field value. In ".json" files "${base}" becomes this
    // server's address and "${day+N}" the date N days from today (yyyy-MM-dd).
    void setFixtureRoot(const QString &dir);
    static QString defaultFixtureRoot();

    QList<Request> requests() const;
    QList<Request> requestsTo(const QString &path) const;
    void clearRequests();
    // Spins the caller's event loop until `count` requests arrived in all.
    bool waitForRequests(int count, int timeoutMs = 5000) const;
    // Bytes handed to clients' connections so far, headers included: what a
    // client let come before it stopped an endless reply.
    qint64 bytesSent() const;
    // Its connections count here, on the server thread.
    void countSent(qint64 bytes);

    // Called on the server thread; answers one request.
    Reply answer(const Request &request);
    // The real-time tokens: with a secret set, a course-detail reply carries
    // the asking user's tokens, issued under the secret the media channel and
    // the message service check them with (rtsdk/MediaToken.h): "dynamic_key"
    // for the schedule's media channel and "rtm_token" for the message login
    // "<user>_rtm". Only when the request's "userToken" is one this service
    // handed out at the sign-in of the user its "userID" names (see
    // signedInUser()), and only through that user's own path: a teacher's
    // sign-in through the lecturer's course detail, a student's through the
    // student's, and his only for a schedule whose class lists him
    // (enrolled()). Otherwise none, so no one gets another's token, nor one
    // for number 0. A student's course detail that nothing else answers
    // says only that. Empty: replies as they are.
    void setMediaTokenSecret(const QByteArray &secret);
    // Tokens of an entry (rtsdk::TokenEntries counted in `folder`): each
    // course detail that carries a user's tokens is his next entry, and the
    // channels that count in the same folder refuse his earlier tokens, as
    // a service does whose tokens last one class entry. Empty: the same
    // tokens at every entry.
    void issueTokensPerEntry(const QString &folder);
    // Students' sign-ins: a sign-in from the student side ("fromStudentPoint"
    // 1) with a student's phone (studentPhone()) and his own password
    // (studentPassword() of this secret) signs him in with a token of his
    // own; a wrong password (another student's too), or the phone of an
    // account of the fixtures, is refused as a wrong password. Empty: every
    // student sign-in is refused. The fixtures' sign-ins are the teachers'.
    void setStudentSecret(const QString &secret);
    // A student's own password under the students' secret of a run: no
    // student's password tells another's. Empty for an empty secret.
    static QString studentPassword(const QString &secret, qint64 userId);
    // The environment variable that gives the programs of a run (the
    // stand-in program, the simulated class) the students' secret.
    static constexpr const char *kStudentSecretVariable = "VELTRO_STUDENT_SECRET";
    // Whether the class of the schedule lists the user (a participant or a
    // bystander of the course detail the lecturer's path answers for it now:
    // its handler, standing reply or fixture).
    bool enrolled(const QString &courseScheduleId, qint64 userId);
    // The phone a student signs in with: "138" and his number in 8 digits.
    static QString studentPhone(qint64 userId);
    // The user whose sign-in handed out `userToken`: one answered here (the
    // fixtures', a queued or scripted reply, a student's), or one of the
    // fixture folder's sign-in replies, which hand out the same token each
    // time; 0 for none.
    qint64 signedInUser(const QString &userToken) const;
    // `reply` to `request` as sent: a sign-in's token remembered for its
    // user, a course detail's media token put in.
    Reply asSent(const Request &request, Reply reply);

    // A ".json" fixture's text with "${base}" and "${day+N}" filled in.
    static QByteArray expandFixture(const QByteArray &text, const QString &baseUrl);

signals:
    void requestReceived(const QString &path);
    void repliesReleased(const QString &path);

private:
    static QString normalise(const QString &path);
    // The path of the `number`th kept upload (from 1) with that suffix:
    // "/files/uploads/<run>-<number>.<suffix>", where <run> differs from one
    // stand-in to the next, as a real service never gives an address twice.
    QString keptUploadPath(int number, const QString &suffix) const;
    // The reply to a kept upload, whose file got `request.keptAddress`.
    Reply keptUploadReply(const Request &request, int number, const QString &fixtureRoot);
    Reply storeKeyReply(const Request &request) const;
    // The fixture folder's answer to the request, or 404.
    Reply fixtureReply(const Request &request, const QString &fixtureRoot) const;
    static QStringList fixtureCandidates(const QString &base, const Request &request);
    // A student's sign-in (see setStudentSecret()).
    Reply studentSignIn(const Request &request, const QString &fixtureRoot);
    struct SignIn
    {
        QString token;
        qint64 user = 0;
        bool student = false; // a student's account (user_type 1)
    };
    // What a successful sign-in reply hands out (user 0 if none).
    static SignIn signInOf(const QByteArray &replyBody);
    SignIn signInFor(const QString &userToken) const;
    // The fixture folder's successful sign-in replies, by their tokens.
    static QHash<QString, SignIn> fixtureSignIns(const QString &fixtureRoot);

    QThread *m_thread = nullptr;
    StandInListener *m_listener = nullptr;
    quint16 m_port = 0;
    // std::mutex rather than QMutex: ThreadSanitizer sees it.
    mutable std::mutex m_mutex;
    QList<Request> m_requests;
    QHash<QString, QList<Reply>> m_queued;
    QHash<QString, Reply> m_standing;
    QHash<QString, Handler> m_handlers;
    QSet<QString> m_held;
    QString m_fixtureRoot;
    enum class Kept { None, Uploads, StoreKeys };
    QHash<QString, Kept> m_kept;       // by path
    QHash<QString, Reply> m_keptFiles; // by the path of a kept upload's address
    int m_uploadsKept = 0; // numbers the kept uploads' addresses
    const QString m_runTag; // makes them differ from another run's
    qint64 m_bytesSent = 0;
    QHash<QString, QString> m_uploadKeys; // store key -> address
    QByteArray m_mediaSecret;
    QString m_tokenEntries;
    QString m_studentSecret;
    QHash<QString, SignIn> m_signIns; // by the token handed out
};
