/*
 * Checks CParticipantBean, the record of one person in a class, from parsing through live use to
 * the texts and request records made from it. A bean starts in one of three ways: plain, from a
 * student's JSON entry, or from a teacher's flat entry, and these differ in defaults and in
 * whether a statistics holder exists. resetLiveState() creates that holder, so tests that add
 * network samples to a parsed bean call it first. Later tests set fields directly and read them
 * back through toJson(), getDisplayName(), createStudentIconRequestData() and toString(). The
 * clock and the sequence counter are pinned where results depend on them.
 */
#include "actions/TQActionHelpers.h"
#include "modules/live/bean/CParticipantBean.h"
#include "modules/live/bean/TQInClassMessage.h"
#include "modules/live/communications/TQCallQualityStats.h"
#include "modules/live/popover/TQPopoverRequestDataStudentIcon.h"
#include "utils/TimeUtils.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

#include "StdTestPrinting.h"
#include "TestClock.h"

#include <memory>

namespace {

// Text that doesn't parse gives an empty object, which a bean accepts without complaint, so a typo
// in a literal shows up only as default values.
QJsonObject parse(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

} // namespace

class TestParticipantBean : public QObject
{
    Q_OBJECT

private slots:
    void entryVariants_data();
    void entryVariants();
    void plainConstructor();
    void lectureTeacher();
    void namesFromOutside_data();
    void namesFromOutside();
    void copyRules();
    void resetLiveState();
    void toJson();
    void roleType_data();
    void roleType();
    void displayName_data();
    void displayName();
    void mapStudentElementId();
    void iconRequest_data();
    void iconRequest();
    void iconRequestFromJsonParticipant();
    void debugTexts();
};

void TestParticipantBean::entryVariants_data()
{
    // The values streamed into each row have to follow the order and the types of these columns.
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<int>("userId");
    QTest::addColumn<QString>("userIdText");
    QTest::addColumn<QString>("nickName");
    QTest::addColumn<QString>("remarkName");
    QTest::addColumn<QString>("bystander");
    QTest::addColumn<int>("role");
    QTest::addColumn<int>("gold");
    QTest::addColumn<int>("picks");
    QTest::addColumn<int>("raises");
    QTest::addColumn<QString>("participantUserId");
    QTest::addColumn<QString>("phone");

    // Remark name and nick name differ here, which shows that a given remark name is not
    // overwritten by the nick name.
    QTest::newRow("complete")
        << QByteArray(R"({"participant_user_id":"p-1","bystander":"0","gold_cup_num":3,"hand_pick_num":2,
                          "hand_raise_num":5,"remark_name":"小明同学",
                          "user_brief_info":{"user_id":"123","user_nick_name":"小明","mobile_phone":"13800000000",
                                             "image_file_addr":"http://h/a.png"}})")
        << 123 << "123" << "小明" << "小明同学" << "0" << 0 << 3 << 2 << 5 << "p-1" << "13800000000";
    // An id given as a number fills mUserId but leaves the text form empty, so getUserId() returns
    // an empty string for this student. The missing remark name is filled from the nick name.
    QTest::newRow("id as number")
        << QByteArray(R"({"bystander":"1","user_brief_info":{"user_id":123,"user_nick_name":"红"}})")
        << 123 << "" << "红" << "红" << "1" << 1 << 0 << 0 << 0 << "" << "";
    // Still fits an int, whose maximum is 2147483647, so both forms of the id are set.
    QTest::newRow("large id text")
        << QByteArray(R"({"user_brief_info":{"user_id":"2000000123"}})")
        << 2000000123 << "2000000123" << "" << "" << "" << 0 << 0 << 0 << 0 << "" << "";
    // Too large for an int: mUserId becomes 0 while the text keeps all digits. A 0 in mUserId
    // therefore doesn't prove that the id is missing.
    QTest::newRow("id beyond int")
        << QByteArray(R"({"user_brief_info":{"user_id":"99999999999"}})")
        << 0 << "99999999999" << "" << "" << "" << 0 << 0 << 0 << 0 << "" << "";
    // An empty remark name is treated like a missing one.
    QTest::newRow("empty remark")
        << QByteArray(R"({"remark_name":"","bystander":"2","user_brief_info":{"user_id":"7","user_nick_name":"Nick"}})")
        << 7 << "7" << "Nick" << "Nick" << "2" << 2 << 0 << 0 << 0 << "" << "";
    // Text fields don't convert numbers; each reads as empty. The role drops to 0 although
    // bystander is 1, and the remark name stays empty because the nick name it would fall back on
    // is empty too.
    QTest::newRow("numeric bystander and texts as numbers")
        << QByteArray(R"({"bystander":1,"participant_user_id":55,"remark_name":9,
                          "user_brief_info":{"user_id":"8","user_nick_name":8,"mobile_phone":138}})")
        << 8 << "8" << "" << "" << "" << 0 << 0 << 0 << 0 << "" << "";
    // Counters take whole JSON numbers only: "3", 1.5 and null each give 0, with no rounding or
    // parsing of text.
    QTest::newRow("counters as text, fraction, null")
        << QByteArray(R"({"gold_cup_num":"3","hand_pick_num":1.5,"hand_raise_num":null,
                          "user_brief_info":{"user_id":"9"}})")
        << 9 << "9" << "" << "" << "" << 0 << 0 << 0 << 0 << "" << "";
    // A brief info of the wrong type is treated as empty, and the fields beside it are still read.
    QTest::newRow("brief info not an object")
        << QByteArray(R"({"user_brief_info":"123","bystander":"3"})")
        << 0 << "" << "" << "" << "3" << 3 << 0 << 0 << 0 << "" << "";
    // Counters missing from an entry become 0, while the plain constructor leaves them at -1.
    QTest::newRow("empty entry") << QByteArray("{}")
                                 << 0 << "" << "" << "" << "" << 0 << 0 << 0 << 0 << "" << "";
}

void TestParticipantBean::entryVariants()
{
    QFETCH(QByteArray, json);
    QFETCH(int, userId);
    QFETCH(QString, userIdText);
    QFETCH(QString, nickName);
    QFETCH(QString, remarkName);
    QFETCH(QString, bystander);
    QFETCH(int, role);
    QFETCH(int, gold);
    QFETCH(int, picks);
    QFETCH(int, raises);
    QFETCH(QString, participantUserId);
    QFETCH(QString, phone);

    const QJsonObject object = QJsonDocument::fromJson(json).object();
    // Stops a mistyped row from passing as an entry with nothing but defaults. The "{}" row is
    // exempt since it is empty on purpose.
    QVERIFY2(!object.isEmpty() || json == "{}", "fixture row is not JSON");
    const CParticipantBean p(object);
    QCOMPARE(p.mUserId, userId);
    QCOMPARE(p.userBriefInfo.userId, userIdText.toStdString());
    QCOMPARE(p.getUserId(), userIdText.toStdString());
    QCOMPARE(p.userBriefInfo.userNickName, nickName.toStdString());
    QCOMPARE(p.remarkName, remarkName.toStdString());
    QCOMPARE(p.bystander, bystander.toStdString());
    QCOMPARE(p.getRoleType(), role);
    QCOMPARE(p.goldCupNum, gold);
    QCOMPARE(p.handPickNum, picks);
    QCOMPARE(p.handRaiseNum, raises);
    QCOMPARE(p.participantUserId, participantUserId.toStdString());
    QCOMPARE(p.userBriefInfo.mobilePhone, phone.toStdString());
    // The constructor has already put the nick name into an empty remarkName, so the exported name
    // equals remarkName in each row.
    QCOMPARE(p.toJson().value("userName").toString(), remarkName);
    // Read from JSON: live state at its defaults and no statistics holder yet.
    QCOMPARE(p.mAvgAudioVideoQuality.get(), nullptr);
    // silverCupNum and sliverCupNum are two separate fields. Both stay at -1 after parsing, unlike
    // goldCupNum, which becomes 0 when absent.
    QCOMPARE(p.silverCupNum, -1);
    QCOMPARE(p.sliverCupNum, -1);
    QCOMPARE(p.mVideoReason, 4);
    QCOMPARE(p.mLocalPathID, -1);
    QVERIFY(p.mShouldAudioOn);
    QVERIFY(!p.mClassJoinedInData);
}

void TestParticipantBean::plainConstructor()
{
    const CParticipantBean p;
    // Unlike a bean read from JSON, a plain one has its statistics holder at once.
    QVERIFY(p.mAvgAudioVideoQuality);
    QCOMPARE(p.goldCupNum, -1);
    QCOMPARE(p.handPickNum, -1);
    QCOMPARE(p.handRaiseNum, -1);
    QCOMPARE(p.userBriefInfo.userType, -1);
    QCOMPARE(p.mLastConvertedPathID, -1);
    QVERIFY(p.mCameraPermitted && p.mPhotoRollPermitted && p.mMicrophonePermitted);
    QVERIFY(p.mShouldVideoOn);
    QCOMPARE(p.mAudioReason, 4);
    QCOMPARE(p.bystander, std::string());
}

// With true as second argument the constructor reads the user's fields from the top level. The
// nested user_brief_info, the remark name and the gold count are put into the JSON to show that
// they are ignored.
void TestParticipantBean::lectureTeacher()
{
    const CParticipantBean teacher(parse(R"({"user_id":"1024","user_nick_name":"王老师","image_file_addr":"http://h/t.png",
                                            "mobile_phone":"139","user_brief_info":{"user_id":"5"},"remark_name":"x",
                                            "gold_cup_num":4})"),
                                   true);
    QCOMPARE(teacher.mUserId, 1024);
    QCOMPARE(teacher.userBriefInfo.userId, std::string("1024"));
    QCOMPARE(teacher.userBriefInfo.userNickName, std::string("王老师"));
    QCOMPARE(teacher.userBriefInfo.imageFileAddr, std::string("http://h/t.png"));
    // The "139" in the JSON is not taken over for a teacher.
    QCOMPARE(teacher.userBriefInfo.mobilePhone, std::string());
    // The JSON has no bystander key. "5" is the value of the "teacher" row in roleType_data(), and
    // getRoleType() turns it into 0.
    QCOMPARE(teacher.bystander, std::string("5"));
    // Comes from the nick name; the "x" given as remark name is passed over.
    QCOMPARE(teacher.remarkName, std::string("王老师"));
    QCOMPARE(teacher.goldCupNum, -1);
    QCOMPARE(teacher.getRoleType(), 0);
    QCOMPARE(teacher.mAvgAudioVideoQuality.get(), nullptr);

    // As with students, a numeric id reaches mUserId only.
    const CParticipantBean numeric(parse(R"({"user_id":1024})"), true);
    QCOMPARE(numeric.mUserId, 1024);
    QCOMPARE(numeric.userBriefInfo.userId, std::string());
}

// Names as the course detail gives them and as the class keeps them: without
// what steers text direction, breaks lines or draws nothing, at most 64
// characters and "…",
// set apart when they hold right-to-left letters.
void TestParticipantBean::namesFromOutside_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("kept");

    // U+2068 and U+2069 open and close an isolate: the text between them gets its own direction
    // and doesn't reorder what stands around it.
    const QString fsi(QChar(0x2068));
    const QString pdi(QChar(0x2069));
    const QString ellipsis(QChar(0x2026));
    const QString hebrew = QString::fromUtf8("\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d");
    const QString family = QString::fromUtf8("\xf0\x9f\x91\xa8\xe2\x80\x8d\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x91\xa7");
    const QString grin = QString::fromUtf8("\xf0\x9f\x98\x80");
    QTest::newRow("plain") << "小明" << "小明";
    // The override would turn the direction of the text after it, so it is removed while the
    // letters stay.
    QTest::newRow("right-to-left override") << QChar(0x202E) + QStringLiteral("小明") << "小明";
    // Both the opening mark and the one that closes it go, leaving nothing unbalanced.
    QTest::newRow("right-to-left embedding") << QChar(0x202B) + QStringLiteral("小明") + QChar(0x202C) << "小明";
    QTest::newRow("marks and isolates") << QChar(0x200F) + QStringLiteral("小") + QChar(0x200E) + QStringLiteral("明")
                                               + QChar(0x2067)
                                        << "小明";
    // Breaks are deleted, not replaced by a space, so the two halves close up. U+2028 is Unicode's
    // line separator.
    QTest::newRow("line breaks") << "小\r\n明\u2028" << "小明";
    QTest::newRow("joiners between letters that do not join") << QStringLiteral("a") + QChar(0x200D) + QStringLiteral("b") + QChar(0x200C)
                                                               << QStringLiteral("ab");
    QTest::newRow("zero width space") << QStringLiteral("小刚") + QChar(0x200B) << "小刚";
    // The name is wrapped whole, so the kept text is two characters longer than the given one.
    QTest::newRow("right-to-left letters set apart") << hebrew << fsi + hebrew + pdi;
    // The order matters: the override is removed first, then the rest is wrapped, with the digit
    // inside the isolate.
    QTest::newRow("override before right-to-left letters") << QChar(0x202E) + hebrew + QStringLiteral("1")
                                                           << fsi + hebrew + QStringLiteral("1") + pdi;
    QTest::newRow("64 characters") << QString(64, QChar(0x540D)) << QString(64, QChar(0x540D));
    // One character over the limit: 64 are kept and the ellipsis comes on top, making 65. Exactly
    // 64, as in the row above, gets no ellipsis.
    QTest::newRow("65 characters") << QString(65, QChar(0x540D)) << QString(64, QChar(0x540D)) + ellipsis;
    QTest::newRow("100,000 characters") << QString(100000, QLatin1Char('x')) << QString(64, QLatin1Char('x')) + ellipsis;
    // Controls are removed before counting. Counted first, the 100 overrides would use up the
    // limit and none of the 64 letters would be left.
    QTest::newRow("controls do not count") << QString(100, QChar(0x202E)) + QString(64, QLatin1Char('y'))
                                           << QString(64, QLatin1Char('y'));
    // After 63 letters there is room for one more character. The sequence doesn't fit, so it is
    // dropped as a whole instead of leaving a fragment, and the result has 63 letters and the
    // ellipsis.
    QTest::newRow("a sequence across the cut is left out whole")
        << QString(63, QLatin1Char('a')) + family + QStringLiteral("b") << QString(63, QLatin1Char('a')) + ellipsis;
    // The pair takes two UTF-16 code units but counts as one character: 63 + 1 = 64, so it is kept
    // and only the "b" is cut.
    QTest::newRow("a pair of code units at the cut") << QString(63, QLatin1Char('a')) + grin + QStringLiteral("b")
                                                     << QString(63, QLatin1Char('a')) + grin + ellipsis;
    // A surrogate without its partner is not a character and has no valid UTF-8 form, so it is
    // removed.
    QTest::newRow("half a pair") << QStringLiteral("小") + QChar(0xD83D) + QStringLiteral("明") << "小明";
}

void TestParticipantBean::namesFromOutside()
{
    QFETCH(QString, given);
    QFETCH(QString, kept);

    // The same text goes into both name fields, because each of them has to be cleaned by itself.
    const CParticipantBean student(QJsonObject{
        {"remark_name", given}, {"user_brief_info", QJsonObject{{"user_id", "7"}, {"user_nick_name", given}}}});
    QCOMPARE(QString::fromStdString(student.remarkName), kept);
    QCOMPARE(QString::fromStdString(student.userBriefInfo.userNickName), kept);
    QCOMPARE(QString::fromStdString(student.getDisplayName()), kept);
    // Without a remark name the nick name stands in, as kept.
    const CParticipantBean nick(QJsonObject{{"user_brief_info", QJsonObject{{"user_nick_name", given}}}});
    QCOMPARE(QString::fromStdString(nick.remarkName), kept);
    // The teacher's flat layout has to apply the same rules as the student's.
    const CParticipantBean teacher(QJsonObject{{"user_id", "8"}, {"user_nick_name", given}}, true);
    QCOMPARE(QString::fromStdString(teacher.remarkName), kept);
}

void TestParticipantBean::copyRules()
{
    CParticipantBean source(parse(R"({"participant_user_id":"p","bystander":"1","gold_cup_num":3,"hand_pick_num":2,
                                      "hand_raise_num":5,"remark_name":"R",
                                      "user_brief_info":{"user_id":"77","user_nick_name":"N","mobile_phone":"M",
                                                         "image_file_addr":"I"}})"));
    // Gives the source a statistics holder. Otherwise the null holder checked in the copy would
    // prove nothing.
    source.resetLiveState();
    // From here on come fields that copying must leave behind, each set to something other than
    // its default.
    source.courseId = "c";
    source.mClassJoinedInData = true;
    source.mWritingEnabled = true;
    source.silverCupNum = 9;
    source.userBriefInfo.userTrueName = "T";

    // The copy constructor carries over only the identity, names, phone, picture, bystander and
    // the three counters compared below.
    const CParticipantBean copy(source);
    QCOMPARE(copy.mUserId, 77);
    QCOMPARE(copy.userBriefInfo.userId, std::string("77"));
    QCOMPARE(copy.userBriefInfo.userNickName, std::string("N"));
    QCOMPARE(copy.userBriefInfo.mobilePhone, std::string("M"));
    QCOMPARE(copy.userBriefInfo.imageFileAddr, std::string("I"));
    QCOMPARE(copy.bystander, std::string("1"));
    QCOMPARE(copy.goldCupNum, 3);
    QCOMPARE(copy.handPickNum, 2);
    QCOMPARE(copy.handRaiseNum, 5);
    QCOMPARE(copy.remarkName, std::string("R"));
    // Everything else at its default, and no statistics holder.
    QCOMPARE(copy.participantUserId, std::string());
    QCOMPARE(copy.courseId, std::string());
    QCOMPARE(copy.userBriefInfo.userTrueName, std::string());
    QCOMPARE(copy.silverCupNum, -1);
    QVERIFY(!copy.mClassJoinedInData);
    QCOMPARE(copy.mAvgAudioVideoQuality.get(), nullptr);

    CParticipantBean target;
    target.mClassJoinedInData = true;
    target.courseId = "kept";
    // Remembers the target's own holder, to show that assignment neither replaces it nor takes the
    // source's.
    TQCallQualityStats *holder = target.mAvgAudioVideoQuality.get();
    target = source;
    QCOMPARE(target.mUserId, 77);
    QCOMPARE(target.remarkName, std::string("R"));
    // Assignment copies the same fields as the copy constructor but leaves the others as they were
    // in the target, where a new copy has defaults.
    QCOMPARE(target.courseId, std::string("kept"));
    QVERIFY(target.mClassJoinedInData);
    QCOMPARE(target.mAvgAudioVideoQuality.get(), holder);
    // Assigning through a reference tests self-assignment without the compiler warning that target
    // = target can bring.
    CParticipantBean &self = target;
    target = self;
    QCOMPARE(target.mUserId, 77);
}

// Sets fields away from their defaults, resets, and checks two groups: what a new class session
// clears and what has to outlast it. A new live field belongs in one of these groups.
void TestParticipantBean::resetLiveState()
{
    CParticipantBean p(parse(R"({"bystander":"1","gold_cup_num":3,"hand_pick_num":2,"hand_raise_num":5,
                                 "remark_name":"R","user_brief_info":{"user_id":"77"}})"));
    p.channelGroupId = "g";
    p.mRandomlyPickedForDiscussion = true;
    p.mTimeStampLiveRoomJoined = 11;
    p.mTimeStampVideoStateChanged = 12;
    p.mRemoteVideoMuted = true;
    p.mClassJoinedInData = true;
    p.mClassJoinedInMedia = true;
    p.mPickedForTalk = 1;
    p.mInsideBlackroom = true;
    p.mSelectedToVideoRoom = true;
    p.mVideoRoomEntryTimeStamp = 5;
    p.mCameraPermitted = false;
    p.mClientDeviceType = 200;
    p.mReportedFlag = true;
    p.mVideoState = 2;
    p.mAudioReason = 1;
    p.mShouldAudioOn = false;
    p.mOnSiteHomeworkStatus = 3;
    p.mServerInfoRequestCount = 2;
    p.mLocalPathID = 44;
    TQInClassMessage message;
    // The list holds plain pointers and this message lives on the stack, so the reset may empty
    // the list but must not delete its entries.
    p.mArrayOfPrivateMessages.append(&message);
    p.mHasNewPrivateMessages = true;
    p.mTimeStampInBackground = 99;

    // Makes the next sequence number 501, so the exact id can be checked below.
    setSequenceCounterForTest(500);
    p.resetLiveState();
    QVERIFY(p.mAvgAudioVideoQuality);
    // 1000000000 plus the sequence number 501.
    QCOMPARE(p.mLastConvertedPathID, 1000000501);
    QCOMPARE(p.mLocalPathID, -1);
    QVERIFY(p.mArrayOfPrivateMessages.isEmpty());
    QVERIFY(!p.mHasNewPrivateMessages);
    QCOMPARE(p.mTimeStampInBackground, 0);
    QVERIFY(!p.mClassJoinedInData && !p.mClassJoinedInMedia && !p.mInsideBlackroom && !p.mSelectedToVideoRoom);
    QCOMPARE(p.mPickedForTalk, 0);
    QCOMPARE(p.mVideoRoomEntryTimeStamp, 0);
    QVERIFY(p.mCameraPermitted);
    QCOMPARE(p.mClientDeviceType, 0);
    QVERIFY(!p.mReportedFlag);
    QCOMPARE(p.mVideoState, 0);
    // The default is 4, not 0, as plainConstructor() also shows.
    QCOMPARE(p.mAudioReason, 4);
    QVERIFY(p.mShouldAudioOn);
    QCOMPARE(p.mOnSiteHomeworkStatus, 0);
    QCOMPARE(p.mServerInfoRequestCount, 0);
    // Kept: counters, names, role and what belongs to the room rather than the class.
    QCOMPARE(p.goldCupNum, 3);
    QCOMPARE(p.handPickNum, 2);
    QCOMPARE(p.handRaiseNum, 5);
    QCOMPARE(p.remarkName, std::string("R"));
    QCOMPARE(p.bystander, std::string("1"));
    QCOMPARE(p.channelGroupId, std::string("g"));
    QVERIFY(p.mRandomlyPickedForDiscussion);
    QCOMPARE(p.mTimeStampLiveRoomJoined, 11);
    QCOMPARE(p.mTimeStampVideoStateChanged, 12);
    QVERIFY(p.mRemoteVideoMuted);

    // The holder is replaced by an empty one.
    p.mAvgAudioVideoQuality->addNetworkQuality({currentTimeMillis(), 1, 1});
    p.resetLiveState();
    QVERIFY(p.mAvgAudioVideoQuality->networkSamples().empty());
    // One sequence number is used per reset, so the second reset gets 502 and ids of the earlier
    // round are not handed out again at its start.
    QCOMPARE(p.mLastConvertedPathID, 1000000502);
}

void TestParticipantBean::toJson()
{
    CParticipantBean p(parse(R"({"remark_name":"R","user_brief_info":{"user_id":"77","user_nick_name":"N",
                                 "mobile_phone":"M","image_file_addr":"I"}})"));
    p.mClassJoinedInData = true;
    const QJsonObject json = p.toJson();
    // Compares the whole object, so an added, missing or renamed key fails as well. The order of
    // the keys plays no part.
    QCOMPARE(json, (QJsonObject{{"userName", "R"}, {"mobilePhone", "M"}, {"imageServerPath", "I"},
                                {"userID", "77"}, {"isOnline", true}, {"isInBlackRoom", false}}));
    // Clearing the name after construction shows that toJson() has its own fallback to the nick
    // name and doesn't rely on the one made while parsing.
    p.remarkName.clear();
    p.mInsideBlackroom = true;
    QCOMPARE(p.toJson().value("userName").toString(), QString("N"));
    QCOMPARE(p.toJson().value("isInBlackRoom").toBool(), true);
}

void TestParticipantBean::roleType_data()
{
    QTest::addColumn<QString>("bystander");
    QTest::addColumn<int>("role");
    for (int i = 0; i <= 4; ++i)
        QTest::addRow("%d", i) << QString::number(i) << i;
    // Shares role 0 with "0" and with unknown values, so the role alone can't tell a teacher
    // apart; bystander has to be read for that.
    QTest::newRow("teacher") << "5" << 0;
    QTest::newRow("empty") << "" << 0;
    // Parsed as a number this would be 1. The result 0 shows that only the exact one-digit texts
    // count.
    QTest::newRow("01") << "01" << 0;
    QTest::newRow("-1") << "-1" << 0;
    QTest::newRow("word") << "x" << 0;
}

void TestParticipantBean::roleType()
{
    QFETCH(QString, bystander);
    QFETCH(int, role);
    CParticipantBean p;
    p.bystander = bystander.toStdString();
    QCOMPARE(p.getRoleType(), role);
}

void TestParticipantBean::displayName_data()
{
    QTest::addColumn<QString>("remark");
    QTest::addColumn<QString>("nick");
    QTest::addColumn<QString>("name");
    QTest::newRow("remark") << "R" << "N" << "R";
    QTest::newRow("nick") << "" << "N" << "N";
    // With both names empty a fixed text is returned, so the display name is not empty here.
    QTest::newRow("none") << "" << "" << "无备注";
}

void TestParticipantBean::displayName()
{
    QFETCH(QString, remark);
    QFETCH(QString, nick);
    QFETCH(QString, name);
    CParticipantBean p;
    // Set directly, so the constructor's filling in of remarkName plays no part and
    // getDisplayName() has to choose by itself.
    p.remarkName = remark.toStdString();
    p.userBriefInfo.userNickName = nick.toStdString();
    QCOMPARE(QString::fromStdString(p.getDisplayName()), name);
}

void TestParticipantBean::mapStudentElementId()
{
    CParticipantBean p;
    // A plain bean has mLastConvertedPathID at -1. The reset lifts it above 1000000000, the range
    // checked at the end.
    p.resetLiveState();
    const int first = p.mapStudentElementId(7);
    QCOMPARE(p.mapStudentElementId(7), first);
    const int second = p.mapStudentElementId(8);
    QVERIFY(second != first);
    // Only the latest id is remembered. For the calls 7, 7, 8, 7 the first two share a result, 8
    // gets a new one, and the returning 7 gets a third instead of its old one.
    const int third = p.mapStudentElementId(7);
    QVERIFY(third != first && third != second);
    // Local ids of students' strokes stay apart from the board's own ids.
    QVERIFY(first > 1000000000 && second > 1000000000 && third > 1000000000);
}

void TestParticipantBean::iconRequest_data()
{
    QTest::addColumn<int>("device");
    QTest::addColumn<QString>("deviceText");
    QTest::newRow("android") << 1 << "安卓设备";
    QTest::newRow("iphone") << 100 << "苹果手机";
    QTest::newRow("ipad") << 200 << "iPad";
    QTest::newRow("windows") << 300 << "Windows";
    // 0 is the value after a reset, so a client that has not reported its device shows as unknown.
    QTest::newRow("0") << 0 << "未知设备";
    // Sits right after a known code to show that codes are matched exactly.
    QTest::newRow("2") << 2 << "未知设备";
}

void TestParticipantBean::iconRequest()
{
    QFETCH(int, device);
    QFETCH(QString, deviceText);
    // Fixes the current time, so the sample added below carries the same time as the moment of the
    // request and can't grow old during the test.
    TestClock clock(1700000000000);
    // Two counters are negative to show that the request raises them to 0, while 4 passes through.
    // The empty remark name makes studentName fall back to "N".
    CParticipantBean p(parse(R"({"remark_name":"","hand_raise_num":-1,"hand_pick_num":4,"gold_cup_num":-3,
                                 "user_brief_info":{"user_id":"88","user_nick_name":"N","mobile_phone":"M"}})"));
    // Has to come before the settings below, which it would clear, and before the network sample,
    // as a bean read from JSON has no holder to add it to.
    p.resetLiveState();
    p.mClientDeviceType = device;
    // 3 is older than 5, which is what sets versionNeedsUpdate.
    p.mClientUsingVersion = 3;
    p.mClientNewestVersion = 5;
    p.mStudentBalance = 120;
    p.mClassJoinedInData = true;
    p.mAudioState = 2;
    p.mVideoState = 1;
    p.mPickedForTalk = 2;
    p.mWritingEnabled = true;
    p.mSelectedToVideoRoom = true;
    // 2^32 + 5. The request's inBackgroundType keeps only the low 32 bits, which is why 5 is
    // expected below.
    p.mTimeStampInBackground = Q_INT64_C(0x100000005);
    p.mAvgAudioVideoQuality->addNetworkQuality({clock.now(), 2, 3});

    // The caller owns the returned record.
    const std::unique_ptr<TQPopoverRequestDataStudentIcon> data(p.createStudentIconRequestData(true, false));
    QCOMPARE(QString::fromStdString(data->deviceStr), deviceText);
    QCOMPARE(data->studentName, std::string("N"));
    QCOMPARE(data->studentId, 88);
    QVERIFY(data->isOnline);
    // Audio state 2 counts as on, while video state 1 below still counts as muted.
    QVERIFY(!data->isVoiceMuted);
    QVERIFY(data->isVideoMuted);
    QVERIFY(data->isOnStage);
    QVERIFY(data->isWritingEnabled);
    QVERIFY(data->isAllowedToPostPhoto);
    QVERIFY(!data->secondFlag);
    QCOMPARE(data->numOfHandRaised, 0);
    QCOMPARE(data->numOfHandPicked, 4);
    QCOMPARE(data->numOfGold, 0);
    QVERIFY(data->versionNeedsUpdate);
    QCOMPARE(data->studentBalance, 120);
    // The sample's values 2 and 3 give level 3, and the text rates the two directions separately.
    QCOMPARE(data->quality.networkLevel, 3);
    QCOMPARE(data->quality.networkText, std::string("网络输出优秀. 网络接收良好. "));
    QCOMPARE(data->quality.audioText, std::string("音频已启用"));
    QCOMPARE(data->quality.videoLevel, 1);
    QCOMPARE(data->classType, std::string());
    QVERIFY(data->isOnVideoRoom);
    QVERIFY(!data->isInBlackRoom);
    QCOMPARE(data->phoneNumber, std::string("M"));
    QCOMPARE(data->inBackgroundType, 5);
    // A request record is deleted through its base.
    std::unique_ptr<TQPopoverRequestData> base(p.createStudentIconRequestData(true, true));
    // The cast succeeds only if the object is the full derived record; deleting it through the
    // base needs a virtual destructor there.
    QVERIFY(dynamic_cast<TQPopoverRequestDataStudentIcon *>(base.get()));
}

void TestParticipantBean::iconRequestFromJsonParticipant()
{
    // Read from JSON and never reset: no statistics holder, yet no crash.
    const CParticipantBean p(parse(R"({"user_brief_info":{"user_id":"5"}})"));
    const std::unique_ptr<TQPopoverRequestDataStudentIcon> data(p.createStudentIconRequestData(true, true));
    // No holder is treated like no measurements: the text says that the network state is unknown.
    QCOMPARE(data->quality.networkText, std::string("网络状况未知，正在检测。"));
    QCOMPARE(data->quality.audioText, std::string("声音关闭"));
    QCOMPARE(data->quality.videoText, std::string("关闭了视频"));
    // Audio and video states that were not set count as off.
    QVERIFY(data->isVoiceMuted && data->isVideoMuted);
    // Client versions that were not set don't ask for an update.
    QVERIFY(!data->versionNeedsUpdate);
}

void TestParticipantBean::debugTexts()
{
    TQInClassMessage message;
    // "%2" looks like a placeholder of QString::arg(). It has to come out unchanged, which would
    // fail if values were filled in one after another and scanned again.
    message.mMessageBody = "你好 %2";
    message.mFromUserID = 7;
    message.mFromSeqNum = 8;
    message.mAlreadyRead = true;
    message.mIndexStamp = 9;
    message.mReceivingTimeStamp = 10;
    message.mFromUserName = "学生";
    QCOMPARE(message.toString(), std::string("TQInClassMessage(mMessageBody='你好 %2', mFromUserID=7, mFromSeqNum=8, "
                                             "mAlreadyRead=1, mIndexStamp=9, mReceivingTimeStamp=10, "
                                             "mFromUserName='学生')"));

    CParticipantBean p;
    // The same trap with two markers side by side, one of them with two digits.
    p.userBriefInfo.userNickName = "%1%16";
    p.userBriefInfo.addressStr = "end";
    const std::string brief = p.userBriefInfo.toString();
    // rfind() with position 0 can match only at the start, so this tests for a prefix without
    // searching the whole text.
    QVERIFY(brief.rfind("UserBriefInfoBean(userId='', userNickName='%1%16', ", 0) == 0);
    QVERIFY(brief.find("userType=-1") != std::string::npos);
    // The closing bracket in the pattern pins addressStr as the last field.
    QVERIFY(brief.find("addressStr='end')") != std::string::npos);

    // The same message twice shows how entries are joined: by a comma without a space, unlike the
    // fields.
    p.mArrayOfPrivateMessages << &message << &message;
    const std::string text = p.toString();
    QVERIFY(text.rfind("CParticipantBean(courseId='', courseScheduleId='', participantUserId='', bystander=, "
                       "goldCupNum=-1, silverCupNum=-1, ", 0) == 0);
    QVERIFY(text.find("userBriefInfo=" + brief + ", channelGroupId=") != std::string::npos);
    // The holder prints as nothing although the plain constructor has created one, and flags print
    // as 1 or 0.
    QVERIFY(text.find("mAvgAudioVideoQuality=, mCameraPermitted=1, ") != std::string::npos);
    QVERIFY(text.find("mStudentBalance=0, mTimeStampOfLastStudentMessage=0, ") != std::string::npos);
    QVERIFY(text.find("mArrayOfPrivateMessages=" + message.toString() + "," + message.toString()
                      + ", mTimeStampInBackground=0") != std::string::npos);
    // The expected ending has 24 characters, so this tests for a suffix. A field added after
    // mOnSiteHomeworkStatus changes both the text and that length.
    QVERIFY(text.size() > 2 && text.substr(text.size() - 24) == "mOnSiteHomeworkStatus=0)");
}

// Needs only a QCoreApplication, as the beans and request records are built without widgets.
QTEST_GUILESS_MAIN(TestParticipantBean)
#include "tst_participantbean.moc"
