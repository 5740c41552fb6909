// The objects a class window creates, built with the arguments the window
// gives them and deleted the way the window and the class context delete
// them. Run under ASan/LSan (scripts/sanitize) and TSan (scripts/tsan, for the
// data thread): a leak, a double delete or a racing stop fails the run.
#include <QPointer>
#include <QQuickItem>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

#include "actions/TQActionsFromNet.h"
#include "modules/live/TeachingAssistant/TQMaterialComments.h"
#include "modules/live/TeachingAssistant/TQTeachingAssistant.h"
#include "modules/live/audioplayer/TQBroadCastLiveAudioPlayerViewInterface.h"
#include "modules/live/audioplayer/TQLiveAudioPlayerLayout.h"
#include "modules/live/broadcast/TQBroadCastMethodService.h"
#include "modules/live/broadcast/TQBroadCastPPTPlayerInterface.h"
#include "modules/live/broadcast/TQBroadCastPopoverInterface.h"
#include "modules/live/broadcast/TQBroadCastRandomSelectInterface.h"
#include "modules/live/broadcast/TQBroadCastRealTimeInterface.h"
#include "modules/live/broadcast/TQBroadCastRtmpPublisherInterface.h"
#include "modules/live/broadcast/TQBroadCastVideoCardPlayerInterface.h"
#include "modules/live/communications/binary/TQBinaryTransporterManager.h"
#include "modules/live/draws/TQBroadCastDrawDataSourceInterface.h"
#include "modules/live/exercises/choicequestion/TQBroadCastChoiceQuestionInterface.h"
#include "modules/live/exercises/onsitehomework/TQBroadCastOnSiteHomeWorkInterface.h"
#include "modules/live/exercises/onsitehomework/TQOnsiteHomeWorkDrawDataSourceInterface.h"
#include "modules/live/exercises/onsitehomework/TQOnsiteHomeworkLayout.h"
#include "modules/live/material/TQLiveMaterialListLayout.h"
#include "modules/live/menu/TQBroadCastBlackboardWritingToolsInterface.h"
#include "modules/live/menu/TQBroadCastRightMenuInterface.h"
#include "modules/live/menu/TQBrushSetting.h"
#include "modules/live/menu/TQMenuListLayout.h"
#include "modules/live/menu/TQShapeLayout.h"
#include "modules/live/menu/TQTopMenuObject.h"
#include "modules/live/popover/TQBlackRoomControlPanel.h"
#include "modules/live/popover/TQLiveBystanderControlPanel.h"
#include "modules/live/popover/TQLivePopoverManager.h"
#include "modules/live/popover/TQPopoverRequestData.h"
#include "modules/live/popover/TQStudentControlPanel.h"
#include "modules/live/popover/TQTeacherControlPanel.h"
#include "modules/live/pptplayer/TQPPTPlayerLayout.h"
#include "modules/live/takepicture/TQBroadCastTakePictureInterface.h"
#include "modules/live/takepicture/TQTakePictureLayout.h"
#include "modules/live/userlist/TQBroadCastUserListInterface.h"
#include "modules/live/userlist/TQClassRotateSettingDialog.h"
#include "modules/live/userlist/TQUserListManager.h"
#include "modules/live/videocard/TQVideoCardPlayerLayout.h"
#include "modules/live/videoprocess/TQPreviewView.h"
#include "modules/live/videoprocess/TQRecordVideoPlayerLayout.h"
#include "modules/live/videoprocess/camera/TQCameraPlayer.h"
#include "modules/record/RtmpPublisher.h"
#include "modules/record/TQDataThread.h"
#include "modules/record/TQLiveRecorderManager.h"
#include "SineMicrophone.h"

namespace {

// The objects of one class that this area defines (the request groups and
// view models are tested with the service), created in the window's order
// with the window's arguments and deleted as the window and the context do.
struct ClassObjects
{
    // Declared first, so it is destroyed last, after the destructor body has deleted the objects
    // below. It stands in for the class window and is handed only to the recorder.
    QObject window;
    // Initializers run in declaration order, and many objects below take this pointer in their
    // constructor. Declared any lower, it would still be uninitialised when they read it.
    TQBroadCastMethodService *service = new TQBroadCastMethodService(nullptr, nullptr);
    TQBroadCastRealTimeInterface *realTime = new TQBroadCastRealTimeInterface(service, nullptr);
    TQBroadCastDrawDataSourceInterface *drawDataSource = new TQBroadCastDrawDataSourceInterface;
    TQBroadCastUserListInterface *userListInterface = new TQBroadCastUserListInterface(service, nullptr);
    TQUserListManager *userListManager = new TQUserListManager(service, nullptr);
    TQOnsiteHomeWorkDrawDataSourceInterface *homeworkDataSource =
        new TQOnsiteHomeWorkDrawDataSourceInterface(service, nullptr);
    TQBroadCastOnSiteHomeWorkInterface *homeworkInterface = new TQBroadCastOnSiteHomeWorkInterface(service, nullptr);
    TQBroadCastPopoverInterface *popoverInterface = new TQBroadCastPopoverInterface(service, nullptr);
    // The class context's.
    TQLivePopoverManager *popoverManager = new TQLivePopoverManager;
    TQBroadCastRightMenuInterface *rightMenuInterface = new TQBroadCastRightMenuInterface(service, nullptr);
    // Takes the right menu interface instead of the service, so it has to be created after that
    // interface and deleted before it.
    TQMenuListLayout *menuList = new TQMenuListLayout(rightMenuInterface);
    TQBroadCastChoiceQuestionInterface *choiceQuestion = new TQBroadCastChoiceQuestionInterface;
    TQBroadCastRandomSelectInterface *randomSelect = new TQBroadCastRandomSelectInterface(service, nullptr);
    TQBroadCastTakePictureInterface *takePictureInterface = new TQBroadCastTakePictureInterface(service, nullptr);
    TQBroadCastBlackboardWritingToolsInterface *writingTools =
        new TQBroadCastBlackboardWritingToolsInterface(service, nullptr);
    TQTopMenuObject *topMenu = new TQTopMenuObject(service, nullptr);
    TQTeachingAssistant *teachingAssistant = new TQTeachingAssistant(service, nullptr);
    TQBroadCastLiveAudioPlayerViewInterface *audioView = new TQBroadCastLiveAudioPlayerViewInterface(service, nullptr);
    TQBroadCastRtmpPublisherInterface *rtmpInterface = new TQBroadCastRtmpPublisherInterface(service);
    TQOnsiteHomeworkLayout *homeworkLayout = new TQOnsiteHomeworkLayout(service, nullptr);
    TQBrushSetting *brushSetting = new TQBrushSetting;
    TQShapeLayout *shapeLayout = new TQShapeLayout(service, nullptr);
    TQLiveMaterialListLayout *materialList = new TQLiveMaterialListLayout(service, nullptr);
    // Besides the service it gets the user list interface, which is created further up and is
    // deleted only after this dialog.
    TQClassRotateSettingDialog *rotateSetting = new TQClassRotateSettingDialog(service, nullptr, userListInterface);
    TQTakePictureLayout *takePictureLayout = new TQTakePictureLayout;
    TQMaterialComments *materialComments = new TQMaterialComments(nullptr);
    TQLiveAudioPlayerLayout *audioPlayer = new TQLiveAudioPlayerLayout;
    TQBroadCastVideoCardPlayerInterface *videoCardInterface =
        new TQBroadCastVideoCardPlayerInterface(service, nullptr);
    // Built on the interface declared just before it. The PPT player below follows the same
    // pattern, so each interface must stay ahead of its player here and behind it in the
    // destructor.
    TQVideoCardPlayerLayout *videoCardPlayer = new TQVideoCardPlayerLayout(service, nullptr, videoCardInterface);
    TQBroadCastPPTPlayerInterface *pptInterface = new TQBroadCastPPTPlayerInterface(service, nullptr);
    TQPPTPlayerLayout *pptPlayer = new TQPPTPlayerLayout(service, nullptr, pptInterface);
    TQRecordVideoPlayerLayout *recordVideoPlayer = new TQRecordVideoPlayerLayout;
    // The destructor has no delete for this one. Its life is tied to the window: once the window
    // is destroyed, the recorder goes with a deferred delete, as recorderGoesAfterItsWindow checks
    // step by step.
    TQLiveRecorderManager *recorder = new TQLiveRecorderManager(&window);
    // The class context's, made when teaching starts.
    TQBinaryTransporterManager *transporter = new TQBinaryTransporterManager;
    // Holds the transporter made on the line above, which is why the destructor deletes the player
    // first and the transporter second.
    TQCameraPlayer *cameraPlayer = new TQCameraPlayer(transporter, false);

    ClassObjects()
    {
        // These links can only be made once both sides exist. The popover manager gets its
        // interface and the service here, not through its constructor.
        popoverManager->setPopoverInterface(popoverInterface, service, nullptr);
        userListManager->setUserListInterface(userListInterface);
    }

    // Deletes in the reverse of the creation order, so an object goes before the ones it was
    // given. The exceptions are the popover manager, which is moved forward, and the recorder,
    // which is left to the window. A new member needs its delete at the matching place.
    ~ClassObjects()
    {
        delete cameraPlayer;
        delete transporter;
        // May be null: popoverManagerOwnsItsPanels deletes the manager itself and clears the
        // pointer, and deleting null does nothing. The popover interface it was given is still
        // alive at this point.
        delete popoverManager;
        delete recordVideoPlayer;
        delete pptPlayer;
        delete pptInterface;
        delete videoCardPlayer;
        delete videoCardInterface;
        delete audioPlayer;
        delete materialComments;
        delete takePictureLayout;
        delete rotateSetting;
        delete materialList;
        delete shapeLayout;
        delete brushSetting;
        delete homeworkLayout;
        delete rtmpInterface;
        delete audioView;
        delete teachingAssistant;
        delete topMenu;
        delete writingTools;
        delete takePictureInterface;
        delete randomSelect;
        delete choiceQuestion;
        delete menuList;
        delete rightMenuInterface;
        delete popoverInterface;
        delete homeworkInterface;
        delete homeworkDataSource;
        delete userListManager;
        delete userListInterface;
        delete drawDataSource;
        delete realTime;
        // Last, because the objects deleted above were built with this pointer and may still hold
        // it while their destructors run.
        delete service;
    }
};

// A request record that says when it is freed.
class CountedRequest : public TQPopoverRequestData
{
public:
    // The counter belongs to the caller and must outlive the request, since the destructor writes
    // through this pointer.
    explicit CountedRequest(int *deleted)
        : mDeleted(deleted)
    {
    }
    // The override compiles only because the base destructor is virtual, so a delete through a
    // TQPopoverRequestData pointer also arrives here and is counted.
    ~CountedRequest() override { ++*mDeleted; }

private:
    int *mDeleted;
};

// A loop that runs until it is told to stop.
class SpinningThread : public TQDataThread
{
public:
    // The thread must be stopped here, not in a base destructor: by then rounds and this class's
    // part of the object would be gone while run() could still be using them.
    ~SpinningThread() override { StopThread(); }

    // Atomic because the worker increments it while the test thread reads it, and resets it
    // between runs.
    std::atomic<int> rounds{0};

protected:
    void run() override
    {
        // The stop request is only seen between rounds, so after StopThread() the loop ends once
        // the current short sleep is over.
        while (!exitRequested()) {
            ++rounds;
            QThread::usleep(200);
        }
    }
};

} // namespace

class TestClassObjects : public QObject
{
    Q_OBJECT

private slots:
    void pageObjectsKeepTheirOwnType_data();
    void pageObjectsKeepTheirOwnType();
    void popoverManagerOwnsItsPanels();
    void panelFreesItsRecord();
    void realTimeAdapterFreesHandedRecords();
    void pageItemsMayGoFirst();
    void recorderGoesAfterItsWindow();
    void rtmpPublisherStartsSilentWithoutMicrophone();
    void dataThreadRunsUntilStopped();
};

// The page reaches these objects by their context property; QML sees only
// what the meta-object of the object's own class declares.
void TestClassObjects::pageObjectsKeepTheirOwnType_data()
{
    // The column names and types must match the QFETCH lines of the test, which look the values up
    // by them.
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("className");
    // Each pair is a context property and the class expected behind it. The property also names
    // the test row, so a failure shows which object is wrong.
    const char *rows[][2] = {
        {"userListManager", "TQUserListManager"},
        {"userListInterface", "TQBroadCastUserListInterface"},
        {"menuListLayout", "TQMenuListLayout"},
        {"topMenuObject", "TQTopMenuObject"},
        {"teachingAssistantObject", "TQTeachingAssistant"},
        {"onsiteHomeworkLayout", "TQOnsiteHomeworkLayout"},
        {"brushSettingLayout", "TQBrushSetting"},
        {"shapeLayout", "TQShapeLayout"},
        {"materialListLayout", "TQLiveMaterialListLayout"},
        {"studentControl", "TQStudentControlPanel"},
        {"teacherControl", "TQTeacherControlPanel"},
        {"blackRoomPanel", "TQBlackRoomControlPanel"},
        {"bystanderControlPanel", "TQLiveBystanderControlPanel"},
        {"classRotateSettingDialog", "TQClassRotateSettingDialog"},
        {"takePictureLayout", "TQTakePictureLayout"},
        {"liveAudioPlayerLayout", "TQLiveAudioPlayerLayout"},
        {"videoCardPlayerLayout", "TQVideoCardPlayerLayout"},
        {"pptPlayerLayout", "TQPPTPlayerLayout"},
        {"recordVideoPlayer", "TQRecordVideoPlayerLayout"},
    };
    for (const auto &row : rows)
        QTest::newRow(row[0]) << QString::fromLatin1(row[0]) << QString::fromLatin1(row[1]);
}

// Runs once for each row, building and deleting a full ClassObjects every time, so the sanitizers
// also see the whole creation and deletion order repeated.
void TestClassObjects::pageObjectsKeepTheirOwnType()
{
    QFETCH(QString, property);
    QFETCH(QString, className);
    ClassObjects o;
    // Keyed by the same property names as the data rows. The four panels come from the popover
    // manager, which creates them; the others are members of ClassObjects.
    const QHash<QString, QObject *> page = {
        {"userListManager", o.userListManager},
        {"userListInterface", o.userListInterface},
        {"menuListLayout", o.menuList},
        {"topMenuObject", o.topMenu},
        {"teachingAssistantObject", o.teachingAssistant},
        {"onsiteHomeworkLayout", o.homeworkLayout},
        {"brushSettingLayout", o.brushSetting},
        {"shapeLayout", o.shapeLayout},
        {"materialListLayout", o.materialList},
        {"studentControl", o.popoverManager->studentPanel()},
        {"teacherControl", o.popoverManager->teacherPanel()},
        {"blackRoomPanel", o.popoverManager->blackRoomPanel()},
        {"bystanderControlPanel", o.popoverManager->bystanderPanel()},
        {"classRotateSettingDialog", o.rotateSetting},
        {"takePictureLayout", o.takePictureLayout},
        {"liveAudioPlayerLayout", o.audioPlayer},
        {"videoCardPlayerLayout", o.videoCardPlayer},
        {"pptPlayerLayout", o.pptPlayer},
        {"recordVideoPlayer", o.recordVideoPlayer},
    };
    QObject *object = page.value(property);
    // value() returns null for a property missing from the table, so a row added above but not
    // here fails at this line and is not dereferenced below.
    QVERIFY(object);
    // A class without its own Q_OBJECT reports the name of its nearest base that has one. If
    // TQMenuListLayout lacked the macro, for instance, the name read here would be that base's,
    // and QML would miss what the class itself declares.
    QCOMPARE(QString::fromLatin1(object->metaObject()->className()), className);
    // No parent: the window deletes them itself.
    QVERIFY(!object->parent());
}

// Deletes the manager ahead of the other objects and checks that all four panels go with it, each
// announcing its dismissal exactly once.
void TestClassObjects::popoverManagerOwnsItsPanels()
{
    ClassObjects o;
    TQLivePopoverManager *manager = o.popoverManager;
    QCOMPARE(manager->popoverInterface(), static_cast<TQPopoverInterface *>(o.popoverInterface));

    // A QPointer turns null when its object is destroyed, so the panels can be tested after the
    // manager is gone without touching freed memory.
    QList<QPointer<TQBasePopupWindowPanel>> panels = {manager->teacherPanel(), manager->studentPanel(),
                                                       manager->blackRoomPanel(), manager->bystanderPanel()};
    // QSignalSpy cannot be copied, so the list holds shared pointers. The spies live apart from
    // the panels, and their counts stay readable after the panels are deleted.
    QList<std::shared_ptr<QSignalSpy>> dismissed;
    for (const auto &panel : panels) {
        QVERIFY(panel);
        dismissed << std::make_shared<QSignalSpy>(panel.data(), &TQBasePopupWindowPanel::popupWindowDismiss_signal);
    }

    delete manager;
    // Without this the destructor of ClassObjects would delete the manager a second time.
    o.popoverManager = nullptr;
    for (int i = 0; i < panels.size(); ++i) {
        // The message is the index in the panels list: 0 teacher, 1 student, 2 black room, 3
        // bystander.
        QVERIFY2(!panels[i], qPrintable(QString::number(i)));
        // Exactly one: 0 would mean a panel went without telling its listeners, 2 that it told
        // them twice.
        QCOMPARE(dismissed[i]->count(), 1);
    }
}

void TestClassObjects::panelFreesItsRecord()
{
    int deleted = 0;
    // The panel is deleted as soon as it is built, without being shown or dismissed, so the count
    // can only come from its own destruction.
    delete new TQBasePopupWindowPanel(0, new CountedRequest(&deleted), 7, nullptr);
    QCOMPARE(deleted, 1);
}

// The adapter owns what the real-time layer hands it; LSan reports a record
// that is dropped without being freed.
void TestClassObjects::realTimeAdapterFreesHandedRecords()
{
    ClassObjects o;
    // Each call gets a record of its own, because the adapter frees what it receives. There is no
    // check in the code: the verdict comes from the sanitizer when the run ends.
    o.realTime->actionMessageFromStudent(new TQActionsFromNet);
    o.realTime->durationActionsFromStudent(new TQActionsFromNet);
}

// The page and its items belong to the view, which the window may tear down
// before the objects that point into it.
void TestClassObjects::pageItemsMayGoFirst()
{
    ClassObjects o;
    auto *root = new QQuickItem;
    // A child of root, so the single delete below takes both items away.
    auto *preview = new TQPreviewView(root);
    o.homeworkLayout->setQmlRoot(root);
    o.userListManager->setPreviewView(preview);
    QCOMPARE(o.userListManager->previewView(), preview);

    delete root;
    // Both getters must give null now, not the old address. When the function ends, the layout and
    // the manager are also destroyed with their page already gone.
    QVERIFY(!o.homeworkLayout->qmlRoot());
    QVERIFY(!o.userListManager->previewView());
}

void TestClassObjects::recorderGoesAfterItsWindow()
{
    auto *window = new QObject;
    // Tracked by a QPointer because the recorder deletes itself later, and the test has to see
    // both that it is still there and that it has gone.
    QPointer<TQLiveRecorderManager> recorder = new TQLiveRecorderManager(window);
    QCOMPARE(recorder->classWindow(), window);

    delete window;
    // The recorder survives the window's destruction, so it is not the window's child, but it has
    // already dropped its pointer to the window.
    QVERIFY(recorder);
    QVERIFY(!recorder->classWindow());
    // No event loop runs inside a test function, so the pending deferred delete has to be
    // delivered by hand. The null receiver means for all objects.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!recorder);
}

void TestClassObjects::rtmpPublisherStartsSilentWithoutMicrophone()
{
    // One publisher serves the whole process, so whatever is set on it here would remain for later
    // tests; the end of this test therefore clears it.
    RtmpPublisher &publisher = RtmpPublisher::instance();
    QCOMPARE(&RtmpPublisher::instance(), &publisher);

    ClassObjects o;
    // A local that the publisher only points to. It must stay alive until the publisher has been
    // stopped and its microphone reset.
    SineMicrophone absent;
    absent.setPresent(false);
    publisher.setMicrophone(&absent);
    publisher.setInterface(o.rtmpInterface);
    publisher.setStreamAddress("rtmp://127.0.0.1:1/live/1");
    // The stream goes out with silence for sound.
    QVERIFY(publisher.StartThread());
    QVERIFY(publisher.isSoundSilent());
    // The start itself failed nothing; only the connection, made on the
    // publisher's thread to a closed port, may have failed by now.
    const std::string error = publisher.errorText();
    // rfind with position 0 tests only the start of the text. An error beginning "10 " passes,
    // while one beginning "100" fails because its third character is not a space.
    QVERIFY2(error.empty() || error.rfind("10 ", 0) == 0, error.c_str());
    // Stopping comes before the pointers are cleared, so the thread is no longer running when its
    // interface and microphone are taken away.
    publisher.StopThread();
    QVERIFY(!publisher.isRunning());
    // The interface belongs to the local ClassObjects and dies at the end of this function, while
    // the publisher lives on.
    publisher.setInterface(nullptr);
    publisher.setMicrophone(nullptr);
}

void TestClassObjects::dataThreadRunsUntilStopped()
{
    SpinningThread thread;
    // The second round shows that a stopped thread can be started again, which needs the earlier
    // exit request to be cleared on start.
    for (int run = 0; run < 2; ++run) {
        // Reset while no worker is running. Otherwise the count left by the first run would
        // satisfy the check below even if the second run never entered its loop.
        thread.rounds = 0;
        QVERIFY(thread.StartThread());
        // The new thread may take a moment to reach its loop, so the condition is polled until it
        // holds or the time limit passes.
        QTRY_VERIFY(thread.rounds > 0);
        thread.StopThread();
        // Checked at once, without polling: StopThread() must return only after run() has ended,
        // which the destructor of SpinningThread relies on too.
        QVERIFY(thread.isFinished());
    }
}

// Supplies a main() with a GUI or widgets application, which the quick items and panels above
// need, and runs the slots in the order they are declared.
QTEST_MAIN(TestClassObjects)
#include "tst_classobjects.moc"
