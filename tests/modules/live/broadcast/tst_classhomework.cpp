// The onsite homework in a running class, as the teacher runs it: "拍照答题"
// in the top menu opens the review for every student, a student's photo
// notice brings his picture onto the review board, the teacher marks it,
// chooses it for the handout and ends the homework; the students hear of
// the start and the end and the picture lands under the handout.
#include "ClassHarness.h"
#include "SimStudent.h"
#include "TestPictures.h"
#include "VisibleQuickItem.h"

#include "actions/drawing/TQDrawActionDrawImage.h"
#include "modules/live/bean/CParticipantBean.h"
#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/bean/TQDataModelBean.h"
#include "modules/live/broadcast/TQLiveBroadCastActivity.h"
#include "modules/live/broadcast/TQLiveBroadCastContext.h"
#include "modules/live/broadcast/tempView.h"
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

// The student's notice of his photo, as his client sends it.
void sendPhotoNotice(SimStudent &student, qint64 uid, const QString &url)
{
    TQDrawActionDrawImage image;
    image.width = 900;
    image.height = 1200;
    image.ownerUserId = int(uid);
    image.url = url.toStdString();
    std::string text;
    image.toString(text);
    student.sendEnvelope(QString::fromStdString(text), 0);
}

int controlsSeen(const SimStudent &student, const QString &head)
{
    int n = 0;
    for (const SimStudent::Envelope &e : student.envelopes())
        n += e.tqMsg.startsWith(head) ? 1 : 0;
    return n;
}

// Clicks the student's video tile once the list shows it; false when none came.
bool clickStudentTile(QQuickView *view, int userId)
{
    QQuickItem *tile = nullptr;
    const auto find = [&] {
        QList<QQuickItem *> todo{view->rootObject()};
        while (!todo.isEmpty()) {
            QQuickItem *item = todo.takeFirst();
            if (item->objectName() == QLatin1String("studentVideo") && item->isVisible()
                && item->property("userID").toInt() == userId) {
                tile = item;
                return true;
            }
            todo << item->childItems();
        }
        return false;
    };
    if (!QTest::qWaitFor(find, kWaitMs))
        return false;
    QSignalSpy frame(view, &QQuickWindow::afterRendering);
    view->update();
    frame.wait(2000);
    find();
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, quickItemCentre(tile));
    return true;
}

} // namespace

class TestClassHomework : public QObject
{
    Q_OBJECT

private slots:
    void reviewAsTheTeacherRunsIt();
    void photoAnswerAsTheTeacherRunsIt();
};

void TestClassHomework::reviewAsTheTeacherRunsIt()
{
    ClassHarness harness;
    TQLiveBroadCastActivity *window = harness.openTeaching();
    QVERIFY(window);
    SimStudent *student = harness.addStudent(20001);
    QVERIFY(student);
    CourseDetailBean *course = TQDataModelBean::m_pOngoingCourse;
    QTRY_VERIFY_WITH_TIMEOUT(course->getParticipant(20001) && course->getParticipant(20001)->mClassJoinedInData,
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
    const QPoint a = touch->mapToScene(QPointF(touch->width() * 0.2, touch->height() * 0.3)).toPoint();
    const QPoint b = touch->mapToScene(QPointF(touch->width() * 0.7, touch->height() * 0.4)).toPoint();
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, a);
    for (int i = 1; i <= 10; ++i) {
        const QPoint p = a + (b - a) * i / 10;
        QMouseEvent move(QEvent::MouseMove, p, view->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &move);
    }
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, b);
    QTRY_COMPARE(review->findRecord(20001)->paths.size(), 1);
    QCOMPARE(course->getDrawingActionCount(), actionsBefore);
    QVERIFY(!saveTestPicture(grabQuickView(view), QStringLiteral("class_homework_review")).isEmpty());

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
    // The marked picture (or the photo) lies under what the page held.
    QTRY_VERIFY_WITH_TIMEOUT(window->drawManager()->getContentBottom() > bottomBefore, kWaitMs);
}

void TestClassHomework::photoAnswerAsTheTeacherRunsIt()
{
    ClassHarness harness;
    TQLiveBroadCastActivity *window = harness.openTeaching();
    QVERIFY(window);
    SimStudent *student = harness.addStudent(20001);
    QVERIFY(student);
    TQLiveBroadCastContext *context = window->context();
    QQuickView *view = window->quickView();
    QQuickItem *page = view->rootObject();

    // "学生拍照" on the student's card.
    QVERIFY(clickStudentTile(view, 20001));
    QPointer<TQStudentControlDialog> card = context->m_pPopoverManager->studentDialog();
    QVERIFY(card);
    QTRY_VERIFY(card->isVisible());
    auto *cardPanel = card->findChild<QQuickWidget *>();
    QQuickItem *takePhoto = cardPanel->rootObject()->findChild<QQuickItem *>(QStringLiteral("takePhoto"));
    QVERIFY(takePhoto);
    QTest::mouseClick(cardPanel, Qt::LeftButton, Qt::NoModifier, quickItemCentre(takePhoto));
    // The card stays until its "×".
    QQuickItem *close = cardPanel->rootObject()->findChild<QQuickItem *>(QStringLiteral("closeButton"));
    QVERIFY(close);
    QTest::mouseClick(cardPanel, Qt::LeftButton, Qt::NoModifier, quickItemCentre(close));
    QTRY_VERIFY(card.isNull());
    TQTakePictureLayout *photo = context->m_pRunningTakePicture;
    QVERIFY(photo);
    QCOMPARE(photo->awaitedUserId(), QStringLiteral("20001"));
    QQuickItem *panel = page->findChild<QQuickItem *>(QStringLiteral("takePictureLayout"));
    QTRY_VERIFY(panel->isVisible());

    // His photo arrives and is shown.
    const QString path = QStringLiteral("/files/photo/20001-1.jpg");
    harness.service().setReply(path, StandInService::Reply::raw(photoJpeg(QSize(1200, 900)), 200, "image/jpeg"));
    sendPhotoNotice(*student, 20001, harness.service().baseUrl() + path);
    QQuickItem *image = page->findChild<QQuickItem *>(QStringLiteral("takePictureImage"));
    QTRY_VERIFY_WITH_TIMEOUT(!image->property("source").toString().isEmpty(), kWaitMs);
    QTRY_COMPARE(int(image->property("status").toInt()), 1); // Image.Ready

    // "旋转": the turned copy goes up; its address comes back from the service.
    const QString turnedUrl = harness.service().baseUrl() + QStringLiteral("/files/photo/20001-1-90.jpg");
    harness.service().setReply(ApiPaths::kPushParticipantCourseScheduleBinaryRecord,
                               StandInService::Reply::ok(QJsonObject{{"file_url", turnedUrl}}));
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier,
                      quickItemCentre(visibleQuickItem(page, QStringLiteral("takePictureRotate"))));
    QCOMPARE(photo->turnIndex(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(QString::fromStdString(photo->images()[1]->url), turnedUrl, kWaitMs);
    QVERIFY(!saveTestPicture(grabQuickView(view), QStringLiteral("class_photo_answer")).isEmpty());

    // "贴到讲义区": under the content; the photo ends.
    const int bottomBefore = window->drawManager()->getContentBottom();
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier,
                      quickItemCentre(visibleQuickItem(page, QStringLiteral("takePictureComplete"))));
    QVERIFY(!context->m_pRunningTakePicture);
    QTRY_VERIFY(!panel->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(window->drawManager()->getContentBottom() > bottomBefore, kWaitMs);
}

QTEST_MAIN(TestClassHomework)
#include "tst_classhomework.moc"
