// The onsite homework review as the teacher uses it: the panel's QML in a
// real view over the review layout, its board a second draw manager, the
// students' pictures downloaded from a real HTTP server.
#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/bean/MaterialDetailBean.h"
#include "modules/live/bean/TQDataModelBean.h"
#include "modules/live/broadcast/TQLiveBroadCastContext.h"
#include "modules/live/draws/TQDrawManager.h"
#include "modules/live/draws/TQDrawTouchView.h"
#include "modules/live/draws/TQDrawingElement.h"
#include "modules/live/draws/TQPath.h"
#include "modules/live/exercises/onsitehomework/TQHomeworkImage.h"
#include "modules/live/exercises/onsitehomework/TQOnsiteHomeWorkDrawDataSourceInterface.h"
#include "modules/live/exercises/onsitehomework/TQOnsiteHomeworkInterface.h"
#include "modules/live/exercises/onsitehomework/TQOnsiteHomeworkLayout.h"
#include "modules/live/exercises/onsitehomework/TQSingleOnsiteData.h"
#include "modules/login/LoginManager.h"
#include "utils/network/CFileDownloader.h"
#include "utils/network/CStudentFileCache.h"
#include "utils/storage/FileUtils.h"
#include "QmlScene.h"
#include "QmlTypes.h"
#include "StandInService.h"
#include "TestPictures.h"
#include "TestProxy.h"
#include "TlsTestServer.h"

#include <QBuffer>
#include <QImageReader>
#include <QNetworkProxy>
#include <QSet>
#include <QPainter>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickView>
#include <QScopeGuard>
#include <QtTest>

#include <cstdio>
#include <memory>

namespace {

// What the review asks of the class, noted instead of done.
class RecordingCallbacks : public TQOnsiteHomeworkInterface
{
public:
    void confirmCompleteHomework(QVector<TQHomeworkImage *> &selected) override
    {
        calls << QStringLiteral("confirm %1").arg(selected.size());
    }
    void completeOnSiteHomework(QVector<TQHomeworkImage *> &selected) override
    {
        QStringList urls;
        for (const TQHomeworkImage *image : selected)
            urls << QString::fromStdString(image->url);
        calls << QStringLiteral("complete %1").arg(urls.join(','));
    }
    void uploadHomeworkImage(std::string localFile, long userId, int, long homeworkId, bool silent) override
    {
        uploads << QString::fromStdString(localFile);
        calls << QStringLiteral("upload %1 %2 %3").arg(userId).arg(homeworkId).arg(silent);
    }
    void sendHomeworkImageToStudents(std::string url, int n) override
    {
        calls << QStringLiteral("send %1 %2").arg(QString::fromStdString(url)).arg(n);
    }
    void showHomeworkMessage(std::string text, int type, int) override
    {
        calls << QStringLiteral("message %1 %2").arg(QString::fromStdString(text)).arg(type);
    }
    void notifyHomeworkNotSubmitted(std::string name) override
    {
        calls << QStringLiteral("not submitted %1").arg(QString::fromStdString(name));
    }
    void notifyStudentNotOnline(std::string name) override
    {
        calls << QStringLiteral("not online %1").arg(QString::fromStdString(name));
    }
    void confirmRotateCritiqued(std::string name) override
    {
        calls << QStringLiteral("confirm rotate %1").arg(QString::fromStdString(name));
    }
    void refreshStudentVideoList() override { calls << QStringLiteral("refresh"); }

    QStringList calls;
    QStringList uploads;
};

// A picture with a pattern that shows which way up it is: a blue band on
// the top edge and a green square in the top-left corner.
QByteArray pictureBytes(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor("#f4f1e8"));
    QPainter painter(&image);
    painter.fillRect(QRect(0, 0, size.width(), size.height() / 10), QColor("#2a5bd7"));
    painter.fillRect(QRect(0, 0, size.width() / 5, size.width() / 5), QColor("#2c9c48"));
    painter.setPen(QPen(QColor("#333333"), 3));
    for (int y = size.height() / 5; y < size.height(); y += size.height() / 12)
        painter.drawLine(size.width() / 10, y, size.width() * 9 / 10, y);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

constexpr long kHomework = 4242;

// The review's panel in a shown view, over a class context with this
// review running, pictures served by a stand-in service.
class ReviewScene
{
public:
    ReviewScene()
        : layout(nullptr, &context)
        , source(nullptr, &context)
    {
        // The board draws only inside a class: one with a blank handout.
        auto *material = new MaterialDetailBean;
        material->materialId = 501;
        material->initWithBlankPages();
        material->changeOngoingPage(0);
        course.course_materials << material;
        course.m_pOngoingMaterial = material;
        TQDataModelBean::m_pOngoingCourse = &course;
        registerClassQmlTypes();
        LoginManager::saveLoginInfo(QJsonObject{{"accountDetails", QJsonObject{{"user_id", "10001"}}}});
        service.listen();
        view.rootContext()->setContextProperty(QStringLiteral("onsiteHomeworkLayout"), &layout);
        view.rootContext()->setContextProperty(QStringLiteral("normalTextHeight"), 12);
        view.resize(1100, 760);
        loaded = loadQmlScene(view, "import QtQuick 2.12\n"
                                    "import \"qrc:/Qml/Panel\"\n"
                                    "Item {\n"
                                    "    width: 1100; height: 760\n"
                                    "    OnsiteHomework { objectName: \"onsiteHomeWork\" }\n"
                                    "}\n");
        if (!loaded)
            return;
        view.show();
        exposed = QTest::qWaitForWindowExposed(&view);
        layout.setQmlRoot(view.rootObject());
        // The start sequence of the class.
        context.m_pRunningOnsiteHomework = &layout;
        layout.showOnsiteHomework(true);
        layout.initWithRect(QRect(0, 0, 500, 700), &callbacks, kHomework, &source, QSize(500, 700));
    }
    ~ReviewScene()
    {
        context.m_pRunningOnsiteHomework = nullptr;
        TQDataModelBean::m_pOngoingCourse = nullptr;
    }

    bool ready() const { return loaded && exposed && layout.boardController(); }

    // Serves a picture at a fresh address and returns the address.
    QString serve(const QString &name, QSize size)
    {
        const QString path = QStringLiteral("/files/homework/%1.png").arg(name);
        service.setReply(path, StandInService::Reply::raw(pictureBytes(size), 200, "image/png"));
        const QString url = service.baseUrl() + path;
        QFile::remove(FileUtils::getResourceFileFromUrl(url));
        QFile::remove(CStudentFileCache::filePath(url));
        return url;
    }

    // By the visual tree: a list's rows are its items, not its QObject children.
    template <class T = QQuickItem>
    T *item(const QString &name) const
    {
        QList<QQuickItem *> todo{view.rootObject()};
        while (!todo.isEmpty()) {
            QQuickItem *candidate = todo.takeFirst();
            if (candidate->objectName() == name)
                if (auto *found = dynamic_cast<T *>(candidate))
                    return found;
            todo << candidate->childItems();
        }
        return nullptr;
    }

    QPoint centreOf(const QQuickItem *item) const
    {
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    }

    void click(const QString &name)
    {
        // A list's rows come with its next layout.
        QQuickItem *target = nullptr;
        (void)QTest::qWaitFor([&] { return (target = item(name)) && target->isVisible(); }, 3000);
        QVERIFY2(target && target->isVisible(), qPrintable(name));
        QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, centreOf(target));
    }

    // A stroke across the board from `from` to `to`, board coordinates.
    void stroke(QPoint from, QPoint to)
    {
        auto *touch = item<TQDrawTouchView>(QStringLiteral("touchView0"));
        const QPoint a = touch->mapToScene(from).toPoint();
        const QPoint b = touch->mapToScene(to).toPoint();
        QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, a);
        for (int i = 1; i <= 10; ++i) {
            QMouseEvent move(QEvent::MouseMove, a + (b - a) * i / 10, view.mapToGlobal(a + (b - a) * i / 10),
                             Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(&view, &move);
        }
        QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, b);
        drain();
    }

    void drain()
    {
        do
            QCoreApplication::sendPostedEvents();
        while (layout.boardController()->queuedActionCount() > 0);
        QCoreApplication::sendPostedEvents();
    }

    // Waits until the student's picture arrived and, when shown, is on the board.
    // A hand-in is examined on the loader's thread, in its sender's turn.
    bool pictureArrived(long userId)
    {
        return QTest::qWaitFor(
            [&] {
                const TQSingleOnsiteData *record = layout.findRecord(userId);
                return record && !record->currentImageUrl.empty();
            },
            60000);
    }

    CourseDetailBean course{QJsonObject()};
    StandInService service;
    TQLiveBroadCastContext context;
    TQOnsiteHomeworkLayout layout;
    TQOnsiteHomeWorkDrawDataSourceInterface source;
    RecordingCallbacks callbacks;
    QQuickView view;
    bool loaded = false;
    bool exposed = false;
};

} // namespace

class TestHomeworkReview : public QObject
{
    Q_OBJECT

private slots:
    void firstNoticeShowsStudentOnBoard();
    void marksStayWithTheirStudent();
    void eraserClearsMarksAndPasteMark();
    void pasteDotFollowsTheShownStudent();
    void studentWithoutPicture();
    void endingCountsSelectedPictures();
    void minimisedBar();
    void turnsAreMadeOnceAndUploadedEachTime();
    void failedTurnKeepsThePicture();
    void markedPictureGrowsBelowThePicture();
    void markedCopyNeedsItsPicture_data();
    void markedCopyNeedsItsPicture();
    void proxyAskingForAPasswordIsSaid();
};

void TestHomeworkReview::firstNoticeShowsStudentOnBoard()
{
    ReviewScene s;
    QVERIFY(s.ready());
    QVERIFY(s.item(QStringLiteral("onsiteHomeWork"))->isVisible());
    const QRect board = s.layout.boardRect();
    QVERIFY(board.width() > 300 && board.height() > 200);
    QVERIFY(s.item(QStringLiteral("onsiteHomeworkStudentList"))->isVisible());

    s.layout.addSingleHomework(20001, "李明");
    s.layout.addSingleHomework(20002, "张华");
    const QString wide = s.serve(QStringLiteral("wide"), QSize(board.width() * 2, board.height()));
    QSignalSpy rows(&s.layout, &TQOnsiteHomeworkLayout::setCurrentStudentOnsiteHomework_signal);
    s.layout.homeworkSubmitted(20001, "李明", wide.toStdString());
    s.layout.homeworkSubmitted(20001, "李明", wide.toStdString());
    QVERIFY(s.pictureArrived(20001));
    // One download; the panel showed the first student at once.
    QCOMPARE(s.service.requestsTo(QStringLiteral("/files/homework/wide.png")).size(), 1);
    QCOMPARE(s.layout.currentStudentId(), 20001L);
    QTRY_VERIFY(s.item(QStringLiteral("homeworkStudentRow20001")));
    QVERIFY(!s.item(QStringLiteral("homeworkStudentRow20002")));
    QTRY_VERIFY(s.item(QStringLiteral("onsiteHomeWorkDrawLayout"))->isVisible());
    s.drain();

    // The red pen went on the board with the first picture.
    QVERIFY(s.layout.penChosen());
    QCOMPARE(s.layout.boardController()->brush(), TQBrushStyle(1, 102, 3, 0));
    // A picture wider than the board fills its width, on the board's own
    // canvas.
    const TQSingleOnsiteData *record = s.layout.findRecord(20001);
    QVERIFY(record->isHaveToSee);
    QCOMPARE(record->images.size(), size_t(4));
    QCOMPARE(record->backgroundElements.size(), 1);
    const TQDrawingElement *element = record->backgroundElements.first();
    QCOMPARE(QRect(element->x, element->y, element->width, element->height),
             QRect(0, 0, board.width(), board.height() / 2));
    QCOMPARE(element->canvasWidth, board.width());

    // A tall picture fills the board's height, centred across: all of it
    // is seen without scrolling.
    const QString tall = s.serve(QStringLiteral("tall"), QSize(500, 1000));
    s.layout.homeworkSubmitted(20002, "张华", tall.toStdString());
    QVERIFY(s.pictureArrived(20002));
    s.click(QStringLiteral("homeworkStudentRow20002"));
    QCOMPARE(s.layout.currentStudentId(), 20002L);
    const TQDrawingElement *tallElement = s.layout.findRecord(20002)->backgroundElements.first();
    const int tallWidth = board.height() / 2;
    QCOMPARE(QRect(tallElement->x, tallElement->y, tallElement->width, tallElement->height),
             QRect((board.width() - tallWidth) / 2, 0, tallWidth, board.height()));
    QCOMPARE(tallElement->canvasWidth, board.width());
}

void TestHomeworkReview::marksStayWithTheirStudent()
{
    ReviewScene s;
    QVERIFY(s.ready());
    const QRect board = s.layout.boardRect();
    s.layout.homeworkSubmitted(20001, "李明", s.serve("a", QSize(900, 1200)).toStdString());
    QVERIFY(s.pictureArrived(20001));
    s.layout.homeworkSubmitted(20002, "张华", s.serve("b", QSize(900, 1200)).toStdString());
    QVERIFY(s.pictureArrived(20002));
    QCOMPARE(s.layout.currentStudentId(), 20001L);
    s.drain();

    s.stroke(QPoint(board.width() / 4, board.height() / 3), QPoint(board.width() * 3 / 4, board.height() / 2));
    TQSingleOnsiteData *a = s.layout.findRecord(20001);
    QTRY_COMPARE(a->paths.size(), 1);
    QVERIFY(a->drawingActionCount > 0);
    QVERIFY(a->touchedSinceSave);

    const QImage marked = grabQuickView(&s.view);
    QVERIFY(!saveTestPicture(marked, QStringLiteral("homework_review_marked")).isEmpty());
    // The red mark is on the screen, over the picture.
    auto *touch = s.item<TQDrawTouchView>(QStringLiteral("touchView0"));
    const QPoint mid = touch->mapToScene(QPointF(board.width() / 2, board.height() * 5 / 12)).toPoint();
    const qreal ratio = marked.width() / qreal(s.view.width());
    int red = 0;
    for (int dy = -6; dy <= 6; ++dy) {
        const QColor c = marked.pixelColor(mid.x() * ratio, (mid.y() + dy) * ratio);
        red += c.red() > 180 && c.green() < 90 && c.blue() < 90 ? 1 : 0;
    }
    QVERIFY(red > 0);

    // The other student's board is clean; back to the first, his mark is back.
    s.click(QStringLiteral("homeworkStudentRow20002"));
    s.drain();
    QCOMPARE(s.source.getPagePaths()->size(), 0);
    s.click(QStringLiteral("homeworkStudentRow20001"));
    s.drain();
    QCOMPARE(s.source.getPagePaths()->size(), 1);
    QCOMPARE(s.source.getPagePaths()->first(), a->paths.first());

    // The blue pen draws blue.
    s.click(QStringLiteral("homeworkBluePen"));
    QCOMPARE(s.layout.boardController()->brush(), TQBrushStyle(1, 104, 3, 0));
    s.stroke(QPoint(board.width() / 4, board.height() * 2 / 3), QPoint(board.width() * 3 / 4, board.height() * 2 / 3));
    QTRY_COMPARE(a->paths.size(), 2);
    QCOMPARE(a->paths.last()->brush.colour, 104);
}

void TestHomeworkReview::eraserClearsMarksAndPasteMark()
{
    ReviewScene s;
    QVERIFY(s.ready());
    const QRect board = s.layout.boardRect();
    s.layout.homeworkSubmitted(20001, "李明", s.serve("e", QSize(900, 1200)).toStdString());
    QVERIFY(s.pictureArrived(20001));
    s.drain();
    TQSingleOnsiteData *a = s.layout.findRecord(20001);

    // Marked for pasting without marks: the picture goes to the students at once.
    s.click(QStringLiteral("homeworkPasteToggle"));
    QVERIFY(a->isSelected);
    QVERIFY(s.callbacks.calls.contains(QStringLiteral("send %1 1").arg(QString::fromStdString(a->currentImageUrl))));
    QTRY_COMPARE(s.view.rootObject()->findChild<QObject *>("onsiteHomeWork")->property("currentSelected").toBool(),
                 true);

    const QPoint from(board.width() / 4, board.height() / 2);
    const QPoint to(board.width() * 3 / 4, board.height() / 2);
    s.stroke(from, to);
    QTRY_COMPARE(a->paths.size(), 1);
    // Drawing took the paste mark away, in the panel too.
    QVERIFY(!a->isSelected);
    QTRY_COMPARE(s.view.rootObject()->findChild<QObject *>("onsiteHomeWork")->property("currentSelected").toBool(),
                 false);

    s.click(QStringLiteral("homeworkEraser"));
    QCOMPARE(s.layout.boardController()->brush(), TQBrushStyle(1, 100, 41, 0));
    s.stroke(from, to);
    QTRY_VERIFY(a->paths.size() >= 2);
    QCOMPARE(a->paths.last()->brush.colour, 100);
    QVERIFY(!a->isSelected);
}

void TestHomeworkReview::pasteDotFollowsTheShownStudent()
{
    ReviewScene s;
    QVERIFY(s.ready());
    const auto dotFilled = [&s] {
        return s.item(QStringLiteral("homeworkPasteDot"))->property("color").value<QColor>() != QColor(Qt::white);
    };
    s.layout.addSingleHomework(20001, "李明");
    s.layout.addSingleHomework(20002, "张华");
    s.layout.homeworkSubmitted(20001, "李明", s.serve(QStringLiteral("dot1"), QSize(800, 600)).toStdString());
    QVERIFY(s.pictureArrived(20001));
    QCOMPARE(s.layout.currentStudentId(), 20001L);
    s.click(QStringLiteral("homeworkPasteToggle"));
    QVERIFY(s.layout.findRecord(20001)->isSelected);
    QVERIFY(dotFilled());

    // Another student's picture arrives: the shown student's dot stays.
    s.layout.homeworkSubmitted(20002, "张华", s.serve(QStringLiteral("dot2"), QSize(800, 600)).toStdString());
    QVERIFY(s.pictureArrived(20002));
    QTRY_VERIFY(s.item(QStringLiteral("homeworkStudentRow20002")));
    QCOMPARE(s.layout.currentStudentId(), 20001L);
    QVERIFY(dotFilled());
    QVERIFY(!saveTestPicture(grabQuickView(&s.view), QStringLiteral("homework_dot_kept")).isEmpty());

    // Each student's row shows his own mark.
    s.click(QStringLiteral("homeworkStudentRow20002"));
    QCOMPARE(s.layout.currentStudentId(), 20002L);
    QVERIFY(!dotFilled());
    s.click(QStringLiteral("homeworkStudentRow20001"));
    QCOMPARE(s.layout.currentStudentId(), 20001L);
    QVERIFY(dotFilled());
}

void TestHomeworkReview::studentWithoutPicture()
{
    ReviewScene s;
    QVERIFY(s.ready());
    s.layout.addSingleHomework(20003, "王芳");
    QSignalSpy texts(&s.layout, &TQOnsiteHomeworkLayout::setBackgroundText_signal);
    QSignalSpy visible(&s.layout, &TQOnsiteHomeworkLayout::setUserImageVisible_signal);
    QVERIFY(s.layout.selectStudentHomework(20003, "王芳"));
    QCOMPARE(texts.size(), 2);
    QCOMPARE(texts.at(0).at(0).toString(), QStringLiteral("王芳 的作业正在下载中"));
    QCOMPARE(texts.at(1).at(0).toString(), QStringLiteral("王芳 的作业还没提交"));
    QCOMPARE(visible.size(), 1);
    QCOMPARE(visible.at(0).at(0).toBool(), false);
    QVERIFY(!s.item(QStringLiteral("onsiteHomeWorkDrawLayout"))->isVisible());
    // Showing the shown student again does nothing.
    QVERIFY(s.layout.selectStudentHomework(20003, "王芳"));
    QCOMPARE(texts.size(), 2);

    // The tools on a student without a picture tell the teacher so.
    for (const char *control : {"homeworkPasteToggle", "homeworkRotate", "homeworkSendToStudent"})
        s.click(QLatin1String(control));
    QCOMPARE(s.callbacks.calls.filter(QStringLiteral("not submitted 王芳")).size(), 3);
    QVERIFY(!s.layout.findRecord(20003)->isSelected);

    // A student without a record is not online; the shown one stays.
    QVERIFY(!s.layout.selectStudentHomework(20009, "赵强"));
    QVERIFY(s.callbacks.calls.contains(QStringLiteral("not online 赵强")));
    QCOMPARE(s.layout.currentStudentId(), 20003L);
}

void TestHomeworkReview::endingCountsSelectedPictures()
{
    ReviewScene s;
    QVERIFY(s.ready());
    s.layout.addSingleHomework(20001, "李明");
    s.click(QStringLiteral("homeworkComplete"));
    QCOMPARE(s.callbacks.calls.last(), QStringLiteral("confirm 0"));

    const QString url = s.serve("end", QSize(800, 600));
    s.layout.homeworkSubmitted(20001, "李明", url.toStdString());
    QVERIFY(s.pictureArrived(20001));
    s.click(QStringLiteral("homeworkPasteToggle"));
    s.click(QStringLiteral("homeworkComplete"));
    QCOMPARE(s.callbacks.calls.last(), QStringLiteral("confirm 1"));

    // The class ends it: the selected picture goes to the paste, the records go.
    s.layout.completeHomeworkImmediate();
    QCOMPARE(s.callbacks.calls.last(), QStringLiteral("complete %1").arg(url));
    QVERIFY(s.layout.students().isEmpty());
    s.layout.showOnsiteHomework(false);
    QVERIFY(!s.context.m_pRunningOnsiteHomework);
    QVERIFY(!s.item(QStringLiteral("onsiteHomeWork"))->isVisible());

    // A new homework starts empty, on the same board with the last pen.
    TQDrawManager *board = s.layout.boardController();
    s.context.m_pRunningOnsiteHomework = &s.layout;
    s.layout.showOnsiteHomework(true);
    s.layout.initWithRect(QRect(), &s.callbacks, kHomework + 1, &s.source, QSize());
    QCOMPARE(s.layout.boardController(), board);
    QCOMPARE(board->brush(), TQBrushStyle(1, 102, 3, 0));
    QCOMPARE(s.layout.homeworkId(), kHomework + 1);
    QVERIFY(s.layout.students().isEmpty());
    QTRY_VERIFY(!s.item(QStringLiteral("homeworkStudentRow20001")));
}

void TestHomeworkReview::minimisedBar()
{
    ReviewScene s;
    QVERIFY(s.ready());
    s.click(QStringLiteral("homeworkMinimise"));
    QVERIFY(s.layout.minimised());
    QVERIFY(!s.item(QStringLiteral("onsiteHomeworkCover"))->isVisible());
    s.click(QStringLiteral("onsiteHomeworkMinBar"));
    QVERIFY(!s.layout.minimised());
    QVERIFY(s.item(QStringLiteral("onsiteHomeworkCover"))->isVisible());
}

void TestHomeworkReview::turnsAreMadeOnceAndUploadedEachTime()
{
    ReviewScene s;
    QVERIFY(s.ready());
    s.layout.homeworkSubmitted(20001, "李明", s.serve("big", QSize(3000, 4000)).toStdString());
    QVERIFY(s.pictureArrived(20001));
    QCOMPARE(s.layout.currentStudentId(), 20001L);
    TQSingleOnsiteData *a = s.layout.findRecord(20001);
    const QString original = QString::fromStdString(a->images[0]->localFile);
    QCOMPARE(a->images[0]->size, QSize(3000, 4000));

    // One turn: a quarter turn counter-clockwise, capped at 2048 a side,
    // made off the GUI thread; a click meanwhile waits for it.
    s.click(QStringLiteral("homeworkRotate"));
    s.click(QStringLiteral("homeworkRotate"));
    // A 12 MP turn under a sanitizer on a busy machine takes seconds.
    QTRY_COMPARE_WITH_TIMEOUT(a->rotationCount, 1, 60000);
    QCOMPARE(s.callbacks.uploads.size(), 1);
    const QString turned = s.callbacks.uploads.at(0);
    QCOMPARE(QImageReader(turned).size(), QSize(2048, 1536));
    QCOMPARE(a->images[1]->size, QSize(2048, 1536));
    QVERIFY(s.callbacks.calls.contains(QStringLiteral("upload 20001 %1 0").arg(kHomework)));
    const QImage picture(turned);
    // The blue band along the top edge now runs down the left edge.
    const QColor left = picture.pixelColor(10, picture.height() / 2);
    QVERIFY2(left.blue() > 150 && left.red() < 120, qPrintable(left.name()));
    QVERIFY(!saveTestPicture(picture.scaledToWidth(512), QStringLiteral("homework_turned_once")).isEmpty());

    // Its upload came back: the version has its address and is on the board.
    const QString turnedUrl = s.service.baseUrl() + QStringLiteral("/files/homework/big-90.jpg");
    s.layout.binaryUploaded(turned, turnedUrl);
    QCOMPARE(QString::fromStdString(a->images[1]->url), turnedUrl);
    QVERIFY(!CFileDownloader::getDownloadedFile(turnedUrl).isEmpty());
    QCOMPARE(a->backgroundElements.first()->url, turnedUrl);

    // Four turns in all: three new files, the fourth is the original again,
    // and every turn was uploaded.
    for (int turn : {2, 3, 0}) {
        s.click(QStringLiteral("homeworkRotate"));
        QTRY_COMPARE_WITH_TIMEOUT(a->rotationCount, turn, 60000);
    }
    QCOMPARE(s.callbacks.uploads.size(), 4);
    QCOMPARE(s.callbacks.uploads.at(3), original);
    QCOMPARE(QSet<QString>(s.callbacks.uploads.begin(), s.callbacks.uploads.end()).size(), 4);
    // A fifth turn reuses the 90 degree version made at first.
    s.click(QStringLiteral("homeworkRotate"));
    QCOMPARE(QString::fromStdString(a->images[1]->localFile), CFileDownloader::getDownloadedFile(turnedUrl));
    QCOMPARE(s.callbacks.uploads.size(), 5);
}

void TestHomeworkReview::failedTurnKeepsThePicture()
{
    ReviewScene s;
    QVERIFY(s.ready());
    s.layout.homeworkSubmitted(20001, "李明", s.serve("gone", QSize(600, 800)).toStdString());
    QVERIFY(s.pictureArrived(20001));
    TQSingleOnsiteData *a = s.layout.findRecord(20001);
    // The picture's file went bad under the review.
    {
        QFile file(QString::fromStdString(a->images[0]->localFile));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("not a picture");
    }
    s.click(QStringLiteral("homeworkRotate"));
    QTRY_VERIFY(s.callbacks.calls.contains(QStringLiteral("message 系统问题，旋转不成功，抱歉。 301")));
    // The turn did not advance: the picture in use is still the one there is.
    QCOMPARE(a->rotationCount, 0);
    QVERIFY(s.callbacks.uploads.isEmpty());
    const std::unique_ptr<TQHomeworkImage> current(a->currentRotatedImage(kHomework));
    QVERIFY(current);
    QCOMPARE(current->url, a->currentImageUrl);
}

void TestHomeworkReview::markedPictureGrowsBelowThePicture()
{
    ReviewScene s;
    QVERIFY(s.ready());
    const QRect board = s.layout.boardRect();
    // A picture that covers a third of the board's height at its width.
    const QSize size(board.width(), board.height() / 3);
    s.layout.homeworkSubmitted(20001, "李明", s.serve("low", size).toStdString());
    QVERIFY(s.pictureArrived(20001));
    s.drain();
    // A red stroke from the picture down to near the board's bottom.
    s.stroke(QPoint(board.width() / 2, board.height() / 6), QPoint(board.width() / 2, board.height() * 9 / 10));
    TQSingleOnsiteData *a = s.layout.findRecord(20001);
    QTRY_COMPARE(a->paths.size(), 1);

    s.click(QStringLiteral("homeworkSendToStudent"));
    QTRY_COMPARE(s.callbacks.uploads.size(), 1);
    const QImage marked(s.callbacks.uploads.at(0));
    QVERIFY(!marked.isNull());
    QVERIFY(!saveTestPicture(marked, QStringLiteral("homework_marked_copy")).isEmpty());
    QCOMPARE(marked.width(), board.width());
    QVERIFY2(marked.height() >= board.height() * 9 / 10 - 4, qPrintable(QString::number(marked.height())));
    QCOMPARE(QString::fromStdString(a->critiquedImageFile), s.callbacks.uploads.at(0));
    // Sent once its upload came back.
    QCOMPARE(a->savedPathCount, -1);
    s.layout.binaryUploaded(s.callbacks.uploads.at(0), s.service.baseUrl() + QStringLiteral("/files/homework/low-marked.jpg"));
    QCOMPARE(a->savedPathCount, 1);
    // Below the picture: white, but for the red stroke.
    const QColor below = marked.pixelColor(board.width() / 4, board.height() * 2 / 3);
    QVERIFY2(below.red() > 240 && below.green() > 240 && below.blue() > 240, qPrintable(below.name()));
    const QColor stroke = marked.pixelColor(board.width() / 2, board.height() * 2 / 3);
    QVERIFY2(stroke.red() > 180 && stroke.green() < 100, qPrintable(stroke.name()));

    // Sent again without a new mark: refused, nothing uploaded.
    s.click(QStringLiteral("homeworkSendToStudent"));
    QCOMPARE(s.callbacks.uploads.size(), 1);
}

void TestHomeworkReview::markedCopyNeedsItsPicture_data()
{
    QTest::addColumn<bool>("othersFillTheRoom"); // two more pictures than the students' share holds come
    QTest::addColumn<bool>("spoilt");            // the marked picture's file went bad under the review
    QTest::newRow("room for students' files runs out while one is marked") << true << false;
    QTest::newRow("marked picture cannot be read") << false << true;
}

// A picture the teacher marks stays while the review has it, however many
// others come; a picture that cannot be read gives no marked copy of marks
// on a white page, and the teacher is told.
void TestHomeworkReview::markedCopyNeedsItsPicture()
{
    QFETCH(bool, othersFillTheRoom);
    QFETCH(bool, spoilt);
    CStudentFileCache::removeEarlierFiles();
    const QSize size(900, 1200);
    // Room for two and a half pictures.
    CStudentFileCache::setCapForTesting(pictureBytes(size).size() * 5 / 2);
    const auto restore = qScopeGuard([] { CStudentFileCache::setCapForTesting(0); });
    ReviewScene s;
    QVERIFY(s.ready());
    const QRect board = s.layout.boardRect();
    s.layout.homeworkSubmitted(20001, "李明", s.serve("kept", size).toStdString());
    QVERIFY(s.pictureArrived(20001));
    s.drain();
    TQSingleOnsiteData *a = s.layout.findRecord(20001);
    const QString file = QString::fromStdString(a->images[0]->localFile);
    s.stroke(QPoint(board.width() / 4, board.height() / 2), QPoint(board.width() * 3 / 4, board.height() / 2));
    QTRY_COMPARE(a->paths.size(), 1);

    if (othersFillTheRoom) {
        s.layout.homeworkSubmitted(20002, "张华", s.serve("second", size).toStdString());
        QVERIFY(s.pictureArrived(20002));
        // The third finds the room taken by pictures in use: refused, and said.
        s.layout.homeworkSubmitted(20003, "王芳", s.serve("third", size).toStdString());
        QTRY_VERIFY_WITH_TIMEOUT(s.callbacks.calls.contains(QStringLiteral("message 王芳的作业图片下载失败 301")), 20000);
        QVERIFY(s.layout.findRecord(20003)->currentImageUrl.empty());
        QVERIFY(QFileInfo::exists(file));
        QVERIFY(CStudentFileCache::bytes() <= pictureBytes(size).size() * 5 / 2);
    }
    if (spoilt) {
        // Put in its place, as a file is replaced: the board may still be
        // reading the one there.
        QVERIFY(FileUtils::putFileContent(file + QStringLiteral(".bad"), "not a picture"));
        QVERIFY(std::rename(QFile::encodeName(file + QStringLiteral(".bad")).constData(), QFile::encodeName(file).constData()) == 0);
    }

    // "发给学生".
    s.click(QStringLiteral("homeworkSendToStudent"));
    if (spoilt) {
        QTRY_VERIFY(s.callbacks.calls.contains(QStringLiteral("message 系统问题，评语保存不成功，抱歉。 301")));
        QVERIFY(s.callbacks.uploads.isEmpty());
        // The marks stay for another try.
        QCOMPARE(a->paths.size(), 1);
        QVERIFY(a->touchedSinceSave);
        return;
    }
    QTRY_COMPARE(s.callbacks.uploads.size(), 1);
    // The picture under the marks: its blue band along the top.
    const QColor top = QImage(s.callbacks.uploads.at(0)).pixelColor(board.width() / 2, 4);
    QVERIFY2(top.blue() > 150 && top.red() < 120, qPrintable(top.name()));
}

// The machine's proxy asks for a password that is not set: the teacher is
// told so, not merely that the picture failed, and the proxy is asked once
// (it would answer the same to a retry).
void TestHomeworkReview::proxyAskingForAPasswordIsSaid()
{
    TestProxy proxy;
    proxy.requirePassword(QStringLiteral("teacher"), QStringLiteral("chalk"));
    QVERIFY(proxy.listen());
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), proxy.port()));
    const auto restore = qScopeGuard([] { QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::DefaultProxy)); });
    ReviewScene s;
    QVERIFY(s.ready());
    // A name that leads nowhere but through the proxy.
    const QString authority = QStringLiteral("%1:%2").arg(QLatin1String(TlsTestServer::kHostName)).arg(s.service.port());
    s.service.setReply(QStringLiteral("/files/homework/proxied.png"),
                       StandInService::Reply::raw(pictureBytes(QSize(90, 120)), 200, "image/png"));
    s.layout.homeworkSubmitted(20001, "李明", QStringLiteral("http://%1/files/homework/proxied.png").arg(authority).toStdString());
    QTRY_VERIFY_WITH_TIMEOUT(s.callbacks.calls.contains(QStringLiteral("message 李明的作业图片下载失败：代理服务器需要密码 301")),
                             20000);
    QCOMPARE(proxy.asked(), QStringList{QStringLiteral("GET http://%1 407").arg(authority)});
}

QTEST_MAIN(TestHomeworkReview)
#include "tst_homeworkreview.moc"
