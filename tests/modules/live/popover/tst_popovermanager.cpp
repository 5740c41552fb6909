// The popover manager and its panels on their own: which popover each type
// and record opens (and that every record handed over is deleted exactly
// once, whoever keeps it), the student card made, shown again, closed and
// made anew, the card's per-second refresh matched to the student it shows,
// and the one way every panel answers: a response record handed to the
// popover interface, or a log line when its record is of another kind.
// The card runs its real QML panel on the offscreen platform.

#include "modules/live/popover/TQLivePopoverManager.h"

#include "QmlTypes.h"
#include "modules/live/popover/TQBasePopupWindowPanel.h"
#include "modules/live/popover/TQBlackRoomControlPanel.h"
#include "modules/live/popover/TQLiveBystanderControlPanel.h"
#include "modules/live/popover/TQPopoverInterface.h"
#include "modules/live/popover/TQPopoverRequestBlackRoomData.h"
#include "modules/live/popover/TQPopoverRequestDataStudentIcon.h"
#include "modules/live/popover/TQPopoverRequestDataTeacherIcon.h"
#include "modules/live/popover/TQPopoverRequestLiveBystanderData.h"
#include "modules/live/popover/TQPopoverResponseData.h"
#include "modules/live/popover/TQStudentControlDialog.h"
#include "modules/live/popover/TQStudentControlPanel.h"
#include "modules/live/popover/TQTeacherControlPanel.h"

#include <QJsonObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWidget>
#include <QtTest>

#include "RecordingPopoverInterface.h"
#include "TestLogCapture.h"

#include <memory>

namespace {

// The records handed over that are still alive, by serial number (an
// address may be reused once its record is gone). A record deleted twice is
// ASan's to report.
int g_lastSerial = 0;
QSet<int> g_alive;
QHash<const void *, int> g_serialOf;

// A request record of kind `Base` that says when it is deleted.
template <class Base>
class Counted : public Base
{
public:
    template <class... Args>
    explicit Counted(Args &&...args)
        : Base(std::forward<Args>(args)...)
        , mSerial(++g_lastSerial)
    {
        g_alive.insert(mSerial);
        g_serialOf.insert(this, mSerial);
    }
    ~Counted() override { g_alive.remove(mSerial); }

private:
    const int mSerial;
};

// A record handed over earlier (its serial taken while it was alive).
int serialOf(const TQPopoverRequestData *record)
{
    return g_serialOf.value(record);
}

bool deleted(int serial)
{
    return !g_alive.contains(serial);
}

TQPopoverRequestData *studentRecord(int userId, const char *name = "小明")
{
    auto *record = new Counted<TQPopoverRequestDataStudentIcon>;
    record->studentId = userId;
    record->studentName = name;
    record->isOnline = true;
    return record;
}

// The kinds of record a row hands over.
TQPopoverRequestData *record(const QString &kind)
{
    if (kind == "teacher")
        return new Counted<TQPopoverRequestDataTeacherIcon>;
    if (kind == "student")
        return studentRecord(7);
    if (kind == "bystanders")
        return new Counted<TQPopoverRequestLiveBystanderData>(std::string("1"), std::vector<CParticipantBean *>());
    if (kind == "black room")
        return new Counted<TQPopoverRequestBlackRoomData>(std::string("1"), std::vector<CParticipantBean *>());
    if (kind == "base")
        return new Counted<TQPopoverRequestData>;
    return nullptr;
}

// A panel with one control that needs a teacher record, as the live panels'
// controls do.
class ProbePanel : public TQBasePopupWindowPanel
{
public:
    ProbePanel()
        : TQBasePopupWindowPanel(0, nullptr, 0, nullptr)
    {
    }
    void onstageSwitch(bool on)
    {
        if (auto *teacher = requestAs<TQPopoverRequestDataTeacherIcon>("ProbePanel::onstageSwitch"))
            sendResponse(on ? 11 : 12, teacher->userId);
    }
};

} // namespace

class TestPopoverManager : public QObject
{
    Q_OBJECT

private slots:
    // The class page's helpers the card uses.
    void initTestCase() { registerClassQmlTypes(); }
    void init()
    {
        g_alive.clear();
        g_serialOf.clear();
    }

    void showPopover_data();
    void showPopover();
    void teacherPanelRefilledByASecondClick();
    void studentCardMadeShownAndMadeAnew();
    void refreshMatchesTheShownStudent();
    void dismissedCardIsNotRefreshed();
    void studentRecordAsJson();
    void panelsAnswerThroughTheInterface();
};

void TestPopoverManager::showPopover_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("kind");
    // "" when nothing opens and the record is deleted at once.
    QTest::addColumn<QString>("opens");

    QTest::newRow("0 teacher") << 0 << "teacher" << "teacher";
    QTest::newRow("1 student") << 1 << "student" << "card";
    QTest::newRow("5 bystanders") << 5 << "bystanders" << "bystanders";
    QTest::newRow("7 black room") << 7 << "black room" << "black room";
    QTest::newRow("0 with a student record") << 0 << "student" << "";
    QTest::newRow("1 with a teacher record") << 1 << "teacher" << "";
    QTest::newRow("5 with a black-room record") << 5 << "black room" << "";
    QTest::newRow("7 with a bystander record") << 7 << "bystanders" << "";
    QTest::newRow("7 with a bare record") << 7 << "base" << "";
    QTest::newRow("1 without a record") << 1 << "none" << "";
    for (int type : {2, 3, 4, 6, -1, 8})
        QTest::addRow("%d opens nothing", type) << type << "student" << "";
}

void TestPopoverManager::showPopover()
{
    QFETCH(int, type);
    QFETCH(QString, kind);
    QFETCH(QString, opens);

    QPointer<TQStudentControlDialog> card;
    {
        TQLivePopoverManager manager;
        RecordingPopoverInterface popovers;
        manager.setPopoverInterface(&popovers, nullptr, nullptr);
        QSignalSpy teacher(manager.teacherPanel(), &TQTeacherControlPanel::showTeacherControlPanel_signal);
        QSignalSpy student(manager.studentPanel(), &TQStudentControlPanel::showStudentControlPanel_signal);
        QSignalSpy bystanders(manager.bystanderPanel(), &TQLiveBystanderControlPanel::showBystanderPanel_signal);
        QSignalSpy blackRoom(manager.blackRoomPanel(), &TQBlackRoomControlPanel::showBlackRoom_signal);

        TQPopoverRequestData *handed = record(kind);
        const int serial = serialOf(handed);
        QVERIFY(manager.showPopover(type, 0, 7, handed));
        card = manager.studentDialog();

        QStringList opened;
        if (teacher.size() == 1)
            opened << "teacher";
        if (card && card->isVisible())
            opened << "card";
        if (bystanders.size() == 1)
            opened << "bystanders";
        if (blackRoom.size() == 1)
            opened << "black room";
        // The teacher's client never shows the page's student panel.
        QCOMPARE(student.size(), 0);
        QCOMPARE(opened, opens.isEmpty() ? QStringList() : QStringList{opens});
        QCOMPARE(deleted(serial), opens.isEmpty());
        QCOMPARE(manager.currentPopoverType(), opens == "card" ? 1 : -1);
    }
    // Kept records go with their panel or card.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!card);
    QVERIFY(g_alive.isEmpty());
}

void TestPopoverManager::teacherPanelRefilledByASecondClick()
{
    TQLivePopoverManager manager;
    RecordingPopoverInterface popovers;
    manager.setPopoverInterface(&popovers, nullptr, nullptr);
    QSignalSpy shown(manager.teacherPanel(), &TQTeacherControlPanel::showTeacherControlPanel_signal);
    QSignalSpy onStage(manager.teacherPanel(), &TQTeacherControlPanel::setOnstageSwitchChecked_signal);

    manager.setPopoverPosition(120, 40);
    TQPopoverRequestData *first = record("teacher");
    const int firstSerial = serialOf(first);
    manager.showPopover(0, 0, 900, first);
    manager.setPopoverPosition(130, 50);
    auto *second = new Counted<TQPopoverRequestDataTeacherIcon>;
    second->isTeacherOnStage = true;
    const int secondSerial = serialOf(second);
    manager.showPopover(0, 0, 900, second);

    QVERIFY(deleted(firstSerial));
    QVERIFY(!deleted(secondSerial));
    QCOMPARE(manager.teacherPanel()->requestData(), second);
    QCOMPARE(manager.teacherPanel()->getUserId(), 900);
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown.last().at(0).toInt(), 130);
    QCOMPARE(shown.last().at(1).toInt(), 50);
    QCOMPARE(onStage.last().first().toBool(), true);

    // The same record shown again is kept, not deleted.
    manager.teacherPanel()->showSelf(0, second, 900, &popovers, QPoint());
    QVERIFY(!deleted(secondSerial));
}

void TestPopoverManager::studentCardMadeShownAndMadeAnew()
{
    TQLivePopoverManager manager;
    RecordingPopoverInterface popovers;
    manager.setPopoverInterface(&popovers, nullptr, nullptr);
    QCOMPARE(manager.currentStudentDialogUserId(1), 0);

    TQPopoverRequestData *first = studentRecord(7, "小明");
    const int firstSerial = serialOf(first);
    manager.showPopover(1, 0, 7, first);
    QPointer<TQStudentControlDialog> card = manager.studentDialog();
    QVERIFY(card && card->isVisible());
    QCOMPARE(card->windowModality(), Qt::WindowModal);
    QCOMPARE(manager.currentStudentDialogUserId(1), 7);
    QCOMPARE(manager.currentStudentDialogUserId(0), 0);
    // The panel shows the student it was handed.
    auto *view = card->findChild<QQuickWidget *>();
    QVERIFY(view && view->rootObject());
    auto *name = view->rootObject()->findChild<QQuickItem *>(QStringLiteral("studentName"));
    QVERIFY(name);
    QTRY_COMPARE(name->property("text").toString(), QStringLiteral("小明"));

    // Another student's icon: the same card, his record, the last one freed.
    manager.showPopover(1, 0, 8, studentRecord(8, "小红"));
    QCOMPARE(manager.studentDialog(), card.data());
    QCOMPARE(card->userId(), 8);
    QVERIFY(deleted(firstSerial));
    QCOMPARE(g_alive.size(), 1);
    QTRY_COMPARE(name->property("text").toString(), QStringLiteral("小红"));

    // Closed, it goes; the next click makes a new card.
    card->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!card);
    QVERIFY(!manager.studentDialog());
    QCOMPARE(manager.currentStudentDialogUserId(1), 0);
    QVERIFY(g_alive.isEmpty());
    manager.showPopover(1, 0, 9, studentRecord(9));
    QVERIFY(manager.studentDialog());
    QCOMPARE(manager.currentStudentDialogUserId(1), 9);
}

void TestPopoverManager::refreshMatchesTheShownStudent()
{
    TQLivePopoverManager manager;
    RecordingPopoverInterface popovers;
    manager.setPopoverInterface(&popovers, nullptr, nullptr);

    // No card yet: nothing to refresh, the record is freed.
    TQPopoverRequestData *early = studentRecord(7);
    const int earlySerial = serialOf(early);
    manager.refreshStudentDialog(1, 7, early);
    QVERIFY(deleted(earlySerial));

    manager.showPopover(1, 0, 7, studentRecord(7));
    TQStudentControlDialog *card = manager.studentDialog();
    QSignalSpy updates(card, &TQStudentControlDialog::updateStudentData_signal);

    // Another student, another type, another kind of record: not shown.
    TQPopoverRequestData *other = studentRecord(8, "小红");
    const int otherSerial = serialOf(other);
    manager.refreshStudentDialog(1, 8, other);
    TQPopoverRequestData *wrongType = studentRecord(7);
    const int wrongTypeSerial = serialOf(wrongType);
    manager.refreshStudentDialog(0, 7, wrongType);
    TQPopoverRequestData *teacher = record("teacher");
    const int teacherSerial = serialOf(teacher);
    manager.refreshStudentDialog(1, 7, teacher);
    QCOMPARE(updates.size(), 0);
    QVERIFY(deleted(otherSerial));
    QVERIFY(deleted(wrongTypeSerial));
    QVERIFY(deleted(teacherSerial));

    // The shown student's new record is shown, then freed; the card keeps
    // the record it was opened with.
    TQPopoverRequestData *fresh = studentRecord(7, "小明同学");
    const int freshSerial = serialOf(fresh);
    manager.refreshStudentDialog(1, 7, fresh);
    QCOMPARE(updates.size(), 1);
    QCOMPARE(updates.first().first().toJsonObject().value("studentName").toString(), QStringLiteral("小明同学"));
    QVERIFY(deleted(freshSerial));
    card->close();
}

void TestPopoverManager::dismissedCardIsNotRefreshed()
{
    TQLivePopoverManager manager;
    RecordingPopoverInterface popovers;
    manager.setPopoverInterface(&popovers, nullptr, nullptr);
    manager.showPopover(1, 0, 7, studentRecord(7));
    QSignalSpy updates(manager.studentDialog(), &TQStudentControlDialog::updateStudentData_signal);

    manager.popupWindowDismiss_slot();
    QCOMPARE(manager.currentPopoverType(), -1);
    QVERIFY(manager.studentDialog());
    QCOMPARE(manager.currentStudentDialogUserId(1), 0);
    TQPopoverRequestData *fresh = studentRecord(7);
    const int freshSerial = serialOf(fresh);
    manager.refreshStudentDialog(1, 7, fresh);
    QCOMPARE(updates.size(), 0);
    QVERIFY(deleted(freshSerial));

    // Shown again, it is the current popover again.
    manager.showPopover(1, 0, 7, studentRecord(7));
    QCOMPARE(manager.currentStudentDialogUserId(1), 7);
}

void TestPopoverManager::studentRecordAsJson()
{
    TQPopoverRequestDataStudentIcon record;
    record.studentName = "小明";
    record.studentId = 20001;
    record.isOnline = true;
    record.isWritingEnabled = true;
    record.numOfHandRaised = 3;
    record.numOfGold = 2;
    record.deviceStr = "iPad";
    record.versionNeedsUpdate = true;
    record.studentBalance = 5400;
    record.quality = TQMediaQualityInfo(2, "网络输出优秀.", 3, "音频良好", 0, "视频已关闭");
    record.classType = "2";
    record.isInBlackRoom = true;
    record.phoneNumber = "13800000002";
    record.inBackgroundType = 12345;

    const QJsonObject expected{
        {"studentName", "小明"},        {"studentId", "20001"},       {"isOnline", true},
        {"isVoiceMuted", false},        {"isVideoMuted", false},      {"isOnStage", false},
        {"isWritingEnabled", true},     {"isAllowedToPostPhoto", false}, {"numOfHandRaised", 3},
        {"numOfHandPicked", 0},         {"numOfGold", 2},             {"deviceStr", "iPad"},
        {"versionNeedsUpdate", true},   {"studentBalance", 5400},     {"networkLevel", 2},
        {"networkLevelStr", "网络输出优秀."}, {"audioLevel", 3},        {"audioLevelStr", "音频良好"},
        {"videoLevel", 0},              {"videoLevelStr", "视频已关闭"}, {"classType", "2"},
        {"isOnVideoRoom", false},       {"isInBlackRoom", true},      {"phoneNumber", "13800000002"},
        {"inBackgroundType", "12345"},
    };
    QCOMPARE(record.toJson(), expected);
}

void TestPopoverManager::panelsAnswerThroughTheInterface()
{
    ProbePanel panel;
    RecordingPopoverInterface popovers;
    auto *teacher = new TQPopoverRequestDataTeacherIcon;
    teacher->userId = 900;
    panel.showSelf(0, teacher, 900, &popovers);
    panel.onstageSwitch(true);
    panel.onstageSwitch(false);
    QCOMPARE(popovers.calls, (QStringList{"0/11/900", "0/12/900"}));

    // A record of another kind: one log line under the control's name, and
    // nothing sent.
    TestLogCapture log;
    panel.showSelf(0, studentRecord(7), 7, &popovers);
    panel.onstageSwitch(true);
    QCOMPARE(popovers.calls.size(), 2);
    QCOMPARE(log.messages().filter(QStringLiteral("ProbePanel::onstageSwitch dynamic cast error for m_pRequestData"))
                 .size(),
             1);
}

QTEST_MAIN(TestPopoverManager)
#include "tst_popovermanager.moc"
