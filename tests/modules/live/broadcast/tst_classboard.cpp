// The class window's board operations, driven as the page and the teaching
// assistant call them, on a class window opened through the class harness
// (shown, with its real board and draw manager; the stand-in service answers
// the course detail and the material details over HTTP): material switches
// of every kind with the detail reply that completes them, page turns with
// their end-of-material boxes, the PPT animation of a page, pictures pasted
// from files whose names lie, the style of a shape being edited, the
// scroll bar and page control clicked and dragged in the real page, and the
// board's own scrolls reaching the scroll bar; the materials a reply adds
// are checked in the teaching assistant's list of the page. A screenshot
// pasted on a handout without pages and the teacher's next material clicked
// in "课件": the board stays there, and a student receives what she does.
#include "ClassHarness.h"
#include "ScreenshotSteps.h"
#include "SimStudent.h"
#include "TestLogCapture.h"
#include "TestPictures.h"
#include "ToastTexts.h"
#include "TopLevelWidgets.h"
#include "VisibleQuickItem.h"

#include "base/dialog/CMessageBox.h"
#include "modules/live/audioplayer/TQBroadCastLiveAudioPlayerViewInterface.h"
#include "modules/live/bean/CParticipantBean.h"
#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/bean/MaterialDetailBean.h"
#include "modules/live/bean/TQDataModelBean.h"
#include "modules/live/broadcast/TQLiveBroadCastActivity.h"
#include "modules/live/broadcast/TQLiveBroadCastContext.h"
#include "modules/live/communications/TQRealTimeManager.h"
#include "modules/live/broadcast/tempView.h"
#include "modules/live/draws/TQDrawLayout.h"
#include "modules/live/draws/TQDrawManager.h"
#include "modules/live/draws/TQDrawingElement.h"
#include "modules/live/draws/TQShapeAbstract.h"
#include "modules/login/LoginManager.h"
#include "modules/live/menu/TQShapeLayout.h"
#include "modules/live/menu/TQTopMenuObject.h"
#include "modules/live/pptplayer/TQPPTPlayerLayout.h"
#include "modules/live/videocard/TQVideoCardPlayerLayout.h"
#include "platform/http/ApiPaths.h"
#include "shapes/TQShapeGeneric.h"
#include "shapes/TQShapeParams.h"
#include "utils/screenShot/CScreenShot.h"

#include "rtsdk/StandInControl.h"

#include <QElapsedTimer>
#include <QJSValue>
#include <QJsonArray>
#include <QLabel>
#include <QQuickItem>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <future>
#include <memory>

namespace {

QJsonObject page(const QString &url, const QJsonArray &extras = QJsonArray(), const QString &indexUrl = QString())
{
    return QJsonObject{{"file_url", url},
                       {"attribute", QJsonObject{{"width", 400}, {"height", 300}, {"index_url", indexUrl}}},
                       {"material_page_extras", extras}};
}

QJsonObject extra(const QString &url, const QJsonArray &timeLine)
{
    return QJsonObject{{"file_url", url}, {"attribute", QJsonObject{{"time_line", timeLine}}}};
}

QJsonObject material(const QString &id, const QString &name, int type, int state, const QJsonArray &pages)
{
    return QJsonObject{{"material_id", id},     {"raw_material_id", "6" + id.mid(1)},
                       {"material_name", name}, {"material_type", type},
                       {"material_file_process_state", state}, {"file_items", pages}};
}

// The class's materials: a converted handout of three pages (the first with
// two animations, the second with none), one still converting, an audio, a
// video with its index, a video without files and a handout without pages.
QJsonArray classMaterials(const QString &base)
{
    const QString png = base + QStringLiteral("/files/course/page1.png");
    return QJsonArray{
        material("7001", "二次函数讲义", 1, 4,
                 {page(png, {extra("http://127.0.0.1:9/a.mp4", {1000, 2500}), extra("http://127.0.0.1:9/b.mp4", {300})}), page(png),
                  page(png)}),
        material("7002", "课堂练习", 4, 2, {page(png)}),
        material("7003", "课前导入", 3, 0, {}),
        material("7004", "听力", 6, 4, {page(QStringLiteral("http://a/listen.mp3"))}),
        material("7005", "实验", 3, 4, {page(QStringLiteral("http://127.0.0.1:9/clip.mp4"), {}, QStringLiteral("http://127.0.0.1:9/index.csv"))}),
        material("7006", "空讲义", 1, 4, {})};
}

QList<QList<int>> changes(const QSignalSpy &spy)
{
    QList<QList<int>> list;
    for (const QList<QVariant> &args : spy)
        list << QList<int>{args.at(0).toInt(), args.at(1).toInt(), args.at(2).toInt()};
    return list;
}

// Texts of the one-button boxes shown meanwhile; closes them.
QStringList takeBoxes()
{
    QStringList texts;
    for (CMessageBox *box : topLevelWidgetsOf<CMessageBox>()) {
        if (!box->isVisible())
            continue;
        auto *title = box->findChild<QLabel *>(QStringLiteral("titleLabel"));
        auto *text = box->findChild<QLabel *>(QStringLiteral("textLabel"));
        texts << (title ? title->text() : QString()) + QLatin1Char('|') + (text ? text->text() : QString());
        box->close();
    }
    return texts;
}

// The teaching assistant's records of the course's materials, as the class
// page keeps them from its addMaterialDetail_signal (its "课件" list shows
// them), by material id.
QVariantMap assistantMaterials(TQLiveBroadCastActivity *window)
{
    QQuickItem *assistant =
        window->quickView()->rootObject()->findChild<QQuickItem *>(QStringLiteral("teachingAssistant"));
    QVariant materials = assistant ? assistant->property("materials") : QVariant();
    if (materials.canConvert<QJSValue>())
        materials = materials.value<QJSValue>().toVariant();
    return materials.toMap();
}

// Rows of the assistant's "课件" list.
int assistantListCount(TQLiveBroadCastActivity *window)
{
    QQuickItem *list = window->quickView()->rootObject()->findChild<QQuickItem *>(QStringLiteral("materialView"));
    return list ? list->property("count").toInt() : -1;
}

// A reply the service gives only once released (at the latest after 20 s
// or when this goes), as a slow upload's would come. The service thread
// waits meanwhile.
class HeldReply
{
public:
    HeldReply(StandInService &service, const QString &path, const StandInService::Reply &reply)
    {
        service.setHandler(path, [released = mRelease.get_future().share(), reply](const StandInService::Request &) {
            released.wait_for(std::chrono::seconds(20));
            return reply;
        });
    }
    ~HeldReply() { release(); }
    HeldReply(const HeldReply &) = delete;
    HeldReply &operator=(const HeldReply &) = delete;
    void release()
    {
        if (!mReleased)
            mRelease.set_value();
        mReleased = true;
    }

private:
    std::promise<void> mRelease;
    bool mReleased = false;
};

// Queues saves worth `slices` of the board's slices of work, so that what a
// click queues next still waits behind them when the next click comes. A
// slice is counted the way a click lets the board work: one pass of the
// event loop. Timing a whole queue instead counted the loop's own waits,
// which on a fast machine made a slice's worth look like several. The best
// of three, as a slice the system interrupted applies fewer. False when
// the board never drains or one slice applies everything.
bool queueSlicesOfWork(TQDrawManager &manager, int slices)
{
    const auto queueSaves = [&](int count) {
        for (int i = 0; i < count; ++i)
            manager.queueSave(manager.materialId(), manager.pageIndex(), 0, LoginManager::getUserID().toInt());
    };
    const auto drained = [&] { return QTest::qWaitFor([&] { return manager.queuedActionCount() == 0; }, 20000); };
    int savesPerSlice = 0;
    for (int round = 0, batch = 256; round < 3; ++round) {
        int applied = 0;
        for (;;) {
            queueSaves(batch);
            QCoreApplication::processEvents();
            applied = batch - manager.queuedActionCount();
            if (!drained())
                return false;
            if (applied < batch)
                break;
            if (batch >= (1 << 20))
                return false;
            batch *= 4;
        }
        savesPerSlice = std::max(savesPerSlice, applied);
    }
    queueSaves(std::max(50, slices * savesPerSlice));
    return true;
}

} // namespace

// How long the board may take to follow a material switch or page turn: it
// runs through its queue on the event loop, which a loaded test machine
// (every test program at once) slows down by seconds.
constexpr int kBoardFollowMs = 15000;

// One class with the materials above on a shown window with its board.
class BoardClass
{
public:
    // `extra` materials are listed after the class's own.
    explicit BoardClass(const QJsonArray &extra = QJsonArray())
    {
        QJsonObject detail = harness.fixtureCourseDetail();
        QJsonArray materials = classMaterials(harness.service().baseUrl());
        for (const QJsonValue &m : extra)
            materials.append(m);
        detail.insert(QStringLiteral("course_materials"), materials);
        harness.setCourseDetail(detail);
        window = harness.open(TQLiveBroadCastActivity::kLiveClass, QSize(1350, 800));
        if (!QTest::qWaitFor([this] { return window->drawManager() != nullptr; }))
            return;
        harness.service().waitForRequests(1);
        if (!harness.waitForTeaching())
            return;
        takeBoxes();
        // The window keeps the course it was sent where its course handling
        // does; otherwise the class gets it here.
        if (!TQDataModelBean::m_pOngoingCourse)
            TQDataModelBean::m_pOngoingCourse = new CourseDetailBean(detail);
    }
    ~BoardClass()
    {
        harness.close();
        takeBoxes();
        delete TQDataModelBean::m_pOngoingCourse;
        TQDataModelBean::m_pOngoingCourse = nullptr;
    }
    TQDrawManager *manager() const { return window->drawManager(); }
    CourseDetailBean *course() const { return TQDataModelBean::m_pOngoingCourse; }
    // Opens the handout at `page` and waits until the board shows it.
    bool openHandout(int page)
    {
        // The class start opens the handout at its first page. Switching to
        // where the board already stands would leave the switch's own page
        // turn still to come while the wait below is already met.
        if (manager()->materialId() == 7001 && manager()->pageIndex() == page)
            return true;
        window->changeMaterial(7001, 6001, page);
        return QTest::qWaitFor([&] { return manager()->materialId() == 7001 && manager()->pageIndex() == page; },
                               kBoardFollowMs);
    }
    int detailRequests() { return harness.service().requestsTo(ApiPaths::kGetCourseMaterialDetail).size(); }
    // The class page on the handout's first page, ready for the mouse (the
    // page control shown); null when it is not.
    QQuickItem *pageForMouse()
    {
        QQuickView *view = window->quickView();
        if (!openHandout(0) || !QTest::qWaitForWindowExposed(view))
            return nullptr;
        // The opening resize settles first: items laid out again under a held
        // mouse would move the pointer off the control it pressed.
        if (!QTest::qWaitFor([this] { return !window->isResizeSettling(); }, 20000))
            return nullptr;
        // The assistant widens at the start as the page measures its text
        // unit; the board and the bar beside it move sideways until it is open.
        QQuickItem *assistant = item("teachingAssistant");
        if (!assistant
            || !QTest::qWaitFor([assistant] { return assistant->width() == assistant->property("openWidth").toReal(); },
                                20000))
            return nullptr;
        // The start's notices are gone before the mouse is used: one closing
        // mid-drag hands the activation around and the view drops the grab.
        // With them gone the view holds the activation, as after a click.
        clearAllToasts();
        view->requestActivate();
        if (!QTest::qWaitForWindowActive(view))
            return nullptr;
        QQuickItem *page = view->rootObject();
        // Shown once the course detail is in; the course here may come from the test.
        page->setProperty("needPageControlShow", true);
        return page;
    }
    // The page's item of that name, or null.
    QQuickItem *item(const char *name) const
    {
        return window->quickView()->rootObject()->findChild<QQuickItem *>(QLatin1String(name));
    }
    // Clicks the middle of the page's item of that name; false without one.
    bool click(const char *name)
    {
        QQuickItem *item = this->item(name);
        if (!item)
            return false;
        QTest::mouseClick(window->quickView(), Qt::LeftButton, Qt::NoModifier,
                          item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
        return true;
    }

    ClassHarness harness;
    TQLiveBroadCastActivity *window = nullptr;
    // A student the rows of a function share, once one has asked for him.
    SimStudent *student = nullptr;
};

class TestClassBoard : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void cleanupTestCase();
    void materialSwitch_data();
    void materialSwitch();
    void unconvertedMaterial_data();
    void unconvertedMaterial();
    void newMaterialReply_data();
    void newMaterialReply();
    void pageCountBeforeTheFirstTurn();
    void pagelessTurnsSayWhatThePageControlSays_data();
    void pagelessTurnsSayWhatThePageControlSays();
    void materialTheClassCannotTakeIsNotListed();
    void pageTurns_data();
    void pageTurns();
    void pageExtras_data();
    void pageExtras();
    void pptPlayStatusReachesAStudent();
    void pasteExtensions_data();
    void pasteExtensions();
    void shapeStyle();
    void shapeMenuPickBecomesTheTool();
    void scrollBarAndButtons();
    void boardFitsItsAreaOnceTheAssistantIsOpen();
    void boardScrollsMoveTheThumb();
    void quickPageClicksStepOnFromTheLast_data();
    void quickPageClicksStepOnFromTheLast();
    void pageClickWhileThePensAreDropped();
    void pasteWaitingOnAPagelessMaterial_data();
    void pasteWaitingOnAPagelessMaterial();
    void pageCopyIsCaptionedAsTheTeachers();
    void downloadNoticeOnlyWhenStudentsCanDownload_data();
    void downloadNoticeOnlyWhenStudentsCanDownload();

private:
    BoardClass &rowClass();

    // Rows that set up what they look at themselves (the handout's page,
    // the player's video, the file pasted, the material clicked) share one
    // class (rowClass()): opening a class for each row was most of this
    // program's time.
    std::unique_ptr<BoardClass> m_rowClass;
    QByteArray m_rowClassFunction;
};

// The class the rows of the running test function share, opened by its
// first row.
BoardClass &TestClassBoard::rowClass()
{
    if (!m_rowClass) {
        m_rowClass = std::make_unique<BoardClass>();
        m_rowClassFunction = QTest::currentTestFunction();
    }
    return *m_rowClass;
}

// Only one class may be open at a time: another function's shared class
// closes before this function opens its own.
void TestClassBoard::init()
{
    if (m_rowClass && m_rowClassFunction != QTest::currentTestFunction())
        m_rowClass.reset();
}

// A row that failed may have left the shared class half way: the next row
// starts with a class of its own.
void TestClassBoard::cleanup()
{
    if (QTest::currentTestFailed())
        m_rowClass.reset();
}

void TestClassBoard::cleanupTestCase()
{
    m_rowClass.reset();
}

void TestClassBoard::materialSwitch_data()
{
    QTest::addColumn<int>("materialId");
    QTest::addColumn<int>("lastPage");
    QTest::addColumn<bool>("videoPlaying");
    // Empty: no page change.
    QTest::addColumn<QList<int>>("pageChange");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("toast");
    QTest::addColumn<QString>("audioUrl");
    QTest::addColumn<QString>("videoIndex");

    QTest::newRow("handout at its last visited page")
        << 7001 << 2 << false << QList<int>{7001, 2, 3} << "" << "" << "" << "";
    // A page the material does not have: it opens at its start.
    QTest::newRow("handout, page past the end") << 7001 << 9 << false << QList<int>{7001, 0, 3} << "" << "" << "" << "";
    QTest::newRow("handout, negative page") << 7001 << -1 << false << QList<int>{7001, 0, 3} << "" << "" << "" << "";
    QTest::newRow("not in the course") << 9999 << 0 << false << QList<int>()
                                       << "|非PC端添加的讲义，请退出重进（不保留板书）" << "" << "" << "";
    // An id past the int range arrives wrapped: refused, nothing shown.
    QTest::newRow("wrapped id") << int(-1294967296) << 0 << false << QList<int>() << "" << "" << "" << "";
    // Nothing to play: she is told, rather than nothing happening.
    QTest::newRow("video without files") << 7003 << 0 << false << QList<int>() << "" << "该视频暂不可播放" << "" << "";
    // The rows below leave a player with something to play: each runs last
    // on its class.
    QTest::newRow("audio") << 7004 << 0 << false << QList<int>() << "" << "" << "http://a/listen.mp3" << "";
    QTest::newRow("audio while a video card plays")
        << 7004 << 0 << true << QList<int>() << "" << "当前正在播放视频" << "" << "";
    QTest::newRow("video") << 7005 << 0 << false << QList<int>() << "" << "" << "" << "http://127.0.0.1:9/index.csv";
}

void TestClassBoard::materialSwitch()
{
    QFETCH(int, materialId);
    QFETCH(int, lastPage);
    QFETCH(bool, videoPlaying);
    QFETCH(QList<int>, pageChange);
    QFETCH(QString, box);
    QFETCH(QString, toast);
    QFETCH(QString, audioUrl);
    QFETCH(QString, videoIndex);

    // Rows share a class until one leaves a player with something to play
    // (see the end): each starts with the board settled, nothing to play and
    // no box or notice of an earlier row.
    BoardClass &c = rowClass();
    QVERIFY(c.manager() && c.course());
    QTRY_VERIFY_WITH_TIMEOUT(!c.manager()->isTurnPending() && c.manager()->queuedActionCount() == 0, kBoardFollowMs);
    QCOMPARE(c.window->getLiveAudioPlayerViewInterface()->audioUrl(), QString());
    QCOMPARE(c.window->getVideoCardPlayerLayout()->currentIndexUrl(), QString());
    takeBoxes();
    clearAllToasts();
    if (videoPlaying)
        c.window->getVideoCardPlayerLayout()->startPlay();
    QSignalSpy spy(c.window, &TQLiveBroadCastActivity::pageChange);

    c.window->changeMaterial(materialId, 6000, lastPage);
    QCOMPARE(changes(spy), pageChange.isEmpty() ? QList<QList<int>>() : QList<QList<int>>{pageChange});
    if (!pageChange.isEmpty()) {
        // The board follows through its queue.
        QTRY_COMPARE_WITH_TIMEOUT(c.manager()->materialId(), pageChange.at(0), kBoardFollowMs);
        QTRY_COMPARE_WITH_TIMEOUT(c.manager()->pageIndex(), pageChange.at(1), kBoardFollowMs);
    }
    QCOMPARE(takeBoxes(), box.isEmpty() ? QStringList() : QStringList{box});
    // The board's own notice of the first turns (students still loading the
    // page) is the board's affair.
    QStringList toasts = toastTextsOf(c.window);
    toasts.removeAll(QStringLiteral("学生正在下载本页讲义，大约需要3到5秒"));
    QCOMPARE(toasts, toast.isEmpty() ? QStringList() : QStringList{toast});
    QCOMPARE(c.window->getLiveAudioPlayerViewInterface()->audioUrl(), audioUrl);
    QCOMPARE(c.window->getVideoCardPlayerLayout()->currentIndexUrl(), videoIndex);
    QCOMPARE(c.detailRequests(), 0);
    QCOMPARE(c.window->pendingMaterialID(), 0);
    // The players keep what they were given: the next row starts with a
    // class of its own.
    if (videoPlaying || !audioUrl.isEmpty() || !videoIndex.isEmpty())
        m_rowClass.reset();
}

void TestClassBoard::unconvertedMaterial_data()
{
    QTest::addColumn<int>("replyState");
    QTest::addColumn<QList<int>>("pageChange");
    QTest::addColumn<QString>("box");

    // Converted meanwhile: the switch completes at its first page.
    QTest::newRow("converted") << 4 << QList<int>{7002, 0, 2} << "";
    // Still not: the box names the material and its state; the board stays.
    QTest::newRow("waiting") << 1 << QList<int>() << "|课堂练习等候转换中";
    QTest::newRow("converting") << 2 << QList<int>() << "|课堂练习转换中";
    QTest::newRow("failed") << 3 << QList<int>() << "|课堂练习转换失败";
}

void TestClassBoard::unconvertedMaterial()
{
    QFETCH(int, replyState);
    QFETCH(QList<int>, pageChange);
    QFETCH(QString, box);

    BoardClass c;
    QVERIFY(c.manager() && c.course());
    const QString png = c.harness.service().baseUrl() + QStringLiteral("/files/course/page1.png");
    c.harness.service().setReply(ApiPaths::kGetCourseMaterialDetail,
                                 StandInService::Reply::ok(material("7002", "课堂练习", 4, replyState,
                                                                    {page(png), page(png)})));
    QSignalSpy spy(c.window, &TQLiveBroadCastActivity::pageChange);
    const int listed = assistantListCount(c.window);
    const auto replyPages = [&c] {
        const QVariantMap entry = assistantMaterials(c.window).value(QStringLiteral("7002")).toMap();
        return entry.value(QStringLiteral("file_items")).toList().size();
    };
    QCOMPARE(replyPages(), 1);

    // Clicked twice before the reply: asked for once.
    c.window->changeMaterial(7002, 6002, 0);
    c.window->changeMaterial(7002, 6002, 0);
    QCOMPARE(c.window->pendingMaterialID(), 7002);
    // The reply reaches the teaching assistant: its entry is the reply's, in
    // the same row of its list.
    QTRY_COMPARE(replyPages(), 2);
    QCOMPARE(assistantListCount(c.window), listed);
    QCOMPARE(c.detailRequests(), 1);
    const StandInService::Request request = c.harness.service().requestsTo(ApiPaths::kGetCourseMaterialDetail).first();
    QCOMPARE(request.formValue(QStringLiteral("materialID")), QStringLiteral("7002"));

    QCOMPARE(changes(spy), pageChange.isEmpty() ? QList<QList<int>>() : QList<QList<int>>{pageChange});
    QCOMPARE(takeBoxes(), box.isEmpty() ? QStringList() : QStringList{box});
    QCOMPARE(c.window->pendingMaterialID(), 0);
    // The reply's record took the old one's place, once.
    int entries = 0;
    for (const MaterialDetailBean *m : c.course()->course_materials) {
        if (m->materialId == 7002) {
            ++entries;
            QCOMPARE(m->materialFileProcessState, replyState);
            QCOMPARE(int(m->mFileItems.size()), 2);
        }
    }
    QCOMPARE(entries, 1);
    if (!pageChange.isEmpty())
        QTRY_COMPARE_WITH_TIMEOUT(c.manager()->materialId(), 7002, kBoardFollowMs);
}

void TestClassBoard::newMaterialReply_data()
{
    QTest::addColumn<QString>("materialId");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("materialsAfter");
    QTest::addColumn<int>("pagesOf7001");

    // A converted material stays as it was: the reply is dropped (and freed).
    QTest::newRow("known, converted") << "7001" << 4 << 6 << 3;
    // Ids the board cannot carry are refused.
    QTest::newRow("beyond int") << "3000000000" << 4 << 6 << 3;
    QTest::newRow("zero") << "0" << 4 << 6 << 3;
    // A material new to the class is added (last: the class keeps it).
    QTest::newRow("new") << "7010" << 4 << 7 << 3;
}

void TestClassBoard::newMaterialReply()
{
    QFETCH(QString, materialId);
    QFETCH(int, state);
    QFETCH(int, materialsAfter);
    QFETCH(int, pagesOf7001);

    // Rows share a class until one adds a material (see the end): each
    // starts with the class's own six.
    BoardClass &c = rowClass();
    QVERIFY(c.manager() && c.course());
    QCOMPARE(c.course()->course_materials.size(), 6);
    QTRY_COMPARE(assistantListCount(c.window), 6);
    takeBoxes();
    QSignalSpy spy(c.window, &TQLiveBroadCastActivity::pageChange);
    c.window->lbca_handleNewMaterialDetail_slot(material(materialId, "新讲义", 1, state, {page("http://p/1.png")}));
    QCOMPARE(c.course()->course_materials.size(), materialsAfter);
    // The teaching assistant lists what the course holds.
    QCOMPARE(assistantListCount(c.window), materialsAfter);
    QCOMPARE(assistantMaterials(c.window).contains(materialId), materialsAfter > 6 || materialId == "7001");
    QCOMPARE(assistantMaterials(c.window).value("7001").toMap().value("file_items").toList().size(), 3);
    for (const MaterialDetailBean *m : c.course()->course_materials)
        if (m->materialId == 7001)
            QCOMPARE(int(m->mFileItems.size()), pagesOf7001);
    QCOMPARE(spy.size(), 0);
    QVERIFY(takeBoxes().isEmpty());
    if (c.course()->course_materials.size() != 6)
        m_rowClass.reset();
}

void TestClassBoard::pageTurns_data()
{
    QTest::addColumn<int>("material");
    QTest::addColumn<int>("startPage");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("argument");
    QTest::addColumn<QList<int>>("pageChange");
    QTest::addColumn<QString>("box");

    QTest::newRow("next") << 7001 << 0 << "turn" << 1 << QList<int>{7001, 1, 3} << "";
    QTest::newRow("previous") << 7001 << 2 << "turn" << 0 << QList<int>{7001, 1, 3} << "";
    QTest::newRow("next on the last page") << 7001 << 2 << "turn" << 1 << QList<int>() << "提示|已经是讲义最后一页了";
    QTest::newRow("previous on the first") << 7001 << 0 << "turn" << 0 << QList<int>() << "提示|已经是讲义第一页了";
    QTest::newRow("go to a page") << 7001 << 0 << "goto" << 2 << QList<int>{7001, 2, 3} << "";
    QTest::newRow("go past the end") << 7001 << 0 << "goto" << 3 << QList<int>() << "";
    QTest::newRow("go before the start") << 7001 << 1 << "goto" << -1 << QList<int>() << "";
    // A handout without pages turns nowhere, and nothing breaks.
    QTest::newRow("no pages, next") << 7006 << 0 << "turn" << 1 << QList<int>() << "提示|暂无页面";
    QTest::newRow("no pages, go to 0") << 7006 << 0 << "goto" << 0 << QList<int>() << "";
}

void TestClassBoard::pageCountBeforeTheFirstTurn()
{
    // The handout of three pages opens at the class start; its materials
    // carry no page count of their own, so the page control has only what
    // the window tells it.
    BoardClass c;
    QVERIFY(c.manager() && c.course());
    QQuickItem *page = c.window->quickView()->rootObject();
    QObject *pageText = page->findChild<QObject *>(QStringLiteral("pageText"));
    QVERIFY(pageText);
    QTRY_COMPARE(pageText->property("text").toString(), QStringLiteral("1/3"));
    QTRY_VERIFY_WITH_TIMEOUT(c.manager()->materialId() == 7001 && c.manager()->queuedActionCount() == 0,
                             kBoardFollowMs);
    QCOMPARE(pageText->property("text").toString(), QStringLiteral("1/3"));
}

void TestClassBoard::pagelessTurnsSayWhatThePageControlSays_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("下一页") << "nextPageButton";
    QTest::newRow("上一页") << "previousPageButton";
}

// On the handout without pages, clicked in "课件", "下一页" and "上一页" say
// what the page control says, not that the handout ends there.
void TestClassBoard::pagelessTurnsSayWhatThePageControlSays()
{
    QFETCH(QString, button);
    BoardClass &c = rowClass();
    QVERIFY(c.manager() && c.course());
    QQuickItem *page = c.pageForMouse();
    QVERIFY(page);
    QQuickItem *row = visibleQuickItem(page, QStringLiteral("materialRow7006"));
    QVERIFY(row);
    QTest::mouseClick(c.window->quickView(), Qt::LeftButton, Qt::NoModifier, quickItemCentre(row));
    QTRY_VERIFY_WITH_TIMEOUT(c.manager()->materialId() == 7006 && c.manager()->queuedActionCount() == 0,
                             kBoardFollowMs);
    QObject *pageText = c.item("pageText");
    QTRY_COMPARE(pageText->property("text").toString(), QStringLiteral("暂无页面"));
    takeBoxes();

    QVERIFY(c.click(button.toLatin1().constData()));
    // Taken once: a box taken is closed.
    QStringList boxes;
    QVERIFY(QTest::qWaitFor([&] { return !(boxes = takeBoxes()).isEmpty(); }, 10000));
    QCOMPARE(boxes, QStringList{QStringLiteral("提示|%1").arg(pageText->property("text").toString())});
    QCOMPARE(c.manager()->materialId(), 7006);
}

// The service lists a material whose id the class cannot work with (as it
// does once one was added from the library): "课件" does not list it.
void TestClassBoard::materialTheClassCannotTakeIsNotListed()
{
    BoardClass c(QJsonArray{material("3000000002", "实验视频", 3, 0, {})});
    QVERIFY(c.manager() && c.course());
    QTRY_VERIFY(assistantMaterials(c.window).contains(QStringLiteral("7006")));
    QVERIFY(!assistantMaterials(c.window).contains(QStringLiteral("3000000002")));
    QVERIFY(!visibleQuickItem(c.window->quickView()->rootObject(), QStringLiteral("materialRow3000000002")));
}

void TestClassBoard::pageTurns()
{
    QFETCH(int, material);
    QFETCH(int, startPage);
    QFETCH(QString, operation);
    QFETCH(int, argument);
    QFETCH(QList<int>, pageChange);
    QFETCH(QString, box);

    BoardClass &c = rowClass();
    QVERIFY(c.manager() && c.course());
    if (!c.student)
        c.student = c.harness.addStudent(20001);
    SimStudent *student = c.student;
    QVERIFY(student);
    if (material == 7001) {
        QVERIFY(c.openHandout(startPage));
        // The rows share the class: once the last turn the student was told
        // of is this row's start (or none came yet), whatever earlier rows
        // sent him has come, as messages keep their order; it is dropped.
        QVERIFY(SimStudent::waitUntil(
            [student, startPage] {
                static const QRegularExpression anyTurn(QStringLiteral("\\[-?\\d+,4,(\\d+),(\\d+),"));
                QString last;
                for (const SimStudent::Envelope &envelope : student->envelopes())
                    for (auto it = anyTurn.globalMatch(envelope.tqMsg); it.hasNext();) {
                        const QRegularExpressionMatch m = it.next();
                        last = m.captured(1) + QLatin1Char(',') + m.captured(2);
                    }
                return last.isEmpty() || last == QStringLiteral("7001,%1").arg(startPage);
            },
            kBoardFollowMs));
        student->forgetReceived();
    } else {
        c.window->changeMaterial(material, 0, startPage);
        QTRY_COMPARE_WITH_TIMEOUT(c.manager()->materialId(), material, kBoardFollowMs);
    }
    QSignalSpy spy(c.window, &TQLiveBroadCastActivity::pageChange);
    if (operation == QLatin1String("turn"))
        c.window->turnPage(argument);
    else
        c.window->goToPage(argument);

    QCOMPARE(changes(spy), pageChange.isEmpty() ? QList<QList<int>>() : QList<QList<int>>{pageChange});
    QCOMPARE(takeBoxes(), box.isEmpty() ? QStringList() : QStringList{box});
    // The turn is carried out and the student is told
    // ([sequence,4,material,page,...]); no student writes, so nobody's pen is
    // withdrawn first. Refused turns leave the board where it was, and a
    // carried-out turn is not undone by anything still queued.
    const int shownPage = pageChange.isEmpty() ? startPage : pageChange.at(1);
    QTRY_VERIFY_WITH_TIMEOUT(!c.manager()->isTurnPending() && c.manager()->queuedActionCount() == 0, kBoardFollowMs);
    QCOMPARE(c.manager()->pageIndex(), shownPage);
    if (!pageChange.isEmpty()) {
        const QRegularExpression turn(QStringLiteral("\\[-?\\d+,4,%1,%2,").arg(material).arg(shownPage));
        // The class's status tick sends it once the start's clear-all went
        // and the drawing pause of the first turns has counted down.
        QVERIFY(SimStudent::waitUntil(
            [student, &turn] {
                for (const SimStudent::Envelope &envelope : student->envelopes())
                    if (envelope.tqMsg.contains(turn))
                        return true;
                return false;
            },
            kBoardFollowMs));
    }
}

void TestClassBoard::pageExtras_data()
{
    QTest::addColumn<int>("material");
    QTest::addColumn<int>("pageIndex");
    QTest::addColumn<QString>("video");
    QTest::addColumn<QList<int>>("stops");

    // Two animations: the first plays, paused at its stop times.
    QTest::newRow("page with two extras") << 7001 << 0 << "http://127.0.0.1:9/a.mp4" << QList<int>{1000, 2500};
    QTest::newRow("page without extras") << 7001 << 1 << "" << QList<int>();
    // Material 0: the current material's page.
    QTest::newRow("current material") << 0 << 0 << "http://127.0.0.1:9/a.mp4" << QList<int>{1000, 2500};
    QTest::newRow("page past the end") << 7001 << 3 << "" << QList<int>();
    QTest::newRow("negative page") << 7001 << -1 << "" << QList<int>();
    QTest::newRow("material without pages") << 7006 << 0 << "" << QList<int>();
}

void TestClassBoard::pageExtras()
{
    QFETCH(int, material);
    QFETCH(int, pageIndex);
    QFETCH(QString, video);
    QFETCH(QList<int>, stops);

    BoardClass &c = rowClass();
    QVERIFY(c.manager() && c.course());
    QVERIFY(c.openHandout(0));
    TQPPTPlayerLayout *player = c.window->getPPTPlayerLayout();
    // Whatever played before the page is replaced or hidden.
    player->initWithVideoUrl(QStringLiteral("http://127.0.0.1:9/old.mp4"), {1});
    QSignalSpy ended(player, &TQPPTPlayerLayout::endPPTPlayer_signal);

    c.window->handleDrawLayoutTurnPage(material, pageIndex);
    QCOMPARE(player->videoUrl(), video);
    QCOMPARE(QList<int>(player->stopPoints().begin(), player->stopPoints().end()), stops);
    QCOMPARE(player->isShown(), !video.isEmpty());
    // Hidden, or gone while the page's video downloads (nothing serves it).
    QCOMPARE(ended.size(), 1);
}

// The animation player's state goes to the students at once, with the
// page's video address and the board's size.
void TestClassBoard::pptPlayStatusReachesAStudent()
{
    BoardClass c;
    QVERIFY(c.manager() && c.course());
    SimStudent *student = c.harness.addStudent(20001);
    QVERIFY(student);
    QVERIFY(c.openHandout(0));
    c.window->handleDrawLayoutTurnPage(7001, 0);
    QCOMPARE(c.window->getPPTPlayerLayout()->videoUrl(), QStringLiteral("http://127.0.0.1:9/a.mp4"));

    c.window->composePPTPlayStatusAndSend();
    const QSize board = c.window->getDrawLayout()->boardSize();
    // Paused (2), top 0, play id, then the drawing size.
    const QRegularExpression status(QStringLiteral("^\\[-1,165,2,0,-?\\d+,%1,%2,.*,http://127\\.0\\.0\\.1:9/a\\.mp4,")
                                        .arg(board.width())
                                        .arg(board.height()));
    QVERIFY(SimStudent::waitUntil([student, &status] {
        for (const SimStudent::Envelope &envelope : student->envelopes())
            if (envelope.tqMsg.contains(status))
                return true;
        return false;
    }));
}

void TestClassBoard::pasteExtensions_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("format"); // of the content; "" writes 0 bytes
    QTest::addColumn<QString>("saved");     // what the board saved: "png", "jpg" or nothing

    QTest::newRow("png") << "photo.png" << QByteArray("PNG") << "png";
    QTest::newRow("jpeg") << "photo.jpeg" << QByteArray("JPG") << "jpg";
    // The name says PNG, the content is JPEG: read by content, kept as PNG.
    QTest::newRow(".png holding a JPEG") << "photo.png" << QByteArray("JPG") << "png";
    QTest::newRow("upper-case extension") << "PHOTO.PNG" << QByteArray("PNG") << "png";
    QTest::newRow("upper-case jpg") << "Photo.JPG" << QByteArray("JPG") << "jpg";
    QTest::newRow("0-byte file") << "empty.png" << QByteArray() << "";
    QTest::newRow("bmp") << "photo.bmp" << QByteArray("BMP") << "";
    QTest::newRow("missing file") << "missing.png" << QByteArray("none") << "";
    // A cancelled chooser hands an empty path.
    QTest::newRow("cancelled chooser") << "" << QByteArray("none") << "";
}

void TestClassBoard::pasteExtensions()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, format);
    QFETCH(QString, saved);

    BoardClass &c = rowClass();
    QVERIFY(c.manager() && c.course());
    QVERIFY(c.openHandout(0));
    QTemporaryDir dir;
    const QString path = fileName.isEmpty() ? QString() : dir.filePath(fileName);
    if (format.isEmpty()) {
        QFile empty(path);
        QVERIFY(empty.open(QIODevice::WriteOnly));
    } else if (format != "none") {
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QVERIFY(picture.save(path, format.constData()));
    }

    TestLogCapture log;
    if (path.isEmpty()) {
        // Through the top menu's chooser, cancelled.
        c.harness.answerFileChoosers(QString());
        c.window->getTopMenuObject()->openFileDialog();
        QCOMPARE(log.messages().filter(QStringLiteral("get file names ")).size(), 1);
    } else {
        c.window->pasteImageFile(path);
    }
    const QStringList lines = log.messages().filter(QStringLiteral("saveBitmapToLocal localFilePath="));
    QCOMPARE(lines.size(), saved.isEmpty() ? 0 : 1);
    if (!saved.isEmpty())
        QVERIFY2(lines.first().endsWith(QLatin1Char('.') + saved), qPrintable(lines.first()));
}

void TestClassBoard::shapeStyle()
{
    BoardClass c;
    QVERIFY(c.manager() && c.course());
    QVERIFY(c.openHandout(0));
    // With the pen as the tool nothing changes.
    c.window->onColorSelect(5);
    QVERIFY(!dynamic_cast<TQShapeGeneric *>(c.manager()->currentTool()));

    TQShapeParams params;
    c.manager()->selectShapeTool(1001, params);
    auto *shape = dynamic_cast<TQShapeGeneric *>(c.manager()->currentTool());
    QVERIFY(shape);
    c.window->onColorSelect(5);
    QCOMPARE(shape->brush.colour, 5);
    c.window->onColorSelect(25);
    QCOMPARE(shape->brush.colour, 0);
    c.window->onColorSelect(0);
    QCOMPARE(shape->brush.colour, 0);
    c.window->onLineTypeSelect(true);
    QCOMPARE(shape->brush.type, 0);
    c.window->onLineTypeSelect(false);
    QCOMPARE(shape->brush.type, 1);
    c.window->onFillModeChange(true);
    QCOMPARE(shape->fill, 1);
}

void TestClassBoard::shapeMenuPickBecomesTheTool()
{
    BoardClass c;
    QVERIFY(c.manager() && c.course());
    QVERIFY(c.openHandout(0));
    TQShapeLayout *menu = c.window->getShapeLayout();
    QVERIFY(menu);
    QVERIFY(!dynamic_cast<TQShapeGeneric *>(c.manager()->currentTool()));
    // A catalogue item picked in the menu becomes the board's tool.
    menu->menuShape(0, 2300, -1, QString(), QStringLiteral("qrc:/res/icon.png"));
    QVERIFY(dynamic_cast<TQShapeGeneric *>(c.manager()->currentTool()));
}

void TestClassBoard::scrollBarAndButtons()
{
    BoardClass c;
    QVERIFY(c.manager() && c.course());
    QVERIFY(c.pageForMouse());
    QQuickView *view = c.window->quickView();
    QQuickItem *bar = c.item("liveScroll");
    QQuickItem *thumb = c.item("thumb");
    QQuickItem *overview = c.item("overview");
    QVERIFY(bar && thumb && overview);
    TQDrawManager *manager = c.manager();
    const int canvasHeight = manager->canvasSize().height();
    const int visibleHeight = manager->visibleSize().height();
    QSignalSpy barPosition(c.window, &TQLiveBroadCastActivity::updateScrollBarPosition_signal);
    QSignalSpy topOffset(c.window, &TQLiveBroadCastActivity::updateTopOffset_signal);

    // "下": a quarter of the canvas down; the bar and the players follow.
    QVERIFY(c.click("scrollDownButton"));
    QTRY_VERIFY(!barPosition.isEmpty());
    const int step = canvasHeight / 4;
    QCOMPARE(barPosition.first().at(0).toInt(), step);
    QCOMPARE(barPosition.first().at(1).toInt(), manager->getMaxContentHeight());
    QCOMPARE(topOffset.first().at(0).toInt(), int(qint64(step) * visibleHeight / canvasHeight));
    QTRY_COMPARE_WITH_TIMEOUT(manager->topOffset(), step, kBoardFollowMs);
    QTRY_VERIFY(thumb->y() > 0);
    barPosition.clear();
    QVERIFY(c.click("scrollUpButton"));
    QTRY_VERIFY(!barPosition.isEmpty());
    QCOMPARE(barPosition.first().at(0).toInt(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(manager->topOffset(), 0, kBoardFollowMs);
    QCOMPARE(thumb->y(), 0.0);
    QTRY_COMPARE_WITH_TIMEOUT(manager->queuedActionCount(), 0, kBoardFollowMs);

    // Dragging the thumb half way: the overview shows while it is held, and
    // the board scrolls there once it is let go; the window does not tell
    // the bar back, and the board's report leaves the thumb where it was let go.
    barPosition.clear();
    topOffset.clear();
    QSignalSpy asked(bar, SIGNAL(goToScrollY(qreal, qreal)));
    const QPointF grip = thumb->mapToScene(QPointF(thumb->width() / 2, thumb->height() / 2));
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, grip.toPoint());
    QVERIFY(overview->isVisible());
    for (int dy = 10; dy <= bar->height() / 2; dy += 10)
        QTest::mouseMove(view, (grip + QPointF(0, dy)).toPoint());
    const qreal heldAt = thumb->y();
    QVERIFY(heldAt > 0);
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, (grip + QPointF(0, bar->height() / 2)).toPoint());
    QVERIFY(!overview->isVisible());
    QVERIFY(bar->property("mouseDragReleased").toBool());
    QCOMPARE(asked.size(), 1);
    QTRY_VERIFY(!topOffset.isEmpty());
    const qreal letGoAt = asked.first().at(0).toReal();
    const double content = double(canvasHeight) * manager->screensPerPage();
    const int expected = int(qMin(content * int(letGoAt) / int(bar->height()), content - canvasHeight));
    QTRY_VERIFY2_WITH_TIMEOUT(qAbs(manager->topOffset() - expected) <= 1,
                              qPrintable(QStringLiteral("%1 for %2").arg(manager->topOffset()).arg(expected)),
                              kBoardFollowMs);
    QTRY_COMPARE_WITH_TIMEOUT(manager->queuedActionCount(), 0, kBoardFollowMs);
    for (const QList<QVariant> &report : barPosition)
        QCOMPARE(report.at(0).toInt(), manager->topOffset());
    QVERIFY2(qAbs(thumb->y() - letGoAt) <= 1, qPrintable(QStringLiteral("%1 for %2").arg(thumb->y()).arg(letGoAt)));

    // Leaving the track before letting go ends the drag there, once.
    const QPointF again = thumb->mapToScene(QPointF(thumb->width() / 2, thumb->height() / 2));
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, again.toPoint());
    QTest::mouseMove(view, (again + QPointF(0, 10)).toPoint());
    QTest::mouseMove(view, (again + QPointF(-3 * bar->width(), 20)).toPoint());
    QVERIFY(!overview->isVisible());
    QCOMPARE(asked.size(), 2);
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, (again + QPointF(-3 * bar->width(), 20)).toPoint());
    QCOMPARE(asked.size(), 2);
}

// Teaching begins while the assistant still widens at the start; the board
// is laid out again for the area left once it is open, not kept at the wider
// area it first had.
void TestClassBoard::boardFitsItsAreaOnceTheAssistantIsOpen()
{
    BoardClass c;
    QVERIFY(c.manager() && c.course());
    QVERIFY(c.pageForMouse());
    QQuickItem *board = c.item("touchView0");
    QVERIFY(board);
    QCOMPARE(c.manager()->visibleSize().width(), int(board->width()));
    QVERIFY2(qAbs(c.manager()->visibleSize().height() - board->height()) <= 1,
             qPrintable(QStringLiteral("%1 for %2").arg(c.manager()->visibleSize().height()).arg(board->height())));
}

// The board's own scrolls move the scroll bar: a page turn takes the thumb
// to the new page's place and back again. A thumb the teacher holds stays
// under her pointer whatever the board does, and while a scroll she asked
// for waits behind the board's other work, what the board reports from
// before does not pull the thumb back.
void TestClassBoard::boardScrollsMoveTheThumb()
{
    BoardClass c;
    QVERIFY(c.manager() && c.course());
    QVERIFY(c.pageForMouse());
    QQuickItem *bar = c.item("liveScroll");
    QQuickItem *thumb = c.item("thumb");
    QVERIFY(bar && thumb);
    QQuickView *view = c.window->quickView();
    TQDrawManager *manager = c.manager();
    const int step = manager->canvasSize().height() / 4;
    const auto thumbAt = [&](int top) { return qreal(top) * bar->height() / manager->getMaxContentHeight(); };
    const auto settled = [&](int top) {
        return manager->queuedActionCount() == 0 && manager->topOffset() == top && qAbs(thumb->y() - thumbAt(top)) < 1;
    };

    // Two steps down the first page, then the next page, which opens at its
    // top, then back to the first, which the board scrolls to where it was.
    // The second click comes before the board has applied the first, which
    // waits behind earlier work (saves for several of the board's slices of
    // work); it steps on from the first's target.
    QVERIFY(queueSlicesOfWork(*manager, 10));
    QVERIFY(c.click("scrollDownButton"));
    QVERIFY(manager->queuedActionCount() > 0);
    QVERIFY(c.click("scrollDownButton"));
    QTRY_VERIFY_WITH_TIMEOUT(settled(2 * step), kBoardFollowMs);
    QVERIFY(c.click("nextPageButton"));
    QTRY_VERIFY_WITH_TIMEOUT(manager->pageIndex() == 1 && settled(0), kBoardFollowMs);
    QVERIFY(c.click("previousPageButton"));
    QTRY_VERIFY2_WITH_TIMEOUT(manager->pageIndex() == 0 && settled(2 * step),
                              qPrintable(QStringLiteral("page %1, board %2, thumb %3 for %4, queue %5")
                                             .arg(manager->pageIndex())
                                             .arg(manager->topOffset())
                                             .arg(thumb->y())
                                             .arg(2 * step)
                                             .arg(manager->queuedActionCount())),
                              kBoardFollowMs);

    // Held: the board scrolls itself to the top; the thumb stays.
    QSignalSpy asked(bar, SIGNAL(goToScrollY(qreal, qreal)));
    const QPointF grip = thumb->mapToScene(QPointF(thumb->width() / 2, thumb->height() / 2));
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, grip.toPoint());
    const qreal held = thumb->y();
    manager->updateTopOffset(0, false);
    QTRY_VERIFY_WITH_TIMEOUT(manager->queuedActionCount() == 0 && manager->topOffset() == 0, kBoardFollowMs);
    QCOMPARE(thumb->y(), held);
    // Let go where it was held: the board goes back there.
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, grip.toPoint());
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().at(0).toReal(), held);
    QTRY_VERIFY_WITH_TIMEOUT(manager->queuedActionCount() == 0 && manager->topOffset() > step, kBoardFollowMs);

    // "下" while the board is still cleaning the page: its redraw reports
    // the offset from before the click, which the bar does not follow.
    const int before = manager->topOffset();
    QSignalSpy barPosition(c.window, &TQLiveBroadCastActivity::updateScrollBarPosition_signal);
    manager->queueCleanPage(manager->materialId(), manager->pageIndex());
    QVERIFY(c.click("scrollDownButton"));
    const int target = before + step;
    QTRY_VERIFY2_WITH_TIMEOUT(settled(target),
                              qPrintable(QStringLiteral("board %1, thumb %2 for %3, queue %4")
                                             .arg(manager->topOffset())
                                             .arg(thumb->y())
                                             .arg(target)
                                             .arg(manager->queuedActionCount())),
                              kBoardFollowMs);
    QVERIFY(!barPosition.isEmpty());
    for (const QList<QVariant> &report : barPosition)
        QCOMPARE(report.at(0).toInt(), target);
}

void TestClassBoard::quickPageClicksStepOnFromTheLast_data()
{
    QTest::addColumn<int>("startPage");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<int>("endPage");
    QTest::newRow("back and forth in the middle") << 1 << QStringList{"previousPageButton", "nextPageButton"} << 1;
    QTest::newRow("back and forth from the last") << 2 << QStringList{"previousPageButton", "nextPageButton"} << 2;
    QTest::newRow("forth and back from the first") << 0 << QStringList{"nextPageButton", "previousPageButton"} << 0;
    QTest::newRow("twice forth") << 0 << QStringList{"nextPageButton", "nextPageButton"} << 2;
}

// The board applies its queue in slices between input events, so on a busy
// board the teacher's second page click comes while her first turn is still
// queued. It steps on from the page she is headed to: "上一页" then "下一页"
// ends where she began, and no box says the handout ends there.
void TestClassBoard::quickPageClicksStepOnFromTheLast()
{
    QFETCH(int, startPage);
    QFETCH(QStringList, buttons);
    QFETCH(int, endPage);
    BoardClass &c = rowClass();
    QVERIFY(c.manager() && c.course());
    QVERIFY(c.pageForMouse());
    TQDrawManager *manager = c.manager();
    QVERIFY(c.openHandout(startPage));
    QTRY_VERIFY_WITH_TIMEOUT(!manager->isTurnPending() && manager->queuedActionCount() == 0, kBoardFollowMs);
    QObject *pageText = c.item("pageText");
    QVERIFY(pageText);
    takeBoxes();

    QVERIFY(queueSlicesOfWork(*manager, 10));
    for (const QString &button : buttons) {
        QVERIFY(c.click(button.toLatin1().constData()));
        // Still queued behind the saves when the next click comes.
        QVERIFY(manager->queuedActionCount() > 0);
    }
    QTRY_VERIFY2_WITH_TIMEOUT(!manager->isTurnPending() && manager->queuedActionCount() == 0
                                  && manager->pageIndex() == endPage,
                              qPrintable(QStringLiteral("page %1, queue %2")
                                             .arg(manager->pageIndex())
                                             .arg(manager->queuedActionCount())),
                              kBoardFollowMs);
    QCOMPARE(takeBoxes(), QStringList());
    QTRY_COMPARE(pageText->property("text").toString(), QStringLiteral("%1/3").arg(endPage + 1));
}

// With a student holding the pen, a turn waits under the shade while the
// students drop their pens: one turn at a time. A click meanwhile turns
// nowhere: the page control keeps the page the board is going to, and no box
// says the handout begins on the page she is leaving.
void TestClassBoard::pageClickWhileThePensAreDropped()
{
    BoardClass c;
    QVERIFY(c.manager() && c.course());
    QVERIFY(c.pageForMouse());
    TQDrawManager *manager = c.manager();
    QTRY_VERIFY_WITH_TIMEOUT(!manager->isTurnPending() && manager->queuedActionCount() == 0, kBoardFollowMs);
    QVERIFY(c.course()->participants.size() > 1);
    c.course()->participants.last()->mWritingEnabled = true;
    QObject *pageText = c.item("pageText");
    QVERIFY(pageText);

    QVERIFY(c.click("nextPageButton"));
    QVERIFY(manager->isTurnPending());
    QVERIFY(c.click("previousPageButton"));
    QCOMPARE(pageText->property("text").toString(), QStringLiteral("2/3"));
    QTRY_VERIFY_WITH_TIMEOUT(!manager->isTurnPending() && manager->queuedActionCount() == 0 && manager->pageIndex() == 1,
                             kBoardFollowMs);
    QCOMPARE(pageText->property("text").toString(), QStringLiteral("2/3"));
    QCOMPARE(takeBoxes(), QStringList());
}

void TestClassBoard::pasteWaitingOnAPagelessMaterial_data()
{
    QTest::addColumn<int>("pageless");  // the material without pages
    QTest::addColumn<bool>("replied");  // its pages were asked for and the reply had none
    QTest::addColumn<bool>("uploading"); // the material is changed while the paste uploads

    QTest::newRow("listed without pages, paste offered") << 7006 << false << false;
    QTest::newRow("listed without pages, paste uploading") << 7006 << false << true;
    QTest::newRow("converted without pages, paste offered") << 7002 << true << false;
}

// On a handout without pages the teacher takes a screenshot ("截图", a
// selection, "贴到讲义区") and clicks the three-page handout in "课件",
// while the picture uploads or once it is offered for placing. The board
// stays on the handout; the picture is offered there and placed with a
// click beside it; her pen strokes and "下一页" work, and the student
// receives all of it on the handout. No notice says otherwise.
void TestClassBoard::pasteWaitingOnAPagelessMaterial()
{
    QFETCH(int, pageless);
    QFETCH(bool, replied);
    QFETCH(bool, uploading);

    BoardClass c;
    QVERIFY(c.manager() && c.course());
    SimStudent *student = c.harness.addStudent(20001);
    QVERIFY(student);
    QQuickItem *page = c.pageForMouse();
    QVERIFY(page);
    QQuickView *view = c.window->quickView();
    // The offscreen screen grabs the desktop from the window covering it.
    c.window->move(-50, -50);
    TQDrawManager *manager = c.manager();
    StandInService &service = c.harness.service();
    const auto clickRow = [&](int materialId) {
        QQuickItem *row = visibleQuickItem(page, QStringLiteral("materialRow%1").arg(materialId));
        if (row)
            QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, quickItemCentre(row));
        return row != nullptr;
    };
    const auto settled = [&](int materialId) {
        return QTest::qWaitFor(
            [&] { return manager->materialId() == materialId && manager->queuedActionCount() == 0; }, kBoardFollowMs);
    };
    if (replied) {
        // Listed as converting; the reply says converted, without pages.
        service.setReply(ApiPaths::kGetCourseMaterialDetail,
                         StandInService::Reply::ok(material("7002", "课堂练习", 1, 4, {})));
    }
    QVERIFY(clickRow(pageless));
    QVERIFY(settled(pageless));
    QCOMPARE(c.detailRequests(), replied ? 1 : 0);
    QVERIFY(c.course()->m_pOngoingMaterial && c.course()->m_pOngoingMaterial->mFileItems.empty());
    takeBoxes();

    const QString pictureUrl = service.baseUrl() + QStringLiteral("/files/board.png");
    HeldReply upload(service, ApiPaths::kUploadTempFile, StandInService::Reply::ok(QJsonObject{{"file_url", pictureUrl}}));

    QVERIFY(c.click("screenShotItem"));
    QVERIFY(pasteScreenshotSelection(QStringLiteral("贴到讲义区")));
    QTRY_VERIFY(topLevelWidgetsOf<CScreenShot>().isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(service.requestsTo(ApiPaths::kUploadTempFile).size(), 1, kBoardFollowMs);
    const auto tool = [manager] { return manager->currentTool() ? manager->currentTool()->type : -1; };
    constexpr int kOfferedPaste = 102;
    if (!uploading) {
        upload.release();
        QTRY_COMPARE_WITH_TIMEOUT(tool(), kOfferedPaste, kBoardFollowMs);
    }

    TestLogCapture log;
    clearAllToasts();
    QVERIFY(clickRow(7001));
    upload.release();
    QTRY_COMPARE_WITH_TIMEOUT(tool(), kOfferedPaste, kBoardFollowMs);
    // Whatever the paste drew after the click is drawn on the handout.
    QVERIFY(settled(7001));
    QCOMPARE(manager->pageIndex(), 0);
    QCOMPARE(c.item("pageText")->property("text").toString(), QStringLiteral("1/3"));
    QVERIFY(!saveTestPicture(grabQuickView(view), QStringLiteral("class_paste_followed_the_material")).isEmpty());

    // A click beside the picture places it; a pen stroke below it.
    QQuickItem *touch = c.item("touchView0");
    QVERIFY(touch);
    const auto at = [touch](qreal x, qreal y) {
        return touch->mapToScene(QPointF(touch->width() * x, touch->height() * y)).toPoint();
    };
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, at(0.08, 0.1));
    QTRY_VERIFY_WITH_TIMEOUT(tool() != kOfferedPaste, kBoardFollowMs);
    QVERIFY(settled(7001));
    const int pathsBefore = manager->dataSource()->getPagePaths()->size();
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, at(0.1, 0.85));
    for (int i = 1; i <= 10; ++i) {
        const QPoint p = at(0.1 + 0.04 * i, 0.85 + 0.005 * i);
        QMouseEvent move(QEvent::MouseMove, p, view->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &move);
    }
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, at(0.5, 0.9));
    QTRY_VERIFY_WITH_TIMEOUT(manager->dataSource()->getPagePaths()->size() > pathsBefore, kBoardFollowMs);
    QVERIFY(settled(7001));
    QVERIFY(log.messages().filter(QStringLiteral("not prepared")).isEmpty());

    // The student: the handout chosen last, the picture placed and the
    // stroke on its first page.
    const auto onHandout = [student](int code) {
        const QStringList records = student->receivedRecords(code);
        return !records.isEmpty() && records.last().section(QLatin1Char(','), 2, 3) == QStringLiteral("7001,0");
    };
    QVERIFY(SimStudent::waitUntil([&] { return onHandout(11) && onHandout(0); }, kBoardFollowMs));
    QCOMPARE(student->receivedRecords(6).last().section(QLatin1Char(','), 2, 2), QStringLiteral("7001"));
    QVERIFY(student->receivedRecords(11).last().contains(pictureUrl));

    // "下一页" turns to the second page.
    QVERIFY(c.click("nextPageButton"));
    QTRY_COMPARE_WITH_TIMEOUT(manager->pageIndex(), 1, kBoardFollowMs);
    QCOMPARE(manager->materialId(), 7001);
    QTRY_COMPARE(c.item("pageText")->property("text").toString(), QStringLiteral("2/3"));
    QCOMPARE(takeBoxes(), QStringList());
    QStringList toasts = allToastTexts();
    toasts.removeAll(QStringLiteral("学生正在下载本页讲义，大约需要3到5秒"));
    QCOMPARE(toasts, QStringList());
}

// "复制本页" clicked in the top menu pastes the page below what is on it,
// captioned as the teacher's at her board and owned by her in what a
// student receives.
void TestClassBoard::pageCopyIsCaptionedAsTheTeachers()
{
    BoardClass c;
    QVERIFY(c.manager() && c.course());
    SimStudent *student = c.harness.addStudent(20001);
    QVERIFY(student);
    QVERIFY(c.pageForMouse());
    const QString caption = QStringLiteral("讲课老师:") + LoginManager::getNickName();
    QVERIFY(!LoginManager::getNickName().isEmpty());
    const auto copies = [&c] {
        QStringList captions;
        for (const TQDrawingElement *element : *c.manager()->dataSource()->reservoirBackgroundElements())
            if (element->kind == TQDrawingElement::PlacedImage)
                captions << element->caption;
        return captions;
    };
    QCOMPARE(copies(), QStringList());

    QVERIFY(c.click("copyPageItem"));
    QTRY_COMPARE_WITH_TIMEOUT(copies(), QStringList{caption}, kBoardFollowMs);
    // The student's client captions it from its owner, the picture's
    // twelfth field: the teacher, never nobody.
    const QString teacher = LoginManager::getUserID();
    QVERIFY(SimStudent::waitUntil(
        [student, &teacher] {
            for (const QString &action : student->board([](qint64) { return true; })) {
                const QStringList fields = action.mid(1).split(QLatin1Char(','));
                if (fields.size() > 11 && fields.at(1) == QLatin1String("10") && fields.at(11) == teacher)
                    return true;
            }
            return false;
        },
        kBoardFollowMs));
    const QImage image = grabQuickView(c.window->quickView());
    QVERIFY(!saveTestPicture(image, QStringLiteral("page_copy")).isEmpty());
}

void TestClassBoard::downloadNoticeOnlyWhenStudentsCanDownload_data()
{
    QTest::addColumn<bool>("channelDown");
    QTest::newRow("class channel up") << false;
    QTest::newRow("class channel down") << true;
}

// A page turned by "下一页" tells the teacher the students download the
// page, but not while the class channel is down and nobody receives it.
void TestClassBoard::downloadNoticeOnlyWhenStudentsCanDownload()
{
    QFETCH(bool, channelDown);
    BoardClass c;
    QVERIFY(c.manager() && c.course());
    QVERIFY(c.harness.addStudent(20001));
    QVERIFY(c.pageForMouse());
    const std::string login = (LoginManager::getUserID() + QStringLiteral("_rtm")).toStdString();
    if (channelDown) {
        QCOMPARE(rtsdk::StandInControl::refuseSends(login, 600000), 1);
        QTRY_VERIFY_WITH_TIMEOUT(!c.window->context()->m_pRealTimeManager->canCarryToClass(), kBoardFollowMs);
    }
    clearAllToasts();
    QVERIFY(c.click("nextPageButton"));
    QTRY_COMPARE_WITH_TIMEOUT(c.manager()->pageIndex(), 1, kBoardFollowMs);
    QTRY_VERIFY_WITH_TIMEOUT(!c.manager()->isTurnPending() && c.manager()->queuedActionCount() == 0, kBoardFollowMs);
    const QStringList notices = allToastTexts().filter(QStringLiteral("学生正在下载本页讲义"));
    if (channelDown) {
        const QImage image = grabQuickView(c.window->quickView());
        QVERIFY(!saveTestPicture(image, QStringLiteral("page_turn_channel_down")).isEmpty());
        QCOMPARE(rtsdk::StandInControl::refuseSends(login, 0), 1);
    }
    QCOMPARE(notices, channelDown ? QStringList() : QStringList{QStringLiteral("学生正在下载本页讲义，大约需要3到5秒")});
}

QTEST_MAIN(TestClassBoard)
#include "tst_classboard.moc"
