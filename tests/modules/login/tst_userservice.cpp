// The sign-in service and its view model against the local stand-in: every
// user operation's fields, the three sign-in modes storing the account, and
// the replies that must not sign anybody in.
#include "ServiceCheck.h"
#include "StandInService.h"

#include "modules/login/LoginManager.h"
#include "modules/login/LoginViewModel.h"
#include "modules/login/UserService.h"
#include "platform/http/ApiPaths.h"
#include "platform/http/ApiRequestParams.h"
#include "platform/http/AppInfo.h"
#include "utils/storage/GlobalConfig.h"
#include "utils/storage/KV.h"

#include <QJsonDocument>
#include <QtTest>

#include <vector>

namespace {

// The local service's answer depends on the number it is sent. This one gets the ordinary account;
// other tests use numbers ending in 2, 3 and 9 to get long ids, a success without a token and a
// reply without forLogin.
const QString kPhone = QStringLiteral("13800000001");
// The account of the fixture "user/loginCheck.json".
const QString kFixtureUserID = QStringLiteral("10001");
const QString kFixtureToken = QStringLiteral("standin-token-7f3a9c");

// Signed in before each test so that the common parameters are known.
const QString kSignedInID = QStringLiteral("777");
// Contains a space, & and =, which have to be escaped in a form body; left raw they would split or
// change the field.
const QString kSignedInToken = QStringLiteral("tk 7&7=");
const QString kOrgID = QStringLiteral("101");

// Stores an account without a sign-in request, so each test starts from a known user.
void signInDirectly()
{
    LoginManager::saveLoginInfo(QJsonObject{
        {"tokenStatus", QJsonObject{{"token", kSignedInToken}}},
        {"accountDetails", QJsonObject{{"user_id", kSignedInID}, {"mobile_phone", "13900000007"}}}});
}

// The fields expected of a request made for the signed-in user: its own ones plus the common id,
// token and organisation.
ParamMap common(const ParamMap &own = {})
{
    return ServiceCheck::withCommon(own, {{"userID", kSignedInID}, {"userToken", kSignedInToken}, {"orgID", kOrgID}});
}

// The fields expected at user/loginCheck. They are not passed through common, so the id and token
// of the user signed in now are not part of them; only the mode and the fields in own differ
// between the three ways to sign in.
ParamMap signIn(const QString &mode, const ParamMap &own)
{
    ParamMap fields = own;
    fields.insert("fromStudentPoint", "0");
    fields.insert("loginForUserType", "8");
    fields.insert("loginMode", mode);
    return fields;
}

// Every result the view model emits, in order.
struct LoginResults
{
    // The lambdas hold this and have no context object, so the connections last as long as the
    // model does. Keep the object in place, without copying it, while the model can still emit;
    // the tests create it right after the model.
    explicit LoginResults(LoginViewModel &model)
    {
        QObject::connect(&model, &LoginViewModel::loginSuccess_signal, [this] { events << "loginSuccess"; });
        QObject::connect(&model, &LoginViewModel::loginFailure_signal, [this](Failure &f) {
            events << "loginFailure";
            failure = f;
        });
        QObject::connect(&model, &LoginViewModel::getVerifyCodeSuccess_signal, [this](int value) {
            events << "verifyCode";
            forLogin = value;
        });
        QObject::connect(&model, &LoginViewModel::generateTempTokenSuccess_signal, [this](const QString &token) {
            events << "tempToken";
            tempToken = token;
        });
        QObject::connect(&model, &LoginViewModel::failure_signal, [this](Failure &f) {
            events << "failure";
            failure = f;
        });
    }
    // Returns at once if something has arrived already, so it serves for the first result only;
    // tests that expect a second one wait for the size of events.
    bool waitForOne() { return QTest::qWaitFor([this] { return !events.isEmpty(); }, 10000); }

    QStringList events;
    Failure failure;
    // Starts at -1 so that an untouched value differs from a delivered 0.
    int forLogin = -1;
    QString tempToken;
};

} // namespace

class TestUserService : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void operation_data();
    void operation();
    void signInModes_data();
    void signInModes();
    void signInRefused_data();
    void signInRefused();
    void longNumericIdsKeepEveryDigit();
    void verificationCode_data();
    void verificationCode();
    void temporaryToken();
    void overlappingSignIns();

private:
    // The cases hold calls on m_userService. Members are destroyed in reverse order, so declaring
    // m_cases last makes the calls go before the service they point to.
    StandInService m_service;
    UserService m_userService;
    std::vector<ServiceCheck::Case> m_cases;
};

void TestUserService::initTestCase()
{
    QVERIFY(m_service.listen());
    GlobalConfig().setValue(QStringLiteral("api_host"), m_service.baseUrl());
    AppInfo::setOrgId(kOrgID);

    // The cases outlive this function, so their lambdas copy the pointer and the password by
    // value; a capture by reference would dangle by the time operation runs.
    UserService *s = &m_userService;
    auto path = [](const char *rest) { return ApiPaths::kPrefix + QLatin1String(rest); };
    // A raw + in a form body decodes to a space, and & would start a new field, so this password
    // shows whether such characters are escaped.
    const QString password = QStringLiteral("p&ss w=rd+中");
    // Each case holds a name, the call, the path and fields it must send, and a place in the reply
    // with the text expected there. Numbers are given as text too, as with 12800.
    m_cases = {
        {"verification code", [=] { return s->sendVerificationCode(kPhone); }, path("user/sendVerificationCode"),
         {{"mobilePhone", kPhone}}, {}, "returnResult/forLogin", "1"},
        {"sign-in by code", [=] { return s->loginCheckByVerificationCode(kPhone, "246810"); },
         path("user/loginCheck"), signIn("1", {{"mobilePhone", kPhone}, {"verificationCode", "246810"}}), {},
         "returnResult/accountDetails/user_id", kFixtureUserID},
        // The stored account's id, not the one signed in now.
        {"sign-in by token", [=] { return s->loginCheckByToken(kPhone, "10001", "stored tk"); },
         path("user/loginCheck"),
         signIn("2", {{"mobilePhone", kPhone}, {"userID", "10001"}, {"tokenPassed", "stored tk"}}), {},
         "returnResult/tokenStatus/token", kFixtureToken},
        {"sign-in by password", [=] { return s->loginCheckByPassword(kPhone, password); }, path("user/loginCheck"),
         signIn("3", {{"mobilePhone", kPhone}, {"passwordStr", password}}), {},
         "returnResult/accountDetails/mobile_phone", kPhone},
        {"user account", [=] { return s->getUserAccount(); }, path("v1/trade/getUserAccount"), common(), {},
         "returnResult/balance", "12800"},
        {"lecturer info", [=] { return s->getLecturerInfo(); }, path("v1/user/getLecturerInfo"),
         common({{"lectureUserID", kSignedInID}}), {}, "returnResult/user_true_name", QStringLiteral("王芳")},
        {"temporary token", [=] { return s->generateTempToken(); }, path("user/generateTempToken"), common(), {},
         "returnResult/temp_token", "standin-temp-token-51"},
    };
}

void TestUserService::init()
{
    m_service.clearReplies();
    m_service.clearRequests();
    // Brings back the known user after tests that signed somebody else in or out.
    signInDirectly();
}

// Works because Qt Test runs initTestCase, which fills m_cases, before it asks for data rows.
void TestUserService::operation_data()
{
    ServiceCheck::addRows(m_cases);
}

void TestUserService::operation()
{
    ServiceCheck::verifyRow(m_service, m_cases);
}

void TestUserService::signInModes_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("loginMode");
    QTest::newRow("verification code") << "code" << "1";
    QTest::newRow("stored token") << "token" << "2";
    QTest::newRow("password") << "password" << "3";
}

void TestUserService::signInModes()
{
    QFETCH(QString, mode);
    QFETCH(QString, loginMode);
    // Without the user from init, the id and token checked below can come only from the reply.
    LoginManager::cleanLoginInfo();
    LoginViewModel model(&m_userService);
    LoginResults results(model);

    if (mode == "code")
        model.loginByVerificationCode(kPhone, "246810");
    else if (mode == "token")
        model.loginByToken(kPhone, kFixtureUserID, "stored-token");
    else
        model.loginByPassword(kPhone, "secret");
    QVERIFY(results.waitForOne());
    QCOMPARE(results.events, QStringList{"loginSuccess"});
    QCOMPARE(m_service.requests().size(), 1);
    QCOMPARE(m_service.requests()[0].formValue("loginMode"), loginMode);

    // Stored before the signal, and what the next start reads.
    QCOMPARE(LoginManager::getUserID(), kFixtureUserID);
    QCOMPARE(LoginManager::getToken(), kFixtureToken);
    QCOMPARE(LoginManager::getNickName(), QStringLiteral("王老师"));
    // The id compared above was not empty and a mismatch would have ended the test, so there is a
    // record to read by this point.
    QCOMPARE(LoginManager::getCurrentUser()->accountDetails.orgs.size(), 2);
    const QJsonObject stored = KV::getJsonValue(LoginManager::kAccountEntityKey).toObject();
    QCOMPARE(ServiceCheck::textAt(stored, "tokenStatus/token"), kFixtureToken);
    QCOMPARE(ServiceCheck::textAt(stored, "accountDetails/user_id"), kFixtureUserID);
}

void TestUserService::signInRefused_data()
{
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QByteArray>("reply"); // empty: the fixture answers
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("code"); // -1: any
    QTest::addColumn<QString>("userText");

    QTest::newRow("wrong password, counted by the sign-in page")
        << kPhone << "wrong-password" << QByteArray() << int(Failure::kOperation) << 10030
        << QStringLiteral("密码错误");
    // Status 0 is not enough. The result must hold a token and a user id, so this row and the next
    // two expect a data failure although the service reported success, hence code 0.
    QTest::newRow("success without a token") << "13800000003" << "secret" << QByteArray() << int(Failure::kData) << 0
                                             << QStringLiteral("数据错误");
    QTest::newRow("success without returnResult")
        << kPhone << "secret" << QByteArray(R"({"statusCode":0,"errorMsg":""})") << int(Failure::kData) << 0
        << QStringLiteral("数据错误");
    QTest::newRow("success without a user id")
        << kPhone << "secret"
        << QByteArray(R"({"statusCode":0,"errorMsg":"","returnResult":{"tokenStatus":{"token":"t"},)"
                      R"("accountDetails":{"user_id":""}}})")
        << int(Failure::kData) << 0 << QStringLiteral("数据错误");
    // A refusal passes on the service's code and message, while the data failures above show a
    // fixed text.
    QTest::newRow("other service refusal")
        << kPhone << "secret" << QByteArray(R"({"statusCode":10031,"errorMsg":"账号已冻结"})")
        << int(Failure::kOperation) << 10031 << QStringLiteral("账号已冻结");
    QTest::newRow("no JSON") << kPhone << "secret" << QByteArray("<html>busy</html>") << int(Failure::kData) << -1
                             << QStringLiteral("数据错误");
}

void TestUserService::signInRefused()
{
    QFETCH(QString, phone);
    QFETCH(QString, password);
    QFETCH(QByteArray, reply);
    QFETCH(int, kind);
    QFETCH(int, code);
    QFETCH(QString, userText);
    if (!reply.isEmpty())
        m_service.setReply(ApiPaths::kLoginCheck, StandInService::Reply::raw(reply, 200, "application/json"));
    // Taken after init has signed in, so the final comparison covers the complete stored account
    // and not just id and token.
    const QString storedBefore = KV::get(LoginManager::kAccountEntityKey);

    LoginViewModel model(&m_userService);
    LoginResults results(model);
    model.loginByPassword(phone, password);
    QVERIFY(results.waitForOne());
    QTest::qWait(50); // nothing else follows
    QCOMPARE(results.events, QStringList{"loginFailure"});
    QCOMPARE(results.failure.getKind(), kind);
    if (code >= 0)
        QCOMPARE(results.failure.getCode(), code);
    QCOMPARE(results.failure.getMessageForUser(), userText);

    // The signed-in user stays as it was, in memory and stored.
    QCOMPARE(LoginManager::getUserID(), kSignedInID);
    QCOMPARE(LoginManager::getToken(), kSignedInToken);
    QCOMPARE(KV::get(LoginManager::kAccountEntityKey), storedBefore);
}

// Guards against ids that pass through a double printed with six significant digits: 12345678
// would become 1.23457e+07, which would spoil both the stored id and the one in the next request.
void TestUserService::longNumericIdsKeepEveryDigit()
{
    LoginViewModel model(&m_userService);
    LoginResults results(model);
    model.loginByVerificationCode(QStringLiteral("13800000002"), "246810");
    QVERIFY(results.waitForOne());
    QCOMPARE(results.events, QStringList{"loginSuccess"});
    QCOMPARE(LoginManager::getUserID(), QStringLiteral("12345678"));
    QCOMPARE(LoginManager::getCurrentUser()->accountDetails.orgs.value(0).org_id, 9876543);

    // The next request identifies the user with the same digits.
    m_service.clearRequests();
    model.generateTempToken();
    // Waits for two because the sign-in result is still in the list.
    QVERIFY(QTest::qWaitFor([&] { return results.events.size() == 2; }, 10000));
    QCOMPARE(m_service.requests().value(0).formValue("userID"), QStringLiteral("12345678"));
}

// In the success rows code is 0, that of a Failure nothing was assigned to; in the refused row
// forLogin is -1, the value LoginResults starts with.
void TestUserService::verificationCode_data()
{
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QByteArray>("reply"); // empty: the fixture answers
    QTest::addColumn<QString>("event");
    QTest::addColumn<int>("forLogin");
    QTest::addColumn<int>("code");

    QTest::newRow("registered number") << kPhone << QByteArray() << "verifyCode" << 1 << 0;
    QTest::newRow("forLogin missing") << "13800000009" << QByteArray() << "verifyCode" << 0 << 0;
    QTest::newRow("forLogin as text") << kPhone << QByteArray(R"({"statusCode":0,"returnResult":{"forLogin":"1"}})")
                                      << "verifyCode" << 1 << 0;
    // Not a sign-in failure: the wrong-password count must not see it.
    QTest::newRow("refused") << kPhone << QByteArray(R"({"statusCode":10030,"errorMsg":"x"})") << "failure" << -1
                             << 10030;
}

void TestUserService::verificationCode()
{
    QFETCH(QString, phone);
    QFETCH(QByteArray, reply);
    QFETCH(QString, event);
    QFETCH(int, forLogin);
    QFETCH(int, code);
    if (!reply.isEmpty())
        m_service.setReply(ApiPaths::kSendVerificationCode, StandInService::Reply::raw(reply, 200, "application/json"));

    LoginViewModel model(&m_userService);
    LoginResults results(model);
    model.getVerificationCode(phone);
    QVERIFY(results.waitForOne());
    QCOMPARE(results.events, QStringList{event});
    QCOMPARE(results.forLogin, forLogin);
    QCOMPARE(results.failure.getCode(), code);
    // The exact body shows that the phone is the only field: the id and token of the signed-in
    // user are not sent here.
    QCOMPARE(m_service.requests().value(0).body, "mobilePhone=" + phone.toUtf8());
}

void TestUserService::temporaryToken()
{
    LoginViewModel model(&m_userService);
    LoginResults results(model);
    model.generateTempToken();
    QVERIFY(results.waitForOne());
    QCOMPARE(results.events, QStringList{"tempToken"});
    QCOMPARE(results.tempToken, QStringLiteral("standin-temp-token-51"));

    // A token that is no text gives an empty one; a refusal goes to failure_signal.
    results.events.clear();
    // Queued replies are used one per request, in order, so the next call gets the number 5 and
    // the one after it the refusal.
    m_service.queueReply(ApiPaths::kGenerateTempToken, StandInService::Reply::ok({{"temp_token", 5}}));
    m_service.queueReply(ApiPaths::kGenerateTempToken, StandInService::Reply::failure(401, "expired"));
    model.generateTempToken();
    QVERIFY(QTest::qWaitFor([&] { return results.events.size() == 1; }, 10000));
    model.generateTempToken();
    QVERIFY(QTest::qWaitFor([&] { return results.events.size() == 2; }, 10000));
    QCOMPARE(results.events, (QStringList{"tempToken", "failure"}));
    // The earlier token was overwritten with an empty one, and the failure that followed left it
    // alone.
    QCOMPARE(results.tempToken, QString());
    QCOMPARE(results.failure.getCode(), 401);
}

void TestUserService::overlappingSignIns()
{
    // Each request reports once, in the order the replies arrive.
    StandInService::Reply slow = StandInService::Reply::failure(10030, QStringLiteral("密码错误"));
    // Long enough for the second sign-in to be answered while the first is still waiting.
    slow.delayMs = 300;
    m_service.queueReply(ApiPaths::kLoginCheck, slow);
    LoginViewModel model(&m_userService);
    LoginResults results(model);
    model.loginByPassword(kPhone, "first");
    // The queued slow reply goes to whichever request arrives first, so the second sign-in must
    // wait until the first has reached the service.
    QVERIFY(m_service.waitForRequests(1));
    model.loginByVerificationCode(kPhone, "246810");
    QVERIFY(QTest::qWaitFor([&] { return results.events.size() == 2; }, 10000));
    QTest::qWait(50);
    QCOMPARE(results.events, (QStringList{"loginSuccess", "loginFailure"}));
    QCOMPARE(results.failure.getCode(), 10030);
    // The late failure of the first request does not undo the sign-in made by the second.
    QCOMPARE(LoginManager::getUserID(), kFixtureUserID);
}

QTEST_GUILESS_MAIN(TestUserService)
#include "tst_userservice.moc"
