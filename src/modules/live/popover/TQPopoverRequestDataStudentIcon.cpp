#include "modules/live/popover/TQPopoverRequestDataStudentIcon.h"

namespace {

QString text(const std::string &utf8)
{
    return QString::fromStdString(utf8);
}

} // namespace

QJsonObject TQPopoverRequestDataStudentIcon::toJson() const
{
    return QJsonObject{
        {QStringLiteral("studentName"), text(studentName)},
        {QStringLiteral("studentId"), QString::number(studentId)},
        {QStringLiteral("isOnline"), isOnline},
        {QStringLiteral("isVoiceMuted"), isVoiceMuted},
        {QStringLiteral("isVideoMuted"), isVideoMuted},
        {QStringLiteral("isOnStage"), isOnStage},
        {QStringLiteral("isWritingEnabled"), isWritingEnabled},
        {QStringLiteral("isAllowedToPostPhoto"), isAllowedToPostPhoto},
        {QStringLiteral("numOfHandRaised"), numOfHandRaised},
        {QStringLiteral("numOfHandPicked"), numOfHandPicked},
        {QStringLiteral("numOfGold"), numOfGold},
        {QStringLiteral("deviceStr"), text(deviceStr)},
        {QStringLiteral("versionNeedsUpdate"), versionNeedsUpdate},
        {QStringLiteral("studentBalance"), studentBalance},
        {QStringLiteral("networkLevel"), quality.networkLevel},
        {QStringLiteral("networkLevelStr"), text(quality.networkText)},
        {QStringLiteral("audioLevel"), quality.audioLevel},
        {QStringLiteral("audioLevelStr"), text(quality.audioText)},
        {QStringLiteral("videoLevel"), quality.videoLevel},
        {QStringLiteral("videoLevelStr"), text(quality.videoText)},
        {QStringLiteral("classType"), text(classType)},
        {QStringLiteral("isOnVideoRoom"), isOnVideoRoom},
        {QStringLiteral("isInBlackRoom"), isInBlackRoom},
        {QStringLiteral("phoneNumber"), text(phoneNumber)},
        {QStringLiteral("inBackgroundType"), QString::number(inBackgroundType)},
    };
}
