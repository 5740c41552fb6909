// The onsite homework in a running class, as the teacher runs it: "拍照答题"
// in the top menu opens the review for every student, a student's photo
// notice brings his picture onto the review board, the teacher marks it,
// turns it (after the question a mark brings), chooses it for the handout
// and ends the homework; the students hear of the start, of the turned
// picture and of the end, and the chosen pictures are stacked under the
// handout, or wait in the review while the page has no room. The photo
// answer: asked for on the student's card, shown, turned, pasted (or kept
// open on a full page), and the question before stopping it.
#include "ClassHarness.h"
#include "SimStudent.h"
#include "StudentPhotoSteps.h"
#include "TestPictures.h"
#include "ToastTexts.h"
#include "VisibleQuickItem.h"

#include "actions/drawing/TQDrawActionDrawImage.h"
#include "modules/live/bean/CParticipantBean.h"
#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/bean/TQDataModelBean.h"
#include "modules/live/broadcast/TQLiveBroadCastActivity.h"
#include "modules/live/broadcast/TQLiveBroadCastContext.h"
#include "modules/live/broadcast/tempView.h"
#include "modules/live/draws/TQDrawDataSourceInterface.h"
#include "modules/live/draws/TQDrawManager.h"
#include "modules/live/draws/TQDrawingElement.h"
#include "modules/live/exercises/onsitehomework/TQHomeworkImage.h"
#include "modules/live/exercises/onsitehomework/TQOnsiteHomeworkLayout.h"
#include "modules/live/exercises/onsitehomework/TQSingleOnsiteData.h"
#include "modules/live/popover/TQLivePopoverManager.h"
#include "modules/live/popover/TQStudentControlDialog.h"
#include "modules/live/takepicture/TQTakePictureLayout.h"
#include "platform/http/ApiPaths.h"

#include <QBuffer>
#include <QPainter>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWidget>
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

} // namespace

class TestClassHomework : public QObject
{
    Q_OBJECT

private slots:
    void reviewAsTheTeacherRunsIt();
    void endingPastesUnderTheContent_data();
    void endingPastesUnderTheContent();
    void photoAnswerAsTheTeacherRunsIt();
    void stoppingThePhoto_data();
    void stoppingThePhoto();
};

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
    QCOMPARE(record->rotationCount, 1);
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

QTEST_MAIN(TestClassHomework)
#include "tst_classhomework.moc"
