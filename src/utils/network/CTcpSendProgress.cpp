#include "utils/network/CTcpSendProgress.h"

#include <algorithm>
#include <cstdio>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <mutex>
#include <unordered_map>

#include <dirent.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <linux/sock_diag.h>
#include <linux/sockios.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// What Qt itself may hold of an upload beside the system: it hands a
// socket more only while that keeps under 32 KB, at most 16 KB at a time.
constexpr qint64 kQtHeldBytes = 64 * 1024;

// The TCP states of a connection that may carry an upload: established or
// on its way there or out. Listening sockets, the server side's half-open
// requests and closed connections (time-wait) are nobody's upload; the
// system skips them before it describes them.
constexpr unsigned kCarryingStates = (1u << 1)     // ESTABLISHED
                                     | (1u << 2)   // SYN_SENT
                                     | (1u << 4)   // FIN_WAIT1
                                     | (1u << 5)   // FIN_WAIT2
                                     | (1u << 8)   // CLOSE_WAIT
                                     | (1u << 9)   // LAST_ACK
                                     | (1u << 11); // CLOSING
constexpr unsigned kListening = 10;

// Shared by all uploads: the connections some upload follows, so that two
// sent at once never follow the same one, the last look, and the servers'
// ports that looks are for.
struct Shared
{
    std::mutex mutex;
    std::unordered_set<quint64> followed;                 // under mutex
    std::shared_ptr<const CTcpSendProgress::Look> look; // under mutex
    std::unordered_multiset<quint16> ports;               // under mutex
};

// What a look learnt of a socket that stays so while it lives: that it
// carries nothing to look at (another kind of socket, or one that listens),
// or the other end of its connection. A look asks no more of a socket whose
// other end is none of the servers looked for: the process's connections
// elsewhere cost a look a name each, not a descriptor and five questions.
struct KnownSocket
{
    bool carries = false;
    QHostAddress peer;
    quint16 peerPort = 0;
};

struct KnownSockets
{
    std::mutex mutex; // held through a look
    std::unordered_map<quint64, KnownSocket> byInode;
};

KnownSockets &knownSockets()
{
    static KnownSockets instance;
    return instance;
}

Shared &shared()
{
    static Shared instance;
    return instance;
}

} // namespace

CTcpSendProgress::CTcpSendProgress(const QList<QHostAddress> &addresses, quint16 port, std::unordered_set<quint64> before)
    : m_addresses(addresses)
    , m_port(port)
    , m_before(std::move(before))
{
    Shared &all = shared();
    std::lock_guard<std::mutex> lock(all.mutex);
    // The last look left this server's connections out.
    if (all.ports.count(m_port) == 0)
        all.look.reset();
    all.ports.insert(m_port);
}

CTcpSendProgress::~CTcpSendProgress()
{
    release();
    Shared &all = shared();
    std::lock_guard<std::mutex> lock(all.mutex);
    all.ports.erase(all.ports.find(m_port));
}

void CTcpSendProgress::release()
{
    if (m_followed == 0)
        return;
    {
        Shared &all = shared();
        std::lock_guard<std::mutex> lock(all.mutex);
        all.followed.erase(m_followed);
    }
    m_followed = 0;
    m_followedAcknowledged = 0;
}

bool CTcpSendProgress::isServer(const Connection &connection) const
{
    if (connection.peerPort != m_port)
        return false;
    // An IPv4 server reached over an IPv6 socket shows as ::ffff:a.b.c.d.
    bool mapped = false;
    const QHostAddress v4(connection.peer.toIPv4Address(&mapped));
    return std::any_of(m_addresses.cbegin(), m_addresses.cend(), [&](const QHostAddress &known) {
        return known.isEqual(connection.peer, QHostAddress::TolerantConversion) || (mapped && known == v4);
    });
}

std::shared_ptr<const CTcpSendProgress::Look> CTcpSendProgress::lookSince(Clock::time_point since)
{
    Shared &all = shared();
    {
        std::lock_guard<std::mutex> lock(all.mutex);
        if (all.look && all.look->at >= since)
            return all.look;
    }
    auto look = std::make_shared<Look>();
    look->at = Clock::now();
    look->connections = lookNow();
    std::lock_guard<std::mutex> lock(all.mutex);
    if (!all.look || all.look->at < look->at)
        all.look = look;
    return look;
}

CTcpSendProgress::Sample CTcpSendProgress::sample(qint64 handed, bool fresh)
{
    Sample sample;
    sample.acknowledged = m_acknowledged;
    if (m_addresses.isEmpty())
        return sample;
    const Clock::time_point now = Clock::now();
    // (A count that went back: Qt sends the upload again, from its start.)
    if (!m_handedSeen.empty() && handed < m_handedSeen.back().second)
        m_handedSeen.clear();
    if (m_handedSeen.empty() || handed > m_handedSeen.back().second)
        m_handedSeen.emplace_back(now, handed);
    Clock::time_point since = now - std::chrono::milliseconds(kSnapshotMs);
    if (fresh)
        since = std::max(since, m_handedSeen.back().first);
    const std::shared_ptr<const Look> look = lookSince(since);

    // A connection is weighed against what Qt had handed over when the look
    // began: a look shows every byte handed over before it, and none after.
    // (Looking again for every upload whose count moved would cost a look
    // per upload.)
    while (m_handedSeen.size() > 1 && m_handedSeen[1].first <= look->at)
        m_handedSeen.pop_front();
    const qint64 handedAtLook = m_handedSeen.front().first <= look->at ? m_handedSeen.front().second : 0;
    if (m_followed != 0) {
        const auto it = std::find_if(look->connections.cbegin(), look->connections.cend(),
                                     [this](const Connection &connection) { return connection.inode == m_followed; });
        // One that took in much less than Qt handed over carries another's:
        // followed from its opening, before anything was handed over, it
        // was another's opened in the same moment.
        if (it != look->connections.cend() && fits(*it, handedAtLook)) {
            m_acknowledged += std::max<qint64>(0, it->acknowledged - m_followedAcknowledged);
            m_followedAcknowledged = it->acknowledged;
            sample.found = true;
            sample.acknowledged = m_acknowledged;
            sample.held = it->held;
            sample.sendBufferBytes = it->sendBufferBytes;
            return sample;
        }
        release(); // ended (Qt may send again on another), or another's
    }
    int claimed = -1;
    const std::vector<Connection> candidates = mayBeOn(look->connections, handedAtLook, &claimed);
    if (claimed >= 0) {
        const Connection &own = candidates[size_t(claimed)];
        // What it took while it was one of several is counted already.
        const auto counted = m_candidates.find(own.inode);
        m_followedAcknowledged = counted != m_candidates.cend() ? counted->second : 0;
        m_candidates.clear();
        m_acknowledged += std::max<qint64>(0, own.acknowledged - m_followedAcknowledged);
        m_followedAcknowledged = own.acknowledged;
        sample.found = true;
        sample.acknowledged = m_acknowledged;
        sample.held = own.held;
        sample.sendBufferBytes = own.sendBufferBytes;
        return sample;
    }
    if (candidates.empty()) {
        // None fits: its own is not up yet or has ended, or the system does
        // not show the server's side at all; or the look began before Qt
        // handed over its last bytes, and the next tells.
        m_candidates.clear();
        sample.early = handed > 0 && look->at < m_handedSeen.back().first;
        return sample;
    }
    // It is on one of these: it moved no more than all of them did, and it
    // holds no less than the one that holds least.
    std::unordered_map<quint64, qint64> seen;
    sample.held = candidates.front().held;
    for (const Connection &connection : candidates) {
        const auto before = m_candidates.find(connection.inode);
        m_acknowledged += std::max<qint64>(0, connection.acknowledged - (before != m_candidates.cend() ? before->second : 0));
        sample.held = std::min(sample.held, connection.held);
        seen.emplace(connection.inode, connection.acknowledged);
    }
    m_candidates.swap(seen);
    sample.bounded = true;
    sample.acknowledged = m_acknowledged;
    return sample;
}

bool CTcpSendProgress::claimOpened()
{
    if (m_followed != 0)
        return true;
    std::vector<Connection> made;
    if (m_addresses.isEmpty() || !lookAtOwnSockets(&made, &m_before))
        return false;
    Shared &all = shared();
    std::lock_guard<std::mutex> lock(all.mutex);
    const Connection *own = nullptr;
    for (const Connection &connection : made) {
        if (!isServer(connection) || all.followed.count(connection.inode) != 0)
            continue;
        // Two: neither is known as the upload's yet.
        if (own)
            return false;
        own = &connection;
    }
    if (!own)
        return false;
    all.followed.insert(own->inode);
    m_followed = own->inode;
    m_followedAcknowledged = own->acknowledged;
    m_candidates.clear();
    return true;
}

bool CTcpSendProgress::fits(const Connection &connection, qint64 handed)
{
    return connection.acknowledged + connection.held + kQtHeldBytes >= handed;
}

std::vector<CTcpSendProgress::Connection> CTcpSendProgress::mayBeOn(const std::vector<Connection> &connections,
                                                                    qint64 handed, int *claimed)
{
    *claimed = -1;
    std::vector<Connection> candidates;
    Shared &all = shared();
    std::lock_guard<std::mutex> lock(all.mutex);
    for (const Connection &connection : connections) {
        if (!isServer(connection) || m_before.count(connection.inode) != 0 || all.followed.count(connection.inode) != 0)
            continue;
        // One that took in much less than Qt handed over carries another's.
        if (!fits(connection, handed))
            continue;
        candidates.push_back(connection);
    }
    // Qt hands bytes over only once its connection is up: before that,
    // another's new connection may be the only new one there is. Two that
    // fit: neither is known as this upload's.
    if (handed <= 0 || candidates.size() != 1)
        return candidates;
    all.followed.insert(candidates.front().inode);
    m_followed = candidates.front().inode;
    *claimed = 0;
    return candidates;
}

std::unordered_set<quint64> CTcpSendProgress::socketsNow()
{
    std::unordered_set<quint64> inodes;
    DIR *dir = ::opendir("/proc/self/fd");
    if (!dir)
        return inodes;
    const int own = ::dirfd(dir);
    while (const dirent *entry = ::readdir(dir)) {
        // What the name links to, "socket:[<inode>]": the descriptor itself
        // is left alone.
        char target[64];
        const ssize_t length = ::readlinkat(own, entry->d_name, target, sizeof(target) - 1);
        if (length <= 0)
            continue;
        target[length] = '\0';
        unsigned long long inode = 0;
        if (std::sscanf(target, "socket:[%llu]", &inode) == 1)
            inodes.insert(quint64(inode));
    }
    ::closedir(dir);
    return inodes;
}

std::vector<CTcpSendProgress::Connection> CTcpSendProgress::lookNow()
{
    std::vector<Connection> found;
    if (lookAtOwnSockets(&found))
        return found;
    found.clear();
    // The system's own account of every connection, asked over a socket of
    // this call's own. It walks the system's whole table of connections,
    // however few there are: tens of milliseconds of processor a look, so
    // only where the process's own sockets cannot be asked.
    const std::unordered_set<quint64> own = socketsNow();
    if (own.empty())
        return found;
    const int diag = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
    if (diag < 0)
        return found;
    // Room for the largest part of a dump the system sends.
    std::vector<nlmsghdr> room(64 * 1024 / sizeof(nlmsghdr));
    for (const int family : {AF_INET, AF_INET6})
        addConnections(diag, family, own, &room, &found);
    ::close(diag);
    return found;
}

bool CTcpSendProgress::lookAtOwnSockets(std::vector<Connection> *found, const std::unordered_set<quint64> *skip)
{
#if defined(SYS_pidfd_open) && defined(SYS_pidfd_getfd)
    // The process, as a handle its sockets can be taken through.
    static const int self = int(::syscall(SYS_pidfd_open, ::getpid(), 0));
    if (self < 0)
        return false;
    std::unordered_set<quint16> ports;
    {
        Shared &all = shared();
        std::lock_guard<std::mutex> lock(all.mutex);
        ports.insert(all.ports.cbegin(), all.ports.cend());
    }
    KnownSockets &known = knownSockets();
    std::lock_guard<std::mutex> lock(known.mutex);
    DIR *dir = ::opendir("/proc/self/fd");
    if (!dir)
        return false;
    bool asked = true;
    std::unordered_set<quint64> present;
    const int listing = ::dirfd(dir);
    while (const dirent *entry = ::readdir(dir)) {
        char target[64];
        const ssize_t length = ::readlinkat(listing, entry->d_name, target, sizeof(target) - 1);
        if (length <= 0)
            continue;
        target[length] = '\0';
        unsigned long long inode = 0;
        if (std::sscanf(target, "socket:[%llu]", &inode) != 1)
            continue;
        present.insert(quint64(inode));
        if (skip && skip->count(quint64(inode)) != 0)
            continue;
        const auto knownSocket = known.byInode.find(quint64(inode));
        if (knownSocket != known.byInode.cend()
            && (!knownSocket->second.carries || ports.count(knownSocket->second.peerPort) == 0))
            continue;
        // A descriptor of this call's own for the socket: the number another
        // thread owns is only named, and once taken, what it names is known
        // by its inode (the number may have been closed and reused since).
        const int socket = int(::syscall(SYS_pidfd_getfd, self, std::atoi(entry->d_name), 0));
        if (socket < 0) {
            if (errno == ENOSYS || errno == EPERM)
                asked = false; // not allowed here: the system's table is asked instead
            if (!asked)
                break;
            continue;
        }
        struct stat status {};
        tcp_info info {};
        socklen_t infoSize = sizeof(info);
        if (::fstat(socket, &status) != 0 || quint64(status.st_ino) != quint64(inode)) {
            ::close(socket);
            continue;
        }
        // Another kind of socket, or one that listens, carries nothing for good.
        if (::getsockopt(socket, IPPROTO_TCP, TCP_INFO, &info, &infoSize) != 0
            || infoSize < offsetof(tcp_info, tcpi_bytes_acked) + sizeof(info.tcpi_bytes_acked)
            || info.tcpi_state == kListening) {
            known.byInode[quint64(inode)] = KnownSocket();
            ::close(socket);
            continue;
        }
        Connection seen;
        seen.inode = quint64(inode);
        if (knownSocket != known.byInode.cend()) {
            seen.peer = knownSocket->second.peer;
            seen.peerPort = knownSocket->second.peerPort;
        } else {
            // Named once its connection is up (not while it is being made).
            sockaddr_storage peer {};
            socklen_t peerSize = sizeof(peer);
            const bool named = ::getpeername(socket, reinterpret_cast<sockaddr *>(&peer), &peerSize) == 0;
            if (named && peer.ss_family == AF_INET) {
                const auto *address = reinterpret_cast<const sockaddr_in *>(&peer);
                seen.peer.setAddress(ntohl(address->sin_addr.s_addr));
                seen.peerPort = ntohs(address->sin_port);
            } else if (named && peer.ss_family == AF_INET6) {
                const auto *address = reinterpret_cast<const sockaddr_in6 *>(&peer);
                seen.peer.setAddress(address->sin6_addr.s6_addr);
                seen.peerPort = ntohs(address->sin6_port);
            }
            if (seen.peerPort != 0)
                known.byInode[quint64(inode)] = KnownSocket{true, seen.peer, seen.peerPort};
        }
        int held = 0;
        int sendBuffer = 0;
        socklen_t sendBufferSize = sizeof(sendBuffer);
        const bool carrying = seen.peerPort != 0 && ports.count(seen.peerPort) != 0
                              && (kCarryingStates & (1u << info.tcpi_state)) != 0
                              && ::ioctl(socket, SIOCOUTQ, &held) == 0
                              && ::getsockopt(socket, SOL_SOCKET, SO_SNDBUF, &sendBuffer, &sendBufferSize) == 0;
        ::close(socket);
        if (!carrying)
            continue;
        // The system counts the connection's opening as one byte acknowledged.
        seen.acknowledged = std::max<qint64>(0, qint64(info.tcpi_bytes_acked) - 1);
        seen.held = held;
        seen.sendBufferBytes = sendBuffer;
        found->push_back(seen);
    }
    ::closedir(dir);
    // What is known of sockets the process has closed goes with them.
    if (asked) {
        for (auto it = known.byInode.begin(); it != known.byInode.end();)
            it = present.count(it->first) != 0 ? std::next(it) : known.byInode.erase(it);
    }
    return asked;
#else
    Q_UNUSED(found);
    Q_UNUSED(skip);
    return false;
#endif
}

void CTcpSendProgress::addConnections(int diag, int family, const std::unordered_set<quint64> &own,
                                      std::vector<nlmsghdr> *room, std::vector<Connection> *found)
{
    struct
    {
        nlmsghdr header;
        inet_diag_req_v2 request;
    } ask {};
    ask.header.nlmsg_len = sizeof(ask);
    ask.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    ask.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    ask.request.sdiag_family = quint8(family);
    ask.request.sdiag_protocol = IPPROTO_TCP;
    ask.request.idiag_ext = (1u << (INET_DIAG_INFO - 1)) | (1u << (INET_DIAG_SKMEMINFO - 1));
    ask.request.idiag_states = kCarryingStates;
    sockaddr_nl kernel {};
    kernel.nl_family = AF_NETLINK;
    if (::sendto(diag, &ask, sizeof(ask), 0, reinterpret_cast<const sockaddr *>(&kernel), sizeof(kernel)) != ssize_t(sizeof(ask)))
        return;
    char *buffer = reinterpret_cast<char *>(room->data());
    for (;;) {
        const ssize_t received = ::recv(diag, buffer, room->size() * sizeof(nlmsghdr), 0);
        if (received <= 0)
            return;
        unsigned int left = unsigned(received);
        for (auto *header = reinterpret_cast<nlmsghdr *>(buffer); NLMSG_OK(header, left); header = NLMSG_NEXT(header, left)) {
            if (header->nlmsg_type == NLMSG_DONE || header->nlmsg_type == NLMSG_ERROR)
                return;
            if (header->nlmsg_type != SOCK_DIAG_BY_FAMILY || header->nlmsg_len < NLMSG_LENGTH(sizeof(inet_diag_msg)))
                continue;
            const auto *connection = static_cast<const inet_diag_msg *>(NLMSG_DATA(header));
            if (own.count(quint64(connection->idiag_inode)) == 0)
                continue;
            Connection seen;
            seen.inode = connection->idiag_inode;
            seen.peerPort = ntohs(connection->id.idiag_dport);
            if (connection->idiag_family == AF_INET) {
                quint32 address = 0;
                std::memcpy(&address, connection->id.idiag_dst, sizeof(address));
                seen.peer.setAddress(ntohl(address));
            } else {
                quint8 address[16];
                std::memcpy(address, connection->id.idiag_dst, sizeof(address));
                seen.peer.setAddress(address);
            }
            const tcp_info *info = nullptr;
            qint64 sendBuffer = 0;
            int attributesLeft = int(header->nlmsg_len - NLMSG_LENGTH(sizeof(inet_diag_msg)));
            for (auto *attribute = reinterpret_cast<rtattr *>(const_cast<inet_diag_msg *>(connection) + 1);
                 RTA_OK(attribute, attributesLeft); attribute = RTA_NEXT(attribute, attributesLeft)) {
                const size_t size = RTA_PAYLOAD(attribute);
                if (attribute->rta_type == INET_DIAG_INFO
                    && size >= offsetof(tcp_info, tcpi_bytes_acked) + sizeof(tcp_info::tcpi_bytes_acked))
                    info = static_cast<const tcp_info *>(RTA_DATA(attribute));
                else if (attribute->rta_type == INET_DIAG_SKMEMINFO && size >= (SK_MEMINFO_SNDBUF + 1) * sizeof(quint32))
                    sendBuffer = static_cast<const quint32 *>(RTA_DATA(attribute))[SK_MEMINFO_SNDBUF];
            }
            if (!info)
                continue;
            quint64 bytesAcked = 0;
            std::memcpy(&bytesAcked, reinterpret_cast<const char *>(info) + offsetof(tcp_info, tcpi_bytes_acked), sizeof(bytesAcked));
            // The system counts the connection's opening as one byte acknowledged.
            seen.acknowledged = std::max<qint64>(0, qint64(bytesAcked) - 1);
            // Unsent or unacknowledged, as the system counts it for the connection.
            seen.held = qint64(connection->idiag_wqueue);
            seen.sendBufferBytes = sendBuffer;
            found->push_back(seen);
        }
    }
}
