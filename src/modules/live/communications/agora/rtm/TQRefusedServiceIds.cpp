/*
 * Logs refused ids by name up to a fixed number and sums up the other reports, with one mutex over
 * both the set and the count.
 */
#include "modules/live/communications/agora/rtm/TQRefusedServiceIds.h"

#include "utils/log/CLog.h"

#include <QByteArray>

// Logs the reports counted since the last summary, which would otherwise be lost.
TQRefusedServiceIds::~TQRefusedServiceIds()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    logCounted();
}

void TQRefusedServiceIds::refuse(const char *serviceId, const char *what)
{
    const std::string id(serviceId ? serviceId : "");
    std::lock_guard<std::mutex> lock(m_mutex);
    // An id already named is counted when it is reported again.
    if (m_named.count(id) == 0 && m_named.size() < kNamedIds) {
        m_named.insert(id);
        // Quoted short and percent-encoded: the id is the sender's word.
        const QByteArray quoted =
            QByteArray::fromStdString(id.substr(0, size_t(kQuotedBytes))).toPercentEncoding();
        CLog::printf("[RTM] %s of \"%s\"%s refused: the id names no user", what, quoted.constData(),
                     id.size() > size_t(kQuotedBytes) ? "..." : "");
        return;
    }
    ++m_counted;
    if (m_countPace.due())
        logCounted();
}

void TQRefusedServiceIds::logCounted()
{
    // Both callers hold m_mutex, which guards the count.
    if (m_counted == 0)
        return;
    CLog::printf("[RTM] %d more reports of ids that name no user refused", m_counted);
    m_counted = 0;
}
