// The teacher's account and lecturer profile: the view model passes on whole
// replies from the stand-in, and the account record reads every field the
// forgiving way, ids with every digit.
#include "StandInService.h"

#include "modules/login/CUserAccountBean.h"
#include "modules/login/LoginManager.h"
#include "modules/login/TeacherInfoViewModel.h"
#include "modules/login/UserService.h"
#include "platform/http/ApiPaths.h"
#include "platform/http/AppInfo.h"
#include "utils/storage/GlobalConfig.h"

#include <QJsonDocument>
#include <QtTest>

class TestTeacherInfo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void requests_data();
    void requests();
    void accountFromFixture();
    void accountFields_data();
    void accountFields();

private:
    // One service for the whole class: replies and recorded requests stay in it from test to test
    // until cleared.
    StandInService m_service;
};

void TestTeacherInfo::initTestCase()
{
    // Listening comes first, since baseUrl goes into the settings on the next line and must name a
    // service that is already up.
    QVERIFY(m_service.listen());
    GlobalConfig().setValue(QStringLiteral("api_host"), m_service.baseUrl());
    AppInfo::setOrgId(QStringLiteral("101"));
    LoginManager::saveLoginInfo(QJsonObject{{"tokenStatus", QJsonObject{{"token", "tk"}}},
                                            {"accountDetails", QJsonObject{{"user_id", "10001"}}}});
}

// Each row names the call, the path it must reach, and either a canned reply or an empty one. Key
// and value are checked only for successful rows, so failure rows leave them blank.
void TestTeacherInfo::requests_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("reply"); // empty: the fixture answers
    QTest::addColumn<QString>("event");
    QTest::addColumn<QString>("key");   // of returnResult in the whole reply passed on
    QTest::addColumn<QString>("value");

    QTest::newRow("account") << "account" << ApiPaths::kGetUserAccount << QByteArray() << "account" << "invitation_code"
                             << "VX8Q2";
    QTest::newRow("lecturer") << "lecturer" << ApiPaths::kGetLecturerInfo << QByteArray() << "lecturer"
                              << "introduction" << QStringLiteral("十年初中数学教学经验");
    QTest::newRow("account refused") << "account" << ApiPaths::kGetUserAccount
                                     << QByteArray(R"({"statusCode":10002,"errorMsg":"请重新登录"})") << "failure"
                                     << "" << "";
    // The word drop is a marker that requests turns into a cut connection; it is not sent as a
    // body.
    QTest::newRow("lecturer unreachable") << "lecturer" << ApiPaths::kGetLecturerInfo << QByteArray("drop")
                                          << "failure" << "" << "";
}

void TestTeacherInfo::requests()
{
    QFETCH(QString, operation);
    QFETCH(QString, path);
    QFETCH(QByteArray, reply);
    QFETCH(QString, event);
    QFETCH(QString, key);
    QFETCH(QString, value);
    // Without this a refusal set for one row would also answer the next row on the same path.
    m_service.clearReplies();
    m_service.clearRequests();
    if (reply == "drop") {
        StandInService::Reply dropped;
        dropped.drop = true;
        m_service.setReply(path, dropped);
    } else if (!reply.isEmpty()) {
        m_service.setReply(path, StandInService::Reply::raw(reply, 200, "application/json"));
    }

    UserService users;
    TeacherInfoViewModel model(&users);
    QStringList events;
    QJsonObject received;
    Failure failure;
    connect(&model, &TeacherInfoViewModel::getUserAccouintSuccess_signal, this, [&](QJsonObject &r) {
        events << "account";
        // The signal passes a reference, so the reply is copied out for the checks made after the
        // handler has returned.
        received = r;
    });
    connect(&model, &TeacherInfoViewModel::getLectureInfoSuccess_signal, this, [&](QJsonObject &r) {
        events << "lecturer";
        received = r;
    });
    connect(&model, &TeacherInfoViewModel::failure_signal, this, [&](Failure &f) {
        events << "failure";
        failure = f;
    });
    if (operation == "account")
        model.getUserAccount();
    else
        model.getLectureInfo();
    QVERIFY(QTest::qWaitFor([&] { return !events.isEmpty(); }, 10000));
    // Waits a little longer after the first signal, so that a second one would show up in events
    // and fail the comparison.
    QTest::qWait(30);
    QCOMPARE(events, QStringList{event});
    // value(0) gives a default entry when nothing was received, so a missing request fails the
    // comparison instead of reading past the list.
    QCOMPARE(m_service.requests().value(0).path, path);
    if (event == "failure") {
        // Any set kind will do, as one row fails in the service's answer and the other on the
        // connection.
        QVERIFY(failure.getKind() != 0);
        return;
    }
    // The whole reply, not only its result.
    QCOMPARE(received.value("statusCode").toInt(-1), 0);
    QCOMPARE(received.value("returnResult").toObject().value(key).toString(), value);
}

void TestTeacherInfo::accountFromFixture()
{
    UserService users;
    TeacherInfoViewModel model(&users);
    // The bean is made inside the handler and owned here; the last check of the test confirms that
    // it has no parent that would delete it as well.
    QScopedPointer<CUserAccountBean> account;
    connect(&model, &TeacherInfoViewModel::getUserAccouintSuccess_signal, this, [&](QJsonObject &reply) {
        account.reset(new CUserAccountBean(reply.value("returnResult").toObject()));
    });
    // Drops canned replies left by requests, so the fixture answers again.
    m_service.clearReplies();
    model.getUserAccount();
    QVERIFY(QTest::qWaitFor([&] { return !account.isNull(); }, 10000));
    QCOMPARE(account->user_id, 10001);
    QCOMPARE(account->user_id_str, QStringLiteral("10001"));
    // The fixture pairs 12800 with a text of 128.00 yuan, so the number counts hundredths.
    QCOMPARE(account->balance, 12800);
    QCOMPARE(account->balance_info, QStringLiteral("余额128.00元"));
    QCOMPARE(account->l_balance, 300);
    QCOMPARE(account->withdraw, 2000);
    QCOMPARE(account->time_available, 3600);
    QCOMPARE(account->coins_available, 12.5f);
    QVERIFY(account->parent() == nullptr);
}

// Each row is a small JSON object with the values expected of it; fields the JSON leaves out are
// expected to be 0 or empty.
void TestTeacherInfo::accountFields_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<qint64>("userID");
    QTest::addColumn<QString>("userIDText");
    QTest::addColumn<int>("balance");
    QTest::addColumn<float>("coins");
    QTest::addColumn<QString>("info");

    QTest::newRow("id as text") << QByteArray(R"({"user_id":"123456"})") << qint64(123456) << "123456" << 0 << 0.0f
                                << "";
    QTest::newRow("id as number") << QByteArray(R"({"user_id":123456})") << qint64(123456) << "123456" << 0 << 0.0f
                                  << "";
    // Seven digits and more stay exact as text (no "1.23457e+06").
    QTest::newRow("seven-digit id") << QByteArray(R"({"user_id":1234567})") << qint64(1234567) << "1234567" << 0
                                    << 0.0f << "";
    // Larger than 2147483647, so a 32-bit id would not hold it, yet small enough to be exact in a
    // double.
    QTest::newRow("thirteen-digit id") << QByteArray(R"({"user_id":1717000000123})") << qint64(1717000000123LL)
                                       << "1717000000123" << 0 << 0.0f << "";
    QTest::newRow("coins as number") << QByteArray(R"({"coins_available":2.5})") << qint64(0) << "" << 0 << 2.5f
                                     << "";
    QTest::newRow("coins as text") << QByteArray(R"({"coins_available":"2.5"})") << qint64(0) << "" << 0 << 2.5f
                                   << "";
    QTest::newRow("coins not a number") << QByteArray(R"({"coins_available":"abc"})") << qint64(0) << "" << 0
                                        << 0.0f << "";
    // Float parsing can accept inf as a number; the record must hold 0 all the same.
    QTest::newRow("coins infinite") << QByteArray(R"({"coins_available":"inf"})") << qint64(0) << "" << 0 << 0.0f
                                    << "";
    QTest::newRow("balance true") << QByteArray(R"({"balance":true})") << qint64(0) << "" << 1 << 0.0f << "";
    QTest::newRow("balance as text") << QByteArray(R"({"balance":"42"})") << qint64(0) << "" << 42 << 0.0f << "";
    // A fraction is rejected as a whole: 4.5 gives 0, not 4 or 5.
    QTest::newRow("balance fraction") << QByteArray(R"({"balance":4.5})") << qint64(0) << "" << 0 << 0.0f << "";
    // Wrong types do not stop the read. The object given as id yields the number 0 but keeps its
    // compact JSON as text, the array and null give 0, and the number 7 becomes text.
    QTest::newRow("mistyped everything")
        << QByteArray(R"({"user_id":{"a":1},"balance":[1],"coins_available":null,"info":7})") << qint64(0)
        << R"({"a":1})" << 0 << 0.0f << "7";
    QTest::newRow("empty") << QByteArray("{}") << qint64(0) << "" << 0 << 0.0f << "";
}

void TestTeacherInfo::accountFields()
{
    QFETCH(QByteArray, json);
    QFETCH(qint64, userID);
    QFETCH(QString, userIDText);
    QFETCH(int, balance);
    QFETCH(float, coins);
    QFETCH(QString, info);
    const CUserAccountBean account(QJsonDocument::fromJson(json).object());
    QCOMPARE(account.user_id, userID);
    QCOMPARE(account.user_id_str, userIDText);
    QCOMPARE(account.balance, balance);
    QCOMPARE(account.coins_available, coins);
    QCOMPARE(account.info, info);
    // No row sets these two fields, so they must hold their defaults whatever the other fields
    // contained.
    QCOMPARE(account.l_balance, 0);
    QCOMPARE(account.mobile_phone, QString());
}

QTEST_GUILESS_MAIN(TestTeacherInfo)
#include "tst_teacherinfo.moc"
