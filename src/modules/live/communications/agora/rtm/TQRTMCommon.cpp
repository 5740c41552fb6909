#include "modules/live/communications/agora/rtm/TQRTMCommon.h"

#include <climits>

namespace {

const QString kMainSuffix = QStringLiteral("_rtm");

std::string withSuffix(const QString &id, const char *suffix)
{
    return (id + QLatin1String(suffix)).toStdString();
}

// Decimal digits without a leading zero, as the service writes a user id.
bool isCanonicalNumber(const QString &text)
{
    if (text.isEmpty() || text.at(0) == QLatin1Char('0'))
        return false;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

} // namespace

std::string TQRTMCommon::loginId(const QString &userId)
{
    return withSuffix(userId, "_rtm");
}

std::string TQRTMCommon::mainChannelName(long courseScheduleId)
{
    return withSuffix(QString::number(courseScheduleId), "_rtm");
}

std::string TQRTMCommon::altChannelName(long courseScheduleId)
{
    return withSuffix(QString::number(courseScheduleId), "_alt");
}

std::string TQRTMCommon::peerId(long targetUserID)
{
    return withSuffix(QString::number(targetUserID), "_rtm");
}

long TQRTMCommon::uidFromServiceId(const QString &serviceId)
{
    // One spelling per user: any other (a leading zero, a sign, blanks, no
    // suffix, text after it) would let a login pass for the student whose
    // number it reads as.
    if (!serviceId.endsWith(kMainSuffix))
        return 0;
    const QString number = serviceId.left(serviceId.size() - kMainSuffix.size());
    if (!isCanonicalNumber(number))
        return 0;
    bool ok = false;
    const long uid = number.toLong(&ok, 10);
    // The class keeps user ids as ints: a larger number would wrap onto one.
    return ok && uid <= INT_MAX ? uid : 0;
}

bool TQRTMCommon::isMainChannelId(const QString &channelId)
{
    return channelId.contains(kMainSuffix);
}
