#pragma once

#include "utils/log/LogPace.h"

#include <mutex>
#include <string>
#include <unordered_set>

// Service ids of senders and members that name no user
// (TQRTMCommon::uidFromServiceId gives 0), refused as they arrive. The log
// names each of the first kNamedIds such ids once; reports of other ids are
// counted, and the count logged at most once a minute. Any thread.
class TQRefusedServiceIds
{
public:
    static constexpr size_t kNamedIds = 100;
    // Bytes of an id the log quotes.
    static constexpr int kQuotedBytes = 64;

    TQRefusedServiceIds() = default;
    ~TQRefusedServiceIds();
    TQRefusedServiceIds(const TQRefusedServiceIds &) = delete;
    TQRefusedServiceIds &operator=(const TQRefusedServiceIds &) = delete;

    // `what`: the report refused, e.g. "message".
    void refuse(const char *serviceId, const char *what);

private:
    void logCounted();

    std::mutex m_mutex;
    std::unordered_set<std::string> m_named;
    int m_counted = 0;
    LogPace m_countPace;
};
