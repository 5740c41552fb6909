/*
 * Measures upload progress by walking the process's open descriptors and asking the kernel about
 * each TCP socket whose peer is the given server. Held bytes and connections are counted afresh in
 * each sample, while acknowledged bytes add up across samples as differences from the last count
 * seen for each socket inode. That state is unlocked, so samples must not overlap.
 */
#include "utils/CTcpSendProgress.h"

#include <algorithm>
#include <cstdlib>

#include <dirent.h>
#include <linux/sockios.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool isPeer(const sockaddr_storage &peer, const QList<QHostAddress> &addresses, quint16 port)
{
    QHostAddress address;
    quint16 peerPort = 0;
    if (peer.ss_family == AF_INET) {
        const auto &in = reinterpret_cast<const sockaddr_in &>(peer);
        // QHostAddress takes an IPv4 address in host byte order, hence the swap; the IPv6 bytes
        // below go in as they are.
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

} // namespace

CTcpSendProgress::CTcpSendProgress(const QList<QHostAddress> &addresses, quint16 port)
    : m_addresses(addresses)
    , m_port(port)
{
}

CTcpSendProgress::Sample CTcpSendProgress::sample()
{
    Sample sample;
    if (m_addresses.isEmpty())
        return sample;
    const bool first = !m_sampled;
    m_sampled = true;
    // The process's own descriptors: another thread may close one and open
    // another under the same number meanwhile; a descriptor that is then no
    // TCP socket to this server is passed over like any other.
    DIR *dir = ::opendir("/proc/self/fd");
    if (!dir)
        return sample;
    const int own = ::dirfd(dir);
    while (const dirent *entry = ::readdir(dir)) {
        char *end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        // Skips "." and "..", which are no numbers, and the descriptor this listing itself opened.
        if (end == entry->d_name || *end != '\0' || fd == own)
            continue;
        struct stat status {};
        if (::fstat(int(fd), &status) != 0 || !S_ISSOCK(status.st_mode))
            continue;
        int protocol = 0;
        socklen_t length = sizeof(protocol);
        if (::getsockopt(int(fd), SOL_SOCKET, SO_PROTOCOL, &protocol, &length) != 0 || protocol != IPPROTO_TCP)
            continue;
        sockaddr_storage peer {};
        length = sizeof(peer);
        if (::getpeername(int(fd), reinterpret_cast<sockaddr *>(&peer), &length) != 0 || !isPeer(peer, m_addresses, m_port))
            continue;
        tcp_info info {};
        length = sizeof(info);
        int held = 0;
        int sendBuffer = 0;
        socklen_t bufferLength = sizeof(sendBuffer);
        // The kernel reports how much of the structure it filled; when that stops short of the
        // acknowledged count, the field would read as a false zero.
        if (::getsockopt(int(fd), IPPROTO_TCP, TCP_INFO, &info, &length) != 0
            || length < offsetof(tcp_info, tcpi_bytes_acked) + sizeof(info.tcpi_bytes_acked)
            || ::ioctl(int(fd), SIOCOUTQ, &held) != 0)
            continue;
        ::getsockopt(int(fd), SOL_SOCKET, SO_SNDBUF, &sendBuffer, &bufferLength);
        ++sample.connections;
        const qint64 acknowledged = qint64(info.tcpi_bytes_acked);
        // Keyed by inode because descriptor numbers are soon reused.
        const auto known = m_acknowledgedBy.constFind(quint64(status.st_ino));
        // If the first sample finds a socket at 5000 bytes, that is its baseline and adds 0; at
        // 8000 next time it adds 3000. A socket first seen in that later sample at 2000 adds all
        // 2000.
        const qint64 before = known != m_acknowledgedBy.constEnd() ? known.value() : first ? acknowledged : 0;
        // An inode number can return with a new socket whose count is lower; the total then stays
        // put and the lower count becomes the baseline.
        m_acknowledged += std::max<qint64>(0, acknowledged - before);
        m_acknowledgedBy.insert(quint64(status.st_ino), acknowledged);
        sample.held += held;
        sample.sendBufferBytes = std::max<qint64>(sample.sendBufferBytes, sendBuffer);
    }
    ::closedir(dir);
    sample.acknowledged = m_acknowledged;
    return sample;
}
