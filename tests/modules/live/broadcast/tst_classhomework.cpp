// The onsite homework in a running class, as the teacher runs it: "拍照答题"
// in the top menu opens the review for every student, a student's photo
// notice brings his picture onto the review board, the teacher marks it,
// turns it (after the question a mark brings), chooses it for the handout
// and ends the homework; the students hear of the start, of the turned
// picture and of the end, and the chosen pictures are stacked under the
// handout, or wait in the review while the page has no room; marks made
// while the marked copy is being made are in what is pasted. The photo
// answer: asked for on the student's card, shown, turned, pasted (or kept
// open on a full page), and the question before stopping it. A screenshot
// waiting to be placed when either pastes stays, with the new picture.
#include "CameraJpeg.h"
#include "ClassHarness.h"
#include "HeldPhoto.h"
#include "HeldPictureLane.h"
#include "ScreenshotSteps.h"
#include "SimStudent.h"
#include "StudentPhotoSteps.h"
#include "TestLogCapture.h"
#include "TestPictures.h"
#include "ToastTexts.h"
#include "TopLevelWidgets.h"
#include "UploadParts.h"
#include "VisibleQuickItem.h"

#include "actions/drawing/TQDrawActionDrawImage.h"
#include "modules/live/bean/CParticipantBean.h"
#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/bean/TQDataModelBean.h"
#include "modules/live/broadcast/TQLiveBroadCastActivity.h"
#include "modules/live/broadcast/TQLiveBroadCastContext.h"
#include "modules/live/broadcast/tempView.h"
#include "modules/live/communications/binary/TQBinaryDownloadManager.h"
#include "modules/live/draws/TQDrawBackgroundElementLayout.h"
#include "modules/live/draws/TQDrawBackgroundLayout.h"
#include "modules/live/draws/TQDrawDataSourceInterface.h"
#include "modules/live/draws/TQDrawManager.h"
#include "modules/live/draws/TQVirtualImageView.h"
#include "modules/live/draws/TQDrawingElement.h"
#include "modules/live/draws/TQShapeAbstract.h"
#include "modules/live/exercises/onsitehomework/TQHomeworkImage.h"
#include "modules/live/exercises/onsitehomework/TQOnsiteHomeworkLayout.h"
#include "modules/live/exercises/onsitehomework/TQSingleOnsiteData.h"
#include "modules/live/popover/TQLivePopoverManager.h"
#include "modules/live/popover/TQStudentControlDialog.h"
#include "modules/live/takepicture/TQTakePictureLayout.h"
#include "platform/http/ApiPaths.h"
#include "utils/network/CStudentFileCache.h"
#include "utils/pictures/CPictureLoader.h"
#include "utils/screenShot/CScreenShot.h"

#include <QBuffer>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>
#include <atomic>
#include <future>
#include <memory>
#include <thread>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWidget>
#include <QScopeGuard>
#include <QtTest>

namespace {

constexpr int kWaitMs = 10000;

int controlsSeen(const SimStudent &student, const QString &head)
{
    int n = 0;
    for (const SimStudent::Envelope &e : student.envelopes())
        n += e.tqMsg.startsWith(head) ? 1 : 0;
    return n;
}

// Scrolls the class board to the page's lowest view (or back to its top)
// and waits until the board stands there.
bool scrollBoard(TQDrawManager *board, bool toBottom)
{
    const int top = toBottom ? board->getMaxContentHeight() - board->canvasSize().height() : 0;
    board->updateTopOffset(top, false);
    return QTest::qWaitFor([&] { return board->topOffset() == top && board->queuedActionCount() == 0; }, kWaitMs);
}

// The top of the picture of `url` laid on the class board's page; -1 when
// none is.
int pictureTop(TQDrawManager *board, const QString &url)
{
    if (const QList<TQDrawingElement *> *pictures = board->dataSource()->reservoirBackgroundElements())
        for (const TQDrawingElement *picture : *pictures)
            if (picture->kind == TQDrawingElement::PlacedImage && picture->url == url)
                return picture->y;
    return -1;
}

// A teaching class with student 20001 whose photo the teacher has asked
// for: the photo panel shows and waits for his picture.
struct PhotoClass
{
    PhotoClass()
    {
        window = harness.openTeaching();
        student = window ? harness.addStudent(kStudent) : nullptr;
        photo = student ? askForPhoto(window, kStudent) : nullptr;
        if (!photo)
            return;
        context = window->context();
        view = window->quickView();
        page = view->rootObject();
        panel = page->findChild<QQuickItem *>(QStringLiteral("takePictureLayout"));
    }
    bool ready() const { return photo && panel; }
    // His photo asked for again, as the teacher does once she is done with
    // the last (a panel still open she closes, "关闭" and "不贴？"): the panel
    // opens empty and waits for his next picture.
    bool askAgain()
    {
        if (context->m_pRunningTakePicture) {
            const ModalAnswerer::Answer before = harness.dialogAnswer();
            harness.answerDialogs(ModalAnswerer::PressFirst);
            const bool closed =
                clickShown(view, QStringLiteral("takePictureCancel"))
                && QTest::qWaitFor([this] { return !context->m_pRunningTakePicture && !panel->isVisible(); }, kWaitMs);
            harness.answerDialogs(before);
            if (!closed)
                return false;
        }
        photo = askForPhoto(window, kStudent);
        return ready();
    }
    // His photo, `size` big, served at `path` and announced by him.
    void sendPhoto(const QString &path, const QSize &size)
    {
        harness.service().setReply(path, StandInService::Reply::raw(photoJpeg(size), 200, "image/jpeg"));
        sendPhotoNotice(*student, kStudent, harness.service().baseUrl() + path);
    }

    static constexpr int kStudent = 20001;
    ClassHarness harness;
    TQLiveBroadCastActivity *window = nullptr;
    SimStudent *student = nullptr;
    TQTakePictureLayout *photo = nullptr;
    TQLiveBroadCastContext *context = nullptr;
    QQuickView *view = nullptr;
    QQuickItem *page = nullptr;
    QQuickItem *panel = nullptr;
};

// A teaching class with students 20001 and 20002 whose review the teacher
// opened from the menu ("拍照答题").
struct ReviewClass
{
    ReviewClass()
    {
        window = harness.openTeaching();
        if (!window)
            return;
        CourseDetailBean *course = TQDataModelBean::m_pOngoingCourse;
        for (qint64 uid : {20001, 20002}) {
            SimStudent *student = harness.addStudent(uid);
            if (!student
                || !QTest::qWaitFor(
                    [&] { return course->getParticipant(uid) && course->getParticipant(uid)->mClassJoinedInData; },
                    kWaitMs))
                return;
            students.push_back(student);
        }
        context = window->context();
        view = window->quickView();
        page = view->rootObject();
        if (clickShown(view, QStringLiteral("pictureAnswerItem")))
            review = context->m_pRunningOnsiteHomework;
    }
    bool ready() const { return review && students.size() == 2; }
    // The review ended ("结束答题", nothing chosen) and opened again from the
    // menu: every student's record starts empty.
    bool openAgain()
    {
        // "结束本次课堂作业？": its second button ends it.
        const ModalAnswerer::Answer before = harness.dialogAnswer();
        harness.answerDialogs(ModalAnswerer::PressSecond);
        const bool ended = click("homeworkComplete")
                           && QTest::qWaitFor([this] { return !context->m_pRunningOnsiteHomework; }, kWaitMs);
        harness.answerDialogs(before);
        if (!ended)
            return false;
        review = clickShown(view, QStringLiteral("pictureAnswerItem")) ? context->m_pRunningOnsiteHomework : nullptr;
        return ready() && review->findRecord(20001) && review->findRecord(20001)->images.empty()
               && review->findRecord(20002) && review->findRecord(20002)->images.empty();
    }
    QString url(const QString &path) { return harness.service().baseUrl() + path; }
    // A picture served at `path`, announced by student 20001 + i.
    QString sendPicture(int i, const QString &path)
    {
        harness.service().setReply(path, StandInService::Reply::raw(photoJpeg(QSize(900, 1200)), 200, "image/jpeg"));
        sendPhotoNotice(*students[size_t(i)], 20001 + i, url(path));
        return url(path);
    }
    bool pictureArrived(long uid, const QString &address)
    {
        return QTest::qWaitFor(
            [&] {
                const TQSingleOnsiteData *record = review->findRecord(uid);
                return record && QString::fromStdString(record->currentImageUrl) == address;
            },
            kWaitMs);
    }
    // Student 20001's picture served at `path`, announced and shown on the
    // review board: its address, or empty when it never showed.
    QString showFirstPicture(const QString &path)
    {
        const QString address = sendPicture(0, path);
        const bool shown = pictureArrived(20001, address)
                           && QTest::qWaitFor([this] { return review->currentStudentId() == 20001; }, kWaitMs);
        return shown ? address : QString();
    }
    bool click(const char *name) { return clickShown(view, QLatin1String(name)); }
    // A red stroke across the review board, as the teacher draws it, from
    // (20 %, top) to (70 %, top + 10 %) of the board.
    bool mark(qreal top = 0.3)
    {
        QQuickItem *board = nullptr;
        if (!QTest::qWaitFor(
                [&] { return (board = visibleQuickItem(page, QStringLiteral("onsiteHomeWorkDrawLayout"))) != nullptr; },
                kWaitMs))
            return false;
        auto *touch = board->findChild<QQuickItem *>(QStringLiteral("touchView0"));
        const QPoint a = touch->mapToScene(QPointF(touch->width() * 0.2, touch->height() * top)).toPoint();
        const QPoint b = touch->mapToScene(QPointF(touch->width() * 0.7, touch->height() * (top + 0.1))).toPoint();
        const TQSingleOnsiteData *record = review->shownRecord();
        const int before = record ? record->paths.size() : 0;
        QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, a);
        for (int i = 1; i <= 10; ++i) {
            const QPoint p = a + (b - a) * i / 10;
            QMouseEvent move(QEvent::MouseMove, p, view->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(view, &move);
        }
        QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, b);
        return record && QTest::qWaitFor([&] { return record->paths.size() > before; }, kWaitMs);
    }
    int uploads() { return harness.service().requestsTo(ApiPaths::kPushParticipantCourseScheduleBinaryRecord).size(); }

    ClassHarness harness;
    TQLiveBroadCastActivity *window = nullptr;
    std::vector<SimStudent *> students;
    TQLiveBroadCastContext *context = nullptr;
    QQuickView *view = nullptr;
    QQuickItem *page = nullptr;
    TQOnsiteHomeworkLayout *review = nullptr;
};

// The upload's reply: the address after `delayMs`, or the HTTP `status`
// when it is not 200.
StandInService::Reply uploadReply(const QString &url, int status, int delayMs)
{
    StandInService::Reply reply = status == 200 ? StandInService::Reply::ok(QJsonObject{{"file_url", url}})
                                                : StandInService::Reply::raw("busy", status);
    reply.delayMs = delayMs;
    return reply;
}

// Keeps every picture-loader thread busy until released, as decoding a big
// photo does: work handed to the loader meanwhile waits for it.
class HeldLoader
{
public:
    HeldLoader()
    {
        const std::shared_future<void> gate = mGate.get_future().share();
        for (int i = 0; i < CPictureLoader::kThreads; ++i)
            CPictureLoader::runLater(
                [gate, started = mStarted] {
                    ++*started;
                    gate.wait_for(std::chrono::seconds(30));
                },
                &mContext, [] {});
    }
    ~HeldLoader() { release(); }
    HeldLoader(const HeldLoader &) = delete;
    HeldLoader &operator=(const HeldLoader &) = delete;
    // Every thread is held.
    bool holding() const
    {
        return QTest::qWaitFor([this] { return *mStarted == CPictureLoader::kThreads; }, kWaitMs);
    }
    void release()
    {
        if (!mReleased)
            mGate.set_value();
        mReleased = true;
    }

private:
    QObject mContext;
    std::promise<void> mGate;
    std::shared_ptr<std::atomic<int>> mStarted = std::make_shared<std::atomic<int>>(0);
    bool mReleased = false;
};

// A red pixel within 8 pixels above or below (x, y) of the picture (a thin
// red line in a JPEG is paler at its edges).
bool redNear(const QImage &picture, int x, int y)
{
    for (int dy = -8; dy <= 8; ++dy) {
        const QColor c = picture.pixelColor(x, qBound(0, y + dy, picture.height() - 1));
        if (c.red() - std::max(c.green(), c.blue()) > 100)
            return true;
    }
    return false;
}

// Whether something `shown` big is laid out in the shape of `seen` (within
// the pixel a side that rounding costs).
bool sameShape(QSizeF shown, QSize seen)
{
    return qAbs(shown.width() / shown.height() - double(seen.width()) / seen.height()) < 0.01;
}

// Where an Image item fitting its picture into itself (PreserveAspectFit,
// centred) draws it, in the item's own coordinates.
QRectF paintedRect(const QQuickItem *image)
{
    const QSizeF painted(image->property("paintedWidth").toReal(), image->property("paintedHeight").toReal());
    return QRectF(QPointF((image->width() - painted.width()) / 2, (image->height() - painted.height()) / 2), painted);
}

bool studentHoldsImage(const SimStudent &student, const QString &url)
{
    for (const SimStudent::Image &image : student.images())
        if (image.url == url)
            return true;
    return false;
}

// The picture pasted at `pasted` as the student received it, once the board
// shows it under the handout's content (at `bottomBefore`) and the student
// holds it; null when either never comes.
QImage pastedAsReceived(TQDrawManager *board, const SimStudent &student, const QString &pasted, int bottomBefore)
{
    if (!QTest::qWaitFor([&] { return pictureTop(board, pasted) == bottomBefore; }, kWaitMs))
        return QImage();
    if (!SimStudent::waitUntil(
            [&] { return !student.receivedRecords(10).filter(pasted).isEmpty() && studentHoldsImage(student, pasted); },
            kWaitMs))
        return QImage();
    QImage received;
    for (const SimStudent::Image &image : student.images())
        if (image.url == pasted)
            received = QImage::fromData(image.bytes);
    return received;
}

// A picture address that fails `failures` times (every time for -1, until
// `heal` is set) with `failure`, and serves a picture after that.
struct FlakyPicture
{
    std::shared_ptr<std::atomic<int>> served = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<std::atomic<bool>> healed = std::make_shared<std::atomic<bool>>(false);

    void install(StandInService &service, const QString &path, int failures, const StandInService::Reply &failure)
    {
        const QByteArray good = photoJpeg(QSize(800, 600));
        service.setHandler(path, [served = served, healed = healed, failures, failure, good](const StandInService::Request &) {
            const int n = served->fetch_add(1);
            if (healed->load() || (failures >= 0 && n >= failures))
                return StandInService::Reply::raw(good, 200, "image/jpeg");
            return failure;
        });
    }
    void heal() { healed->store(true); }
};

StandInService::Reply failureReply(const QString &kind)
{
    if (kind == QLatin1String("html"))
        return StandInService::Reply::raw("<html><body>502 Bad Gateway</body></html>", 200, "text/html");
    return StandInService::Reply::raw("no", kind.toInt());
}

// The floating picture a paste is offered as until the teacher places it.
constexpr int kOfferedPaste = 102;

// "截图" on the top menu, a selection dragged out on the screenshot and
// "贴到讲义区": the selection goes up (its address comes back as
// `address`) and is offered on the class board for placing. False when it
// never is.
bool offerScreenshot(ClassHarness &harness, TQLiveBroadCastActivity *window, const QString &address)
{
    harness.service().setReply(ApiPaths::kUploadTempFile,
                               StandInService::Reply::ok(QJsonObject{{"file_url", address}}));
    // The offscreen platform grabs the desktop from the window covering it.
    window->move(-50, -50);
    if (!clickShown(window->quickView(), QStringLiteral("screenShotItem"))
        || !pasteScreenshotSelection(QStringLiteral("贴到讲义区")))
        return false;
    TQDrawManager *board = window->drawManager();
    return QTest::qWaitFor(
        [&] {
            return topLevelWidgetsOf<CScreenShot>().isEmpty() && board->currentTool()
                   && board->currentTool()->type == kOfferedPaste && board->queuedActionCount() == 0;
        },
        kWaitMs);
}

// Whether the class board's page holds a picture of `url` (a region pasted
// from a screenshot lies on the page as a picture of its own).
bool pageHoldsPicture(TQDrawManager *board, const QString &url)
{
    if (const QList<TQDrawingElement *> *pictures = board->dataSource()->reservoirBackgroundElements())
        for (const TQDrawingElement *picture : *pictures)
            if (picture->url == url)
                return true;
    return false;
}

// Every board record the student received, in the order they came.
QStringList boardRecords(const SimStudent &student)
{
    static const QRegularExpression record(QStringLiteral("\\[([^\\[\\]]*)\\]"));
    QStringList out;
    for (const SimStudent::Envelope &e : student.envelopes())
        for (auto it = record.globalMatch(e.tqMsg); it.hasNext();)
            out << it.next().captured(1);
    return out;
}

// The index of the last record naming `url`; -1 when none does.
int lastRecordNaming(const QStringList &records, const QString &url)
{
    for (int i = records.size() - 1; i >= 0; --i)
        if (records[i].contains(url))
            return i;
    return -1;
}

// Whether a restore (code 3) came after record `from`.
bool restoredAfter(const QStringList &records, int from)
{
    for (int i = from + 1; i < records.size(); ++i)
        if (records[i].section(QLatin1Char(','), 1, 1) == QLatin1String("3"))
            return true;
    return false;
}

} // namespace

class TestClassHomework : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void cleanupTestCase();
    void reviewAsTheTeacherRunsIt();
    void pictureIsReviewedWhole_data();
    void pictureIsReviewedWhole();
    void cardGivesWayToThePhotoPanel();
    void phonePhotoIsReviewedWithTheStudentsPictures();
    void endingPastesUnderTheContent_data();
    void endingPastesUnderTheContent();
    void photoAnswerAsTheTeacherRunsIt();
    void openPhotoKeepsItsFile();
    void phonePhotoAnswerShowsAndIsPasted();
    void heldPhotoAnswerShowsTurnsAndIsPasted_data();
    void heldPhotoAnswerShowsTurnsAndIsPasted();
    void heldHomeworkIsReviewedAndMarkedAsHeld_data();
    void heldHomeworkIsReviewedAndMarkedAsHeld();
    void stoppingThePhoto_data();
    void stoppingThePhoto();
    void markedCopyIsWhatIsPasted_data();
    void markedCopyIsWhatIsPasted();
    void markMadeWhileTheCopyIsMadeIsPasted_data();
    void markMadeWhileTheCopyIsMadeIsPasted();
    void markJustBeforeTheChoiceIsPasted_data();
    void markJustBeforeTheChoiceIsPasted();
    void sentIsSaidWhenTheUploadSucceeds_data();
    void sentIsSaidWhenTheUploadSucceeds();
    void correctionSentJustBeforeTheEndReachesTheStudent();
    void failedHomeworkDownloadIsTriedAgain_data();
    void failedHomeworkDownloadIsTriedAgain();
    void failedPhotoDownloadIsTriedAgain_data();
    void failedPhotoDownloadIsTriedAgain();
    void pasteWaitingOnTheBoardIsKept_data();
    void pasteWaitingOnTheBoardIsKept();

private:
    // The photo class a function's rows share: opening one is most of a
    // row's work, and each row asks for the photo anew.
    PhotoClass *sharedPhotoClass();

    std::unique_ptr<PhotoClass> m_photoClass;
    QByteArray m_photoClassFunction;
    // The review class a function's rows share, each row in a review of its
    // own (ended and opened again).
    ReviewClass *sharedReviewClass();

    std::unique_ptr<ReviewClass> m_reviewClass;
    QByteArray m_reviewClassFunction;
};

void TestClassHomework::init()
{
    // One class at a time: a function of its own opens its own.
    if (m_photoClassFunction != QTest::currentTestFunction())
        m_photoClass.reset();
    if (m_reviewClassFunction != QTest::currentTestFunction())
        m_reviewClass.reset();
}

// A row that failed midway leaves its class as it stood: the next row opens
// a class of its own.
void TestClassHomework::cleanup()
{
    if (QTest::currentTestFailed()) {
        m_photoClass.reset();
        m_reviewClass.reset();
    }
}

void TestClassHomework::cleanupTestCase()
{
    m_photoClass.reset();
    m_reviewClass.reset();
}

namespace {

// The class `kept` when `again` readies it for the next row, else a new one
// opened for the current function; null when that cannot be opened.
template <typename Class>
Class *sharedClass(std::unique_ptr<Class> &kept, QByteArray &function, bool (Class::*again)())
{
    if (kept && ((*kept).*again)())
        return kept.get();
    kept = std::make_unique<Class>();
    function = QTest::currentTestFunction();
    return kept->ready() ? kept.get() : nullptr;
}

} // namespace

ReviewClass *TestClassHomework::sharedReviewClass()
{
    return sharedClass(m_reviewClass, m_reviewClassFunction, &ReviewClass::openAgain);
}

PhotoClass *TestClassHomework::sharedPhotoClass()
{
    return sharedClass(m_photoClass, m_photoClassFunction, &PhotoClass::askAgain);
}

void TestClassHomework::reviewAsTheTeacherRunsIt()
{
    ClassHarness harness;
    TQLiveBroadCastActivity *window = harness.openTeaching();
    QVERIFY(window);
    SimStudent *student = harness.addStudent(20001);
    QVERIFY(student);
    // A second student, whose picture never comes.
    SimStudent *second = harness.addStudent(20002);
    QVERIFY(second);
    CourseDetailBean *course = TQDataModelBean::m_pOngoingCourse;
    for (qint64 uid : {20001, 20002})
        QTRY_VERIFY_WITH_TIMEOUT(course->getParticipant(uid) && course->getParticipant(uid)->mClassJoinedInData,
                                 kWaitMs);
    TQLiveBroadCastContext *context = window->context();
    QQuickView *view = window->quickView();
    QQuickItem *page = view->rootObject();

    // The menu opens the review; the students hear that it started.
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier,
                      quickItemCentre(visibleQuickItem(page, QStringLiteral("pictureAnswerItem"))));
    TQOnsiteHomeworkLayout *review = context->m_pRunningOnsiteHomework;
    QVERIFY(review);
    QVERIFY(review->boardController());
    QVERIFY(review->findRecord(20001));
    QVERIFY(page->findChild<QQuickItem *>(QStringLiteral("onsiteHomeWork"))->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(controlsSeen(*student, QStringLiteral("[-1,112,")), 1, kWaitMs);
    // The class board and the review board are two boards.
    QVERIFY(review->boardController() != window->drawManager());

    // The student's photo comes onto the review board.
    const QString path = QStringLiteral("/files/homework/20001-1.jpg");
    harness.service().setReply(path, StandInService::Reply::raw(photoJpeg(QSize(900, 1200)), 200, "image/jpeg"));
    const QString url = harness.service().baseUrl() + path;
    sendPhotoNotice(*student, 20001, url);
    QTRY_COMPARE_WITH_TIMEOUT(QString::fromStdString(review->findRecord(20001)->currentImageUrl), url, kWaitMs);
    QTRY_COMPARE(review->currentStudentId(), 20001L);
    QQuickItem *reviewBoard = visibleQuickItem(page, QStringLiteral("onsiteHomeWorkDrawLayout"));
    QTRY_VERIFY((reviewBoard = visibleQuickItem(page, QStringLiteral("onsiteHomeWorkDrawLayout"))) != nullptr);
    // The photo is decoded off the GUI thread: its blue band comes to the
    // board's top once it is drawn.
    const auto photoShown = [&] {
        const QPoint top = reviewBoard->mapToScene(QPointF(reviewBoard->width() / 2, 10)).toPoint();
        const QColor c = grabQuickView(view).pixelColor(top);
        return qAbs(c.red() - 0x2a) < 16 && qAbs(c.green() - 0x5b) < 16 && qAbs(c.blue() - 0xd7) < 16;
    };
    QTRY_VERIFY_WITH_TIMEOUT(photoShown(), kWaitMs);

    // A red mark; nothing of it reaches the class. What the class board still
    // had queued (the photo notice's own work) is applied first.
    QTRY_COMPARE(window->drawManager()->queuedActionCount(), 0);
    const int actionsBefore = course->getDrawingActionCount();
    auto *touch = reviewBoard->findChild<QQuickItem *>(QStringLiteral("touchView0"));
    const auto mark = [&] {
        const QPoint a = touch->mapToScene(QPointF(touch->width() * 0.2, touch->height() * 0.3)).toPoint();
        const QPoint b = touch->mapToScene(QPointF(touch->width() * 0.7, touch->height() * 0.4)).toPoint();
        QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, a);
        for (int i = 1; i <= 10; ++i) {
            const QPoint p = a + (b - a) * i / 10;
            QMouseEvent move(QEvent::MouseMove, p, view->mapToGlobal(p), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QCoreApplication::sendEvent(view, &move);
        }
        QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, b);
    };
    mark();
    QTRY_COMPARE(review->findRecord(20001)->paths.size(), 1);
    QCOMPARE(course->getDrawingActionCount(), actionsBefore);
    QVERIFY(!saveTestPicture(grabQuickView(view), QStringLiteral("class_homework_review")).isEmpty());

    // "旋转" over a mark asks first, naming the student twice; "不做旋转"
    // keeps the mark.
    TQSingleOnsiteData *record = review->findRecord(20001);
    const QString name = QString::fromStdString(record->userName);
    const auto clickTool = [&](const char *tool) {
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier,
                          quickItemCentre(visibleQuickItem(page, QLatin1String(tool))));
    };
    harness.answerDialogs(ModalAnswerer::PressFirst);
    clickTool("homeworkRotate");
    QCOMPARE(harness.dialogTexts().last(),
             QStringLiteral("|您已经在 %1 同学的作业上做了批改。旋转将丢失您对%1 同学的作业的批改（不影响别的学生）|"
                            "不做旋转,继续旋转")
                 .arg(name));
    QCOMPARE(record->rotationCount, 0);
    QCOMPARE(record->paths.size(), 1);
    // "继续旋转": the turned picture goes up, and the class tells the student
    // to show it.
    const QString turnedUrl = harness.service().baseUrl() + QStringLiteral("/files/homework/20001-1-90.jpg");
    harness.service().setReply(ApiPaths::kPushParticipantCourseScheduleBinaryRecord,
                               StandInService::Reply::ok(QJsonObject{{"file_url", turnedUrl}}));
    harness.answerDialogs(ModalAnswerer::PressSecond);
    clickTool("homeworkRotate");
    QTRY_COMPARE(record->rotationCount, 1);
    QVERIFY(record->paths.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(QString::fromStdString(record->images[1]->url), turnedUrl, kWaitMs);
    const QString reload = QStringLiteral("[-1,151,20001,%1,%2]").arg(turnedUrl).arg(review->homeworkId());
    QTRY_COMPARE_WITH_TIMEOUT(controlsSeen(*student, reload), 1, kWaitMs);

    // A new photo of a marked student: the teacher hears that the marks went.
    mark();
    QTRY_COMPARE(record->paths.size(), 1);
    clearAllToasts();
    const QString secondPath = QStringLiteral("/files/homework/20001-2.jpg");
    harness.service().setReply(secondPath,
                               StandInService::Reply::raw(photoJpeg(QSize(900, 1200)), 200, "image/jpeg"));
    const QString secondUrl = harness.service().baseUrl() + secondPath;
    sendPhotoNotice(*student, 20001, secondUrl);
    QTRY_COMPARE_WITH_TIMEOUT(QString::fromStdString(record->currentImageUrl), secondUrl, kWaitMs);
    QVERIFY(record->paths.isEmpty());
    QCOMPARE(record->rotationCount, 0);
    QTRY_VERIFY(allToastTexts().contains(QStringLiteral("%1来了新的作业，原来的评语被擦除了").arg(name)));

    // A student whose picture never came: listed, but his tools say he has
    // handed in nothing.
    sendPhotoNotice(*second, 20002, harness.service().baseUrl() + QStringLiteral("/files/homework/missing.jpg"));
    QVERIFY(clickShown(view, QStringLiteral("homeworkStudentRow20002")));
    QTRY_COMPARE(review->currentStudentId(), 20002L);
    harness.answerDialogs(ModalAnswerer::PressFirst);
    clickTool("homeworkRotate");
    QCOMPARE(harness.dialogTexts().last(),
             QStringLiteral("|%1同学还没有提交作业|知道了")
                 .arg(QString::fromStdString(review->findRecord(20002)->userName)));
    QVERIFY(clickShown(view, QStringLiteral("homeworkStudentRow20001")));
    QTRY_COMPARE(review->currentStudentId(), 20001L);

    // Chosen for the handout, then ended ("结束本次课堂作业").
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier,
                      quickItemCentre(visibleQuickItem(page, QStringLiteral("homeworkPasteToggle"))));
    harness.answerDialogs(ModalAnswerer::PressSecond);
    const int bottomBefore = window->drawManager()->getContentBottom();
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier,
                      quickItemCentre(visibleQuickItem(page, QStringLiteral("homeworkComplete"))));
    QVERIFY(harness.dialogTexts().filter(QStringLiteral("结束本次课堂作业？（1）个作业被选中")).size() == 1);
    QVERIFY(!context->m_pRunningOnsiteHomework);
    QVERIFY(!page->findChild<QQuickItem *>(QStringLiteral("onsiteHomeWork"))->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(controlsSeen(*student, QStringLiteral("[-1,113,")), 1, kWaitMs);
    // His latest picture lies under what the page held.
    QTRY_COMPARE_WITH_TIMEOUT(pictureTop(window->drawManager(), secondUrl), bottomBefore, kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(window->drawManager()->getContentBottom() > bottomBefore, kWaitMs);
}

void TestClassHomework::pictureIsReviewedWhole_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("portrait photo") << QSize(900, 1200);
    QTest::newRow("long hand-in") << QSize(600, 2400);
    QTest::newRow("landscape photo") << QSize(1600, 900);
}

// A student's picture comes onto the review board whole, within what the
// board shows, its shape kept and as large as fits, so the teacher never
// scrolls to see it: a portrait one as tall as the board and centred
// across, a landscape one as wide. A mark made on it is where she drew it in
// the marked copy.
void TestClassHomework::pictureIsReviewedWhole()
{
    QFETCH(QSize, size);
    ReviewClass c;
    QVERIFY(c.ready());
    const QString path = QStringLiteral("/files/homework/20001-whole.jpg");
    c.harness.service().setReply(path, StandInService::Reply::raw(photoJpeg(size), 200, "image/jpeg"));
    const QString address = c.url(path);
    sendPhotoNotice(*c.students[0], 20001, address);
    QVERIFY(c.pictureArrived(20001, address));
    QTRY_COMPARE(c.review->currentStudentId(), 20001L);
    QQuickItem *board = nullptr;
    QTRY_VERIFY((board = visibleQuickItem(c.page, QStringLiteral("onsiteHomeWorkDrawLayout"))) != nullptr);
    auto *layer = c.page->findChild<QQuickItem *>(QStringLiteral("onsiteHomeWork"))
                      ->findChild<TQDrawBackgroundLayout *>(QStringLiteral("tqdrawbackgroundLayout"));
    QVERIFY(layer);
    const QString local = TQBinaryDownloadManager::studentPictureFile(address);
    QTRY_VERIFY_WITH_TIMEOUT(layer->viewCount() > 0 && layer->viewAt(0)->imageView()
                                 && layer->viewAt(0)->imageView()->imagePath() == local,
                             kWaitMs);

    // Where it lies, against what the board shows.
    const QRectF visible = board->mapRectToScene(QRectF(0, 0, board->width(), board->height()));
    const QRectF shown = layer->mapRectToScene(QRectF(layer->viewAt(0)->absoluteRect()));
    const QString where = QStringLiteral("picture at %1,%2 %3x%4 on a board at %5,%6 %7x%8")
                              .arg(shown.x()).arg(shown.y()).arg(shown.width()).arg(shown.height())
                              .arg(visible.x()).arg(visible.y()).arg(visible.width()).arg(visible.height());
    QVERIFY2(visible.adjusted(-1, -1, 1, 1).contains(shown), qPrintable(where));
    QVERIFY2(qAbs(shown.width() / shown.height() - double(size.width()) / size.height()) < 0.02, qPrintable(where));
    const bool portrait = size.width() * visible.height() < size.height() * visible.width();
    if (portrait) {
        QVERIFY2(qAbs(shown.height() - visible.height()) <= 2, qPrintable(where));
        QVERIFY2(qAbs((shown.left() - visible.left()) - (visible.right() - shown.right())) <= 2, qPrintable(where));
    } else {
        QVERIFY2(qAbs(shown.width() - visible.width()) <= 2, qPrintable(where));
    }

    // What she sees: the photo's blue band at its top and its paper at its
    // bottom, both on the board; beside a portrait photo, no photo.
    const auto near = [](const QColor &c, const QColor &want) {
        return qAbs(c.red() - want.red()) < 24 && qAbs(c.green() - want.green()) < 24
               && qAbs(c.blue() - want.blue()) < 24;
    };
    const QColor band("#2a5bd7");
    const QColor paper("#f6f3ea");
    const QPoint top(int(shown.center().x()), int(shown.top() + shown.height() / 40));
    QTRY_VERIFY_WITH_TIMEOUT(near(grabQuickView(c.view).pixelColor(top), band), kWaitMs);
    const QImage seen = grabQuickView(c.view);
    QVERIFY(!saveTestPicture(seen, QStringLiteral("class_homework_whole_%1x%2").arg(size.width()).arg(size.height()))
                 .isEmpty());
    QVERIFY(near(seen.pixelColor(QPoint(int(shown.center().x()), int(shown.bottom() - 4))), paper));
    if (portrait)
        QVERIFY(!near(seen.pixelColor(QPoint(int(visible.left() + 4), top.y())), band));

    // A mark across the picture's middle is across the marked copy's
    // middle: the copy holds the picture where the board showed it.
    QVERIFY(c.mark(0.45));
    const QString marked = c.url(QStringLiteral("/files/homework/20001-whole-marked.jpg"));
    c.harness.service().setReply(ApiPaths::kPushParticipantCourseScheduleBinaryRecord, uploadReply(marked, 200, 0));
    QVERIFY(c.click("homeworkPasteToggle"));
    TQSingleOnsiteData *record = c.review->findRecord(20001);
    QTRY_VERIFY_WITH_TIMEOUT(!record->critiquedImageFile.empty(), kWaitMs);
    const QImage copy(QString::fromStdString(record->critiquedImageFile));
    QVERIFY(!copy.isNull());
    QVERIFY(!saveTestPicture(copy, QStringLiteral("class_homework_whole_marked_%1x%2")
                                       .arg(size.width())
                                       .arg(size.height()))
                 .isEmpty());
    QCOMPARE(copy.width(), int(visible.width()));
    const QRectF inCopy = shown.translated(-visible.topLeft());
    QVERIFY(near(copy.pixelColor(QPoint(int(inCopy.center().x()), int(inCopy.top() + inCopy.height() / 40))), band));
    // The thin red line, paler on the paper once the copy is a JPEG.
    const int x = int(visible.width() * 45 / 100);
    const int y = int(visible.height() * 50 / 100);
    bool red = false;
    for (int dy = -8; dy <= 8 && !red; ++dy) {
        const QColor p = copy.pixelColor(x, qBound(0, y + dy, copy.height() - 1));
        red = p.red() - std::max(p.green(), p.blue()) > 60;
    }
    QVERIFY2(red, "the mark where she drew it");
}

// "学生拍照" on the student's card: the photo panel opens in the class
// window and the card closes, so nothing covers the panel and the window
// takes her clicks again ("旋转" there answers at once).
void TestClassHomework::cardGivesWayToThePhotoPanel()
{
    ClassHarness harness;
    TQLiveBroadCastActivity *window = harness.openTeaching();
    QVERIFY(window);
    QVERIFY(harness.addStudent(20001));
    QQuickView *view = window->quickView();
    QVERIFY(clickStudentTile(view, 20001));
    QPointer<TQStudentControlDialog> card = window->context()->m_pPopoverManager->studentDialog();
    QVERIFY(card);
    QTRY_VERIFY(card->isVisible());
    auto *cardPanel = card->findChild<QQuickWidget *>();
    QVERIFY(cardPanel && cardPanel->rootObject());
    QQuickItem *takePhoto = cardPanel->rootObject()->findChild<QQuickItem *>(QStringLiteral("takePhoto"));
    QVERIFY(takePhoto);
    QTest::mouseClick(cardPanel, Qt::LeftButton, Qt::NoModifier, quickItemCentre(takePhoto));

    QQuickItem *panel = view->rootObject()->findChild<QQuickItem *>(QStringLiteral("takePictureLayout"));
    QTRY_VERIFY(panel && panel->isVisible());
    const bool cardClosed = QTest::qWaitFor([&] { return card.isNull(); }, kWaitMs);
    // What she sees: the class window with every window of the program
    // still shown over it (the screen here composes nothing).
    QImage seen = grabQuickView(view);
    {
        QPainter painter(&seen);
        for (QWidget *other : QApplication::topLevelWidgets())
            if (other != window && other->isVisible() && !other->isAncestorOf(window))
                painter.drawPixmap(other->geometry().topLeft() - view->mapToGlobal(QPoint(0, 0)), other->grab());
    }
    QVERIFY(!saveTestPicture(seen, QStringLiteral("class_photo_panel_after_card")).isEmpty());
    QVERIFY(cardClosed);
    QVERIFY(!window->context()->m_pPopoverManager->studentDialog());
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    // No other window of the program lies over the panel.
    const QRect panelOnScreen(view->mapToGlobal(panel->mapToScene(QPointF(0, 0)).toPoint()),
                              QSize(int(panel->width()), int(panel->height())));
    for (QWidget *other : QApplication::topLevelWidgets())
        if (other != window && other->isVisible() && !other->isAncestorOf(window))
            QVERIFY2(!other->frameGeometry().intersects(panelOnScreen), qPrintable(other->metaObject()->className()));

    // The window takes her click: "旋转" before any photo says there is none.
    clearAllToasts();
    QVERIFY(clickShown(view, QStringLiteral("takePictureRotate")));
    QTRY_VERIFY(allToastTexts().contains(QStringLiteral("还没有图片可以旋转")));
}

void TestClassHomework::phonePhotoIsReviewedWithTheStudentsPictures()
{
    ReviewClass c;
    QVERIFY(c.ready());
    auto *reviewLayer = c.page->findChild<QQuickItem *>(QStringLiteral("onsiteHomeWork"))
                            ->findChild<TQDrawBackgroundLayout *>(QStringLiteral("tqdrawbackgroundLayout"));
    QVERIFY(reviewLayer);
    // The students' lane held by other work (marked copies, photos).
    HeldLoader students;
    QVERIFY(students.holding());
    TestLogCapture log;

    // A 12 MP progressive photo, as most phones take it.
    const QString path = QStringLiteral("/files/homework/20001-phone.jpg");
    c.harness.service().setReply(
        path, StandInService::Reply::raw(cameraJpeg(QSize(4032, 3024), CameraJpegCoding{true, 2, 2}), 200, "image/jpeg"));
    const QString address = c.url(path);
    sendPhotoNotice(*c.students[0], 20001, address);
    QVERIFY(c.pictureArrived(20001, address));
    // Its decode is asked for once the review's board shows its placeholder.
    const QString local = TQBinaryDownloadManager::studentPictureFile(address);
    QTRY_VERIFY_WITH_TIMEOUT(reviewLayer->viewCount() > 0 && reviewLayer->viewAt(0)->imageView()
                                 && reviewLayer->viewAt(0)->imageView()->imagePath() == local,
                             kWaitMs);
    QQuickItem *reviewBoard = nullptr;
    QTRY_VERIFY((reviewBoard = visibleQuickItem(c.page, QStringLiteral("onsiteHomeWorkDrawLayout"))) != nullptr);
    const auto photoShown = [&] {
        const QPoint top = reviewBoard->mapToScene(QPointF(reviewBoard->width() / 2, 10)).toPoint();
        const QColor colour = grabQuickView(c.view).pixelColor(top);
        return qAbs(colour.red() - 40) < 24 && qAbs(colour.green() - 90) < 24 && qAbs(colour.blue() - 200) < 24;
    };
    // Everything the teacher's lane had when the picture was asked for is
    // done by the time this is: the picture was not among it.
    QVERIFY(HeldPictureLane::passedThrough(CPictureLoader::Lane::TeacherPages));
    QVERIFY(!photoShown());

    // With the students' lane free, it shows: not too large.
    students.release();
    QTRY_VERIFY_WITH_TIMEOUT(photoShown(), 4 * kWaitMs);
    QVERIFY(!saveTestPicture(grabQuickView(c.view), QStringLiteral("class_homework_phone_photo")).isEmpty());
    QVERIFY(log.messages().filter(QStringLiteral("refused")).isEmpty());
    QCOMPARE(allToastTexts().filter(QStringLiteral("无法显示")), QStringList());
}

void TestClassHomework::endingPastesUnderTheContent_data()
{
    QTest::addColumn<bool>("pageFull");
    QTest::newRow("room for both") << false;
    QTest::newRow("page full, then room") << true;
}

// Two students' 800 x 600 pictures chosen for the handout: they are stacked
// under the page's content at the board's width, each step the picture and
// its gap scaled to the board. On a page without room the review stays open
// with its choices until the board has room again.
void TestClassHomework::endingPastesUnderTheContent()
{
    QFETCH(bool, pageFull);
    ClassHarness harness;
    TQLiveBroadCastActivity *window = harness.openTeaching();
    QVERIFY(window);
    CourseDetailBean *course = TQDataModelBean::m_pOngoingCourse;
    std::vector<SimStudent *> students;
    for (qint64 uid : {20001, 20002}) {
        students.push_back(harness.addStudent(uid));
        QVERIFY(students.back());
        QTRY_VERIFY_WITH_TIMEOUT(course->getParticipant(uid) && course->getParticipant(uid)->mClassJoinedInData,
                                 kWaitMs);
    }
    TQLiveBroadCastContext *context = window->context();
    TQDrawManager *board = window->drawManager();
    QQuickView *view = window->quickView();
    QQuickItem *page = view->rootObject();

    QVERIFY(clickShown(view, QStringLiteral("pictureAnswerItem")));
    TQOnsiteHomeworkLayout *review = context->m_pRunningOnsiteHomework;
    QVERIFY(review);
    QStringList urls;
    for (int i = 0; i < 2; ++i) {
        const long uid = 20001 + i;
        const QString path = QStringLiteral("/files/homework/%1-wide.jpg").arg(uid);
        harness.service().setReply(path, StandInService::Reply::raw(photoJpeg(QSize(800, 600)), 200, "image/jpeg"));
        urls << harness.service().baseUrl() + path;
        sendPhotoNotice(*students[size_t(i)], uid, urls.last());
        QTRY_COMPARE_WITH_TIMEOUT(QString::fromStdString(review->findRecord(uid)->currentImageUrl), urls.last(),
                                  kWaitMs);
    }
    // Each chosen from his row with the paste toggle.
    for (long uid : {20001L, 20002L}) {
        QVERIFY(clickShown(view, QStringLiteral("homeworkStudentRow%1").arg(uid)));
        QTRY_COMPARE(review->currentStudentId(), uid);
        QVERIFY(clickShown(view, QStringLiteral("homeworkPasteToggle")));
        QTRY_VERIFY(review->findRecord(uid)->isSelected);
    }

    harness.answerDialogs(ModalAnswerer::PressSecond);
    if (pageFull) {
        QVERIFY(scrollBoard(board, true));
        QVERIFY(clickShown(view, QStringLiteral("homeworkComplete")));
        QVERIFY(harness.dialogTexts()
                    .filter(QStringLiteral("由于讲义区高度限制，当前页剩余高度最多支持添加0张图片，可翻页后尝试添加"))
                    .size()
                == 1);
        // Nothing placed, nothing ended: the review and its choices stay.
        QCOMPARE(context->m_pRunningOnsiteHomework, review);
        QVERIFY(review->findRecord(20001)->isSelected && review->findRecord(20002)->isSelected);
        QVERIFY(page->findChild<QQuickItem *>(QStringLiteral("onsiteHomeWork"))->isVisible());
        QCOMPARE(pictureTop(board, urls[0]), -1);
        QCOMPARE(controlsSeen(*students[0], QStringLiteral("[-1,113,")), 0);
        // The teacher goes back up the page and ends again.
        QVERIFY(scrollBoard(board, false));
    }
    const int y0 = board->getContentBottom();
    QVERIFY(clickShown(view, QStringLiteral("homeworkComplete")));
    QVERIFY(!context->m_pRunningOnsiteHomework);
    for (SimStudent *student : students)
        QTRY_COMPARE_WITH_TIMEOUT(controlsSeen(*student, QStringLiteral("[-1,113,")), 1, kWaitMs);
    // At the board's width the step is (600 + 90) x width / 800: 862 on a
    // board 1000 wide.
    const int step = int((600 + 90) * (board->canvasSize().width() / 800.0));
    QTRY_COMPARE_WITH_TIMEOUT(pictureTop(board, urls[0]), y0, kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(pictureTop(board, urls[1]), y0 + step, kWaitMs);
    QVERIFY(!saveTestPicture(grabQuickView(view), QStringLiteral("class_homework_two_pasted")).isEmpty());
}

void TestClassHomework::photoAnswerAsTheTeacherRunsIt()
{
    // "学生拍照" on the student's card.
    PhotoClass c;
    QVERIFY(c.ready());
    QCOMPARE(c.photo->awaitedUserId(), QStringLiteral("20001"));

    // His photo arrives and is shown.
    c.sendPhoto(QStringLiteral("/files/photo/20001-1.jpg"), QSize(1200, 900));
    QQuickItem *image = c.page->findChild<QQuickItem *>(QStringLiteral("takePictureImage"));
    QTRY_VERIFY_WITH_TIMEOUT(!image->property("source").toString().isEmpty(), kWaitMs);
    QTRY_COMPARE(int(image->property("status").toInt()), 1); // Image.Ready
    // The photo is shown whole, above the buttons, whichever way it is turned.
    const auto shownWhole = [&c, image] {
        const QSizeF painted(image->property("paintedWidth").toReal(), image->property("paintedHeight").toReal());
        const QRectF at = image->mapRectToScene(QRectF(QPointF((image->width() - painted.width()) / 2,
                                                              (image->height() - painted.height()) / 2),
                                                      painted));
        const QQuickItem *area = image->parentItem();
        const QRectF shown = area->mapRectToScene(QRectF(0, 0, area->width(), area->height()));
        const QQuickItem *button = visibleQuickItem(c.page, QStringLiteral("takePictureComplete"));
        return painted.width() > 1 && shown.adjusted(-0.5, -0.5, 0.5, 0.5).contains(at)
               && at.bottom() < button->mapToScene(QPointF(0, 0)).y();
    };
    QVERIFY(shownWhole());
    QVERIFY(!saveTestPicture(grabQuickView(c.view), QStringLiteral("class_photo_answer_landscape")).isEmpty());

    // "旋转": the turned copy goes up; its address comes back from the service.
    const QString turnedUrl = c.harness.service().baseUrl() + QStringLiteral("/files/photo/20001-1-90.jpg");
    c.harness.service().setReply(ApiPaths::kPushParticipantCourseScheduleBinaryRecord,
                                 StandInService::Reply::ok(QJsonObject{{"file_url", turnedUrl}}));
    QTest::mouseClick(c.view, Qt::LeftButton, Qt::NoModifier,
                      quickItemCentre(visibleQuickItem(c.page, QStringLiteral("takePictureRotate"))));
    QTRY_COMPARE(c.photo->turnIndex(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(QString::fromStdString(c.photo->images()[1]->url), turnedUrl, kWaitMs);
    // The turned copy is decoded on the image thread before it shows.
    QTRY_COMPARE(int(image->property("status").toInt()), 1); // Image.Ready
    QTRY_VERIFY(shownWhole());
    QVERIFY(!saveTestPicture(grabQuickView(c.view), QStringLiteral("class_photo_answer")).isEmpty());

    // "贴到讲义区" at the page's lowest view: the board refuses with its
    // notice and the photo stays for another try.
    TQDrawManager *board = c.window->drawManager();
    QVERIFY(scrollBoard(board, true));
    clearAllToasts();
    QTest::mouseClick(c.view, Qt::LeftButton, Qt::NoModifier,
                      quickItemCentre(visibleQuickItem(c.page, QStringLiteral("takePictureComplete"))));
    QTRY_VERIFY(allToastTexts().contains(QStringLiteral("已经到达本讲义页最低处，请换页讲解")));
    QCOMPARE(c.context->m_pRunningTakePicture, c.photo);
    QVERIFY(c.panel->isVisible());
    QVERIFY(scrollBoard(board, false));

    // "贴到讲义区": under the content; the photo ends.
    const int bottomBefore = c.window->drawManager()->getContentBottom();
    QTest::mouseClick(c.view, Qt::LeftButton, Qt::NoModifier,
                      quickItemCentre(visibleQuickItem(c.page, QStringLiteral("takePictureComplete"))));
    QVERIFY(!c.context->m_pRunningTakePicture);
    QTRY_VERIFY(!c.panel->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(c.window->drawManager()->getContentBottom() > bottomBefore, kWaitMs);
}

// The photo the teacher has open stays while other students' files come
// past their share: "旋转" turns it. What finds no room beside it is
// refused, and its download reported failed.
void TestClassHomework::openPhotoKeepsItsFile()
{
    CStudentFileCache::removeEarlierFiles();
    const QSize size(1200, 900);
    const qint64 bytes = photoJpeg(size).size();
    CStudentFileCache::setCapForTesting(bytes * 3 / 2);
    const auto restore = qScopeGuard([] { CStudentFileCache::setCapForTesting(0); });
    PhotoClass c;
    QVERIFY(c.ready());
    const QString path = QStringLiteral("/files/photo/20001-open.jpg");
    c.sendPhoto(path, size);
    QTRY_COMPARE_WITH_TIMEOUT(c.photo->shownUrl(), c.harness.service().baseUrl() + path, kWaitMs);

    // Another student's picture, as large, in a share that holds one and a half.
    const QString other = QStringLiteral("/files/homework/20002-1.jpg");
    c.harness.service().setReply(other, StandInService::Reply::raw(photoJpeg(size), 200, "image/jpeg"));
    TQBinaryDownloadManager downloads;
    QStringList ended;
    connect(&downloads, &TQBinaryDownloadManager::bdManager_handleBinaryDownloaded_signal, this,
            [&](const QString &url) { ended << url; });
    const QString otherUrl = c.harness.service().baseUrl() + other;
    QVERIFY(downloads.downloadStudentUrl(otherUrl, QStringLiteral("20002"), QStringLiteral("homework")));
    QTRY_COMPARE_WITH_TIMEOUT(ended, QStringList{otherUrl}, 20000);

    // "旋转" on the open photo.
    clearAllToasts();
    QTest::mouseClick(c.view, Qt::LeftButton, Qt::NoModifier,
                      quickItemCentre(visibleQuickItem(c.page, QStringLiteral("takePictureRotate"))));
    QTRY_VERIFY_WITH_TIMEOUT(c.photo->turnIndex() == 1 || allToastTexts().contains(QStringLiteral("系统原因，图片旋转失败")),
                             kWaitMs);
    QCOMPARE(c.photo->turnIndex(), 1);
    // The other one found no room beside it.
    QCOMPARE(CStudentFileCache::downloadedFile(otherUrl), QString());
}

void TestClassHomework::phonePhotoAnswerShowsAndIsPasted()
{
    PhotoClass c;
    QVERIFY(c.ready());
    TestLogCapture log;
    clearAllToasts();
    // A 12 MP progressive photo, as most phones take it.
    const QString path = QStringLiteral("/files/photo/20001-phone.jpg");
    c.harness.service().setReply(
        path, StandInService::Reply::raw(cameraJpeg(QSize(4032, 3024), CameraJpegCoding{true, 2, 2}), 200, "image/jpeg"));
    const QString url = c.harness.service().baseUrl() + path;
    sendPhotoNotice(*c.student, PhotoClass::kStudent, url);
    QQuickItem *image = c.page->findChild<QQuickItem *>(QStringLiteral("takePictureImage"));
    QTRY_VERIFY_WITH_TIMEOUT(!image->property("source").toString().isEmpty(), kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(int(image->property("status").toInt()), 1, 4 * kWaitMs); // Image.Ready

    // "贴到讲义区": on the class board, drawn there too.
    QVERIFY(scrollBoard(c.window->drawManager(), false));
    QTest::mouseClick(c.view, Qt::LeftButton, Qt::NoModifier,
                      quickItemCentre(visibleQuickItem(c.page, QStringLiteral("takePictureComplete"))));
    QTRY_VERIFY(!c.panel->isVisible());
    const auto drawnOnTheBoard = [&] {
        for (TQDrawBackgroundLayout *layer : c.page->findChildren<TQDrawBackgroundLayout *>())
            for (int i = 0; i < layer->viewCount(); ++i)
                if (layer->viewAt(i)->url() == url && layer->viewAt(i)->imageView()
                    && !layer->viewAt(i)->imageView()->image()->isNull())
                    return true;
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(drawnOnTheBoard(), 4 * kWaitMs);
    QVERIFY(!saveTestPicture(grabQuickView(c.view), QStringLiteral("class_phone_photo_pasted")).isEmpty());
    QVERIFY(log.messages().filter(QStringLiteral("refused")).isEmpty());
    QCOMPARE(allToastTexts().filter(QStringLiteral("无法显示")), QStringList());
}

void TestClassHomework::heldPhotoAnswerShowsTurnsAndIsPasted_data()
{
    QTest::addColumn<int>("orientation");
    for (int orientation = 1; orientation <= 8; ++orientation)
        QTest::addRow("orientation %d", orientation) << orientation;
}

// A photo taken with the phone held any of the eight ways shows on the photo
// panel as it was seen and laid out at that size; "旋转" turns it from there
// (the copy that goes up to the class is the seen picture turned a quarter to
// the left), and "贴到讲义区" lays that copy on the class board.
void TestClassHomework::heldPhotoAnswerShowsTurnsAndIsPasted()
{
    QFETCH(int, orientation);
    PhotoClass *shared = sharedPhotoClass();
    QVERIFY(shared);
    PhotoClass &c = *shared;
    StandInService &service = c.harness.service();
    // The uploads of the rows before this one.
    const int uploadsBefore = service.requestsTo(ApiPaths::kPushParticipantCourseScheduleBinaryRecord).size();
    const QSize seen(1200, 800);
    const QString path = QStringLiteral("/files/photo/20001-held-%1.jpg").arg(orientation);
    service.setReply(path, StandInService::Reply::raw(heldPhotoJpeg(quadrantPicture(seen), orientation), 200,
                                                      "image/jpeg"));
    sendPhotoNotice(*c.student, PhotoClass::kStudent, service.baseUrl() + path);
    QQuickItem *image = c.page->findChild<QQuickItem *>(QStringLiteral("takePictureImage"));
    QQuickItem *area = c.page->findChild<QQuickItem *>(QStringLiteral("takePictureImageArea"));
    QTRY_VERIFY_WITH_TIMEOUT(!image->property("source").toString().isEmpty(), kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(int(image->property("status").toInt()), 1, 4 * kWaitMs); // Image.Ready
    // Laid out as seen: wider than high by the picture's measure.
    QVERIFY(sameShape(paintedRect(image).size(), seen));
    const QRect shown = image->mapRectToScene(paintedRect(image)).toAlignedRect();
    QVERIFY(area->mapRectToScene(QRectF(0, 0, area->width(), area->height())).toAlignedRect().contains(shown));
    const QImage panel = grabQuickView(c.view);
    if (orientation == 6)
        QVERIFY(!saveTestPicture(panel, QStringLiteral("class_photo_held_6")).isEmpty());
    QCOMPARE(quadrantsOf(panel, shown), kQuadrantsUpright);

    // "旋转": the turned copy goes up, turned from the picture as seen.
    QTest::mouseClick(c.view, Qt::LeftButton, Qt::NoModifier,
                      quickItemCentre(visibleQuickItem(c.page, QStringLiteral("takePictureRotate"))));
    QTRY_COMPARE_WITH_TIMEOUT(service.requestsTo(ApiPaths::kPushParticipantCourseScheduleBinaryRecord).size(),
                              uploadsBefore + 1, kWaitMs);
    const QMap<QString, StandInService::Part> files = UploadParts::fileParts(
        service.requestsTo(ApiPaths::kPushParticipantCourseScheduleBinaryRecord).at(uploadsBefore));
    QCOMPARE(files.size(), 1);
    // As any reader reads it, orientation or not.
    const QImage turned = QImage::fromData(files.first().data);
    QCOMPARE(turned.size(), seen.transposed());
    QCOMPARE(quadrantsOf(turned, turned.rect()), kQuadrantsTurnedLeft);
    // The address the service gave that copy.
    const QString turnedUrl =
        service.requestsTo(ApiPaths::kPushParticipantCourseScheduleBinaryRecord).at(uploadsBefore).keptAddress;
    QVERIFY(!turnedUrl.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(QString::fromStdString(c.photo->images()[1]->url), turnedUrl, kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(sameShape(paintedRect(image).size(), seen.transposed()), kWaitMs);

    // "贴到讲义区": the turned copy on the class board, as it went up.
    QVERIFY(scrollBoard(c.window->drawManager(), false));
    QTest::mouseClick(c.view, Qt::LeftButton, Qt::NoModifier,
                      quickItemCentre(visibleQuickItem(c.page, QStringLiteral("takePictureComplete"))));
    QTRY_VERIFY(!c.panel->isVisible());
    QImage onBoard;
    const auto drawnOnTheBoard = [&] {
        for (TQDrawBackgroundLayout *layer : c.page->findChildren<TQDrawBackgroundLayout *>())
            for (int i = 0; i < layer->viewCount(); ++i)
                if (layer->viewAt(i)->url() == turnedUrl && layer->viewAt(i)->imageView()
                    && !layer->viewAt(i)->imageView()->image()->isNull())
                    onBoard = *layer->viewAt(i)->imageView()->image();
        return !onBoard.isNull();
    };
    QTRY_VERIFY_WITH_TIMEOUT(drawnOnTheBoard(), 4 * kWaitMs);
    QVERIFY(sameShape(onBoard.size(), seen.transposed()));
    QCOMPARE(quadrantsOf(onBoard, onBoard.rect()), kQuadrantsTurnedLeft);
}

void TestClassHomework::heldHomeworkIsReviewedAndMarkedAsHeld_data()
{
    QTest::addColumn<int>("orientation");
    // A quarter turn each way, and upside down.
    for (int orientation : {6, 8, 3})
        QTest::addRow("orientation %d", orientation) << orientation;
}

// A hand-in taken with the phone held on its side or upside down shows on
// the review board as it was seen, and the marked copy the student receives
// is the seen picture with the mark.
void TestClassHomework::heldHomeworkIsReviewedAndMarkedAsHeld()
{
    QFETCH(int, orientation);
    ReviewClass c;
    QVERIFY(c.ready());
    auto *reviewLayer = c.page->findChild<QQuickItem *>(QStringLiteral("onsiteHomeWork"))
                            ->findChild<TQDrawBackgroundLayout *>(QStringLiteral("tqdrawbackgroundLayout"));
    QVERIFY(reviewLayer);
    StandInService &service = c.harness.service();
    const QSize seen(900, 1200);
    const QString path = QStringLiteral("/files/homework/20001-held-%1.jpg").arg(orientation);
    service.setReply(path, StandInService::Reply::raw(heldPhotoJpeg(quadrantPicture(seen), orientation), 200,
                                                      "image/jpeg"));
    const QString address = c.url(path);
    sendPhotoNotice(*c.students[0], 20001, address);
    QVERIFY(c.pictureArrived(20001, address));
    QImage reviewed;
    QTRY_VERIFY_WITH_TIMEOUT(reviewLayer->viewCount() > 0 && reviewLayer->viewAt(0)->imageView()
                                 && !(reviewed = *reviewLayer->viewAt(0)->imageView()->image()).isNull(),
                             4 * kWaitMs);
    QVERIFY(sameShape(reviewed.size(), seen));
    QCOMPARE(quadrantsOf(reviewed, reviewed.rect()), kQuadrantsUpright);
    // As the teacher sees it: the top of the picture (red, green) along the
    // top of the review board.
    QQuickItem *board = visibleQuickItem(c.page, QStringLiteral("onsiteHomeWorkDrawLayout"));
    QVERIFY(board);
    const QImage grab = grabQuickView(c.view);
    const QRect top = board->mapRectToScene(QRectF(0, 0, board->width(), board->width() * 0.1)).toAlignedRect();
    QCOMPARE(quadrantsOf(grab, top).section(QLatin1Char(' '), 0, 1), QStringLiteral("red green"));

    // Marked across its middle and sent to the student.
    QVERIFY(c.mark(0.45));
    QVERIFY(c.click("homeworkSendToStudent"));
    QTRY_COMPARE_WITH_TIMEOUT(service.requestsTo(ApiPaths::kPushParticipantCourseScheduleBinaryRecord).size(), 1,
                              kWaitMs);
    const QMap<QString, StandInService::Part> files =
        UploadParts::fileParts(service.requestsTo(ApiPaths::kPushParticipantCourseScheduleBinaryRecord).first());
    QCOMPARE(files.size(), 1);
    const QImage marked = QImage::fromData(files.first().data);
    QVERIFY(!saveTestPicture(marked, QStringLiteral("class_homework_marked_held_%1").arg(orientation)).isEmpty());
    // The copy is the board as she marked it: the picture upright, where
    // the board showed it.
    const QRect boardRect = c.review->boardRect();
    QCOMPARE(marked.width(), boardRect.width());
    const QRect picture = TQOnsiteHomeworkLayout::pictureRectOnBoard(seen, boardRect.size());
    QVERIFY(sameShape(picture.size(), seen));
    QCOMPARE(quadrantsOf(marked, picture), kQuadrantsUpright);
    // The student is told the address of what went up.
    const QString sent = service.requestsTo(ApiPaths::kPushParticipantCourseScheduleBinaryRecord).first().keptAddress;
    QVERIFY(!sent.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(controlsSeen(*c.students[0], QStringLiteral("[-1,151,20001,%1,").arg(sent)), 1, kWaitMs);
}

void TestClassHomework::stoppingThePhoto_data()
{
    QTest::addColumn<bool>("photoShown");
    QTest::addColumn<int>("answer"); // ModalAnswerer::Answer
    QTest::addColumn<QString>("question");
    QTest::addColumn<bool>("stops");
    QTest::newRow("before the photo: 不等了")
        << false << int(ModalAnswerer::PressFirst) << QStringLiteral("|不等待照片了？|不等了,继续等待") << true;
    QTest::newRow("photo shown: 继续保留")
        << true << int(ModalAnswerer::PressSecond) << QStringLiteral("|不再贴这个照片到讲义了？|不贴？,继续保留")
        << false;
}

// "关闭" on the photo panel asks first; its first button ends the photo
// without pasting, its second keeps the photo waiting or shown.
void TestClassHomework::stoppingThePhoto()
{
    QFETCH(bool, photoShown);
    QFETCH(int, answer);
    QFETCH(QString, question);
    QFETCH(bool, stops);
    PhotoClass c;
    QVERIFY(c.ready());
    if (photoShown) {
        const QString path = QStringLiteral("/files/photo/20001-stop.jpg");
        c.sendPhoto(path, QSize(800, 600));
        QTRY_COMPARE_WITH_TIMEOUT(c.photo->shownUrl(), c.harness.service().baseUrl() + path, kWaitMs);
    }

    const int bottomBefore = c.window->drawManager()->getContentBottom();
    c.harness.answerDialogs(ModalAnswerer::Answer(answer));
    QTest::mouseClick(c.view, Qt::LeftButton, Qt::NoModifier,
                      quickItemCentre(visibleQuickItem(c.page, QStringLiteral("takePictureCancel"))));
    QCOMPARE(c.harness.dialogTexts().filter(QStringLiteral("照片")), QStringList{question});
    if (stops) {
        QVERIFY(!c.context->m_pRunningTakePicture);
        QTRY_VERIFY(!c.panel->isVisible());
    } else {
        QCOMPARE(c.context->m_pRunningTakePicture, c.photo);
        QVERIFY(c.panel->isVisible());
    }
    // Nothing was pasted either way.
    QTRY_COMPARE(c.window->drawManager()->queuedActionCount(), 0);
    QCOMPARE(c.window->drawManager()->getContentBottom(), bottomBefore);
}

void TestClassHomework::markedCopyIsWhatIsPasted_data()
{
    QTest::addColumn<int>("firstStatus"); // the marked copy's first upload
    QTest::newRow("upload slower than the end") << 200;
    QTest::newRow("upload fails, chosen again") << 500;
}

// The teacher marks a picture, chooses it for the handout and ends the
// homework before the marked copy's upload came back: the end waits for it
// and the marked copy is what is pasted and what the students receive. A
// failed upload leaves the homework running, the picture unchosen and the
// teacher told; choosing it again uploads it again.
void TestClassHomework::markedCopyIsWhatIsPasted()
{
    QFETCH(int, firstStatus);
    ReviewClass c;
    QVERIFY(c.ready());
    const QString original = c.showFirstPicture(QStringLiteral("/files/homework/20001-mark.jpg"));
    QVERIFY(!original.isEmpty());
    QVERIFY(c.mark());
    TQSingleOnsiteData *record = c.review->findRecord(20001);
    SimStudent *student = c.students[0];
    TQDrawManager *board = c.window->drawManager();
    const int bottomBefore = board->getContentBottom();
    const QString marked = c.url(QStringLiteral("/files/homework/20001-marked.jpg"));
    StandInService &service = c.harness.service();
    service.setReply(ApiPaths::kPushParticipantCourseScheduleBinaryRecord, uploadReply(marked, 200, 400));
    if (firstStatus != 200)
        service.queueReply(ApiPaths::kPushParticipantCourseScheduleBinaryRecord, uploadReply(marked, firstStatus, 400));

    clearAllToasts();
    QVERIFY(c.click("homeworkPasteToggle"));
    QVERIFY(record->isSelected);
    c.harness.answerDialogs(ModalAnswerer::PressSecond);
    QVERIFY(c.click("homeworkComplete"));
    QCOMPARE(c.harness.dialogTexts().filter(QStringLiteral("结束本次课堂作业？（1）个作业被选中")).size(), 1);
    // The end waits for the marked copy, and says so.
    QCOMPARE(c.context->m_pRunningOnsiteHomework, c.review);
    QVERIFY(c.review->endPending());
    QTRY_VERIFY(allToastTexts().contains(QStringLiteral("批改的图片正在上传，上传后结束本次课堂作业")));

    if (firstStatus != 200) {
        QTRY_VERIFY_WITH_TIMEOUT(allToastTexts().contains(QStringLiteral("批改的图片上传失败，作业还没有结束，请重试")),
                                 kWaitMs);
        // Nothing ended, nothing pasted; the toggle's dot is off, the marks stay.
        QCOMPARE(c.context->m_pRunningOnsiteHomework, c.review);
        QVERIFY(!c.review->endPending());
        QVERIFY(!record->isSelected);
        QTRY_COMPARE(c.page->findChild<QObject *>(QStringLiteral("onsiteHomeWork"))->property("currentSelected").toBool(),
                     false);
        QCOMPARE(record->paths.size(), 1);
        QCOMPARE(controlsSeen(*student, QStringLiteral("[-1,113,")), 0);
        QCOMPARE(pictureTop(board, original), -1);
        // Chosen again: the marked copy goes up again; then the end.
        QVERIFY(c.click("homeworkPasteToggle"));
        QVERIFY(record->isSelected);
        QTRY_COMPARE_WITH_TIMEOUT(c.uploads(), 2, kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(QString::fromStdString(record->critiquedImageUrl), marked, kWaitMs);
        QVERIFY(c.click("homeworkComplete"));
    }
    QTRY_VERIFY_WITH_TIMEOUT(!c.context->m_pRunningOnsiteHomework, kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(controlsSeen(*student, QStringLiteral("[-1,113,")), 1, kWaitMs);
    // The marked copy lies under the page's content, the unmarked picture
    // nowhere; the students were sent the marked file.
    QTRY_COMPARE_WITH_TIMEOUT(pictureTop(board, marked), bottomBefore, kWaitMs);
    QCOMPARE(pictureTop(board, original), -1);
    QTRY_VERIFY_WITH_TIMEOUT(studentHoldsImage(*student, marked), kWaitMs);
}

void TestClassHomework::markMadeWhileTheCopyIsMadeIsPasted_data()
{
    QTest::addColumn<QString>("first");    // the control clicked after the first mark
    QTest::addColumn<int>("pastedUpload"); // which upload is pasted (the service numbers them)
    QTest::newRow("chosen, marked, chosen again") << QStringLiteral("homeworkPasteToggle") << 1;
    QTest::newRow("sent, marked, chosen") << QStringLiteral("homeworkSendToStudent") << 2;
}

// The teacher marks a picture and chooses it for the handout (or sends it
// to the student), marks it again, chooses it and ends the homework, all
// while the picture loader is busy with a big photo, so the first marked
// copy is still being made. The end waits, and the copy with both marks is
// uploaded, pasted and sent to the students; a copy sent to the student
// still reaches him.
void TestClassHomework::markMadeWhileTheCopyIsMadeIsPasted()
{
    QFETCH(QString, first);
    QFETCH(int, pastedUpload);
    ReviewClass c;
    QVERIFY(c.ready());
    const QString original = c.showFirstPicture(QStringLiteral("/files/homework/20001-twice.jpg"));
    QVERIFY(!original.isEmpty());
    // The address the service gave the `n`th upload (from 1).
    StandInService &service = c.harness.service();
    const auto upload = [&service](int n) {
        return service.keptAddresses(ApiPaths::kPushParticipantCourseScheduleBinaryRecord).value(n - 1);
    };
    TQSingleOnsiteData *record = c.review->findRecord(20001);
    SimStudent *student = c.students[0];
    TQDrawManager *board = c.window->drawManager();
    const int bottomBefore = board->getContentBottom();
    const QRect reviewBoard = c.review->boardRect();

    QVERIFY(c.mark(0.3));
    {
        HeldLoader loader;
        QVERIFY(loader.holding());
        QVERIFY(c.click(first.toLatin1().constData()));
        QVERIFY(c.mark(0.6));
        QVERIFY(!record->isSelected);
        QVERIFY(c.click("homeworkPasteToggle"));
        QVERIFY(record->isSelected);
        c.harness.answerDialogs(ModalAnswerer::PressSecond);
        clearAllToasts();
        QVERIFY(c.click("homeworkComplete"));
        QVERIFY(c.review->endPending());
        QTRY_VERIFY(allToastTexts().contains(QStringLiteral("批改的图片正在上传，上传后结束本次课堂作业")));
        QCOMPARE(c.uploads(), 0);
    }
    QTRY_VERIFY_WITH_TIMEOUT(!c.context->m_pRunningOnsiteHomework, kWaitMs);
    QCOMPARE(c.uploads(), pastedUpload);

    // What the students received: the end, and the copy with both marks
    // pasted under the handout's content.
    const QString pasted = upload(pastedUpload);
    QVERIFY(!pasted.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(controlsSeen(*student, QStringLiteral("[-1,113,")), 1, kWaitMs);
    const QImage received = pastedAsReceived(board, *student, pasted, bottomBefore);
    QCOMPARE(pictureTop(board, pasted), bottomBefore);
    QCOMPARE(pictureTop(board, original), -1);
    QVERIFY(!saveTestPicture(received, QStringLiteral("class_homework_marked_twice")).isEmpty());
    QCOMPARE(received.width(), reviewBoard.width());
    const int middle = reviewBoard.width() * 45 / 100;
    QVERIFY2(redNear(received, middle, reviewBoard.height() * 35 / 100), "the first mark");
    QVERIFY2(redNear(received, middle, reviewBoard.height() * 65 / 100), "the second mark");
    if (pastedUpload > 1) {
        // The copy sent to the student, with the first mark, still reached him.
        QTRY_COMPARE_WITH_TIMEOUT(controlsSeen(*student, QStringLiteral("[-1,151,20001,%1,").arg(upload(1))), 1,
                                  kWaitMs);
        QCOMPARE(pictureTop(board, upload(1)), -1);
    }
}

void TestClassHomework::markJustBeforeTheChoiceIsPasted_data()
{
    QTest::addColumn<bool>("held"); // the events arrive while the GUI thread is held
    QTest::newRow("release and click in one batch") << false;
    QTest::newRow("both arrive while the GUI thread is held") << true;
}

// The pen's release and the click on "贴到黑板备讲" are handled together,
// before the stroke's save is through: the pasted picture, and the one the
// students receive, still carry that stroke.
void TestClassHomework::markJustBeforeTheChoiceIsPasted()
{
    QFETCH(bool, held);
    ReviewClass c;
    QVERIFY(c.ready());
    QVERIFY(!c.showFirstPicture(QStringLiteral("/files/homework/20001-late.jpg")).isEmpty());
    StandInService &service = c.harness.service();
    TQSingleOnsiteData *record = c.review->findRecord(20001);
    SimStudent *student = c.students[0];
    TQDrawManager *board = c.window->drawManager();
    const int bottomBefore = board->getContentBottom();
    const QRect reviewBoard = c.review->boardRect();
    QVERIFY(c.mark(0.3));

    // The second stroke up to its last point; its release and the click
    // wait in the queue together.
    auto *touch = visibleQuickItem(c.page, QStringLiteral("onsiteHomeWorkDrawLayout"))
                      ->findChild<QQuickItem *>(QStringLiteral("touchView0"));
    QQuickItem *toggle = visibleQuickItem(c.page, QStringLiteral("homeworkPasteToggle"));
    QVERIFY(touch && toggle);
    const QPoint a = touch->mapToScene(QPointF(touch->width() * 0.2, touch->height() * 0.6)).toPoint();
    const QPoint b = touch->mapToScene(QPointF(touch->width() * 0.7, touch->height() * 0.7)).toPoint();
    QTest::mousePress(c.view, Qt::LeftButton, Qt::NoModifier, a);
    for (int i = 1; i <= 10; ++i) {
        const QPoint p = a + (b - a) * i / 10;
        QMouseEvent move(QEvent::MouseMove, p, c.view->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(c.view, &move);
    }
    QVERIFY(!record->isSelected);
    const QPoint centre = quickItemCentre(toggle);
    QQuickView *view = c.view;
    const auto post = [view](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        QCoreApplication::postEvent(view, new QMouseEvent(type, at, at, view->mapToGlobal(at), Qt::LeftButton, buttons,
                                                          Qt::NoModifier));
    };
    const auto releaseAndClick = [&] {
        post(QEvent::MouseButtonRelease, b, Qt::NoButton);
        post(QEvent::MouseButtonPress, centre, Qt::LeftButton);
        post(QEvent::MouseButtonRelease, centre, Qt::NoButton);
    };
    if (held) {
        // As the window system queues input while the GUI thread is busy.
        std::thread input(releaseAndClick);
        input.join();
    } else {
        releaseAndClick();
    }
    QTRY_VERIFY(record->isSelected);
    QTRY_COMPARE(record->paths.size(), 2);

    c.harness.answerDialogs(ModalAnswerer::PressSecond);
    QVERIFY(c.click("homeworkComplete"));
    QTRY_VERIFY_WITH_TIMEOUT(!c.context->m_pRunningOnsiteHomework, kWaitMs);
    QVERIFY(c.uploads() >= 1);
    // The last upload's address: the copy with both strokes.
    const QString pasted =
        service.keptAddresses(ApiPaths::kPushParticipantCourseScheduleBinaryRecord).value(c.uploads() - 1);
    QVERIFY(!pasted.isEmpty());
    const QImage received = pastedAsReceived(board, *student, pasted, bottomBefore);
    QCOMPARE(pictureTop(board, pasted), bottomBefore);
    QVERIFY(!saveTestPicture(received, QStringLiteral("class_homework_late_mark_%1").arg(held ? "held" : "batch"))
                 .isEmpty());
    const int middle = reviewBoard.width() * 45 / 100;
    QVERIFY2(redNear(received, middle, reviewBoard.height() * 35 / 100), "the first mark");
    QVERIFY2(redNear(received, middle, reviewBoard.height() * 65 / 100), "the mark just before the choice");
}

void TestClassHomework::sentIsSaidWhenTheUploadSucceeds_data()
{
    QTest::addColumn<int>("firstStatus");
    QTest::newRow("upload succeeds") << 200;
    QTest::newRow("upload fails") << 503;
}

// "发给学生" says the marked picture was sent only once its upload
// succeeded; a failed upload tells the teacher and the next click uploads
// again. Once sent, the same marks are refused as sent.
void TestClassHomework::sentIsSaidWhenTheUploadSucceeds()
{
    QFETCH(int, firstStatus);
    ReviewClass c;
    QVERIFY(c.ready());
    const QString original = c.showFirstPicture(QStringLiteral("/files/homework/20001-send.jpg"));
    QVERIFY(!original.isEmpty());
    QVERIFY(c.mark());
    SimStudent *student = c.students[0];
    StandInService &service = c.harness.service();
    const QString marked = c.url(QStringLiteral("/files/homework/20001-sent.jpg"));
    const QString reload = QStringLiteral("[-1,151,20001,%1,%2]").arg(marked).arg(c.review->homeworkId());
    service.setReply(ApiPaths::kPushParticipantCourseScheduleBinaryRecord, uploadReply(marked, 200, 200));
    if (firstStatus != 200)
        service.queueReply(ApiPaths::kPushParticipantCourseScheduleBinaryRecord, uploadReply(marked, firstStatus, 200));
    const QString sent = QStringLiteral("批改的图片已经发送给学生，学生将会收到提示");

    clearAllToasts();
    QVERIFY(c.click("homeworkSendToStudent"));
    // Nothing is called sent before the reply.
    QVERIFY(!allToastTexts().contains(sent));
    if (firstStatus != 200) {
        QTRY_VERIFY_WITH_TIMEOUT(allToastTexts().contains(QStringLiteral("批改的图片发送失败，请重新发送")), kWaitMs);
        QVERIFY(!allToastTexts().contains(sent));
        QCOMPARE(controlsSeen(*student, QStringLiteral("[-1,151,")), 0);
        clearAllToasts();
        QVERIFY(c.click("homeworkSendToStudent"));
        QVERIFY(!allToastTexts().contains(QStringLiteral("已发送，请勿重复发送")));
        QTRY_COMPARE_WITH_TIMEOUT(c.uploads(), 2, kWaitMs);
    }
    QTRY_VERIFY_WITH_TIMEOUT(allToastTexts().contains(sent), kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(controlsSeen(*student, reload), 1, kWaitMs);
    // The same marks again: refused, nothing uploaded.
    const int uploads = c.uploads();
    clearAllToasts();
    QVERIFY(c.click("homeworkSendToStudent"));
    QTRY_VERIFY(allToastTexts().contains(QStringLiteral("已发送，请勿重复发送")));
    QCOMPARE(c.uploads(), uploads);
    // Chosen for the handout with no new mark: the students are sent the
    // marked file that will be pasted.
    QVERIFY(c.click("homeworkPasteToggle"));
    QTRY_VERIFY_WITH_TIMEOUT(studentHoldsImage(*student, marked), kWaitMs);
    QVERIFY(!studentHoldsImage(*student, original));
}

// A marked picture sent just before the teacher ends the homework: its
// upload comes back after the end, and the student is still told to show
// the corrections.
void TestClassHomework::correctionSentJustBeforeTheEndReachesTheStudent()
{
    ReviewClass c;
    QVERIFY(c.ready());
    const QString original = c.showFirstPicture(QStringLiteral("/files/homework/20001-late.jpg"));
    QVERIFY(!original.isEmpty());
    QVERIFY(c.mark());
    const long homework = c.review->homeworkId();
    const QString marked = c.url(QStringLiteral("/files/homework/20001-late-marked.jpg"));
    c.harness.service().setReply(ApiPaths::kPushParticipantCourseScheduleBinaryRecord, uploadReply(marked, 200, 600));
    QVERIFY(c.click("homeworkSendToStudent"));
    c.harness.answerDialogs(ModalAnswerer::PressSecond);
    QVERIFY(c.click("homeworkComplete"));
    // Nothing chosen: the homework ends at once, before the reply.
    QVERIFY(!c.context->m_pRunningOnsiteHomework);
    QCOMPARE(controlsSeen(*c.students[0], QStringLiteral("[-1,151,")), 0);
    QTRY_COMPARE_WITH_TIMEOUT(
        controlsSeen(*c.students[0], QStringLiteral("[-1,151,20001,%1,%2]").arg(marked).arg(homework)), 1, kWaitMs);
}

void TestClassHomework::failedHomeworkDownloadIsTriedAgain_data()
{
    QTest::addColumn<QString>("failure"); // an HTTP status, or "html" for an error page served as the picture
    QTest::addColumn<int>("failures");    // -1: until the student sends the address again
    QTest::newRow("503 once: the retry brings it") << QStringLiteral("503") << 1;
    QTest::newRow("404 every time, sent again") << QStringLiteral("404") << -1;
    QTest::newRow("an error page, sent again") << QStringLiteral("html") << -1;
}

// Student 20001's picture is shown; student 20002's download fails. A
// passing failure is overcome by the download's own retries; a lasting one
// tells the teacher, his row shows no picture (never the one shown before)
// and his next notice of the same address downloads it again.
void TestClassHomework::failedHomeworkDownloadIsTriedAgain()
{
    QFETCH(QString, failure);
    QFETCH(int, failures);
    ReviewClass *shared = sharedReviewClass();
    QVERIFY(shared);
    ReviewClass &c = *shared;
    const QString first = c.sendPicture(0, QStringLiteral("/files/homework/20001-ok-%1.jpg").arg(failure));
    QVERIFY(c.pictureArrived(20001, first));
    QTRY_VERIFY(visibleQuickItem(c.page, QStringLiteral("onsiteHomeWorkDrawLayout")));

    const QString path = QStringLiteral("/files/homework/20002-%1.jpg").arg(failure);
    FlakyPicture flaky;
    flaky.install(c.harness.service(), path, failures, failureReply(failure));
    clearAllToasts();
    sendPhotoNotice(*c.students[1], 20002, c.url(path));
    QVERIFY(c.click(QStringLiteral("homeworkStudentRow20002").toLatin1().constData()));
    QTRY_COMPARE(c.review->currentStudentId(), 20002L);
    TQSingleOnsiteData *record = c.review->findRecord(20002);
    const QString name = QString::fromStdString(record->userName);
    if (failures < 0) {
        QTRY_VERIFY_WITH_TIMEOUT(allToastTexts().contains(QStringLiteral("%1的作业图片下载失败").arg(name)), 3 * kWaitMs);
        // Four tries in all, then no picture: the board is hidden, not left
        // with the picture of 20001.
        QVERIFY(*flaky.served >= 1 + TQBinaryDownloadManager::kStudentRetries);
        QVERIFY(record->images.empty() && record->currentImageUrl.empty());
        QTRY_VERIFY(!visibleQuickItem(c.page, QStringLiteral("onsiteHomeWorkDrawLayout")));
        QVERIFY(!saveTestPicture(grabQuickView(c.view), QStringLiteral("class_homework_download_failed_") + failure)
                     .isEmpty());
        // The paste toggle says he has handed in nothing.
        c.harness.answerDialogs(ModalAnswerer::PressFirst);
        QVERIFY(c.click("homeworkPasteToggle"));
        QCOMPARE(c.harness.dialogTexts().last(), QStringLiteral("|%1同学还没有提交作业|知道了").arg(name));
        // The same address again: downloaded again.
        flaky.heal();
        sendPhotoNotice(*c.students[1], 20002, c.url(path));
    }
    QVERIFY(c.pictureArrived(20002, c.url(path)));
    QCOMPARE(record->images[0]->size, QSize(800, 600));
    QTRY_VERIFY(visibleQuickItem(c.page, QStringLiteral("onsiteHomeWorkDrawLayout")));
    QTRY_COMPARE(record->backgroundElements.size(), 1);
    QCOMPARE(record->backgroundElements.first()->url, c.url(path));
}

void TestClassHomework::failedPhotoDownloadIsTriedAgain_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<int>("failures");
    QTest::newRow("500 once: the retry brings it") << QStringLiteral("500") << 1;
    QTest::newRow("404 every time, sent again") << QStringLiteral("404") << -1;
    QTest::newRow("an error page, sent again") << QStringLiteral("html") << -1;
}

// The awaited photo's download fails: a passing failure is overcome by the
// retries; a lasting one is no photo taken: the teacher is told,
// "贴到讲义区" says there is no photo and the photo stays open, and the
// student's next notice of the address downloads it again.
void TestClassHomework::failedPhotoDownloadIsTriedAgain()
{
    QFETCH(QString, failure);
    QFETCH(int, failures);
    PhotoClass *shared = sharedPhotoClass();
    QVERIFY(shared);
    PhotoClass &c = *shared;
    const QString path = QStringLiteral("/files/photo/20001-%1.jpg").arg(failure);
    const QString url = c.harness.service().baseUrl() + path;
    FlakyPicture flaky;
    flaky.install(c.harness.service(), path, failures, failureReply(failure));
    clearAllToasts();
    sendPhotoNotice(*c.student, PhotoClass::kStudent, url);
    if (failures < 0) {
        QTRY_VERIFY_WITH_TIMEOUT(allToastTexts().contains(QStringLiteral("学生的照片下载失败")), 3 * kWaitMs);
        QVERIFY(c.photo->images().empty());
        QVERIFY(c.photo->shownUrl().isEmpty());
        QVERIFY(c.harness.service().requestsTo(path).size() >= 1 + TQBinaryDownloadManager::kStudentRetries);
        // "贴到讲义区": no photo, says so, and the photo stays open.
        clearAllToasts();
        QVERIFY(clickShown(c.view, QStringLiteral("takePictureComplete")));
        QTRY_VERIFY(allToastTexts().contains(QStringLiteral("还没有照片可以贴到讲义区")));
        QCOMPARE(c.context->m_pRunningTakePicture, c.photo);
        QVERIFY(c.panel->isVisible());
        flaky.heal();
        sendPhotoNotice(*c.student, PhotoClass::kStudent, url);
    }
    QTRY_COMPARE_WITH_TIMEOUT(c.photo->shownUrl(), url, kWaitMs);
    QCOMPARE(c.photo->images()[0]->size, QSize(800, 600));
    QQuickItem *image = c.page->findChild<QQuickItem *>(QStringLiteral("takePictureImage"));
    QTRY_COMPARE(int(image->property("status").toInt()), 1); // Image.Ready
}

void TestClassHomework::pasteWaitingOnTheBoardIsKept_data()
{
    // What the second paste is: the review's chosen picture ("贴到黑板备讲",
    // then "结束答题"), or a student's photo ("贴到讲义区").
    QTest::addColumn<bool>("photo");
    QTest::newRow("review ended") << false;
    QTest::newRow("photo pasted") << true;
}

// A screenshot pasted to the handout waits to be placed when the teacher
// pastes a student's picture: the screenshot is placed where it stands,
// then the student's picture goes under the page's content and her view
// stays there. Both stay on her board, and every student receives them in
// that order with no restore after them that would take the second away.
void TestClassHomework::pasteWaitingOnTheBoardIsKept()
{
    QFETCH(bool, photo);
    std::unique_ptr<ReviewClass> review;
    std::unique_ptr<PhotoClass> photoClass;
    ClassHarness *harness = nullptr;
    TQLiveBroadCastActivity *window = nullptr;
    std::vector<SimStudent *> students;
    QString picture;
    if (photo) {
        photoClass = std::make_unique<PhotoClass>();
        QVERIFY(photoClass->ready());
        harness = &photoClass->harness;
        window = photoClass->window;
        students = {photoClass->student};
        const QString path = QStringLiteral("/files/photo/20001-kept.jpg");
        photoClass->sendPhoto(path, QSize(800, 600));
        picture = harness->service().baseUrl() + path;
        QTRY_COMPARE_WITH_TIMEOUT(photoClass->photo->shownUrl(), picture, kWaitMs);
    } else {
        review = std::make_unique<ReviewClass>();
        QVERIFY(review->ready());
        harness = &review->harness;
        window = review->window;
        students = review->students;
        picture = review->showFirstPicture(QStringLiteral("/files/homework/20001-kept.jpg"));
        QVERIFY(!picture.isEmpty());
    }
    TQDrawManager *board = window->drawManager();
    QQuickView *view = window->quickView();
    const QString screenshot = harness->service().baseUrl() + QStringLiteral("/files/board.png");
    QVERIFY(offerScreenshot(*harness, window, screenshot));
    const int bottomBefore = board->getContentBottom();

    if (photo) {
        QVERIFY(clickShown(view, QStringLiteral("takePictureComplete")));
        QTRY_VERIFY(!photoClass->context->m_pRunningTakePicture);
    } else {
        QVERIFY(review->click("homeworkPasteToggle"));
        harness->answerDialogs(ModalAnswerer::PressSecond);
        QVERIFY(review->click("homeworkComplete"));
        QTRY_VERIFY_WITH_TIMEOUT(!review->context->m_pRunningOnsiteHomework, kWaitMs);
    }

    // Her board: the screenshot placed, the picture under the content.
    QTRY_COMPARE_WITH_TIMEOUT(pictureTop(board, picture), bottomBefore, kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(board->queuedActionCount(), 0, kWaitMs);
    QVERIFY(board->currentTool() && board->currentTool()->type != kOfferedPaste);
    QVERIFY(pageHoldsPicture(board, screenshot));
    QCOMPARE(pictureTop(board, picture), bottomBefore);
    QCOMPARE(board->topOffset(), bottomBefore);

    // Each student: the screenshot, then the picture, then the scroll to
    // it; nothing restored after the picture.
    for (const SimStudent *student : students) {
        QStringList records;
        int pictureAt = -1;
        const auto scrolledAfterPicture = [&] {
            records = boardRecords(*student);
            pictureAt = lastRecordNaming(records, picture);
            for (int i = pictureAt + 1; pictureAt >= 0 && i < records.size(); ++i)
                if (records[i].section(QLatin1Char(','), 1, 1) == QLatin1String("5"))
                    return true;
            return false;
        };
        QVERIFY(SimStudent::waitUntil(scrolledAfterPicture, kWaitMs));
        const int screenshotAt = lastRecordNaming(records, screenshot);
        const QString after = records.mid(std::max(0, screenshotAt)).join(QLatin1Char('\n'));
        QVERIFY2(screenshotAt >= 0 && screenshotAt < pictureAt, qPrintable(after));
        QVERIFY2(!restoredAfter(records, pictureAt), qPrintable(after));
    }
}

QTEST_MAIN(TestClassHomework)
#include "tst_classhomework.moc"
