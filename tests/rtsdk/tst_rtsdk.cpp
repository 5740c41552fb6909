// The stand-in real-time SDK on its own, driven through the vendors'
// interfaces by clients on real threads: routing of channel and peer
// messages, member events, connection states, refused calls, the size cap,
// every fault knob and the call log. Each test reads what the listeners
// were really told (RtmEventLog) and ends with a reset of the stand-in.
#include "RtmTestClient.h"

#include "agora/IAgoraService.h"
#include "rtsdk/MediaToken.h"
#include "rtsdk/StandInControl.h"
#include "tessel/ITesselService.h"

#include <QElapsedTimer>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <functional>
#include <thread>

using rtsdk::StandInControl;
using Client = RtmTestClient<AgoraRtm>;

namespace {

// The expected texts in the rows below spell these two names out, as in "678_rtm joined", so a
// change here must be carried into those literals too.
const std::string kMain = "678_rtm";
const std::string kAlt = "678_alt";

// Builds the vector type that membersOf(), objects() and callsOf() are compared with. The
// characters are copied into strings, so a c_str() passed in need only live until the call
// returns.
std::vector<std::string> ids(std::initializer_list<const char *> list)
{
    return std::vector<std::string>(list.begin(), list.end());
}

// Three logged-in clients: 1_rtm and 2_rtm in both channels, 3_rtm in the
// main one only; their logs are empty when set up.
struct Classroom
{
    Client a, b, c;
    // Returns false on failure instead of using QVERIFY, whose bare return would not compile in a
    // function that returns bool. The caller wraps it in QVERIFY.
    bool setUp()
    {
        if (!(a.login("1_rtm") && b.login("2_rtm") && c.login("3_rtm")))
            return false;
        if (!(a.join(kMain) && a.join(kAlt) && b.join(kMain) && b.join(kAlt) && c.join(kMain)))
            return false;
        // Join and member events arrive on SDK threads after join() has returned. Without this
        // wait a late "member joined" could land in a log after it was cleared and spoil an exact
        // comparison.
        if (!StandInControl::waitIdle())
            return false;
        a.log.clear();
        b.log.clear();
        c.log.clear();
        return true;
    }
};

// The id of a message is known only once it has been sent, so rows write #ID in its place. With id
// 7, "678_rtm sent #ID 0" becomes "678_rtm sent #7 0"; texts without the mark stay as they are.
QStringList withId(QStringList texts, long long id)
{
    texts.replaceInStrings(QStringLiteral("#ID"), QStringLiteral("#%1").arg(id));
    return texts;
}

} // namespace

// QTest::addColumn and QFETCH keep row values in QVariants, so the function types and SDK enums
// used as columns must be declared as metatypes. A new column type needs its own line here.
Q_DECLARE_METATYPE(std::function<void(Classroom &, long long *)>)
Q_DECLARE_METATYPE(std::function<void(Client &, Client &)>)
Q_DECLARE_METATYPE(std::function<int(Client &, Client &)>)
Q_DECLARE_METATYPE(std::function<void()>)
Q_DECLARE_METATYPE(std::function<int()>)
Q_DECLARE_METATYPE(rtsdk::LateCallback)
Q_DECLARE_METATYPE(rtsdk::MessageFault)

class TestRtSdk : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after every test function and after each data row, also when one has
    // failed. A fault, lowered cap or token secret set by one row therefore does not reach the
    // next, and rows may set them without undoing them.
    void cleanup() { StandInControl::reset(); }

    // Qt Test pairs a slot with the one named like it plus _data: the latter fills the table, then
    // the test runs once per row. Both must stay private slots with matching names, or the rows
    // are not found.
    void routing_data();
    void routing();
    void memberEvents();
    void connectionStates_data();
    void connectionStates();
    void refusedCalls_data();
    void refusedCalls();
    void loginAndJoinFaults_data();
    void loginAndJoinFaults();
    void loginTokens_data();
    void loginTokens();
    void initFaults_data();
    void initFaults();
    void messageFaults_data();
    void messageFaults();
    void sendStall();
    void callbacksOnSdkThreadsInOrder();
    void lateCallbacks_data();
    void lateCallbacks();
    void releaseWaitsForRunningCallback();
    void callLog();
    void tesselAndAgoraShareTheHub();
};

void TestRtSdk::routing_data()
{
    using Act = std::function<void(Classroom &, long long *)>;
    // The action sends one message and stores its id. The three lists are the complete logs
    // expected at a, b and c, so an extra event fails the row just as a missing one does.
    QTest::addColumn<Act>("act");
    QTest::addColumn<QStringList>("atA");
    QTest::addColumn<QStringList>("atB");
    QTest::addColumn<QStringList>("atC");

    const QStringList none;
    // The sender is told only the result of its send, 0 here. It does not get its own text back,
    // which is why atA has no "from 1_rtm" entry.
    QTest::newRow("channel text reaches every other member")
        << Act([](Classroom &r, long long *id) { QCOMPARE(r.a.send(kMain, "hi", {}, id), 0); })
        << QStringList{"678_rtm sent #ID 0"} << QStringList{"678_rtm from 1_rtm: hi"}
        << QStringList{"678_rtm from 1_rtm: hi"};
    QTest::newRow("raw message keeps its text and bytes")
        << Act([](Classroom &r, long long *id) { QCOMPARE(r.a.send(kMain, "x", QByteArray(5, '\1'), id), 0); })
        << QStringList{"678_rtm sent #ID 0"} << QStringList{"678_rtm from 1_rtm: x raw 5"}
        << QStringList{"678_rtm from 1_rtm: x raw 5"};
    // QByteArray("") is empty but not null, while the {} of the first row is null. The log tells
    // the two apart: this one arrives with "raw 0", the other with no raw mark.
    QTest::newRow("raw message without bytes is still raw")
        << Act([](Classroom &r, long long *id) { QCOMPARE(r.a.send(kMain, "e", QByteArray(""), id), 0); })
        << QStringList{"678_rtm sent #ID 0"} << QStringList{"678_rtm from 1_rtm: e raw 0"}
        << QStringList{"678_rtm from 1_rtm: e raw 0"};
    QTest::newRow("alternate channel reaches only its members")
        << Act([](Classroom &r, long long *id) { QCOMPARE(r.a.send(kAlt, "alt", {}, id), 0); })
        << QStringList{"678_alt sent #ID 0"} << QStringList{"678_alt from 1_rtm: alt"} << none;
    // b is logged in and shares both channels with the sender, yet its log must stay empty: a peer
    // message does not go by channel membership.
    QTest::newRow("peer message reaches only the peer")
        << Act([](Classroom &r, long long *id) { QCOMPARE(r.a.sendToPeer("3_rtm", "p", id), 0); })
        << QStringList{"peer sent #ID 0"} << none << QStringList{"peer from 1_rtm: p"};
    // The call itself still returns 0 and gives out an id. That nobody is logged in as 9_rtm shows
    // only later, as result 9 in the sender's log.
    QTest::newRow("peer offline is reported in the send result")
        << Act([](Classroom &r, long long *id) { QCOMPARE(r.a.sendToPeer("9_rtm", "p", id), 0); })
        << QStringList{"peer sent #ID 9"} << none << none;
}

void TestRtSdk::routing()
{
    QFETCH(std::function<void(Classroom &, long long *)>, act);
    QFETCH(QStringList, atA);
    QFETCH(QStringList, atB);
    QFETCH(QStringList, atC);

    Classroom room;
    QVERIFY(room.setUp());
    long long id = 0;
    act(room, &id);
    // A failed QCOMPARE inside the action returns from the lambda only, so the test carries on to
    // this point. An id that was never set is still 0 and stops the row here.
    QVERIFY(id > 0);
    // Lets the deliveries still under way finish first. The logs are compared whole, so reading
    // them earlier could miss an event that was about to arrive.
    QVERIFY(StandInControl::waitIdle());
    QCOMPARE(room.a.log.texts(), withId(atA, id));
    QCOMPARE(room.b.log.texts(), atB);
    QCOMPARE(room.c.log.texts(), atC);
}

void TestRtSdk::memberEvents()
{
    Client a, b, c;
    QVERIFY(a.login("1_rtm") && a.join(kMain));
    QVERIFY(b.login("2_rtm") && b.join(kMain));
    // a joined first, so it is the one to hear of b's arrival. The event comes on an SDK thread,
    // hence a wait and not a direct look at the log.
    QVERIFY(a.log.waitFor("678_rtm member joined 2_rtm in 678_rtm"));
    // The 0 means only that the request was accepted. The member list itself comes through the
    // listener, which the next line waits for.
    QCOMPARE(b.channel(kMain)->getMembers(), 0);
    QVERIFY(b.log.waitFor("678_rtm members 1_rtm,2_rtm error 0"));

    // Joining the alternate channel tells nobody on the main one.
    QVERIFY(b.join(kAlt));
    // b leaves the main channel while staying in the alternate one, so the member check below
    // shows that leave() touches just the channel it is called on.
    QCOMPARE(b.channel(kMain)->leave(), 0);
    QVERIFY(b.log.waitFor("678_rtm left 0"));
    QVERIFY(a.log.waitFor("678_rtm member left 2_rtm in 678_rtm"));
    QCOMPARE(StandInControl::membersOf(kAlt), ids({"2_rtm"}));

    // A logout leaves every channel.
    QVERIFY(c.login("3_rtm") && c.join(kMain) && c.join(kAlt));
    QVERIFY(StandInControl::waitIdle());
    // By now a is only in the main channel and b only in the alternate one, while c is in both.
    // With the logs emptied, one logout by c must give a and b exactly one event each, for the
    // channel they share with it.
    a.log.clear();
    b.log.clear();
    c.log.clear();
    QCOMPARE(c.service->logout(), 0);
    QVERIFY(StandInControl::waitIdle());
    QCOMPARE(a.log.texts(), QStringList{"678_rtm member left 3_rtm in 678_rtm"});
    QCOMPARE(b.log.texts(), QStringList{"678_alt member left 3_rtm in 678_alt"});
    // The client that logs out hears the result and then its state change, but no "left" for the
    // two channels it drops out of.
    QCOMPARE(c.log.texts(), (QStringList{"logout 0", "state 1 6"}));
    QCOMPARE(StandInControl::membersOf(kMain), ids({"1_rtm"}));
}

void TestRtSdk::connectionStates_data()
{
    using Act = std::function<void(Client &, Client &)>;
    QTest::addColumn<Act>("act");
    QTest::addColumn<QStringList>("atA");
    QTest::addColumn<QStringList>("atB");

    // One successful login gives exactly these three events in this order. The two numbers after
    // "state" are the ones forceConnectionState() takes, so forcing 4 and 5 is logged as "state 4
    // 5".
    const QStringList loggedIn{"state 2 1", "state 3 2", "login ok"};
    QTest::newRow("login") << Act([](Client &a, Client &) { QVERIFY(a.login("1_rtm")); }) << loggedIn
                           << QStringList();
    QTest::newRow("logout") << Act([](Client &a, Client &) {
        QVERIFY(a.login("1_rtm"));
        QCOMPARE(a.service->logout(), 0);
    }) << loggedIn + QStringList{"logout 0", "state 1 6"}
                            << QStringList();
    // The newer login wins. The older session gets "state 5 8", loses its channel and has its own
    // logout refused with 5, while the new one starts with a plain login and does not inherit the
    // membership.
    QTest::newRow("same id logged in elsewhere") << Act([](Client &a, Client &b) {
        QVERIFY(a.login("1_rtm") && a.join(kMain));
        QVERIFY(b.login("1_rtm"));
        QVERIFY(StandInControl::membersOf(kMain).empty());
        QCOMPARE(a.service->logout(), 5);
    }) << loggedIn + QStringList{"678_rtm joined", "state 5 8"}
                                                 << loggedIn;
    // In state 4 the session keeps its membership but is not online: what others send then is not
    // stored for later, and its own sends are refused with 5. Back in state 3 it receives again
    // without a new join, so "carried" is logged and "lost" is not.
    QTest::newRow("reconnecting holds messages back, connected again carries them") << Act([](Client &a, Client &b) {
        QVERIFY(a.login("1_rtm") && a.join(kMain) && b.login("2_rtm") && b.join(kMain));
        QCOMPARE(StandInControl::forceConnectionState("1_rtm", 4, 5), 1);
        QVERIFY(!StandInControl::isOnline("1_rtm"));
        QCOMPARE(b.send(kMain, "lost"), 0);
        QCOMPARE(a.send(kMain, "refused"), 5);
        QCOMPARE(StandInControl::forceConnectionState("1_rtm", 3, 2), 1);
        QVERIFY(StandInControl::isOnline("1_rtm"));
        QCOMPARE(b.send(kMain, "carried"), 0);
        QVERIFY(a.log.waitFor("678_rtm from 2_rtm: carried"));
        // b's send results are not part of this row. They must have arrived before the log is
        // cleared, or one could still turn up in the empty list expected for b.
        QVERIFY(StandInControl::waitIdle());
        b.log.clear();
    }) << loggedIn + QStringList{"678_rtm joined", "678_rtm member joined 2_rtm in 678_rtm", "state 4 5", "state 3 2",
                                 "678_rtm from 2_rtm: carried"}
                                                                                    << QStringList();
    // Unlike state 4, a forced state 5 ends the membership: the other member is told that 1_rtm
    // left, and a new join on the same channel object is refused with 5.
    QTest::newRow("aborted ends the session") << Act([](Client &a, Client &b) {
        QVERIFY(a.login("1_rtm") && a.join(kMain) && b.login("2_rtm") && b.join(kMain));
        QCOMPARE(StandInControl::forceConnectionState("1_rtm", 5, 7), 1);
        QVERIFY(b.log.waitFor("678_rtm member left 1_rtm in 678_rtm"));
        QCOMPARE(a.channel(kMain)->join(), 5);
        QVERIFY(StandInControl::waitIdle());
        b.log.clear();
    }) << loggedIn + QStringList{"678_rtm joined", "678_rtm member joined 2_rtm in 678_rtm", "state 5 7"}
                                              << QStringList();
    // The expiry is only announced; no state change follows it in the expected log. The call
    // returns 1 for a logged-in id and 0 for 2_rtm, which never logged in.
    QTest::newRow("token expired") << Act([](Client &a, Client &) {
        QVERIFY(a.login("1_rtm"));
        QCOMPARE(StandInControl::expireToken("1_rtm"), 1);
        QCOMPARE(StandInControl::expireToken("2_rtm"), 0);
    }) << loggedIn + QStringList{"token expired"}
                                   << QStringList();
}

void TestRtSdk::connectionStates()
{
    QFETCH(std::function<void(Client &, Client &)>, act);
    QFETCH(QStringList, atA);
    QFETCH(QStringList, atB);

    Client a, b;
    act(a, b);
    // QVERIFY and QCOMPARE inside the action leave only the lambda. Without this check a failed
    // step would be followed by misleading differences between the logs.
    if (QTest::currentTestFailed())
        return;
    QVERIFY(StandInControl::waitIdle());
    QCOMPARE(a.log.texts(), atA);
    QCOMPARE(b.log.texts(), atB);
}

void TestRtSdk::refusedCalls_data()
{
    using Call = std::function<int(Client &, Client &)>;
    // The first client passed in is logged in as 1_rtm and has joined the main channel; the second
    // has never logged in. A row picks the one whose state should cause the refusal.
    QTest::addColumn<Call>("call");
    QTest::addColumn<int>("expected");

    // The standard cap is 32768 bytes, so the second string is the shortest text that must be
    // refused.
    const std::string atCap(32768, 'a');
    const std::string overCap(32769, 'a');
    // Uses a service created by hand because the one inside a test client is already initialized:
    // further down, a login on it without a user id gives 3 and not 4.
    QTest::newRow("login before initialize") << Call([](Client &, Client &) {
        agora::rtm::IRtmService *bare = agora::rtm::createRtmService();
        const int rc = bare->login("t", "5_rtm");
        bare->release();
        return rc;
    }) << 4;
    QTest::newRow("initialize without app id") << Call([](Client &, Client &) {
        agora::rtm::IRtmService *bare = agora::rtm::createRtmService();
        const int rc = bare->initialize("", nullptr);
        bare->release();
        return rc;
    }) << 3;
    QTest::newRow("login without user id") << Call([](Client &, Client &fresh) {
        return fresh.service->login("t", nullptr);
    }) << 3;
    QTest::newRow("login twice") << Call([](Client &a, Client &) { return a.service->login("t", "1_rtm"); }) << 6;
    QTest::newRow("join before login") << Call([](Client &, Client &fresh) {
        return fresh.channel(kMain)->join();
    }) << 5;
    QTest::newRow("join twice") << Call([](Client &a, Client &) { return a.channel(kMain)->join(); }) << 6;
    QTest::newRow("leave without join") << Call([](Client &a, Client &) { return a.channel(kAlt)->leave(); }) << 8;
    QTest::newRow("members without join") << Call([](Client &a, Client &) {
        return a.channel(kAlt)->getMembers();
    }) << 8;
    QTest::newRow("send without join") << Call([](Client &a, Client &) { return a.send(kAlt, "x"); }) << 8;
    QTest::newRow("send of a null message") << Call([](Client &a, Client &) {
        return a.channel(kMain)->sendMessage(nullptr);
    }) << 3;
    QTest::newRow("peer send without login") << Call([](Client &, Client &fresh) {
        return fresh.sendToPeer("1_rtm", "x");
    }) << 5;
    // The text is captured by value since the row's function runs after this _data function has
    // returned. A reference to the local string would dangle by then.
    QTest::newRow("channel send one byte over the cap") << Call([overCap](Client &a, Client &) {
        return a.send(kMain, overCap);
    }) << 7;
    // substr(1) leaves 32767 bytes of text and the raw part adds 2, which makes 32769. Neither
    // part is over the cap alone, so only counting them together gives 7.
    QTest::newRow("text and raw bytes count together") << Call([atCap](Client &a, Client &) {
        return a.send(kMain, atCap.substr(1), QByteArray(2, 'r'));
    }) << 7;
    QTest::newRow("peer send over the cap") << Call([overCap](Client &a, Client &) {
        return a.sendToPeer("1_rtm", overCap);
    }) << 7;
    // "eleven char" is 11 bytes long, one more than the cap of 10 set just before.
    QTest::newRow("lowered cap") << Call([](Client &a, Client &) {
        StandInControl::setMessageSizeCap(10);
        return a.send(kMain, "eleven char");
    }) << 7;
}

// A call refused at once returns its code and the listeners hear nothing.
void TestRtSdk::refusedCalls()
{
    QFETCH(std::function<int(Client &, Client &)>, call);
    QFETCH(int, expected);

    Client a, fresh;
    QVERIFY(a.login("1_rtm") && a.join(kMain));
    QVERIFY(StandInControl::waitIdle());
    // The login and join above have filled the log. It is emptied so that the final comparison
    // covers the refused call alone.
    a.log.clear();
    QCOMPARE(call(a, fresh), expected);
    // Gives a callback wrongly queued by the refused call time to show up before both logs are
    // checked to be empty.
    QVERIFY(StandInControl::waitIdle());
    QCOMPARE(a.log.texts(), QStringList());
    QCOMPARE(fresh.log.texts(), QStringList());
}

void TestRtSdk::loginAndJoinFaults_data()
{
    using Set = std::function<void()>;
    QTest::addColumn<Set>("setFault");
    QTest::addColumn<QList<int>>("codes"); // login, main join, alternate join; -1 not called
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QStringList>("mainMembers");

    using rtsdk::FaultMode;
    const QStringList loggedIn{"state 2 1", "state 3 2", "login ok"};
    QTest::newRow("no fault") << Set([] {}) << QList<int>{0, 0, 0}
                              << loggedIn + QStringList{"678_rtm joined", "678_alt joined"} << QStringList{"1_rtm"};
    // Refused at once means that login() itself returns the code and no event follows, not even
    // the first state change. The joins are then not tried and stay at -1.
    QTest::newRow("login refused at once with code 3")
        << Set([] { StandInControl::setLoginFault(FaultMode::RefuseAtOnce, 3); }) << QList<int>{3, -1, -1}
        << QStringList() << QStringList();
    // Failing later means that login() returns 0 and the code comes through the listener, after
    // "state 2 1" and before the state goes back to 1.
    QTest::newRow("login fails later with code 3")
        << Set([] { StandInControl::setLoginFault(FaultMode::FailLater, 3); }) << QList<int>{0, -1, -1}
        << QStringList{"state 2 1", "login failed 3", "state 1 3"} << QStringList();
    // The last argument limits the fault to one user id. Here it names 2_rtm, so 1_rtm logs in and
    // joins as if nothing were set.
    QTest::newRow("login fault of another user")
        << Set([] { StandInControl::setLoginFault(FaultMode::RefuseAtOnce, 3, "2_rtm"); }) << QList<int>{0, 0, 0}
        << loggedIn + QStringList{"678_rtm joined", "678_alt joined"} << QStringList{"1_rtm"};
    QTest::newRow("alternate join refused at once")
        << Set([] { StandInControl::setJoinFault(FaultMode::RefuseAtOnce, 2, kAlt); }) << QList<int>{0, 0, 2}
        << loggedIn + QStringList{"678_rtm joined"} << QStringList{"1_rtm"};
    // With no channel named the fault hits both joins. Each join() still returns 0, and the main
    // channel ends up without members because the failure cancels the entry.
    QTest::newRow("joins fail later") << Set([] { StandInControl::setJoinFault(FaultMode::FailLater, 1); })
                                      << QList<int>{0, 0, 0}
                                      << loggedIn + QStringList{"678_rtm join failed 1", "678_alt join failed 1"}
                                      << QStringList();
}

void TestRtSdk::loginAndJoinFaults()
{
    QFETCH(std::function<void()>, setFault);
    QFETCH(QList<int>, codes);
    QFETCH(QStringList, events);
    QFETCH(QStringList, mainMembers);

    // Must come before the login, which is itself one of the calls that can be told to fail.
    setFault();
    Client a;
    QList<int> got{a.service->login("t", "1_rtm"), -1, -1};
    QVERIFY(StandInControl::waitIdle());
    // login() returning 0 does not prove success, as a late failure returns 0 too. Only the event
    // decides whether the joins are tried.
    if (a.log.texts().contains("login ok")) {
        got[1] = a.channel(kMain)->join();
        got[2] = a.channel(kAlt)->join();
    }
    QVERIFY(StandInControl::waitIdle());
    QCOMPARE(got, codes);
    QCOMPARE(a.log.texts(), events);
    QStringList members;
    for (const std::string &id : StandInControl::membersOf(kMain))
        members << QString::fromStdString(id);
    QCOMPARE(members, mainMembers);
}

// Where the service and the message service share a secret, a login needs
// the token issued for its very id: another id's, another secret's or none
// fails later, as a refused token does, and the id is in no channel.
void TestRtSdk::loginTokens_data()
{
    QTest::addColumn<QString>("secret"); // the hub's; empty: tokens unchecked
    QTest::addColumn<QString>("token");
    QTest::addColumn<QStringList>("events");
    const QStringList loggedIn{"state 2 1", "state 3 2", "login ok"};
    const QStringList refused{"state 2 1", "login failed 2", "state 1 3"};
    const auto issued = [](const char *secret, const char *id) {
        return QString::fromStdString(rtsdk::issueMessageToken(secret, id));
    };
    QTest::newRow("its own") << "s" << issued("s", "1_rtm") << loggedIn;
    QTest::newRow("another id's") << "s" << issued("s", "2_rtm") << refused;
    QTest::newRow("another secret's") << "s" << issued("t", "1_rtm") << refused;
    // Issued with the right secret and for number 1, but as a media token: the two kinds are not
    // interchangeable at a message login.
    QTest::newRow("the media token of its number")
        << "s" << QString::fromStdString(rtsdk::issueMediaToken("s", "678", 1)) << refused;
    QTest::newRow("none") << "s" << QString() << refused;
    QTest::newRow("unchecked") << "" << "any" << loggedIn;
}

void TestRtSdk::loginTokens()
{
    QFETCH(QString, secret);
    QFETCH(QString, token);
    QFETCH(QStringList, events);
    StandInControl::setMessageTokenSecret(secret.toStdString());
    Client a;
    // Returns 0 in the refused rows as well, because the token is judged after the call. The
    // verdict is read from the events and from isOnline().
    QCOMPARE(a.service->login(token.toUtf8().constData(), "1_rtm"), 0);
    QVERIFY(StandInControl::waitIdle());
    QCOMPARE(a.log.texts(), events);
    QCOMPARE(StandInControl::isOnline("1_rtm"), events.contains(QStringLiteral("login ok")));
}

void TestRtSdk::initFaults_data()
{
    using Call = std::function<int()>;
    // The step travels as an int and is cast back in the test, since InitStep is not among the
    // metatypes declared at the top.
    QTest::addColumn<int>("step");
    QTest::addColumn<Call>("call");
    QTest::addColumn<int>("expected");

    const Call agoraBase = [] {
        agora::base::IAgoraService *base = createAgoraService();
        agora::base::AgoraServiceContext context;
        context.appId = "app";
        const int rc = base->initialize(context);
        base->release();
        return rc;
    };
    const Call tesselBase = [] {
        tessel::base::ITesselService *base = createTesselService();
        tessel::base::TesselServiceContext context;
        context.appId = "app";
        const int rc = base->initialize(context);
        // The Tessel base service is given back through a static release() that takes the pointer,
        // where the Agora one is released by a call on the object.
        tessel::base::ITesselService::release(base);
        return rc;
    };
    // A failed creation has no code to return, only a null pointer, so it is mapped to -1. The 101
    // given to the fault does not appear in that row.
    const Call create = [] {
        agora::rtm::IRtmService *service = agora::rtm::createRtmService();
        if (!service)
            return -1;
        service->release();
        return 0;
    };
    const Call initialize = [] {
        agora::rtm::IRtmService *service = agora::rtm::createRtmService();
        const int rc = service->initialize("app", nullptr);
        service->release();
        return rc;
    };
    const int base = int(rtsdk::InitStep::BaseService);
    const int rtm = int(rtsdk::InitStep::CreateRtmService);
    const int init = int(rtsdk::InitStep::RtmInitialize);
    QTest::newRow("agora base service fails") << base << agoraBase << 101;
    QTest::newRow("tessel base service fails") << base << tesselBase << 101;
    // Together with "RTM service without the fault" this checks that a fault set for one step
    // leaves the others working: each row arms one step and calls another.
    QTest::newRow("agora base service without the fault") << rtm << agoraBase << 0;
    QTest::newRow("no RTM service") << rtm << create << -1;
    QTest::newRow("RTM service without the fault") << base << create << 0;
    QTest::newRow("RTM initialize fails") << init << initialize << 101;
}

void TestRtSdk::initFaults()
{
    QFETCH(int, step);
    QFETCH(std::function<int()>, call);
    QFETCH(int, expected);

    StandInControl::setInitFault(rtsdk::InitStep(step), 101);
    QCOMPARE(call(), expected);
    StandInControl::clearInitFaults();
    QVERIFY(call() >= 0);
}

void TestRtSdk::messageFaults_data()
{
    QTest::addColumn<rtsdk::MessageFault>("fault");
    // How many messages the fault hits, counted from the first one sent; -1 stands for every
    // message.
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("delayMs");
    QTest::addColumn<QString>("channel");
    QTest::addColumn<QStringList>("received");

    using F = rtsdk::MessageFault;
    const QString m1 = "678_rtm from 1_rtm: m1", m2 = "678_rtm from 1_rtm: m2", m3 = "678_rtm from 1_rtm: m3";
    QTest::newRow("drop one") << F::Drop << 1 << 0 << QString() << QStringList{m2, m3};
    QTest::newRow("drop all") << F::Drop << -1 << 0 << QString() << QStringList();
    QTest::newRow("duplicate one") << F::Duplicate << 1 << 0 << QString() << QStringList{m1, m1, m2, m3};
    QTest::newRow("delay all, order kept") << F::Delay << -1 << 300 << QString() << QStringList{m1, m2, m3};
    // Only m1 is held back, yet m2 and m3 must not overtake it. A delayed message blocks the ones
    // behind it in its channel, so the order is the same as in the row above.
    QTest::newRow("delay the first, the rest wait behind it")
        << F::Delay << 1 << 300 << QString() << QStringList{m1, m2, m3};
    QTest::newRow("fault of another channel") << F::Drop << -1 << 0 << "678_alt" << QStringList{m1, m2, m3};
}

void TestRtSdk::messageFaults()
{
    QFETCH(rtsdk::MessageFault, fault);
    QFETCH(int, count);
    QFETCH(int, delayMs);
    QFETCH(QString, channel);
    QFETCH(QStringList, received);

    Client a, b;
    QVERIFY(a.login("1_rtm") && a.join(kMain) && b.login("2_rtm") && b.join(kMain));
    QVERIFY(StandInControl::waitIdle());
    a.log.clear();
    b.log.clear();
    // Set only after the joins have settled and the logs are empty, so the count starts with m1.
    StandInControl::setChannelMessageFault(fault, count, delayMs, channel.toStdString());
    QElapsedTimer clock;
    clock.start();
    for (const char *text : {"m1", "m2", "m3"})
        QCOMPARE(a.send(kMain, text), 0);
    // Waits for the last expected text as often as it occurs in the list, which also gives delayed
    // messages time to arrive. With nothing expected there is nothing to wait for, and waitIdle()
    // below has to do.
    if (!received.isEmpty())
        QVERIFY(b.log.waitFor(received.last(), received.count(received.last())));
    // The clock started before the first send, so in the delay rows the last message cannot have
    // arrived before 300 ms. In the other rows the delay is 0 and the check always passes.
    QVERIFY(clock.elapsed() >= delayMs);
    QVERIFY(StandInControl::waitIdle());
    QCOMPARE(b.log.texts(), received);
    // Whatever the network did, each send left the sender.
    QCOMPARE(a.log.texts().filter(QRegularExpression("^678_rtm sent #\\d+ 0$")).size(), 3);
}

void TestRtSdk::sendStall()
{
    Client a, b;
    QVERIFY(a.login("1_rtm") && a.join(kMain) && b.login("2_rtm") && b.join(kMain));
    // The stall holds the sending thread inside the call. The time is therefore taken right after
    // each send returns, first for a channel message and then for a peer message.
    StandInControl::setSendStall(150);
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(a.send(kMain, "slow"), 0);
    QVERIFY(clock.elapsed() >= 150);
    clock.restart();
    QCOMPARE(a.sendToPeer("2_rtm", "slow too"), 0);
    QVERIFY(clock.elapsed() >= 150);
    StandInControl::setSendStall(0);
    // The peer message was sent last, so once it has arrived the channel message is expected to be
    // in the log already and gets no wait of its own.
    QVERIFY(b.log.waitFor("peer from 1_rtm: slow too"));
    QVERIFY(b.log.texts().contains("678_rtm from 1_rtm: slow"));
}

// Two senders on their own threads, one receiver: every listener call comes
// on one SDK thread per service, never a caller's, and each sender's
// messages arrive in the order they were sent.
void TestRtSdk::callbacksOnSdkThreadsInOrder()
{
    Client a, b, c;
    QVERIFY(a.login("1_rtm") && a.join(kMain) && b.login("2_rtm") && b.join(kMain) && c.login("3_rtm")
            && c.join(kMain));
    QVERIFY(StandInControl::waitIdle());
    a.log.clear();
    b.log.clear();
    c.log.clear();

    const int n = 200;
    // The sender threads only count their failures; the comparison is made on the test thread
    // after both have ended.
    std::atomic<int> failures{0};
    // Sized before the threads start, so each one writes its own slot and the vector never moves.
    // The slots are read only after both joins.
    std::vector<Qt::HANDLE> senderThreads(2);
    auto sender = [&](Client *client, int slot, bool peerToo) {
        senderThreads[slot] = QThread::currentThreadId();
        for (int i = 0; i < n; ++i) {
            if (client->send(kMain, std::to_string(i)) != 0)
                ++failures;
            if (peerToo && client->sendToPeer("2_rtm", std::to_string(i)) != 0)
                ++failures;
        }
    };
    // The lambda refers to locals of this function, so both threads must be joined before it can
    // return. Keep checking macros out of the lines up to the second join: an early return with an
    // unjoined std::thread terminates the program.
    std::thread first(sender, &a, 0, true);
    std::thread second(sender, &c, 1, false);
    first.join();
    second.join();
    QCOMPARE(failures.load(), 0);
    // b is due 600 texts: 200 channel messages from a, 200 peer messages from a and 200 channel
    // messages from c.
    QVERIFY(b.log.waitUntil([&](const QStringList &all) { return all.size() == 3 * n; }, 10000));
    QVERIFY(StandInControl::waitIdle());

    int next1 = 0, next3 = 0, nextPeer = 0;
    for (const QString &text : b.log.texts()) {
        // The peer test has to come first, because "peer from 1_rtm: 5" also contains "1_rtm".
        // What is left belongs to c. The three streams may mix freely, but within each one the
        // number after ": " must go up by one from 0.
        int &next = text.startsWith("peer") ? nextPeer : text.contains("1_rtm") ? next1 : next3;
        QCOMPARE(text.section(": ", 1).toInt(), next);
        ++next;
    }
    QCOMPARE(next1 + next3 + nextPeer, 3 * n);

    for (Client *client : {&a, &b, &c}) {
        const QVector<Qt::HANDLE> threads = client->log.threads();
        // Must stay ahead of the next check: first() needs an entry, and all_of() on an empty list
        // would be true.
        QVERIFY(!threads.isEmpty());
        QVERIFY(std::all_of(threads.begin(), threads.end(), [&](Qt::HANDLE t) { return t == threads.first(); }));
        QVERIFY(threads.first() != QThread::currentThreadId());
        QVERIFY(threads.first() != senderThreads[0] && threads.first() != senderThreads[1]);
    }
    // The send results follow the sends.
    long long last = 0;
    // Takes only the results of channel sends, as those of peer sends begin with "peer sent". From
    // "678_rtm sent #41 0" the first section() leaves "41 0" and the second "41"; these ids must
    // rise strictly.
    for (const QString &text : a.log.texts().filter("678_rtm sent")) {
        const long long id = text.section('#', 1).section(' ', 0, 0).toLongLong();
        QVERIFY(id > last);
        last = id;
    }
}

void TestRtSdk::lateCallbacks_data()
{
    QTest::addColumn<rtsdk::LateCallback>("kind");
    // The one text the released object's listener must log. Where it begins with "678_rtm" the
    // callback belongs to the channel listener, and the test uses that prefix to choose between
    // releasing the channel and the service.
    QTest::addColumn<QString>("late");

    using L = rtsdk::LateCallback;
    QTest::newRow("login success") << L::LoginSuccess << "login ok";
    QTest::newRow("login failure") << L::LoginFailure << "login failed 1";
    QTest::newRow("token expired") << L::TokenExpired << "token expired";
    QTest::newRow("logout") << L::Logout << "logout 0";
    QTest::newRow("state") << L::ConnectionStateChanged << "state 1 6";
    // The late calls name late_rtm, an id that no client logs in with, so they cannot be mistaken
    // for real traffic from 1_rtm or 2_rtm.
    QTest::newRow("peer message") << L::PeerMessage << "peer from late_rtm: late";
    QTest::newRow("join success") << L::JoinSuccess << "678_rtm joined";
    QTest::newRow("join failure") << L::JoinFailure << "678_rtm join failed 1";
    QTest::newRow("member joined") << L::MemberJoined << "678_rtm member joined late_rtm in 678_rtm";
    QTest::newRow("member left") << L::MemberLeft << "678_rtm member left late_rtm in 678_rtm";
    QTest::newRow("channel message") << L::ChannelMessage << "678_rtm from late_rtm: late";
    QTest::newRow("members") << L::GetMembers << "678_rtm members late_rtm error 0";
    QTest::newRow("send result") << L::SendResult << "678_rtm sent #0 1";
}

// The object that owned the listener is gone; the SDK still calls the
// listener once, from its own state, and nothing else reaches it.
void TestRtSdk::lateCallbacks()
{
    QFETCH(rtsdk::LateCallback, kind);
    QFETCH(QString, late);

    Client a, b;
    QVERIFY(a.login("1_rtm") && a.join(kMain) && b.login("2_rtm") && b.join(kMain));
    QVERIFY(StandInControl::waitIdle());
    a.log.clear();
    StandInControl::armLateCallback(kind, "9_rtm"); // someone else's: stays armed
    StandInControl::armLateCallback(kind, "1_rtm");
    const bool channelKind = late.startsWith("678_rtm");
    if (channelKind)
        a.releaseChannel(kMain);
    else
        a.releaseService(false);
    // Nothing but the late call reaches the released object's listener.
    QCOMPARE(b.send(kMain, "after release"), 0);
    // In the channel rows a's service is still alive and would rightly log this peer message,
    // which would break the comparison below. It is sent only when the service itself was
    // released.
    if (!channelKind)
        QCOMPARE(b.sendToPeer("1_rtm", "after release"), 0);
    QVERIFY(StandInControl::waitIdle());
    QCOMPARE(a.log.texts(), QStringList{late});
}

namespace {
// Blocks in its first channel message until told to go on.
class SlowListener : public agora::rtm::IChannelEventHandler
{
public:
    void onMessageReceived(const char *, const agora::rtm::IMessage *message) override
    {
        // Only the first call blocks; later ones just count. The count is what shows whether the
        // queued second message was delivered.
        if (calls++ == 0) {
            entered = true;
            while (!go)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // Keeps the call running a little after it is let go. A release that did not wait for
            // it would return in this gap and find left still false.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            left = true;
        }
        last = message->getText();
    }
    // These are written on the SDK thread while the test thread and the releasing thread read them
    // or set go, so they have to be atomic.
    std::atomic<int> calls{0};
    std::atomic<bool> entered{false}, go{false}, left{false};
    std::string last;
};
} // namespace

void TestRtSdk::releaseWaitsForRunningCallback()
{
    Client b;
    QVERIFY(b.login("2_rtm") && b.join(kMain));
    SlowListener listener;
    RtmEventLog ignored;
    ServiceRecorder<AgoraRtm> serviceListener(ignored);
    agora::rtm::IRtmService *service = agora::rtm::createRtmService();
    QCOMPARE(service->initialize("app", &serviceListener), 0);
    QCOMPARE(service->login("t", "1_rtm"), 0);
    agora::rtm::IChannel *channel = service->createChannel(kMain.c_str(), &listener);
    QCOMPARE(channel->join(), 0);
    // join() returning 0 does not yet make 1_rtm a member. Sending before both ids are listed
    // could miss the listener altogether.
    QTRY_COMPARE(StandInControl::membersOf(kMain).size(), size_t(2));

    QCOMPARE(b.send(kMain, "first"), 0);
    QCOMPARE(b.send(kMain, "queued behind"), 0);
    // From here on the first message is held inside the listener, and the second waits behind it
    // because a service makes its listener calls on one thread.
    QTRY_VERIFY(listener.entered);
    // Taken before the release starts, because the wait below finds the service's calls by this
    // name.
    const std::string name = StandInControl::serviceOf("1_rtm");
    std::atomic<bool> callEndedFirst{false};
    // release(true) blocks until the listener call has ended, and that call ends only when this
    // test sets go. Releasing on the test thread would therefore hang.
    std::thread release([&] {
        channel->release();
        service->release(true);
        // Read straight after the release returns, so it records whether the listener call had
        // ended by then and not at some later moment.
        callEndedFirst = listener.left.load();
    });
    // Let the running call go on only once the release has begun.
    QTRY_VERIFY(!StandInControl::callsOf(name).empty() && StandInControl::callsOf(name).back() == "release(true)");
    // The log shows release(true) as soon as the call begins, while it is still waiting. Setting
    // go only now makes sure that the release really met a running listener call.
    listener.go = true;
    release.join();
    // release(true) returned only after the running call had ended, and the
    // message queued behind it never reached the listener.
    QVERIFY(callEndedFirst);
    QVERIFY(StandInControl::waitIdle());
    QCOMPARE(listener.calls.load(), 1);
}

void TestRtSdk::callLog()
{
    long long id = 0;
    {
        Client a;
        QVERIFY(a.login("1_rtm") && a.join(kMain));
        QCOMPARE(a.send(kMain, "hi", {}, &id), 0);
        // Also gives back the channel: its release() stands in the log just before the service's
        // release(true).
        a.releaseService(true);
    }
    const std::string msg = "agora.rtm#1.msg#1";
    // Only the service and its channel are listed here. The message and the "agora" factory have
    // entries in the call log but are not among the objects.
    QCOMPARE(StandInControl::objects(), ids({"agora.rtm#1", "agora.rtm#1/678_rtm"}));
    // The name can still be looked up by user id after the service has been released, which lets a
    // test read the log of an object that is gone.
    QCOMPARE(StandInControl::serviceOf("1_rtm"), std::string("agora.rtm#1"));
    QCOMPARE(StandInControl::callsOf("agora.rtm#1"),
             ids({"initialize(\"app\") = 0", "login(\"token\", \"1_rtm\") = 0",
                  "createChannel(\"678_rtm\") = agora.rtm#1/678_rtm", "createMessage() = agora.rtm#1.msg#1",
                  "release(true)"}));
    // Written as a vector of strings since the text with the message id is put together at run
    // time and ids() takes only C strings.
    QCOMPARE(StandInControl::callsOf("agora.rtm#1/678_rtm"),
             (std::vector<std::string>{"join() = 0", "sendMessage(id " + std::to_string(id) + ") = 0", "release()"}));
    QCOMPARE(StandInControl::callsOf(msg), ids({"setText(\"hi\")", "release()"}));
    // One log across objects, in call order.
    std::vector<std::string> order;
    for (const rtsdk::CallRecord &call : StandInControl::calls())
        order.push_back(call.object);
    // The eleven entries are: create the service, initialize, login, createChannel, join,
    // createMessage, setText, sendMessage, then the releases of message, channel and service.
    QCOMPARE(order, ids({"agora", "agora.rtm#1", "agora.rtm#1", "agora.rtm#1", "agora.rtm#1/678_rtm", "agora.rtm#1",
                         msg.c_str(), "agora.rtm#1/678_rtm", msg.c_str(), "agora.rtm#1/678_rtm", "agora.rtm#1"}));
    QCOMPARE(StandInControl::calls().front().call, std::string("createRtmService()"));

    // A long text is cut in the log.
    StandInControl::reset();
    {
        Client a;
        a.message(std::string(200, 'x'))->release();
        a.releaseService(true);
    }
    // Of the 200 characters the first 120 are kept, followed by "..." and the full length in
    // bytes. The same name as before, ending in msg#1, shows that the reset restarted the
    // numbering.
    QCOMPARE(StandInControl::callsOf("agora.rtm#1.msg#1").front(),
             "setText(\"" + std::string(120, 'x') + "...\"(200 bytes))");

    StandInControl::reset();
    QVERIFY(StandInControl::calls().empty());
    QVERIFY(StandInControl::objects().empty());
}

// Both vendors' services meet on one hub; the Tessel channel listener also
// hears the member count.
void TestRtSdk::tesselAndAgoraShareTheHub()
{
    RtmTestClient<TesselRtm> t;
    Client a;
    // The Tessel client must be alone in the channel at first: that gives "count 1" on its own
    // join and "count 2" once the Agora client has come in.
    QVERIFY(t.login("1_rtm") && t.join(kMain));
    QVERIFY(a.login("2_rtm") && a.join(kMain));
    QCOMPARE(a.send(kMain, "to tessel"), 0);
    QCOMPARE(t.sendToPeer("2_rtm", "to agora"), 0);
    QVERIFY(a.log.waitFor("peer from 1_rtm: to agora"));
    QVERIFY(t.log.waitFor("678_rtm from 2_rtm: to tessel"));
    // mid(3, 4) skips the three login events and takes the next four. The message itself comes
    // after them and is covered by the wait above.
    QCOMPARE(t.log.texts().mid(3, 4), (QStringList{"678_rtm joined", "678_rtm count 1",
                                                   "678_rtm member joined 2_rtm in 678_rtm", "678_rtm count 2"}));
    QCOMPARE(StandInControl::serviceOf("1_rtm"), std::string("tessel.rtm#1"));
}

// Runs the tests under a QCoreApplication, with no GUI needed. The .moc file included after it is
// required because a class with Q_OBJECT is defined in this .cpp and not in a header.
QTEST_GUILESS_MAIN(TestRtSdk)
#include "tst_rtsdk.moc"
