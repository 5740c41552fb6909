// Remote and live configuration: reading replies, the normalised stored
// form, the upgrade decision, the live picture predicates, and what a fresh
// process finds in the key-value table after a restart.
#include "StandInService.h"
#include "TestChildProcess.h"

#include "common/CommonService.h"
#include "modules/coach/course/CourseService.h"
#include "modules/login/UserService.h"
#include "common/remoteconfig/LiveConfig.h"
#include "common/remoteconfig/RemoteConfig.h"
#include "common/remoteconfig/RemoteConfigViewModel.h"
#include "platform/http/ApiPaths.h"
#include "utils/network/CHttpClient.h"
#include "utils/storage/GlobalConfig.h"
#include "utils/storage/KV.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Malformed text gives an empty object rather than an error, so a typing mistake in a row's
// literal would act like an empty reply.
QJsonObject parse(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// The value at "a/b/c" of a JSON object.
QJsonValue at(const QJsonObject &object, const QString &path)
{
    // A missing key, or a step into something that is not an object, ends as Undefined instead of
    // failing. The row for dropped unknown keys relies on this.
    QJsonValue value = object;
    for (const QString &key : path.split('/'))
        value = value.toObject().value(key);
    return value;
}

QJsonObject storedRemoteConfig()
{
    return KV::getJsonValue(RemoteConfig::kStoreKey).toObject();
}

// Everything the live class reads of the live configuration.
QJsonObject liveSummary(const LiveConfig *config)
{
    // Both the child process and the parent build their summary here, so the restart test compares
    // like with like. The predicates are included because they are computed from the picture
    // fields.
    return {{"live_profile", config->live_profile},
            {"camera_on", config->camera_on},
            {"profile_filter", config->profile_filter},
            {"profiles", QJsonArray::fromStringList(config->default_live_profiles)},
            {"men", config->isMenSelected()},
            {"women", config->isWomenSelected()},
            {"myself", config->isMyselfSelected()}};
}

// A fresh process: what it finds before any reply.
int childMain(const QString &mode)
{
    // Nothing is fetched in this mode, so whatever is reported comes from the stored table or from
    // defaults.
    if (mode == QLatin1String("restart")) {
        TestChildProcess::report({{"live", liveSummary(LiveConfig::getInstance())},
                                  {"noCurrentRemote", RemoteConfig::currentUpgradeInfo() == nullptr},
                                  {"storedRemote", storedRemoteConfig()}});
        return 0;
    }
    // An unknown mode ends with a non-zero code, which childReport() turns into an "error" entry.
    return 2;
}

// Runs this program again as a child and returns its report. On a crash, a timeout or a non-zero
// exit the result holds only "error" with the end of the child's error output, so callers check
// for that key first.
QJsonObject childReport(const QString &dataHome = QString())
{
    const TestChildProcess::Result result = TestChildProcess::run(QStringLiteral("restart"), dataHome);
    if (!result.finished || result.exitCode != 0)
        return {{"error", QString::fromUtf8(result.err.right(2000))}};
    // Only the last line is parsed, so other output before the report does no harm. Trimming first
    // keeps a final line break from making that last line empty.
    return QJsonDocument::fromJson(result.out.trimmed().split('\n').last()).object();
}

} // namespace

// The service and the three API objects live as long as the test object and are lent to each view
// model by pointer. The current RemoteConfig and the LiveConfig singleton are process-wide and
// outlive a test, so tests that depend on their content set it first.
class TestRemoteConfig : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void reading_data();
    void reading();
    void checkUpgrade_data();
    void checkUpgrade();
    void fetchedRemoteConfigIsCurrentAndStored();
    void laterRepliesKeepEarlierUpgradeInfo();
    void failedFetchChangesNothing();

    void livePredicates_data();
    void livePredicates();
    void liveUpdateAndSave_data();
    void liveUpdateAndSave();
    void liveFetchInstallsAndStores();
    void brokenStoredLiveConfigReadsEmpty();

    void configurationsSurviveARestart();

private:
    StandInService m_service;
    CommonService m_commonService;
    CourseService m_courseService;
    UserService m_userService;
};

void TestRemoteConfig::initTestCase()
{
    // The service has to be listening before its address is written to api_host, and that must
    // happen before the first request is sent.
    QVERIFY(m_service.listen());
    GlobalConfig().setValue(QStringLiteral("api_host"), m_service.baseUrl());
}

// Clearing the replies drops any setReply() of the previous test, and clearing the requests makes
// requestsTo(...).value(0) the first request of this test. The stored configurations are not
// cleared here.
void TestRemoteConfig::init()
{
    m_service.clearReplies();
    m_service.clearRequests();
}

void TestRemoteConfig::cleanup()
{
    // Waits until no client is left in the pool, so a late reply cannot arrive in the middle of
    // the next test.
    QTRY_COMPARE(CHttpClient::poolSize(), 0);
}

void TestRemoteConfig::reading_data()
{
    // Each row gives a reply, a path into the normalised form and the value expected there. Text
    // fields do not accept numbers and become empty, while the number fields shown here also
    // accept a numeric text.
    QTest::addColumn<QJsonObject>("reply");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QJsonValue>("stored");
    QTest::newRow("package size as a number") << parse(R"({"upgradeInfo":{"upgradeContent":{"packageSize":12}}})")
                                              << "upgradeInfo/upgradeContent/packageSize" << QJsonValue("");
    // Text "1" and true both count as 1, but text that is no number gives 0, so "yes" does not
    // switch charging on.
    QTest::newRow("charging as text 1") << parse(R"({"chargeEnable":"1"})") << "chargeEnable" << QJsonValue(1);
    QTest::newRow("charging as true") << parse(R"({"chargeEnable":true})") << "chargeEnable" << QJsonValue(1);
    QTest::newRow("charging as words") << parse(R"({"chargeEnable":"yes"})") << "chargeEnable" << QJsonValue(0);
    QTest::newRow("version code as text") << parse(R"({"upgradeInfo":{"upgradeVersionCode":"5100"}})")
                                          << "upgradeInfo/upgradeVersionCode" << QJsonValue(5100);
    QTest::newRow("version as a number") << parse(R"({"upgradeInfo":{"currentVersion":5.1}})")
                                         << "upgradeInfo/currentVersion" << QJsonValue("");
    // An empty reply still produces the complete structure with empty defaults, so readers of the
    // stored form find these keys present.
    QTest::newRow("nothing: empty grade list") << QJsonObject() << "gradeMap" << QJsonValue(QJsonArray());
    QTest::newRow("nothing: empty help text") << QJsonObject() << "help/import_material/contact_tips"
                                              << QJsonValue("");
    QTest::newRow("nothing: no ping address") << QJsonObject() << "networkConfig"
                                              << QJsonValue(QJsonObject{{"pingAddresses", QJsonArray()}});
    // An entry of the wrong type becomes an empty text but keeps its place, so the list still has
    // three entries.
    QTest::newRow("ping address not a text") << parse(R"({"networkConfig":{"pingAddresses":["a",3,null]}})")
                                             << "networkConfig/pingAddresses" << QJsonValue(QJsonArray{"a", "", ""});
    // The numeric gradeId 1 is not turned into "1". It becomes empty, as does the missing
    // gradeName, yet the entry itself stays in the list.
    QTest::newRow("grades in order") << parse(R"({"gradeMap":[{"gradeId":"2","gradeName":"二年级"},{"gradeId":1}]})")
                                     << "gradeMap"
                                     << QJsonValue(QJsonArray{QJsonObject{{"gradeId", "2"}, {"gradeName", "二年级"}},
                                                              QJsonObject{{"gradeId", ""}, {"gradeName", ""}}});
    QTest::newRow("help items are not kept")
        << parse(R"({"help":{"get_started":{"help_tips":"t","items":[{"name":"n"}]}}})") << "help/get_started"
        << QJsonValue(QJsonObject{{"help_tips", "t"}, {"contact_tips", ""}, {"help_image", ""}});
    // Undefined means the key is absent, which is different from a key that is present with null.
    QTest::newRow("unknown keys are dropped") << parse(R"({"extra":1})") << "extra" << QJsonValue(QJsonValue::Undefined);
}

void TestRemoteConfig::reading()
{
    QFETCH(QJsonObject, reply);
    QFETCH(QString, path);
    QFETCH(QJsonValue, stored);
    // The reply passes through the constructor and back out through toJson(), so the row tests
    // both directions at once.
    const QJsonObject json = RemoteConfig(reply).toJson();
    QCOMPARE(at(json, path), stored);
    // The normalised form reads back to itself.
    QCOMPARE(RemoteConfig(json).toJson(), json);
}

void TestRemoteConfig::checkUpgrade_data()
{
    // The rows fit two rules: a local version below the upgrade version is offered and forced, and
    // one only below the current version is offered but not forced. An empty local version gets
    // neither.
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("upgrade");
    QTest::addColumn<QString>("local");
    QTest::addColumn<bool>("offered");
    QTest::addColumn<bool>("forced");
    QTest::newRow("no local version") << "5.2.0" << "5.3.0" << "" << false << false;
    QTest::newRow("upgrade newer") << "5.2.0" << "5.3.0" << "5.1.0" << true << true;
    // Local 5.1.0 equals the upgrade version, so nothing is forced, but it is below the current
    // 5.2.0, so the upgrade is still offered.
    QTest::newRow("at upgrade, below current") << "5.2.0" << "5.1.0" << "5.1.0" << true << false;
    QTest::newRow("up to date") << "5.2.0" << "5.2.0" << "5.2.0" << false << false;
    // Parts are compared as numbers: 10 is above 2 and 3. Compared as text, "5.10.0" would sort
    // below "5.2.0" and an upgrade would be offered wrongly.
    QTest::newRow("newer than both") << "5.2.0" << "5.3.0" << "5.10.0" << false << false;
    QTest::newRow("nothing announced") << "" << "" << "5.1.0" << false << false;
}

void TestRemoteConfig::checkUpgrade()
{
    QFETCH(QString, current);
    QFETCH(QString, upgrade);
    QFETCH(QString, local);
    QFETCH(bool, offered);
    QFETCH(bool, forced);
    UpgradeInfo info;
    info.currentVersion = current;
    info.upgradeVersion = upgrade;
    // The first member says whether an upgrade is offered, the second whether it is forced.
    const std::pair<bool, bool> result = info.checkUpgrade(local);
    QCOMPARE(result.first, offered);
    QCOMPARE(result.second, forced);
}

void TestRemoteConfig::fetchedRemoteConfigIsCurrentAndStored()
{
    RemoteConfigViewModel model(&m_commonService, &m_userService, &m_courseService);
    QStringList order;
    UpgradeInfo *handed = nullptr;
    QJsonObject returnResult;
    // Both handlers write to one list, so the test can check the order of the signals and not just
    // that they came.
    connect(&model, &RemoteConfigViewModel::upgradeInfoComming_signal, this, [&](UpgradeInfo *info) {
        order << "upgradeInfo";
        handed = info;
    });
    // The result arrives as a reference and is copied, so that it can be read after the handler
    // has returned.
    connect(&model, &RemoteConfigViewModel::getRemoteConfigSuccess_signal, this, [&](QJsonObject &result) {
        order << "success";
        returnResult = result;
    });

    model.getRemoteConfig();
    // Comparing the whole list fixes the order: the upgrade information goes out before the
    // success signal.
    QTRY_COMPARE(order, QStringList({"upgradeInfo", "success"}));
    QVERIFY(handed);
    // This compares addresses: listeners receive the very object held by the current
    // configuration, not an equal copy.
    QCOMPARE(handed, RemoteConfig::currentUpgradeInfo());
    // No reply was set in this test, so these values are the ones StandInService answers with by
    // default.
    QCOMPARE(handed->currentVersion, QStringLiteral("5.10.0"));
    QCOMPARE(handed->upgradeVersionCode, 5100);
    QCOMPARE(returnResult.value("gradeMap").toArray().size(), 12);
    QCOMPARE(RemoteConfig::current()->networkConfig.pingAddresses, QStringList{"127.0.0.1"});
    // The table holds the normalised form, not the raw reply.
    QCOMPARE(storedRemoteConfig(), RemoteConfig::current()->toJson());

    // value(0) yields an empty request when none was recorded, so the checks below fail cleanly
    // instead of reading past the end. The key list also shows that no user fields are sent.
    const auto request = m_service.requestsTo(ApiPaths::kAppRemoteConfig).value(0);
    QCOMPARE(request.formKeys(), QStringList{"apptype"});
    QCOMPARE(request.formValue("apptype"), QStringLiteral("lecturerWindows"));
}

// Receivers may keep the pointer they were handed, so a second reply must neither free nor
// overwrite the first object. The test holds both pointers and reads the first one after the
// second reply.
void TestRemoteConfig::laterRepliesKeepEarlierUpgradeInfo()
{
    RemoteConfigViewModel model(&m_commonService, &m_userService, &m_courseService);
    QList<UpgradeInfo *> handed;
    connect(&model, &RemoteConfigViewModel::upgradeInfoComming_signal, this,
            [&](UpgradeInfo *info) { handed << info; });
    auto replyWith = [&](const char *version) {
        m_service.setReply(ApiPaths::kAppRemoteConfig,
                           StandInService::Reply::ok({{"upgradeInfo", QJsonObject{{"upgradeVersion", version}}}}));
        model.getRemoteConfig();
    };
    replyWith("6.0.0");
    // Waiting here keeps the two fetches apart, so handed[0] surely belongs to 6.0.0.
    QTRY_COMPARE(handed.size(), 1);
    replyWith("6.1.0");
    QTRY_COMPARE(handed.size(), 2);
    QVERIFY(handed[0] != handed[1]);
    QCOMPARE(handed[0]->upgradeVersion, QStringLiteral("6.0.0"));
    QCOMPARE(handed[1]->upgradeVersion, QStringLiteral("6.1.0"));
    // In memory both objects live on, but the table keeps just the latest reply.
    QCOMPARE(at(storedRemoteConfig(), "upgradeInfo/upgradeVersion"), QJsonValue("6.1.0"));
}

void TestRemoteConfig::failedFetchChangesNothing()
{
    RemoteConfigViewModel model(&m_commonService, &m_userService, &m_courseService);
    model.getRemoteConfig();
    // current() may be null before the first reply, so it is tested first. Waiting for 5.10.0 also
    // tells this reply from the 6.1.0 that the test before may have left behind.
    QTRY_VERIFY(RemoteConfig::current() && RemoteConfig::current()->upgradeInfo.currentVersion == "5.10.0");
    const RemoteConfig *before = RemoteConfig::current();
    const QJsonObject stored = storedRemoteConfig();

    // The fetch before this one succeeded, so there is a current and a stored configuration that a
    // failure could damage.
    m_service.setReply(ApiPaths::kAppRemoteConfig, StandInService::Reply::failure(9, QStringLiteral("维护中")));
    int failures = 0;
    int upgrades = 0;
    // Only failures with code 9 are counted, so the wait below also proves that the code of the
    // reply reaches the listener.
    connect(&model, &RemoteConfigViewModel::failure_signal, this, [&](Failure &f) { failures += f.getCode() == 9; });
    connect(&model, &RemoteConfigViewModel::upgradeInfoComming_signal, this, [&] { ++upgrades; });
    model.getRemoteConfig();
    // The failure signal marks the end of the request. Checking for zero upgrade signals before it
    // would prove nothing.
    QTRY_COMPARE(failures, 1);
    QCOMPARE(upgrades, 0);
    // The same address is expected, so a failure must not even replace the configuration with an
    // equal one.
    QCOMPARE(RemoteConfig::current(), before);
    QCOMPARE(storedRemoteConfig(), stored);
}

void TestRemoteConfig::livePredicates_data()
{
    // The first default picture stands for men and the second for women, and "myself" means the
    // chosen picture equals the uploaded one. Comparison is exact, including letter case.
    QTest::addColumn<QStringList>("defaults");
    QTest::addColumn<QString>("uploaded");
    QTest::addColumn<QString>("profile");
    QTest::addColumn<bool>("men");
    QTest::addColumn<bool>("women");
    QTest::addColumn<bool>("myself");
    const QStringList both{"m.png", "w.png"};
    QTest::newRow("men's default") << both << "" << "m.png" << true << false << false;
    QTest::newRow("women's default") << both << "u.png" << "w.png" << false << true << false;
    // With a single default there is no second entry to compare with, so "w.png" matches nothing,
    // and the short list must not cause a read past its end.
    QTest::newRow("only one default") << QStringList{"m.png"} << "" << "w.png" << false << false << false;
    // The predicates do not exclude each other: a picture that is both a default and the uploaded
    // one sets two of them.
    QTest::newRow("women's default is also mine") << both << "w.png" << "w.png" << false << true << true;
    QTest::newRow("own picture") << both << "u.png" << "u.png" << false << false << true;
    QTest::newRow("letter case counts") << both << "" << "M.png" << false << false << false;
    // The empty choice equals both empty defaults and the empty upload, yet all three stay false,
    // because an empty picture never counts as chosen.
    QTest::newRow("nothing chosen") << QStringList{"", ""} << "" << "" << false << false << false;
}

void TestRemoteConfig::livePredicates()
{
    QFETCH(QStringList, defaults);
    QFETCH(QString, uploaded);
    QFETCH(QString, profile);
    QFETCH(bool, men);
    QFETCH(bool, women);
    QFETCH(bool, myself);
    LiveConfig config(QJsonObject{{"default_live_profiles", QJsonArray::fromStringList(defaults)},
                                  {"user_uploaded_live_profile", uploaded},
                                  {"live_profile", profile}});
    QCOMPARE(config.isMenSelected(), men);
    QCOMPARE(config.isWomenSelected(), women);
    QCOMPARE(config.isMyselfSelected(), myself);
    // The predicates are written into the JSON as well, so they must agree with the methods.
    const QJsonObject json = config.toJson();
    QCOMPARE(json.value("isMenSelected").toBool(), men);
    QCOMPARE(json.value("isWomenSelected").toBool(), women);
    QCOMPARE(json.value("isMyselfSelected").toBool(), myself);
    // The stored form reads back to the same record.
    QCOMPARE(LiveConfig(json).toJson(), json);
}

void TestRemoteConfig::liveUpdateAndSave_data()
{
    // The first three columns are the arguments, the last three the expected state. Every row
    // starts from camera 1, "p1.png" and filter 4, and -1 or an empty text leaves its field alone.
    QTest::addColumn<int>("camera");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<int>("filter");
    QTest::addColumn<int>("cameraOn");
    QTest::addColumn<QString>("profile");
    QTest::addColumn<int>("profileFilter");
    QTest::newRow("choose a picture") << -1 << "p2.png" << -1 << 1 << "p2.png" << 4;
    QTest::newRow("camera on") << 1 << "" << -1 << 1 << "p1.png" << 4;
    QTest::newRow("camera off with a picture") << 0 << "p3.png" << -1 << 0 << "p3.png" << 4;
    // Filter 0 is a real value, so "leave alone" has to be tested as below zero and not as zero.
    QTest::newRow("filter 0") << -1 << "" << 0 << 1 << "p1.png" << 0;
    // Camera 2 and filter -5 are out of range and are ignored like -1, so all three fields keep
    // their starting values.
    QTest::newRow("nothing valid") << 2 << "" << -5 << 1 << "p1.png" << 4;
}

void TestRemoteConfig::liveUpdateAndSave()
{
    QFETCH(int, camera);
    QFETCH(QString, picture);
    QFETCH(int, filter);
    QFETCH(int, cameraOn);
    QFETCH(QString, profile);
    QFETCH(int, profileFilter);
    // The singleton keeps what the previous row changed, so each row installs its starting values
    // again.
    LiveConfig::updateFromServer({{"camera_on", 1}, {"live_profile", "p1.png"}, {"profile_filter", 4}});
    LiveConfig *config = LiveConfig::getInstance();
    config->cameraIndex = 2;
    // With the stored copy removed, whatever is read back below can only have been written by
    // updateAndSave().
    QVERIFY(KV::remove(LiveConfig::kStoreKey));

    LiveConfig::updateAndSave(camera, picture, filter);
    // A local change edits the existing object, so pointers held elsewhere see it. A fetch, in
    // contrast, installs a new one, as liveFetchInstallsAndStores() checks.
    QCOMPARE(LiveConfig::getInstance(), config);
    QCOMPARE(config->camera_on, cameraOn);
    QCOMPARE(config->live_profile, profile);
    QCOMPARE(config->profile_filter, profileFilter);
    // cameraIndex was set directly on the object and is no argument of updateAndSave(), so it must
    // come through unchanged.
    QCOMPARE(config->cameraIndex, 2);
    // The stored copy is written again in every case, without the camera index.
    const QJsonObject stored = KV::getJsonValue(LiveConfig::kStoreKey).toObject();
    QCOMPARE(stored, config->toJson());
    QVERIFY(!stored.contains("cameraIndex"));
}

void TestRemoteConfig::liveFetchInstallsAndStores()
{
    LiveConfig::updateFromServer({{"live_profile", "old.png"}});
    // Kept to show that the replaced object stays readable: after the fetch it must still hold
    // "old.png".
    LiveConfig *earlier = LiveConfig::getInstance();
    RemoteConfigViewModel model(&m_commonService, &m_userService, &m_courseService);
    QJsonObject received;
    connect(&model, &RemoteConfigViewModel::getLiveConfigSuccess_signal, this,
            [&](QJsonObject &result) { received = result; });

    model.getLiveConfig();
    QTRY_VERIFY(!received.isEmpty());
    LiveConfig *current = LiveConfig::getInstance();
    QVERIFY(current != earlier);
    QCOMPARE(earlier->live_profile, QStringLiteral("old.png"));
    // The expected addresses are built from baseUrl(), because it is the running service that
    // determines them. Their order matters, as the first is the men's picture and the second the
    // women's.
    QCOMPARE(current->default_live_profiles,
             QStringList({m_service.baseUrl() + "/files/avatar/default_men.png",
                          m_service.baseUrl() + "/files/avatar/default_women.png"}));
    QVERIFY(current->isCameraOn());
    QCOMPARE(KV::getJsonValue(LiveConfig::kStoreKey).toObject(), current->toJson());
    const auto request = m_service.requestsTo(ApiPaths::kGetLiveConfig).value(0);
    // Unlike the remote configuration, this request carries the organisation, the user and the
    // token.
    QCOMPARE(request.formKeys(), QStringList({"orgID", "userID", "userToken"}));

    // A failure leaves the singleton as it is.
    m_service.setReply(ApiPaths::kGetLiveConfig, StandInService::Reply::failure(2, QString()));
    int failures = 0;
    connect(&model, &RemoteConfigViewModel::getLiveConfigFailure_signal, this, [&] { ++failures; });
    model.getLiveConfig();
    QTRY_COMPARE(failures, 1);
    // The failure handler has already run here, so the unchanged address shows that a failed reply
    // installs nothing.
    QCOMPARE(LiveConfig::getInstance(), current);
}

void TestRemoteConfig::brokenStoredLiveConfigReadsEmpty()
{
    // Text that is not JSON, JSON that is not an object and an empty entry must all give an empty
    // record.
    for (const QString &stored : {QStringLiteral("not json"), QStringLiteral("[1,2]"), QString()}) {
        QVERIFY(KV::set(LiveConfig::kStoreKey, stored));
        LiveConfig::loadFromStore();
        // The instance is asked for again after each load, since a pointer from before the load
        // might refer to an earlier record.
        const LiveConfig *config = LiveConfig::getInstance();
        QCOMPARE(config->camera_on, 0);
        QVERIFY(config->live_profile.isEmpty());
        QVERIFY(config->default_live_profiles.isEmpty());
        // Loading never writes.
        QCOMPARE(KV::get(LiveConfig::kStoreKey), stored);
    }
}

void TestRemoteConfig::configurationsSurviveARestart()
{
    // A fresh data folder: nothing stored, an empty live record, no remote one.
    QTemporaryDir empty;
    // This child gets its own folder, so nothing stored by the earlier tests can reach it.
    const QJsonObject fresh = childReport(empty.path());
    QVERIFY2(!fresh.contains("error"), qPrintable(fresh.value("error").toString()));
    QCOMPARE(fresh.value("noCurrentRemote").toBool(), true);
    QCOMPARE(fresh.value("storedRemote").toObject(), QJsonObject());
    // toInt(-1) turns a missing value into -1, so this passes only if the child really reported 0.
    QCOMPARE(fresh.value("live").toObject().value("camera_on").toInt(-1), 0);

    // Fetched here, then a restart over the same data folder.
    m_service.clearReplies();
    RemoteConfigViewModel model(&m_commonService, &m_userService, &m_courseService);
    // One counter serves both signals, because the two replies may come in either order.
    int replies = 0;
    connect(&model, &RemoteConfigViewModel::getRemoteConfigSuccess_signal, this, [&] { ++replies; });
    connect(&model, &RemoteConfigViewModel::getLiveConfigSuccess_signal, this, [&] { ++replies; });
    model.getRemoteConfig();
    model.getLiveConfig();
    QTRY_COMPARE(replies, 2);
    // The teacher picks the women's default picture.
    LiveConfig::updateAndSave(-1, LiveConfig::getInstance()->default_live_profiles.value(1), -1);

    // The child starts only after both replies were stored and the picture was chosen, since it
    // reads the table as it stands at that moment. Without an argument it uses the data folder of
    // this process.
    const QJsonObject restarted = childReport();
    QVERIFY2(!restarted.contains("error"), qPrintable(restarted.value("error").toString()));
    QCOMPARE(restarted.value("live").toObject(), liveSummary(LiveConfig::getInstance()));
    // The women's picture was picked after the fetch, so this shows that the local choice was
    // stored and not just the server's reply.
    QCOMPARE(restarted.value("live").toObject().value("women").toBool(), true);
    // The remote configuration is kept in the table but only a reply makes one current.
    QCOMPARE(restarted.value("noCurrentRemote").toBool(), true);
    QCOMPARE(restarted.value("storedRemote").toObject(), RemoteConfig::current()->toJson());
}

// childMain is passed in here so that this one program can also play the restarted process. The
// mode text in childReport() has to match the one childMain() tests for, or the child exits with
// code 2.
VELTRO_TEST_MAIN_WITH_CHILD(TestRemoteConfig, childMain)
#include "tst_remoteconfig.moc"
