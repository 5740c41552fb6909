/*
 * Converts the published configuration to and from JSON and keeps the current record. Nested
 * blocks are read and written by their own types, lists of strings by ConfigJson. setCurrent()
 * appends a record and stores its JSON; the two getters look only at the list in memory, so a copy
 * stored by an earlier process does not show through them.
 */
#include "common/remoteconfig/RemoteConfig.h"

#include "common/remoteconfig/ConfigJson.h"
#include "utils/CDataHelper.h"
#include "utils/storage/KV.h"

#include <QJsonArray>

#include <memory>
#include <vector>

namespace {

// Every record ever made current, the current one last; kept until the
// process ends because UpgradeInfo pointers into them are handed out.
std::vector<std::unique_ptr<RemoteConfig>> &remoteRecords()
{
    static std::vector<std::unique_ptr<RemoteConfig>> all;
    return all;
}

} // namespace

RemoteConfig::RemoteConfig(const QJsonObject &json)
    : tokenVaildity(json.value(QStringLiteral("tokenVaildity")).toString()),
      upgradeInfo(json.value(QStringLiteral("upgradeInfo")).toObject()),
      networkConfig(json.value(QStringLiteral("networkConfig")).toObject()),
      chargeInfo(ConfigJson::toStringList(json.value(QStringLiteral("chargeInfo")))),
      chargeEnable(CDataHelper::jsonValueToInt(json.value(QStringLiteral("chargeEnable")))),
      lecturePayForCommunication(CDataHelper::jsonValueToInt(json.value(QStringLiteral("lecturePayForCommunication")))),
      help(json.value(QStringLiteral("help")).toObject())
{
    // Grades keep the order of the array; an entry that is no object still adds a grade, with
    // empty fields.
    for (const QJsonValue &grade : json.value(QStringLiteral("gradeMap")).toArray())
        gradeMap.append(GradeItem(grade.toObject()));
}

QJsonObject RemoteConfig::toJson() const
{
    QJsonArray grades;
    for (const GradeItem &grade : gradeMap)
        grades.append(grade.toJson());
    return QJsonObject{{QStringLiteral("tokenVaildity"), tokenVaildity},
                       {QStringLiteral("upgradeInfo"), upgradeInfo.toJson()},
                       {QStringLiteral("gradeMap"), grades},
                       {QStringLiteral("networkConfig"), networkConfig.toJson()},
                       {QStringLiteral("chargeInfo"), ConfigJson::fromStringList(chargeInfo)},
                       {QStringLiteral("chargeEnable"), chargeEnable},
                       {QStringLiteral("lecturePayForCommunication"), lecturePayForCommunication},
                       {QStringLiteral("help"), help.toJson()}};
}

void RemoteConfig::setCurrent(const RemoteConfig &config)
{
    // The current record and the stored copy are both the normalised form.
    const QJsonObject json = config.toJson();
    // Built from the JSON instead of copied from config, so fields that toJson() leaves out, such
    // as the help items, are missing in memory just as in the store.
    remoteRecords().push_back(std::make_unique<RemoteConfig>(json));
    KV::setJsonValue(kStoreKey, json);
}

const RemoteConfig *RemoteConfig::current()
{
    return remoteRecords().empty() ? nullptr : remoteRecords().back().get();
}

// Points inside the heap record, which stays put when the list grows. After a later setCurrent()
// an older pointer still shows the earlier announcement, so ask again for the latest.
UpgradeInfo *RemoteConfig::currentUpgradeInfo()
{
    return remoteRecords().empty() ? nullptr : &remoteRecords().back()->upgradeInfo;
}
