/*
 * Turns a student record into the JSON the student card and popover display. toJson writes the
 * record's own values, toPanelJson starts from that object and adds icons, alias keys and the
 * price type, and levelImage maps a quality level to an icon address. The key strings are the
 * contract with the QML side, so renaming one here needs the same change there.
 */
#include "modules/live/popover/TQPopoverRequestDataStudentIcon.h"

QJsonObject TQPopoverRequestDataStudentIcon::toJson() const
{
    return QJsonObject{
        {QStringLiteral("studentName"), QString::fromStdString(studentName)},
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
        {QStringLiteral("deviceStr"), QString::fromStdString(deviceStr)},
        {QStringLiteral("versionNeedsUpdate"), versionNeedsUpdate},
        {QStringLiteral("studentBalance"), studentBalance},
        {QStringLiteral("networkLevel"), quality.networkLevel},
        {QStringLiteral("networkLevelStr"), QString::fromStdString(quality.networkText)},
        {QStringLiteral("audioLevel"), quality.audioLevel},
        {QStringLiteral("audioLevelStr"), QString::fromStdString(quality.audioText)},
        {QStringLiteral("videoLevel"), quality.videoLevel},
        {QStringLiteral("videoLevelStr"), QString::fromStdString(quality.videoText)},
        {QStringLiteral("classType"), QString::fromStdString(classType)},
        {QStringLiteral("isOnVideoRoom"), isOnVideoRoom},
        {QStringLiteral("isInBlackRoom"), isInBlackRoom},
        {QStringLiteral("phoneNumber"), QString::fromStdString(phoneNumber)},
        {QStringLiteral("inBackgroundType"), QString::number(inBackgroundType)},
    };
}

QJsonObject TQPopoverRequestDataStudentIcon::toPanelJson(int priceType) const
{
    // Starting from toJson means a key added there reaches the card as well.
    QJsonObject json = toJson();
    json.insert(QStringLiteral("networkImagePath"), levelImage(Quality::Network, quality.networkLevel));
    json.insert(QStringLiteral("videoImagePath"), levelImage(Quality::Video, quality.videoLevel));
    json.insert(QStringLiteral("audioImagePath"), levelImage(Quality::Audio, quality.audioLevel));
    // The three counters go out twice with the same value: a numOfGold of 3 is found under both
    // "numOfGold" and "numberOfGold".
    json.insert(QStringLiteral("numberOfGold"), numOfGold);
    json.insert(QStringLiteral("numberOfHandRaised"), numOfHandRaised);
    json.insert(QStringLiteral("numberOfHandPicked"), numOfHandPicked);
    json.insert(QStringLiteral("priceType"), priceType);
    // The same decimal text as toJson's "inBackgroundType", under a second key.
    json.insert(QStringLiteral("mInBackground"), QString::number(inBackgroundType));
    return json;
}

// Uses the level as an index into the table of its kind and builds the file name from the word
// found there. Network level 3 gives "qrc:/res/live_student_menu/live_network_ok.png", video level
// 2 gives "live_video_unmuted.png" in the same folder.
QString TQPopoverRequestDataStudentIcon::levelImage(Quality kind, int level)
{
    // Levels 0 to 6; anything else reads as the worst known state.
    static const char *const network[] = {"unknown", "bad", "excellent", "ok", "bad", "poor", "bad"};
    // The same level means different things per kind: 4 is "bad" for the network but "muted" for
    // video and audio. Each table needs all seven entries, because the range check below lets
    // indexes up to 6 through.
    static const char *const video[] = {"muted", "frozen", "unmuted", "muted", "muted", "muted", "muted"};
    static const char *const audio[] = {"muted", "frozen", "excellent", "ok", "muted", "poor", "bad"};
    // Checked before any table is indexed, since a level of -1 or 7 would read outside the array;
    // such a level gives "bad" for the network and "muted" for the other two.
    const bool known = level >= 0 && level <= 6;
    QString file;
    // There is no default branch: a new Quality value without its own case would leave the name
    // empty and yield an address ending in "/.png".
    switch (kind) {
    case Quality::Network:
        file = QStringLiteral("live_network_") + QLatin1String(known ? network[level] : "bad");
        break;
    case Quality::Video:
        file = QStringLiteral("live_video_") + QLatin1String(known ? video[level] : "muted");
        break;
    case Quality::Audio:
        file = QStringLiteral("live_audio_") + QLatin1String(known ? audio[level] : "muted");
        break;
    }
    return QStringLiteral("qrc:/res/live_student_menu/") + file + QStringLiteral(".png");
}
