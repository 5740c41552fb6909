// The page's popovers that the teacher's client never shows, driven through
// their invokables as the page would: the student popover answers and
// refuses as the student card does (speed mode, the teacher's camera full
// screen, a record that is not a student's), and the four tool, setting and
// message popovers send their codes and publish their data.

#include "modules/live/popover/TQClassroomSettingPanel.h"
#include "modules/live/popover/TQClassroomToolsPanel.h"
#include "modules/live/popover/TQMessagePromptPanel.h"
#include "modules/live/popover/TQPrivateMessagePanel.h"
#include "modules/live/popover/TQStudentControlPanel.h"

#include "base/dialog/CMessageBox.h"
#include "modules/live/bean/CParticipantBean.h"
#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/bean/TQDataModelBean.h"
#include "modules/live/bean/TQInClassMessage.h"
#include "modules/live/popover/TQPopoverInterface.h"
#include "modules/live/popover/TQPopoverRequestDataClassroomSetting.h"
#include "modules/live/popover/TQPopoverRequestDataStudentIcon.h"
#include "modules/live/popover/TQPopoverRequestDataTeacherIcon.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include "RecordingPopoverInterface.h"
#include "ShownNotices.h"
#include "TestLogCapture.h"
#include "TopLevelWidgets.h"

#include <memory>

namespace {

// Each test builds a panel on the stack, opens it with showSelf, calls its operations by name
// through the meta-object system, and compares what reached the recording interface, the signal
// spies, the message boxes and the log. The panels read the class's state from a course bean
// installed in a global pointer, so init puts a new bean there for every data row and cleanup
// takes it away. The two table-driven tests expect refusals as well as sends: an empty list in a
// row asserts that nothing came out.
constexpr int kStudent = 20001;
// Also the leading 1 in the expected strings such as "1/11/20001", where it is written out as a
// literal; a new value here needs both `sent` lambdas changed too.
constexpr int kPopoverType = 1;

// Returns a new record on each call. The tests pass it to showSelf and do not delete it
// afterwards; the one copy kept for comparison goes into a unique_ptr.
TQPopoverRequestDataStudentIcon *studentRecord()
{
    auto *record = new TQPopoverRequestDataStudentIcon;
    record->studentId = kStudent;
    record->studentName = "小明";
    record->isOnline = true;
    record->numOfHandRaised = 3;
    record->numOfGold = 2;
    record->inBackgroundType = 7;
    // The pairs run network, audio, video, each a level and its text. Network and audio share
    // level 1 on purpose, because the same number gives a different icon for each.
    record->quality = TQMediaQualityInfo(1, "网络差", 1, "音频卡顿", 2, "视频正常");
    return record;
}

// Calls `operation` of `panel`, with `argument` when it is valid.
bool invoke(QObject *panel, const QString &operation, const QVariant &argument)
{
    // Kept in a local because constData() points into it and must stay valid through the call.
    const QByteArray name = operation.toLatin1();
    // A default-built QVariant is invalid, and that is how the tables' `none` says that the
    // operation takes no argument.
    if (!argument.isValid())
        return QMetaObject::invokeMethod(panel, name.constData());
    if (argument.type() == QVariant::Bool)
        return QMetaObject::invokeMethod(panel, name.constData(), Q_ARG(bool, argument.toBool()));
    if (argument.type() == QVariant::String)
        return QMetaObject::invokeMethod(panel, name.constData(), Q_ARG(QString, argument.toString()));
    // An argument of another type fails the caller's QVERIFY instead of being dropped; a table
    // that needs an int, say, needs a branch here first.
    return false;
}

} // namespace

// Qt Test calls init and cleanup around every test function and around every row of a data-driven
// one, so no row sees the view mode, price type or message log of the row before it.
class TestPopoverPanels : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void studentPanelControls_data();
    void studentPanelControls();
    void studentPanelPublishesTheStudent();

    void declaredPanels_data();
    void declaredPanels();
    void messagePanelsPublishTheirLogs();

private:
    // Owns the bean, while TQDataModelBean::m_pOngoingCourse only borrows it; the two are set and
    // cleared together.
    std::unique_ptr<CourseDetailBean> m_course;
    // One object serves the whole run, so its calls add up until init clears them.
    RecordingPopoverInterface m_popovers;
};

void TestPopoverPanels::init()
{
    m_course = std::make_unique<CourseDetailBean>(QJsonObject());
    TQDataModelBean::m_pOngoingCourse = m_course.get();
    m_popovers.calls.clear();
}

// Runs after a failed test as well, so boxes left open by one row cannot be counted among the
// notices of the next.
void TestPopoverPanels::cleanup()
{
    for (CMessageBox *box : topLevelWidgetsOf<CMessageBox>())
        box->close();
    // A deleteLater waits for an event loop, which does not run between rows. Sending those events
    // here, to all receivers, destroys such objects while the course is still installed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Cleared before the bean is destroyed, so the global never points to a dead course.
    TQDataModelBean::m_pOngoingCourse = nullptr;
    m_course.reset();
}

// The student popover ---------------------------------------------------------------------

void TestPopoverPanels::studentPanelControls_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QVariant>("argument");
    // The course's teacher view mode (1 camera full screen) and price type
    // (1 speed mode).
    QTest::addColumn<int>("viewMode");
    QTest::addColumn<int>("priceType");
    // True opens the panel with a student's record, false with a teacher's, which the student
    // controls cannot cast.
    QTest::addColumn<bool>("studentHeld");
    // The complete list of calls expected at the interface, in order; an empty list means that the
    // control was refused.
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<QStringList>("notices");
    // "video:false", "writing:true"; empty: no switch put back.
    QTest::addColumn<QString>("putBack");
    // A log line the control writes whatever happens next; empty: none looked for.
    QTest::addColumn<QString>("logged");

    const QVariant none;
    const QStringList no;
    // For example, sent(11) fills "1/%1/%2" to give the single entry "1/11/20001": type, code,
    // student.
    const auto sent = [](int code) { return QStringList{QStringLiteral("1/%1/%2").arg(code).arg(kStudent)}; };
    const QString speed = QStringLiteral("极速模式下，无法使用摄像头");
    // Only the common end of the message; the rows put the class and method in front, so a control
    // that logs under another's name fails.
    const QString badRecord = QStringLiteral("dynamic cast error for m_pRequestData");

    QTest::newRow("microphone on") << "voiceSwitch" << QVariant(true) << 0 << 0 << true << sent(1) << no << ""
                                   << "";
    QTest::newRow("microphone off") << "voiceSwitch" << QVariant(false) << 0 << 0 << true << sent(0) << no << ""
                                    << "";
    QTest::newRow("video on") << "videoSwitch" << QVariant(true) << 0 << 0 << true << sent(3) << no << "" << "";
    QTest::newRow("video off") << "videoSwitch" << QVariant(false) << 0 << 0 << true << sent(2) << no << "" << "";
    // The codes run the other way here: writing sends 6 for on and 7 for off, while the microphone
    // (1, 0) and the video (3, 2) use the higher code for on.
    QTest::newRow("writing on") << "writingSwitch" << QVariant(true) << 0 << 0 << true << sent(6) << no << "" << "";
    QTest::newRow("writing off") << "writingSwitch" << QVariant(false) << 0 << 0 << true << sent(7) << no << ""
                                 << "";
    QTest::newRow("stage") << "goToStage" << none << 0 << 0 << true << sent(11) << no << "" << "";
    QTest::newRow("listen area") << "goToListenArea" << none << 0 << 0 << true << sent(73) << no << "" << "";
    QTest::newRow("interactive area") << "goToInteractiveArea" << none << 0 << 0 << true << sent(70) << no << ""
                                      << "";
    QTest::newRow("black room") << "goToBlackRoom" << none << 0 << 0 << true << sent(72) << no << "" << "";
    QTest::newRow("photo") << "takePhoto" << none << 0 << 0 << true << sent(8) << no << ""
                           << "student control take photo";
    QTest::newRow("award") << "award" << none << 0 << 0 << true << sent(9) << no << "" << "student control award";
    // A message is not a coded response but a call of its own, so the expected entry is spelled
    // out and not built with sent().
    QTest::newRow("private message") << "privateMessage" << none << 0 << 0 << true
                                     << QStringList{QStringLiteral("privateMessage/0/%1").arg(kStudent)} << no << ""
                                     << "student control take private message";

    // Speed mode: the camera, either way, with the notice; it is looked at
    // before the camera full screen.
    QTest::newRow("video on, speed mode") << "videoSwitch" << QVariant(true) << 0 << 1 << true << no
                                          << QStringList{speed} << "" << "";
    // Both refusals apply in this row. The notice together with an empty put-back shows which one
    // wins, since the camera full screen would give no notice.
    QTest::newRow("video off, speed mode, camera full screen")
        << "videoSwitch" << QVariant(false) << 1 << 1 << true << no << QStringList{speed} << "" << "";

    // The teacher's camera full screen: switches put back, photo and award
    // still logged; the microphone and the seats other than the stage go
    // through.
    QTest::newRow("video on, camera full screen")
        << "videoSwitch" << QVariant(true) << 1 << 0 << true << no << no << "video:false" << "";
    QTest::newRow("writing on, camera full screen")
        << "writingSwitch" << QVariant(true) << 1 << 0 << true << no << no << "writing:false" << "";
    // The switch goes back to the opposite of what was asked, not simply to off: asking for false
    // brings back true.
    QTest::newRow("writing off, camera full screen")
        << "writingSwitch" << QVariant(false) << 1 << 0 << true << no << no << "writing:true" << "";
    QTest::newRow("stage, camera full screen") << "goToStage" << none << 1 << 0 << true << no << no << "" << "";
    // Nothing is sent, yet the log line is expected, so the control has to log before it looks at
    // the view mode.
    QTest::newRow("photo, camera full screen") << "takePhoto" << none << 1 << 0 << true << no << no << ""
                                               << "student control take photo";
    QTest::newRow("award, camera full screen") << "award" << none << 1 << 0 << true << no << no << ""
                                               << "student control award";
    QTest::newRow("microphone, camera full screen")
        << "voiceSwitch" << QVariant(true) << 1 << 0 << true << sent(1) << no << "" << "";
    QTest::newRow("listen area, camera full screen")
        << "goToListenArea" << none << 1 << 0 << true << sent(73) << no << "" << "";
    QTest::newRow("interactive area, camera full screen")
        << "goToInteractiveArea" << none << 1 << 0 << true << sent(70) << no << "" << "";
    QTest::newRow("black room, camera full screen")
        << "goToBlackRoom" << none << 1 << 0 << true << sent(72) << no << "" << "";

    // A record that is not a student's: a code is never sent, the log says
    // why; the private message needs a record of any kind.
    QTest::newRow("microphone, teacher's record")
        << "voiceSwitch" << QVariant(true) << 0 << 0 << false << no << no << ""
        << "TQStudentControlPanel::voiceSwitch " + badRecord;
    QTest::newRow("award, teacher's record") << "award" << none << 0 << 0 << false << no << no << ""
                                             << "TQStudentControlPanel::award " + badRecord;
    // The 20001 expected here is the id given to showSelf, as the teacher's record is
    // default-built and the test sets no student in it.
    QTest::newRow("private message, teacher's record")
        << "privateMessage" << none << 0 << 0 << false
        << QStringList{QStringLiteral("privateMessage/0/%1").arg(kStudent)} << no << "" << "";
}

// Runs one row: sets the course, opens the panel, calls the control, then checks the calls, the
// notices, the switches put back and the log.
void TestPopoverPanels::studentPanelControls()
{
    QFETCH(QString, operation);
    QFETCH(QVariant, argument);
    QFETCH(int, viewMode);
    QFETCH(int, priceType);
    QFETCH(bool, studentHeld);
    QFETCH(QStringList, sent);
    QFETCH(QStringList, notices);
    QFETCH(QString, putBack);
    QFETCH(QString, logged);

    m_course->mTeacherViewMode = viewMode;
    m_course->price_type = priceType;
    TQStudentControlPanel panel;
    // The two record classes are different types, so the conditional needs one side cast to the
    // base to have a common type. Only the chosen record is created.
    TQPopoverRequestData *record = studentHeld ? static_cast<TQPopoverRequestData *>(studentRecord())
                                               : new TQPopoverRequestDataTeacherIcon;
    panel.showSelf(kPopoverType, record, kStudent, &m_popovers);
    // The spies start after showSelf, so they count only switch signals caused by the control and
    // none from the opening.
    QSignalSpy video(&panel, &TQStudentControlPanel::setVideoSwitchChecked);
    QSignalSpy writing(&panel, &TQStudentControlPanel::setWritingSwitchChecked);

    TestLogCapture log;
    // This shows only that a method of that name took the argument; whether it acted or refused is
    // judged by the checks below.
    QVERIFY(invoke(&panel, operation, argument));

    QCOMPARE(m_popovers.calls, sent);
    QCOMPARE(shownBoxTexts(), notices);
    // Collected by kind, video before writing, and not by time. That is enough because a row
    // expects one switch at most.
    QStringList back;
    for (const QList<QVariant> &args : video)
        back << "video:" + args.first().toString();
    for (const QList<QVariant> &args : writing)
        back << "writing:" + args.first().toString();
    // An empty putBack has to become an empty list: QStringList{""} holds one element and would
    // never equal an empty `back`.
    QCOMPARE(back, putBack.isEmpty() ? QStringList() : QStringList{putBack});
    // The filter matches part of a line, so a prefix or suffix does no harm, but a control that
    // logs twice fails.
    if (!logged.isEmpty())
        QCOMPARE(log.messages().filter(logged).size(), 1);
}

void TestPopoverPanels::studentPanelPublishesTheStudent()
{
    m_course->price_type = 3;
    CParticipantBean seated;
    seated.mUserId = kStudent;
    // The map holds the address of a local, and the course lives on until cleanup, hence the erase
    // at the end of the test.
    m_course->mUserMap[kStudent] = &seated;
    CParticipantBean *student = &seated;
    // Any value but 0 would do; it makes the reset checked below visible.
    student->mTimeStampHandRaised = 123456;

    TQStudentControlPanel panel;
    // These spies must exist before showSelf, because the panel publishes and opens during that
    // call.
    QSignalSpy published(&panel, &TQStudentControlPanel::updateStudentData_signal);
    QSignalSpy shown(&panel, &TQStudentControlPanel::showStudentControlPanel_signal);
    panel.showSelf(kPopoverType, studentRecord(), kStudent, &m_popovers);

    QCOMPARE(shown.size(), 1);
    QCOMPARE(published.size(), 1);
    const QJsonObject json = published.first().first().toJsonObject();
    // The card's object: the student's keys, then the popover's.
    std::unique_ptr<TQPopoverRequestDataStudentIcon> same(studentRecord());
    const QJsonObject card = same->toJson();
    // Goes through every key of the record's own object, so a key that the panel drops or
    // overwrites with another value is caught.
    for (auto it = card.begin(); it != card.end(); ++it)
        QCOMPARE(json.value(it.key()), it.value());
    // Level 1: a bad network but frozen sound.
    QCOMPARE(json.value("networkImagePath").toString(), "qrc:/res/live_student_menu/live_network_bad.png");
    QCOMPARE(json.value("audioImagePath").toString(), "qrc:/res/live_student_menu/live_audio_frozen.png");
    QCOMPARE(json.value("videoImagePath").toString(), "qrc:/res/live_student_menu/live_video_unmuted.png");
    QCOMPARE(json.value("numberOfGold").toInt(), 2);
    QCOMPARE(json.value("numberOfHandRaised").toInt(), 3);
    QCOMPARE(json.value("numberOfHandPicked").toInt(), 0);
    // Comes from the course's price_type set above; the record is given no price type.
    QCOMPARE(json.value("priceType").toInt(), 3);
    // Published as the string "7", although the record holds the number 7.
    QCOMPARE(json.value("mInBackground").toString(), "7");
    // Looking at him answers his raised hand.
    QCOMPARE(student->mTimeStampHandRaised, 0);

    // Another kind of record publishes nothing, but the panel still opens.
    panel.showSelf(kPopoverType, new TQPopoverRequestDataTeacherIcon, kStudent, &m_popovers);
    // The earlier count of 1 stands while `shown` rises to 2: the failed cast skips the data but
    // not the opening.
    QCOMPARE(published.size(), 1);
    QCOMPARE(shown.size(), 2);
    m_course->mUserMap.erase(kStudent);
}

// The tool, setting and message popovers -------------------------------------------------------

void TestPopoverPanels::declaredPanels_data()
{
    // "tools" and "setting" pick their panels; any other word gives the private message panel, so
    // a misspelt name shows up as a failed invoke.
    QTest::addColumn<QString>("panelClass");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QVariant>("argument");
    QTest::addColumn<int>("viewMode");
    QTest::addColumn<QStringList>("sent");

    const QVariant none;
    const auto sent = [](int code) { return QStringList{QStringLiteral("1/%1/%2").arg(code).arg(kStudent)}; };

    QTest::newRow("choice question") << "tools" << "choiceQuestionClicked" << none << 0 << sent(20);
    QTest::newRow("picture the answer") << "tools" << "pictureTheAnswerClicked" << none << 0 << sent(14);
    QTest::newRow("random selection") << "tools" << "randomSelectionClicked" << none << 0 << sent(15);
    QTest::newRow("math") << "tools" << "mathButtonClicked" << none << 0 << sent(16);
    QTest::newRow("physics") << "tools" << "physicsButtonClicked" << none << 0 << sent(17);
    QTest::newRow("chemistry") << "tools" << "chemistryButtonClicked" << none << 0 << sent(18);
    QTest::newRow("baffle") << "tools" << "baffleClicked" << none << 0 << sent(19);

    QTest::newRow("record") << "setting" << "recordButtonClicked" << none << 0 << sent(45);
    QTest::newRow("camera full screen on") << "setting" << "fullScreenVideoButtonClicked" << none << 0 << sent(46);
    // The same button without an argument: the course's view mode decides, 0 giving 46 and 1
    // giving 47.
    QTest::newRow("camera full screen off") << "setting" << "fullScreenVideoButtonClicked" << none << 1 << sent(47);
    QTest::newRow("free talk on") << "setting" << "freeTalkSwitchButtonClicked" << QVariant(true) << 0 << sent(60);
    QTest::newRow("free talk off") << "setting" << "freeTalkSwitchButtonClicked" << QVariant(false) << 0
                                   << sent(61);

    QTest::newRow("send private message") << "private" << "btnSendClicked" << QVariant(QStringLiteral("好的"))
                                          << 0 << QStringList{QStringLiteral("send/好的/%1").arg(kStudent)};
}

void TestPopoverPanels::declaredPanels()
{
    QFETCH(QString, panelClass);
    QFETCH(QString, operation);
    QFETCH(QVariant, argument);
    QFETCH(int, viewMode);
    QFETCH(QStringList, sent);

    m_course->mTeacherViewMode = viewMode;
    std::unique_ptr<TQBasePopupWindowPanel> panel;
    if (panelClass == "tools")
        panel = std::make_unique<TQClassroomToolsPanel>();
    else if (panelClass == "setting")
        panel = std::make_unique<TQClassroomSettingPanel>();
    else
        panel = std::make_unique<TQPrivateMessagePanel>();
    // No record is passed. Unlike most student controls, these operations send with just the type,
    // the student and the interface.
    panel->showSelf(kPopoverType, nullptr, kStudent, &m_popovers);
    QVERIFY(invoke(panel.get(), operation, argument));
    QCOMPARE(m_popovers.calls, sent);
}

void TestPopoverPanels::messagePanelsPublishTheirLogs()
{
    // The setting popover shows the switches of its record.
    TQClassroomSettingPanel setting;
    QSignalSpy switches(&setting, &TQClassroomSettingPanel::updateClassroomSetting);
    auto *record = new TQPopoverRequestDataClassroomSetting;
    record->isRecording = true;
    setting.showSelf(kPopoverType, record, kStudent, &m_popovers);
    QCOMPARE(switches.size(), 1);
    // Only isRecording was set, so the single true marks its place as the second argument. The
    // outer parentheses keep the commas in the braces from splitting the macro's arguments.
    QCOMPARE(switches.first(), (QList<QVariant>{false, true, false}));

    // The notices: the course's message log, read or not; a raised hand
    // opens the student, anything else his conversation; once dismissed,
    // all are read.
    TQPrivateMessageLogEntry hand;
    hand.userID = 20002;
    hand.userName = "小红";
    hand.messageType = TQMessagePromptPanel::kHandRaisedMessage;
    // Built from local time and expected back as local text, so the result does not depend on the
    // machine's time zone. This field counts seconds.
    hand.messageTime = int(QDateTime(QDate(2026, 3, 1), QTime(9, 5, 7)).toSecsSinceEpoch());
    hand.message = "举手";
    // A copy, so both entries share user and time and differ only in type, text and read flag.
    TQPrivateMessageLogEntry note = hand;
    note.messageType = 1;
    note.message = "老师好";
    note.alreadyRead = true;
    m_course->mTeacherMessageLogs.privateMessages = {hand, note};

    TQMessagePromptPanel prompt;
    QSignalSpy data(&prompt, &TQMessagePromptPanel::setMessageData);
    QSignalSpy dismissed(&prompt, &TQBasePopupWindowPanel::popupWindowDismiss_signal);
    // Opened for student 0, so the 20002 in the calls below can come only from the clicks' own
    // arguments.
    prompt.showSelf(kPopoverType, nullptr, 0, &m_popovers);
    QCOMPARE(data.size(), 1);
    const QJsonArray messages = data.first().first().toJsonObject().value("messages").toArray();
    QCOMPARE(messages.size(), 2);
    QCOMPARE(messages.at(0).toObject(), (QJsonObject{{"userID", 20002},
                                                     {"userName", "小红"},
                                                     {"messageType", 4},
                                                     {"messageTime", "2026-03-01 09:05:07"},
                                                     {"message", "举手"},
                                                     {"alreadyRead", false}}));
    QCOMPARE(messages.at(1).toObject().value("alreadyRead").toBool(), true);
    prompt.studentMesssageClicked(4, 20002);
    prompt.studentMesssageClicked(1, 20002);
    // Type 4, the raised hand, gives "icon/20002"; type 1 gives "prompt/20002". The order of the
    // list is the order of the clicks.
    QCOMPARE(m_popovers.calls, (QStringList{"icon/20002", "prompt/20002"}));
    prompt.dismiss();
    QCOMPARE(dismissed.size(), 1);
    // The first entry started unread, so it is the one that proves the change made by dismissing.
    for (const TQPrivateMessageLogEntry &entry : m_course->mTeacherMessageLogs.privateMessages)
        QVERIFY(entry.alreadyRead);

    // The conversation: the student's own history, a stranger's none.
    CParticipantBean student;
    student.mUserId = kStudent;
    TQInClassMessage said;
    said.mFromUserID = kStudent;
    said.mFromUserName = "小明";
    said.mMessageBody = "我不会";
    // Milliseconds here, unlike the seconds of the log entry above.
    said.mReceivingTimeStamp = QDateTime(QDate(2026, 3, 1), QTime(9, 6, 0)).toMSecsSinceEpoch();
    student.mArrayOfPrivateMessages = {&said};
    m_course->mUserMap[kStudent] = &student;
    TQPrivateMessagePanel conversation;
    conversation.showSelf(kPopoverType, nullptr, kStudent, &m_popovers);
    QJsonObject history;
    QVERIFY(QMetaObject::invokeMethod(&conversation, "getMessageData", Q_RETURN_ARG(QJsonObject, history)));
    // The format differs from the notices: the user id and the read flag are strings, and the time
    // has no date.
    QCOMPARE(history.value("messages").toArray(),
             (QJsonArray{QJsonObject{{"userID", QString::number(kStudent)},
                                     {"userName", "小明"},
                                     {"messageTime", "09:06:00"},
                                     {"message", "我不会"},
                                     {"alreadyRead", "0"}}}));
    // The array and the course's map hold addresses of locals, so both are emptied before those
    // locals go; the course outlives this function.
    student.mArrayOfPrivateMessages.clear();
    m_course->mUserMap.erase(kStudent);
    TQPrivateMessagePanel stranger;
    // 20009 was never put in the user map, so the lookup finds no participant and the history must
    // come back empty.
    stranger.showSelf(kPopoverType, nullptr, 20009, &m_popovers);
    QCOMPARE(stranger.getMessageData().value("messages").toArray().size(), 0);
}

// Supplies main with an application object, which the message boxes need. The .moc include below
// is required because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestPopoverPanels)
#include "tst_popoverpanels.moc"
