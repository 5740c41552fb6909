/*
 * Checks the signed-in user's record in the places LoginManager keeps it: in memory, in the
 * key-value store, in the table tq_user_infos and in AppInfo, which the request layer reads. Tests
 * feed saveLoginInfo a JSON result and compare through the getters, KV and userRows. A restart is
 * a real second process: runChild starts childMain in a given mode, the child loads the user and
 * reports its state as JSON, and the parent compares it with what it expects. The tests share one
 * static record and one database, so init empties both before each of them.
 */
#include "TestChildProcess.h"
#include "TestClock.h"
#include "TestLogCapture.h"
#include "SignInFixture.h"
#include "modules/login/LoginManager.h"
#include "platform/http/AppInfo.h"
#include "utils/storage/CSqliteHelper.h"
#include "utils/storage/FileUtils.h"
#include "utils/storage/GlobalConfig.h"
#include "utils/storage/KV.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <thread>

namespace {

QJsonObject account(const QString &userId, const QString &nickName, const QString &token)
{
    return QJsonObject{{"tokenStatus", QJsonObject{{"token", token}}},
                       {"accountDetails", QJsonObject{{"user_id", userId}, {"user_nick_name", nickName},
                                                      {"mobile_phone", "13800138000"}, {"image_file_addr", "/i.png"}}}};
}

// The rows of "tq_user_infos" as the database holds them.
QJsonArray userRows()
{
    QJsonArray rows;
    // typeof(userID) returns the storage class SQLite gave the value, which lets a test tell the
    // number 12345678 from the same digits kept as text. Ordering by userID fixes the row
    // positions, so index 0 is the lower id whichever user signed in last.
    const auto query = CSqliteHelper::executeRead(
        QStringLiteral("select userID, typeof(userID), token, mobilePhone, nickName, imageFile, isMainUser, updateTime "
                       "from tq_user_infos order by userID"));
    // A null query skips the loop, so a read that could not run gives the same empty array as an
    // empty table.
    while (query && query->next()) {
        rows.append(QJsonObject{{"userID", query->value(0).toString()},
                                {"userIDType", query->value(1).toString()},
                                {"token", query->value(2).toString()},
                                {"mobilePhone", query->value(3).toString()},
                                {"nickName", query->value(4).toString()},
                                {"imageFile", query->value(5).toString()},
                                {"isMainUser", query->value(6).toInt()},
                                {"updateTime", query->value(7).toString()}});
    }
    return rows;
}

// What the rest of the program can learn about the current user.
QJsonObject currentUserState()
{
    const AccountEntity *record = LoginManager::getCurrentUser();
    return QJsonObject{
        {"hasRecord", record != nullptr},
        {"userID", LoginManager::getUserID()},
        {"token", LoginManager::getToken()},
        {"nickName", LoginManager::getNickName()},
        {"mobilePhone", LoginManager::getMobilePhone()},
        {"imageFile", LoginManager::getImageFile()},
        {"isLogin", LoginManager::isLogin()},
        {"loginUser", record ? record->accountDetails.toLoginUserJson() : QJsonObject()},
        {"orgs", record ? record->accountDetails.orgsToJson() : QJsonArray()},
        // What the request layer was handed to send.
        {"requestUserID", AppInfo::getUserId()},
        {"requestToken", AppInfo::getUserToken()},
    };
}

// A new start of the program over the same data folder.
int childMain(const QString &mode)
{
    if (mode == QLatin1String("restore")) {
        LoginManager::loadCurrentUser();
        QJsonObject state = currentUserState();
        state.insert("rows", userRows());
        TestChildProcess::report(state);
        return 0;
    }
    if (mode == QLatin1String("startup")) {
        // What the program does at start-up, before any window exists.
        GlobalConfig config;
        CSqliteHelper::instance();
        LoginManager::loadCurrentUser();
        TestChildProcess::report(currentUserState());
        return 0;
    }
    return 2;
}

// Runs childMain in a new process and parses what it reported. Tests that need the child to see
// this process's own files leave dataHome empty. A child that fails without output only warns here
// and yields an empty object, so it is the caller's comparison that fails.
QJsonObject runChild(const QString &mode, const QString &dataHome = QString())
{
    const TestChildProcess::Result run = TestChildProcess::run(mode, dataHome);
    if (!run.finished || run.exitCode != 0)
        qWarning("child failed: %s", run.err.right(2000).constData());
    return QJsonDocument::fromJson(run.out).object();
}

} // namespace

class TestLoginManager : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void freshInstallation();
    void freshStartCreatesStoreNotSettings();
    void signInSurvivesRestart();
    void twoUsersKeepTwoRows();
    void signOut();
    void resultWithoutUserIdStoresNoRow();
    void lockOutCounters();
    void gettersFromAnotherThread();
};

void TestLoginManager::init()
{
    // Signing out drops the record in memory and the stored account. The rows survive a sign-out,
    // as signOut shows, so they need their own delete.
    LoginManager::cleanLoginInfo();
    QVERIFY(CSqliteHelper::executeQuery(QStringLiteral("delete from tq_user_infos")) >= 0);
}

void TestLoginManager::freshInstallation()
{
    QVERIFY(!LoginManager::getCurrentUser());
    QVERIFY(!LoginManager::isLogin());
    QCOMPARE(LoginManager::getUserID(), QString());

    // Loading from an empty store still creates a record, so a non-null getCurrentUser alone does
    // not mean that somebody is signed in.
    LoginManager::loadCurrentUser();
    const AccountEntity *record = LoginManager::getCurrentUser();
    QVERIFY(record);
    QCOMPARE(record->accountDetails.user_id, QString());
    QCOMPARE(record->tokenStatus.token, QString());
    QCOMPARE(LoginManager::getUserID(), QString());
    QVERIFY(!LoginManager::isLogin());
    QVERIFY(!LoginManager::isCurrentUser("1"));
}

// The child gets a data folder of its own, because files this process has already made would hide
// what a first start creates.
void TestLoginManager::freshStartCreatesStoreNotSettings()
{
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QJsonObject state = runChild(QStringLiteral("startup"), home.path());
    QCOMPARE(state.value("hasRecord"), QJsonValue(true));
    QCOMPARE(state.value("userID"), QJsonValue(""));
    QCOMPARE(state.value("isLogin"), QJsonValue(false));

    const QString root = home.path() + QStringLiteral("/VeltroTeacher");
    QVERIFY(QFileInfo(root + "/db/veltro.sqlite").isFile());
    // Starting reads the settings but writes none: the file appears with the
    // first change.
    QVERIFY(!QFileInfo::exists(root + "/config/v.json"));
}

void TestLoginManager::signInSurvivesRestart()
{
    const QJsonObject result = signInFixtureResult();
    QVERIFY(!result.isEmpty());
    // The ending the fixture puts on its text fields, so it must match signInFixtureResult
    // character for character. It mixes a leading space, both kinds of quote, a backslash, form
    // separators, an emoji beyond the 16-bit range, a tab and a line break, which a missing escape
    // in SQL or JSON could damage.
    const QString odd = QStringLiteral(" O'Brien \"引号\" \\ 100% a=b;c ?&# 😀 \t\n末");
    LoginManager::saveLoginInfo(result);

    QCOMPARE(LoginManager::getUserID(), QStringLiteral("12345678"));
    QCOMPARE(LoginManager::getToken(), "token" + odd);
    QCOMPARE(LoginManager::getNickName(), "user_nick_name" + odd);
    QCOMPARE(LoginManager::getMobilePhone(), "mobile_phone" + odd);
    QCOMPARE(LoginManager::getImageFile(), "image_file_addr" + odd);
    QVERIFY(LoginManager::isLogin());
    QVERIFY(LoginManager::isCurrentUser("12345678"));
    QCOMPARE(AppInfo::getUserId(), QStringLiteral("12345678"));
    QCOMPARE(AppInfo::getUserToken(), "token" + odd);
    QCOMPARE(KV::getJsonValue(LoginManager::kAccountEntityKey), QJsonValue(result));

    // A new process over the same files knows the user at once.
    const QJsonObject restored = runChild(QStringLiteral("restore"));
    QJsonObject expected = currentUserState();
    // The table must hold the id as an integer, although the getters return text. updateTime is
    // copied from the actual row because the clock is not fixed in this test.
    expected.insert("rows", QJsonArray{QJsonObject{{"userID", "12345678"},
                                                   {"userIDType", "integer"},
                                                   {"token", "token" + odd},
                                                   {"mobilePhone", "mobile_phone" + odd},
                                                   {"nickName", "user_nick_name" + odd},
                                                   {"imageFile", "image_file_addr" + odd},
                                                   {"isMainUser", 1},
                                                   {"updateTime", userRows().at(0).toObject().value("updateTime")}}});
    QCOMPARE(restored, expected);
    // Both sides of the comparison above come from the same code, so two equally empty lists would
    // pass it; the fixed count rules that out.
    QCOMPARE(restored.value("orgs").toArray().size(), 3);
}

void TestLoginManager::twoUsersKeepTwoRows()
{
    // A controlled clock makes updateTime exact: 09:41:05 for the first save and, 60,000 ms later,
    // 09:42:05 for the second.
    TestClock clock(QDateTime(QDate(2019, 10, 12), QTime(9, 41, 5)).toMSecsSinceEpoch());
    LoginManager::saveLoginInfo(account("1001", "A's", "ta"));
    clock.advance(60 * 1000);
    LoginManager::saveLoginInfo(account("1002", "B", "tb"));

    const QJsonArray rows = userRows();
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(0).toObject().value("userID"), QJsonValue("1001"));
    QCOMPARE(rows.at(0).toObject().value("nickName"), QJsonValue("A's"));
    QCOMPARE(rows.at(0).toObject().value("isMainUser"), QJsonValue(0));
    QCOMPARE(rows.at(0).toObject().value("updateTime"), QJsonValue("2019-10-12 09:41:05"));
    QCOMPARE(rows.at(1).toObject().value("userID"), QJsonValue("1002"));
    QCOMPARE(rows.at(1).toObject().value("isMainUser"), QJsonValue(1));
    QCOMPARE(rows.at(1).toObject().value("updateTime"), QJsonValue("2019-10-12 09:42:05"));
    QCOMPARE(LoginManager::getUserID(), QStringLiteral("1002"));

    // Signing in again as A replaces A's row and makes it the main one.
    LoginManager::saveLoginInfo(account("1001", "A2", "ta2"));
    const QJsonArray again = userRows();
    // Still two rows: the second save for 1001 overwrote its row instead of adding a third, and
    // the main mark moved back from 1002.
    QCOMPARE(again.size(), 2);
    QCOMPARE(again.at(0).toObject().value("token"), QJsonValue("ta2"));
    QCOMPARE(again.at(0).toObject().value("isMainUser"), QJsonValue(1));
    QCOMPARE(again.at(1).toObject().value("isMainUser"), QJsonValue(0));
}

void TestLoginManager::signOut()
{
    LoginManager::saveLoginInfo(account("1001", "A", "ta"));
    LoginManager::cleanLoginInfo();

    QVERIFY(!LoginManager::getCurrentUser());
    QCOMPARE(LoginManager::getUserID(), QString());
    QCOMPARE(LoginManager::getToken(), QString());
    QCOMPARE(AppInfo::getUserId(), QString());
    QCOMPARE(AppInfo::getUserToken(), QString());
    QVERIFY(!LoginManager::isLogin());
    QCOMPARE(KV::get(LoginManager::kAccountEntityKey), QString());
    const QJsonArray rows = userRows();
    QCOMPARE(rows.size(), 1); // the row stays, no longer the main one
    QCOMPARE(rows.at(0).toObject().value("isMainUser"), QJsonValue(0));

    // The next start has nobody to sign in with.
    const QJsonObject restored = runChild(QStringLiteral("restore"));
    // True although nobody is signed in: loading leaves an empty record, unlike the null that
    // cleanLoginInfo leaves in the parent.
    QCOMPARE(restored.value("hasRecord"), QJsonValue(true));
    QCOMPARE(restored.value("userID"), QJsonValue(""));
    QCOMPARE(restored.value("requestToken"), QJsonValue(""));
    QCOMPARE(restored.value("isLogin"), QJsonValue(false));
}

// Without a user id there is no key for a row, so the table stays empty and an error is logged;
// the token still reaches the record in memory.
void TestLoginManager::resultWithoutUserIdStoresNoRow()
{
    TestLogCapture capture;
    LoginManager::saveLoginInfo(QJsonObject{{"tokenStatus", QJsonObject{{"token", "t"}}}});
    QCOMPARE(LoginManager::getToken(), QStringLiteral("t"));
    QVERIFY(userRows().isEmpty());
    QVERIFY(TestLogCapture::currentLogFileText().contains("LoginManager::saveLoginInfo [ERROR] save login info failed\r\n"));
}

void TestLoginManager::lockOutCounters()
{
    // Removed here so that the zeros below come from absent keys and not from earlier values.
    KV::remove(LoginManager::kLoginErrorCountKey);
    KV::remove(LoginManager::kLastLoginErrorKey);
    QCOMPARE(LoginManager::getLoginErrorCount(), qint64(0));
    QCOMPARE(LoginManager::getLastLoginErrorTime(), qint64(0));

    LoginManager::setLoginErrorCount(3);
    LoginManager::setLastLoginErrorTime(1700000000);
    QCOMPARE(KV::get(LoginManager::kLoginErrorCountKey), QStringLiteral("3"));
    QCOMPARE(LoginManager::getLoginErrorCount(), qint64(3));
    QCOMPARE(LoginManager::getLastLoginErrorTime(), qint64(1700000000));
    LoginManager::setLastLoginErrorTime(0);
    QCOMPARE(KV::get(LoginManager::kLastLoginErrorKey), QStringLiteral("0"));

    // The whole text must be a number: a parser that stopped at the first letter would return 3
    // here.
    KV::set(LoginManager::kLoginErrorCountKey, "3x");
    QCOMPARE(LoginManager::getLoginErrorCount(), qint64(0));
}

void TestLoginManager::gettersFromAnotherThread()
{
    // The request layer reads the id and token off the GUI thread while
    // sign-in and sign-out replace the record.
    std::atomic<bool> stop{false};
    std::atomic<int> strange{0};
    std::thread reader([&] {
        while (!stop) {
            for (const QString &id : {LoginManager::getUserID(), AppInfo::getUserId()}) {
                // An empty id is normal, as the reader may look between a sign-out and the next
                // sign-in. Anything else but the two whole ids counts as a damaged read.
                if (!id.isEmpty() && id != QLatin1String("1001") && id != QLatin1String("1002"))
                    ++strange;
            }
            // The results are dropped; these calls are here to overlap with the writer, where a
            // data race could crash the test.
            LoginManager::getToken();
            AppInfo::getUserToken();
        }
    });
    for (int i = 0; i < 20; ++i) {
        LoginManager::saveLoginInfo(account(i % 2 ? "1001" : "1002", "n", "t"));
        LoginManager::cleanLoginInfo();
    }
    // Must come before join, as the reader loops until it sees the flag.
    stop = true;
    reader.join();
    QCOMPARE(strange.load(), 0);
}

VELTRO_TEST_MAIN_WITH_CHILD(TestLoginManager, childMain)
#include "tst_loginmanager.moc"
