#include "ServiceFixtures.h"

#include "StandInService.h"

#include "modules/login/LoginManager.h"
#include "utils/storage/GlobalConfig.h"
#include "utils/storage/KV.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

QJsonObject ServiceFixtures::reply(const QString &relativePath, const QString &baseUrl)
{
    QFile file(StandInService::defaultFixtureRoot() + QLatin1Char('/') + relativePath);
    // A file that cannot be opened gives an empty object, as does content that is not a JSON
    // object.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(StandInService::expandFixture(file.readAll(), baseUrl)).object();
}

QJsonObject ServiceFixtures::signInResult(const QString &baseUrl)
{
    return reply(QStringLiteral("biz_mv/edu/user/loginCheck.json"), baseUrl)
        .value(QLatin1String("returnResult"))
        .toObject();
}

void ServiceFixtures::storeSignedInTeacher(const QString &baseUrl)
{
    const QJsonObject result = signInResult(baseUrl);
    LoginManager::saveLoginInfo(result);
    const std::string user = kTeacherId;
    const QJsonArray orgs = result.value(QLatin1String("accountDetails")).toObject().value(QLatin1String("orgs")).toArray();
    // The keys begin with the user id, as in "10001key_avaliable_orgs", so each user has separate
    // entries.
    KV::setJsonValue(user + "key_avaliable_orgs", orgs);
    KV::set(user + "key_selected_org_id", QString::fromLatin1(kSelectedOrgId));
}

void ServiceFixtures::pointClientAt(const QString &baseUrl)
{
    GlobalConfig config;
    config.setValue(QStringLiteral("api_host"), baseUrl);
    config.setValue(QStringLiteral("web_host"), baseUrl);
}

QJsonObject ServiceFixtures::withNames(const QJsonObject &detail, const QMap<qint64, QString> &names)
{
    QJsonObject renamed = detail;
    QJsonArray participants = renamed.value("participants").toArray();
    // Qt's JSON values are copies, so a change to the brief must be written back into the entry,
    // the array and finally the detail. Participants without a new name stay as they were.
    for (int i = 0; i < participants.size(); ++i) {
        QJsonObject entry = participants.at(i).toObject();
        QJsonObject brief = entry.value("user_brief_info").toObject();
        const qint64 id = brief.value("user_id").toString().toLongLong();
        if (!names.contains(id))
            continue;
        brief.insert("user_nick_name", names.value(id));
        entry.insert("user_brief_info", brief);
        entry.insert("remark_name", QString());
        participants[i] = entry;
    }
    renamed.insert("participants", participants);
    return renamed;
}
