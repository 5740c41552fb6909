#pragma once

#include <QHostAddress>
#include <QList>

#include <chrono>
#include <deque>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

struct nlmsghdr;

// What the system says of the TCP connection that carries an upload: the
// bytes the server has acknowledged on it, and those the system still holds
// for it (unsent or unacknowledged). Qt's count of an upload moves only as
// the system takes bytes in, in steps of a third of a send buffer that grows
// to megabytes; the server's acknowledgements move with the line itself.
//
// Qt names no reply's socket, so the connection is found by what the system
// says of the process's connections to the server: the upload goes on a
// connection of its own, opened after it was sent (a manager of its own),
// so it is one that was not there before and that no other upload of the
// process follows. Once one such connection alone is open (claimOpened), or
// alone has taken in about what Qt says it handed over, it is followed as
// the upload's. Uploads to one server open their connections one after
// another for that reason (CHttpTransfer), each once the one before it
// follows its own: sent together, two that hold the same bytes (a whole file
// each in the system's buffers) would never tell theirs apart. Until one alone fits (an
// upload whose turn ran out before its connection was known, another
// connection to the server opened meanwhile), the upload is on one of those
// connections, so it moved no more than all of them together did: that sum
// is what it is judged by, and when none of them took the floor, neither did
// the upload. Another upload's progress is never counted as this one's
// alone.
//
// Asked of each of the process's sockets through a descriptor of the look's
// own, taken through the process's handle (the number another thread owns is
// only named, never used), or where the system does not allow that, of the
// system's table of connections (which costs tens of milliseconds a look,
// however few connections there are). One look serves every upload that asks
// within kSnapshotMs, so that the cost of looking does not grow with the
// number of uploads; and a look asks no more than its name of a socket it
// has learnt carries nothing for an upload (another kind, one that listens,
// a connection to a port no upload's server has), as long as it lives. Used on one thread at a
// time; the connections followed and the last look are shared by all
// uploads under a lock.
class CTcpSendProgress
{
public:
    struct Sample
    {
        // true: one connection is known as the upload's, and the figures
        // are its own.
        bool found = false;
        // true (found false): the figures are of every connection the
        // upload may be on: `acknowledged` has moved at least as much as
        // the upload's own count, and it holds at least `held` (the least
        // any of them holds).
        bool bounded = false;
        // true (neither found nor bounded): the look was taken before Qt's
        // last count, and told nothing; the next one will.
        bool early = false;
        qint64 acknowledged = 0;    // since it was sent, the connections it went on together
        qint64 held = 0;            // unsent or unacknowledged now
        qint64 sendBufferBytes = 0; // the connection's send buffer (found only)
    };

    // A look at the system's connections serves uploads that ask this soon
    // after it: the shortest time between two looks of one upload.
    static constexpr int kSnapshotMs = 100;

    // The process's sockets now (their inodes): taken just before the
    // upload is sent, they are the connections that are not its own.
    static std::unordered_set<quint64> socketsNow();

    CTcpSendProgress(const QList<QHostAddress> &addresses, quint16 port, std::unordered_set<quint64> before);
    ~CTcpSendProgress();
    CTcpSendProgress(const CTcpSendProgress &) = delete;
    CTcpSendProgress &operator=(const CTcpSendProgress &) = delete;

    // `handed`: what Qt says it handed over of the upload's body. A
    // connection that ends takes its count with it (what it was acknowledged
    // stays counted); Qt may send the upload again on another one, which is
    // then found as the first was. `fresh`: from a look taken since Qt's
    // count was first seen, so that a connection not yet known is found at
    // once rather than at the next shared look, and what a connection still
    // holds is what it holds of every byte counted.
    Sample sample(qint64 handed, bool fresh = false);
    // Follows the upload's connection from its opening, before its TLS is
    // up or Qt has handed anything over: the one connection to the server
    // that was not there before the upload and that no upload follows.
    // True once one is followed. Asks only the sockets the process has made
    // since, each of its own; false where the system does not let the
    // process take its own sockets, or while two such connections are open.
    // One of another kind opened to the server in the same moment is let go
    // (sample) once the upload has handed over more than it holds.
    bool claimOpened();

    using Clock = std::chrono::steady_clock;
    // One of the process's TCP connections as the system showed it.
    struct Connection
    {
        quint64 inode = 0;
        QHostAddress peer; // as the system names it (an IPv4 one may show mapped)
        quint16 peerPort = 0;
        qint64 acknowledged = 0; // over the connection's life
        qint64 held = 0;
        qint64 sendBufferBytes = 0;
    };
    // What one look showed, and when it began.
    struct Look
    {
        Clock::time_point at;
        std::vector<Connection> connections;
    };

private:
    // The last look if it began at `since` or later, else a new one.
    static std::shared_ptr<const Look> lookSince(Clock::time_point since);
    static std::vector<Connection> lookNow();
    // The process's connections, each asked of its own socket (but those
    // in `skip`, unasked); false where the system does not let the process
    // take its own sockets.
    static bool lookAtOwnSockets(std::vector<Connection> *found, const std::unordered_set<quint64> *skip = nullptr);
    // The process's connections of one address family.
    static void addConnections(int diag, int family, const std::unordered_set<quint64> &own,
                               std::vector<nlmsghdr> *room, std::vector<Connection> *found);
    bool isServer(const Connection &connection) const;
    // Whether `connection` holds or has passed on about `handed`.
    static bool fits(const Connection &connection, qint64 handed);
    // Of the look's connections, those the upload may be on: to the server,
    // new since it was sent, followed by no other upload, and holding or
    // having passed on about what Qt handed over. When that is one alone, it
    // is followed from then on and `*claimed` is its index.
    std::vector<Connection> mayBeOn(const std::vector<Connection> &connections, qint64 handed, int *claimed);
    void release();

    QList<QHostAddress> m_addresses;
    quint16 m_port;
    std::unordered_set<quint64> m_before;
    quint64 m_followed = 0;             // the inode of the connection followed; 0: none
    qint64 m_followedAcknowledged = 0;  // its count when last seen
    qint64 m_acknowledged = 0;
    // Until one is followed: the connections it may be on, with their
    // counts when last seen.
    std::unordered_map<quint64, qint64> m_candidates;
    // What Qt had handed over, and when each count was first seen: only
    // the last count seen before a look began is weighed against it.
    std::deque<std::pair<Clock::time_point, qint64>> m_handedSeen;
};
