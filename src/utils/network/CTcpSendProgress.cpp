#include "utils/network/CTcpSendProgress.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>

#include <dirent.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <linux/sock_diag.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

bool isPeer(const sockaddr_storage &peer, const QList<QHostAddress> &addresses, quint16 port)
{
    QHostAddress address;
    quint16 peerPort = 0;
    if (peer.ss_family == AF_INET) {
        const auto &in = reinterpret_cast<const sockaddr_in &>(peer);
        address.setAddress(ntohl(in.sin_addr.s_addr));
        peerPort = ntohs(in.sin_port);
    } else if (peer.ss_family == AF_INET6) {
        const auto &in6 = reinterpret_cast<const sockaddr_in6 &>(peer);
        address.setAddress(in6.sin6_addr.s6_addr);
        peerPort = ntohs(in6.sin6_port);
    } else {
        return false;
    }
    if (peerPort != port)
        return false;
    // An IPv4 server reached over an IPv6 socket shows as ::ffff:a.b.c.d.
    bool mapped = false;
    const QHostAddress v4(address.toIPv4Address(&mapped));
    return std::any_of(addresses.cbegin(), addresses.cend(), [&](const QHostAddress &known) {
        return known.isEqual(address, QHostAddress::TolerantConversion) || (mapped && known == v4);
    });
}

// What Qt itself may hold of an upload beside the system: it hands a
// socket more only while that keeps under 32 KB, at most 16 KB at a time.
constexpr qint64 kQtHeldBytes = 64 * 1024;

// The connections some upload of the process follows, so that two sent at
// once never follow the same one.
struct Followed
{
    std::mutex mutex;
    std::unordered_set<quint64> inodes; // under mutex
};

Followed &followed()
{
    static Followed instance;
    return instance;
}

} // namespace

CTcpSendProgress::CTcpSendProgress(const QList<QHostAddress> &addresses, quint16 port, std::unordered_set<quint64> before)
    : m_addresses(addresses)
    , m_port(port)
    , m_before(std::move(before))
{
}

CTcpSendProgress::~CTcpSendProgress()
{
    release();
}

void CTcpSendProgress::release()
{
    if (m_followed == 0)
        return;
    {
        Followed &all = followed();
        std::lock_guard<std::mutex> lock(all.mutex);
        all.inodes.erase(m_followed);
    }
    m_followed = 0;
    m_followedAcknowledged = 0;
}

CTcpSendProgress::Sample CTcpSendProgress::sample(qint64 handed)
{
    Sample sample;
    if (m_addresses.isEmpty())
        return sample;
    // The system's own account of the process's connections, asked over a
    // socket of this call's own: a descriptor of another thread is never
    // touched, only named (another thread may close it and open another
    // under the same number meanwhile).
    const std::unordered_set<quint64> own = socketsNow();
    if (own.empty())
        return sample;
    const int diag = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
    if (diag < 0)
        return sample;
    std::vector<Connection> connections;
    for (const int family : {AF_INET, AF_INET6})
        addConnections(diag, family, own, &connections);
    ::close(diag);

    const Connection *carrier = nullptr;
    if (m_followed != 0) {
        const auto it = std::find_if(connections.cbegin(), connections.cend(),
                                     [this](const Connection &connection) { return connection.inode == m_followed; });
        if (it != connections.cend())
            carrier = &*it;
        else
            release(); // ended: Qt may send again on another
    }
    if (!carrier)
        carrier = claim(connections, handed);
    if (!carrier) {
        sample.acknowledged = m_acknowledged;
        return sample;
    }
    m_acknowledged += std::max<qint64>(0, carrier->acknowledged - m_followedAcknowledged);
    m_followedAcknowledged = carrier->acknowledged;
    sample.found = true;
    sample.acknowledged = m_acknowledged;
    sample.held = carrier->held;
    sample.sendBufferBytes = carrier->sendBufferBytes;
    return sample;
}

const CTcpSendProgress::Connection *CTcpSendProgress::claim(const std::vector<Connection> &connections, qint64 handed)
{
    // Qt hands bytes over only once its connection is up: before that,
    // another's new connection may be the only new one there is.
    if (handed <= 0)
        return nullptr;
    Followed &all = followed();
    std::lock_guard<std::mutex> lock(all.mutex);
    const Connection *fits = nullptr;
    for (const Connection &connection : connections) {
        if (m_before.count(connection.inode) != 0 || all.inodes.count(connection.inode) != 0)
            continue;
        // One that took in much less than Qt handed over carries another's.
        if (connection.acknowledged + connection.held + kQtHeldBytes < handed)
            continue;
        if (fits)
            return nullptr; // two fit: neither is known as this upload's
        fits = &connection;
    }
    if (!fits)
        return nullptr;
    all.inodes.insert(fits->inode);
    m_followed = fits->inode;
    m_followedAcknowledged = 0; // new since the upload was sent: all of it is the upload's
    return fits;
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

void CTcpSendProgress::addConnections(int diag, int family, const std::unordered_set<quint64> &own,
                                      std::vector<Connection> *found) const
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
    const unsigned listening = 10; // TCP_LISTEN
    ask.request.idiag_states = ~(1u << listening);
    sockaddr_nl kernel {};
    kernel.nl_family = AF_NETLINK;
    if (::sendto(diag, &ask, sizeof(ask), 0, reinterpret_cast<const sockaddr *>(&kernel), sizeof(kernel)) != ssize_t(sizeof(ask)))
        return;
    // Room for the largest part of a dump the system sends.
    std::vector<nlmsghdr> room(64 * 1024 / sizeof(nlmsghdr));
    char *buffer = reinterpret_cast<char *>(room.data());
    for (;;) {
        const ssize_t received = ::recv(diag, buffer, room.size() * sizeof(nlmsghdr), 0);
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
            sockaddr_storage peer {};
            if (connection->idiag_family == AF_INET) {
                auto &in = reinterpret_cast<sockaddr_in &>(peer);
                in.sin_family = AF_INET;
                in.sin_port = connection->id.idiag_dport;
                std::memcpy(&in.sin_addr, connection->id.idiag_dst, sizeof(in.sin_addr));
            } else {
                auto &in6 = reinterpret_cast<sockaddr_in6 &>(peer);
                in6.sin6_family = AF_INET6;
                in6.sin6_port = connection->id.idiag_dport;
                std::memcpy(&in6.sin6_addr, connection->id.idiag_dst, sizeof(in6.sin6_addr));
            }
            if (!isPeer(peer, m_addresses, m_port))
                continue;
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
            Connection seen;
            seen.inode = connection->idiag_inode;
            // The system counts the connection's opening as one byte acknowledged.
            seen.acknowledged = std::max<qint64>(0, qint64(bytesAcked) - 1);
            // Unsent or unacknowledged, as the system counts it for the connection.
            seen.held = qint64(connection->idiag_wqueue);
            seen.sendBufferBytes = sendBuffer;
            found->push_back(seen);
        }
    }
}
