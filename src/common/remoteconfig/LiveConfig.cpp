/*
 * Holds the live-class settings as a growing list of records whose last entry is the singleton.
 * Server replies and the stored copy both enter through install(), which appends a new record,
 * while updateAndSave() edits the last one in place. Either kind of change is then written by
 * store(); loading alone writes nothing.
 */
#include "common/remoteconfig/LiveConfig.h"

#include "common/remoteconfig/ConfigJson.h"
#include "utils/CDataHelper.h"
#include "utils/storage/KV.h"

#include <memory>
#include <vector>

namespace {

// Every record ever installed, the singleton last.
std::vector<std::unique_ptr<LiveConfig>> &records()
{
    // Holding unique_ptrs keeps each record at a fixed address when the vector grows.
    static std::vector<std::unique_ptr<LiveConfig>> all;
    return all;
}

QString text(const QJsonObject &json, const char *key)
{
    return CDataHelper::jsonValueToString(json.value(QLatin1String(key)));
}

int number(const QJsonObject &json, const char *key)
{
    return CDataHelper::jsonValueToInt(json.value(QLatin1String(key)));
}

} // namespace

LiveConfig::LiveConfig(const QJsonObject &json)
    : camera_on(number(json, "camera_on")),
      default_live_profile_backgrounds(
          ConfigJson::toStringList(json.value(QStringLiteral("default_live_profile_backgrounds")))),
      default_live_profiles(ConfigJson::toStringList(json.value(QStringLiteral("default_live_profiles")))),
      live_foreground_profile(text(json, "live_foreground_profile")),
      live_profile(text(json, "live_profile")),
      live_profile_background(text(json, "live_profile_background")),
      profile_filter(number(json, "profile_filter")),
      user_uploaded_live_profile(text(json, "user_uploaded_live_profile")),
      user_uploaded_live_profile_background(text(json, "user_uploaded_live_profile_background"))
{
}

LiveConfig *LiveConfig::getInstance()
{
    // True only until the first install. If a server reply arrives before anyone asks for the
    // singleton, the stored copy is not read at all.
    if (records().empty())
        loadFromStore();
    return records().back().get();
}

void LiveConfig::install(const QJsonObject &json)
{
    // Pointers taken before this call still show the old values; call getInstance() again to see
    // the new ones.
    records().push_back(std::make_unique<LiveConfig>(json));
}

void LiveConfig::store()
{
    // Needs at least one record, since back() on an empty vector is undefined. Both callers make
    // sure of it, one by install(), the other by getInstance().
    KV::setJsonValue(kStoreKey, records().back()->toJson());
}

void LiveConfig::loadFromStore()
{
    // toObject() turns any non-object value into an empty object, so a record is installed in
    // every case and getInstance() has one to return.
    install(KV::getJsonValue(kStoreKey).toObject());
}

void LiveConfig::updateFromServer(const QJsonObject &json)
{
    install(json);
    store();
}

void LiveConfig::updateAndSave(int cameraOn, const QString &liveProfile, int profileFilter)
{
    // Fetched first so that the stored values are loaded before some are replaced; otherwise the
    // untouched fields would have no record to come from. For example (-1, "", 2) changes only
    // profile_filter, and the whole record is still written.
    LiveConfig *config = getInstance();
    if (cameraOn == 0 || cameraOn == 1)
        config->camera_on = cameraOn;
    if (!liveProfile.isEmpty())
        config->live_profile = liveProfile;
    if (profileFilter >= 0)
        config->profile_filter = profileFilter;
    store();
}

QJsonObject LiveConfig::toJson() const
{
    // The three selection flags are worked out from the picture addresses at this moment; the
    // constructor does not read them.
    return QJsonObject{
        {QStringLiteral("camera_on"), camera_on},
        {QStringLiteral("default_live_profile_backgrounds"), ConfigJson::fromStringList(default_live_profile_backgrounds)},
        {QStringLiteral("default_live_profiles"), ConfigJson::fromStringList(default_live_profiles)},
        {QStringLiteral("live_foreground_profile"), live_foreground_profile},
        {QStringLiteral("live_profile"), live_profile},
        {QStringLiteral("live_profile_background"), live_profile_background},
        {QStringLiteral("profile_filter"), profile_filter},
        {QStringLiteral("user_uploaded_live_profile"), user_uploaded_live_profile},
        {QStringLiteral("user_uploaded_live_profile_background"), user_uploaded_live_profile_background},
        {QStringLiteral("isMenSelected"), isMenSelected()},
        {QStringLiteral("isWomenSelected"), isWomenSelected()},
        {QStringLiteral("isMyselfSelected"), isMyselfSelected()}};
}

bool LiveConfig::isCameraOn() const
{
    return camera_on != 0;
}

bool LiveConfig::isDefaultSelected(int index) const
{
    // The empty test keeps "no picture" from matching an empty default entry, and the size test
    // must precede at(), which requires a valid index. With one default picture, index 1 gives
    // false. index must not be negative.
    return !live_profile.isEmpty() && index < default_live_profiles.size()
           && live_profile == default_live_profiles.at(index);
}

bool LiveConfig::isMenSelected() const
{
    return isDefaultSelected(0);
}

bool LiveConfig::isWomenSelected() const
{
    return isDefaultSelected(1);
}

bool LiveConfig::isMyselfSelected() const
{
    // Without the empty tests, a record with neither picture would count as showing the teacher's
    // own.
    return !live_profile.isEmpty() && !user_uploaded_live_profile.isEmpty()
           && live_profile == user_uploaded_live_profile;
}
