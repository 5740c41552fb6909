// What the board keeps and what it refuses when the course changes under it
// or a download, an upload or a received action goes wrong: a re-selected
// and a replaced material with their strokes and undo history, a picture
// that never comes (counted on the settable clock), filled figures on the
// stroke layer, an eraser stroke across a turn, overlapping pastes and a
// refused turn. The draw manager runs over real board layers and the live
// data source over an in-memory course (DrawManagerFixture); material details
// and pictures come from the local stand-in service. Run under ASan too:
// freed strokes read by an undo or a redraw fail it there.
#include "DrawManagerFixture.h"
#include "StandInService.h"
#include "TestClock.h"
#include "TestLogCapture.h"
#include "TestPictures.h"

#include "actions/drawing/TQDrawActionCutImagePortion.h"
#include "actions/drawing/TQDrawActionDrawImage.h"
#include "actions/drawing/TQDrawingActionLine.h"
#include "actions/drawing/TQDrawingActionTurnPage.h"
#include "modules/live/draws/TQPath.h"
#include "modules/live/draws/TQPathLine.h"
#include "platform/http/ApiPaths.h"
#include "utils/storage/FileUtils.h"
#include "utils/storage/GlobalConfig.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QtTest>

namespace {

// The fixture's board with the teacher's own strokes.
struct Board
{
    // A committed pen stroke of the teacher's on the current page.
    TQPath *stroke(int strokeId, int y = 40)
    {
        f.manager.queueDrawLine({TQPointW(40, y), TQPointW(400, y)}, 4000, 2560, f.manager.topOffset() * 4,
                                f.manager.topOffset() * 4, f.manager.materialId(), f.manager.pageIndex(),
                                TQBrushStyle(), false, true, strokeId, DrawManagerFixture::kTeacher, 0);
        f.manager.queueSave(f.manager.materialId(), f.manager.pageIndex(), strokeId, DrawManagerFixture::kTeacher);
        f.drain();
        const QList<TQPath *> *page = f.source.getPagePaths();
        return page->isEmpty() ? nullptr : page->back();
    }
    void turn(int to)
    {
        auto *turn = new TQDrawingActionTurnPage;
        turn->materialId = f.manager.materialId();
        turn->pageIndex = f.manager.pageIndex();
        turn->targetPage = to;
        turn->senderId = DrawManagerFixture::kTeacher;
        f.manager.queueAction(turn);
        f.drain();
    }
    // An eraser stroke of the teacher's, still being drawn.
    void startErasing(int strokeId)
    {
        f.manager.queueDrawLine({TQPointW(40, 40), TQPointW(400, 40)}, 4000, 2560, 0, 0, f.manager.materialId(),
                                f.manager.pageIndex(), TQBrushStyle(1, kBrushColorEraser, 41, 0), false, true,
                                strokeId, DrawManagerFixture::kTeacher, 0);
        f.drain();
    }
    void select(int materialId, int page)
    {
        f.manager.queueSelectMaterialInstruction(materialId, page, DrawManagerFixture::kTeacher, true);
        f.drain();
    }
    int materialsWithId(int id) const
    {
        int n = 0;
        for (const MaterialDetailBean *m : f.course.course->course_materials)
            n += m->materialId == id;
        return n;
    }

    DrawManagerFixture f;
};

// The eraser strokes among `paths`.
int eraserStrokes(const QList<TQPath *> &paths)
{
    int n = 0;
    for (const TQPath *p : paths)
        n += dynamic_cast<const TQPathLine *>(p) && p->brush.isEraserColour();
    return n;
}

// A picture of one colour, to paste.
QPixmap plain(const QColor &colour)
{
    QPixmap picture(120, 80);
    picture.fill(colour);
    return picture;
}

QJsonObject materialDetail(int materialId, int pages)
{
    QJsonArray items;
    for (int i = 0; i < pages; ++i)
        items.append(QJsonObject{{"file_url", QStringLiteral("http://127.0.0.1/m%1/%2.png").arg(materialId).arg(i)}});
    return QJsonObject{{"material_id", QString::number(materialId)}, {"file_items", items}};
}

} // namespace

class TestBoardIntegrity : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup() { takeShownToasts(); }
    void reselectingTheShownMaterialKeepsItsStrokes();
    void shorterRealMaterialKeepsThePagesDrawnOn_data();
    void shorterRealMaterialKeepsThePagesDrawnOn();
    void pictureThatDoesNotComeIsAskedForAFewTimes_data();
    void pictureThatDoesNotComeIsAskedForAFewTimes();
    void filledFigureIsFilledOnTheBoard_data();
    void filledFigureIsFilledOnTheBoard();
    void eraserStrokeStaysOnItsPage_data();
    void eraserStrokeStaysOnItsPage();
    void overlappingPastesBothLand_data();
    void overlappingPastesBothLand();
    void failedUploadIsItsOwnPastes();
    void refusedTurnGivesTheWritingBack_data();
    void refusedTurnGivesTheWritingBack();

private:
    StandInService m_service;
};

void TestBoardIntegrity::initTestCase()
{
    QVERIFY(m_service.listen());
    GlobalConfig().setValue(QStringLiteral("api_host"), m_service.baseUrl());
    // Material details never arrive by themselves: each test hands its reply.
    m_service.setReply(ApiPaths::kGetCourseMaterialDetail, StandInService::Reply::failure(1, "busy"));
}

void TestBoardIntegrity::reselectingTheShownMaterialKeepsItsStrokes()
{
    Board board;
    CourseDetailBean &course = *board.f.course.course;
    // Another material, first in the list, is still being converted.
    auto *converting = new MaterialDetailBean;
    converting->materialId = 500;
    converting->materialFileProcessState = 2;
    course.course_materials.prepend(converting);
    MaterialDetailBean *shown = board.f.course.material();
    TQPath *first = board.stroke(11, 40);
    TQPath *second = board.stroke(12, 80);
    QVERIFY(first && second);

    board.select(501, 0);
    QCOMPARE(board.materialsWithId(501), 1);
    QCOMPARE(board.f.course.material(), shown);
    QVERIFY(!board.f.course.material()->mIsBlankPlaceholder);
    QCOMPARE(*board.f.source.getPagePaths(), (QList<TQPath *>{first, second}));

    // The history still names the strokes: stepping back over the turn's
    // snapshot and the second stroke reads them.
    for (int i = 0; i < 2; ++i) {
        board.f.manager.undo();
        board.f.drain();
    }
    QCOMPARE(*board.f.source.getPagePaths(), QList<TQPath *>{first});
    board.f.manager.redo();
    board.f.drain();
    QCOMPARE(*board.f.source.getPagePaths(), (QList<TQPath *>{first, second}));
}

void TestBoardIntegrity::shorterRealMaterialKeepsThePagesDrawnOn_data()
{
    QTest::addColumn<int>("shownPage");
    QTest::addColumn<int>("drawnPage");
    QTest::addColumn<int>("realPages");
    QTest::addColumn<int>("pagesAfter");

    // The placeholder has five blank pages.
    QTest::newRow("shown and drawn on past the end") << 3 << 3 << 2 << 4;
    QTest::newRow("drawn on past the end, shown inside") << 1 << 4 << 2 << 5;
    QTest::newRow("shown past the end, drawn inside") << 3 << 0 << 2 << 4;
    QTest::newRow("nothing past the end") << 1 << 1 << 2 << 2;
    QTest::newRow("real material without pages") << 0 << 0 << 0 << 1;
}

void TestBoardIntegrity::shorterRealMaterialKeepsThePagesDrawnOn()
{
    QFETCH(int, shownPage);
    QFETCH(int, drawnPage);
    QFETCH(int, realPages);
    QFETCH(int, pagesAfter);
    Board board;
    board.select(502, drawnPage);
    QVERIFY(board.f.course.material()->mIsBlankPlaceholder);
    TQPath *drawn = board.stroke(21);
    QVERIFY(drawn);
    if (shownPage != drawnPage)
        board.turn(shownPage);
    QCOMPARE(board.f.manager.pageIndex(), shownPage);
    const size_t before = board.f.services.sentActions.size();

    QJsonObject detail = materialDetail(502, realPages);
    board.f.manager.handleMaterialDetail_slot(detail);
    board.f.drain();

    MaterialDetailBean *real = board.f.course.material();
    QCOMPARE(real->materialId, 502);
    QVERIFY(!real->mIsBlankPlaceholder);
    QCOMPARE(board.materialsWithId(502), 1);
    QCOMPARE(int(real->mFileItems.size()), pagesAfter);
    // The board stays where the teacher was, so nobody has to follow.
    QCOMPARE(board.f.manager.pageIndex(), shownPage);
    QCOMPARE(real->mOngoingPageIndex, shownPage);
    for (const TQDrawingAction *a : std::vector<TQDrawingAction *>(board.f.services.sentActions.begin() + before,
                                                                    board.f.services.sentActions.end()))
        QVERIFY2(a->type != 4 && a->type != 6, qPrintable(QString::number(a->type)));
    QCOMPARE(real->mFileItems[size_t(drawnPage)].mVisiblePaths, QList<TQPath *>{drawn});
    // Pages past the real ones are blank pages: no image to fetch.
    for (size_t i = size_t(realPages); i < real->mFileItems.size(); ++i)
        QVERIFY(real->mFileItems[i].fileUrl.empty());

    // The board and its history go on with the kept strokes.
    if (shownPage == drawnPage) {
        QCOMPARE(board.f.sketchView.paths(), std::vector<TQPath *>{drawn});
        TQPath *more = board.stroke(22, 200);
        board.f.manager.undo();
        board.f.drain();
        QCOMPARE(*board.f.source.getPagePaths(), QList<TQPath *>{drawn});
        QVERIFY(more);
    } else {
        board.turn(drawnPage);
        QCOMPARE(*board.f.source.getPagePaths(), QList<TQPath *>{drawn});
        QCOMPARE(board.f.sketchView.paths(), std::vector<TQPath *>{drawn});
    }
}

void TestBoardIntegrity::pictureThatDoesNotComeIsAskedForAFewTimes_data()
{
    QTest::addColumn<QString>("path"); // on the stand-in service, or a whole url
    QTest::addColumn<int>("attempts");
    QTest::newRow("missing on the service") << "/files/pictures/missing.png" << 5;
    QTest::newRow("not a web address") << "ftp://127.0.0.1/pictures/copy.png" << 0;
}

void TestBoardIntegrity::pictureThatDoesNotComeIsAskedForAFewTimes()
{
    QFETCH(QString, path);
    QFETCH(int, attempts);
    TestClock clock(QDateTime(QDate(2024, 3, 4), QTime(10, 0)).toMSecsSinceEpoch());
    TestLogCapture log;
    m_service.clearRequests();
    Board board;
    const QString url = path.startsWith('/') ? m_service.baseUrl() + path : path;
    QFile::remove(FileUtils::getResourceFileFromUrl(url));
    board.f.manager.queueCutImagePortion(501, 0, 400, 800, 800, 400, 400, 800, 4000, 2560, 0, false, 0,
                                         DrawManagerFixture::kTeacher, 9, url.toStdString());
    board.f.drain();

    // Each failure waits twice as long as the one before: 1, 2, 4 and 8 s
    // of the clock, and the next attempt comes once they have passed.
    const auto asked = [&] { return m_service.requestsTo(path).size(); };
    for (int attempt = 1; attempt < attempts; ++attempt) {
        const int pause = 1000 << (attempt - 1);
        const QString waiting = QStringLiteral("attempt %1 in %2 ms").arg(attempt + 1).arg(pause);
        QTRY_VERIFY(!log.messages().filter(waiting).isEmpty());
        QCOMPARE(asked(), attempt);
        clock.advance(pause);
    }
    QTRY_VERIFY(!log.messages().filter(QRegularExpression("picture \\S+(copy|missing).png.* dropped")).isEmpty());
    QCOMPARE(asked(), attempts);
    QVERIFY(board.f.sent<TQDrawActionCutImagePortion>(11).empty());

    // The board goes on: a later action is applied, and nothing asks again.
    clock.advance(60000);
    board.f.manager.queueCoverBoardImage(100, 100, 0, 200, 100, 1000, 640, 1000, 88, false);
    board.f.drain();
    QCOMPARE(int(board.f.sent<TQDrawActionDrawImage>(10).size()), 1);
    QCOMPARE(asked(), attempts);
}

void TestBoardIntegrity::filledFigureIsFilledOnTheBoard_data()
{
    QTest::addColumn<int>("fill");
    QTest::addColumn<int>("insideAlpha");
    // The fill is the pen colour at alpha 204.
    QTest::newRow("filled") << 1 << 204;
    QTest::newRow("outlined") << 0 << 0;
}

void TestBoardIntegrity::filledFigureIsFilledOnTheBoard()
{
    QFETCH(int, fill);
    QFETCH(int, insideAlpha);
    Board board;
    // A closed triangle (100,100) (400,100) (250,350) on the 1000-wide page,
    // as a figure tool sends it: straight segments, in quarter units.
    const std::vector<TQPointW> corners{TQPointW(400, 400), TQPointW(1600, 400), TQPointW(1000, 1400),
                                        TQPointW(400, 400)};
    board.f.manager.queueDrawLine(corners, 4000, 2560, 0, 0, 501, 0, TQBrushStyle(), true, true, 31,
                                  DrawManagerFixture::kTeacher, fill);
    board.f.manager.queueSave(501, 0, 31, DrawManagerFixture::kTeacher);
    board.f.drain();

    const QImage drawn = board.f.sketchView.bufferImage();
    // Kept beside the test, where it can be looked at.
    QVERIFY(!saveTestPicture(drawn.copy(0, 0, 500, 400), QStringLiteral("board_triangle_fill%1").arg(fill)).isEmpty());
    QCOMPARE(qAlpha(drawn.pixel(250, 180)), insideAlpha);
    QVERIFY(qAlpha(drawn.pixel(250, 100)) > 150); // the outline, either way
    QCOMPARE(qAlpha(drawn.pixel(250, 60)), 0);    // outside
    // The figure goes to the class with its fill.
    QCOMPARE(board.f.sent<TQDrawingActionLine>(0).back()->alphaFlag, fill);
}

void TestBoardIntegrity::eraserStrokeStaysOnItsPage_data()
{
    QTest::addColumn<int>("toMaterial");
    QTest::addColumn<int>("toPage");
    QTest::newRow("page turn") << 501 << 1;
    QTest::newRow("material change") << 502 << 0;
}

void TestBoardIntegrity::eraserStrokeStaysOnItsPage()
{
    QFETCH(int, toMaterial);
    QFETCH(int, toPage);
    Board board;
    FileBean *drawnOn = board.f.course.page();
    QVERIFY(board.stroke(41));
    board.startErasing(42);
    QCOMPARE(int(board.f.manager.pendingErasePaths().size()), 1);

    if (toMaterial == 501)
        board.turn(toPage);
    else
        board.select(toMaterial, toPage);

    QVERIFY(board.f.manager.pendingErasePaths().empty());
    QCOMPARE(eraserStrokes(drawnOn->mVisiblePaths), 1);
    QCOMPARE(board.f.manager.materialId(), toMaterial);
    QCOMPARE(board.f.manager.pageIndex(), toPage);
    QCOMPARE(eraserStrokes(*board.f.source.getPagePaths()), 0);
    // The page turned to shows nothing of it.
    QCOMPARE(qAlpha(board.f.sketchView.bufferImage().pixel(50, 10)), 0);
}

void TestBoardIntegrity::overlappingPastesBothLand_data()
{
    QTest::addColumn<bool>("laterFirst");
    QTest::newRow("replies in the order the uploads went") << false;
    // Uploads run side by side: the smaller, later one may be done first.
    QTest::newRow("the later paste's reply first") << true;
}

void TestBoardIntegrity::overlappingPastesBothLand()
{
    QFETCH(bool, laterFirst);
    Board board;
    QPixmap red = plain(Qt::red);
    QPixmap blue = plain(Qt::blue);
    const QRect first(100, 100, 120, 80);
    const QRect second(500, 300, 120, 80);
    for (const auto &paste : {std::make_pair(&red, first), std::make_pair(&blue, second)}) {
        TQDrawManager::PasteRequest r;
        r.picture = paste.first;
        r.rect = paste.second;
        r.kind = 4;
        r.tag = 1;
        r.waitMs = 0;
        board.f.manager.uploadPasteArea(r);
    }
    const QStringList uploads = board.f.services.calls.filter("upload ");
    QCOMPARE(uploads.size(), 2);

    // Each reply names the file it uploaded.
    const QString redUrl = QStringLiteral("http://127.0.0.1/pasted/red.png");
    const QString blueUrl = QStringLiteral("http://127.0.0.1/pasted/blue.png");
    const QString redFile = uploads.at(0).section(' ', 1, 1), blueFile = uploads.at(1).section(' ', 1, 1);
    if (laterFirst)
        board.f.manager.handleUploadFileSuccess(blueFile, blueUrl);
    board.f.manager.handleUploadFileSuccess(redFile, redUrl);
    if (!laterFirst)
        board.f.manager.handleUploadFileSuccess(blueFile, blueUrl);
    for (const QString &upload : uploads)
        QVERIFY(!QFileInfo::exists(upload.section(' ', 1, 1)));
    QCOMPARE(QImage(FileUtils::getResourceFileFromUrl(redUrl)).pixelColor(10, 10), QColor(Qt::red));
    QCOMPARE(QImage(FileUtils::getResourceFileFromUrl(blueUrl)).pixelColor(10, 10), QColor(Qt::blue));
    QCOMPARE(board.f.services.calls.filter("send image ").size(), 2);

    // Each is placed where it was pasted, under its own url.
    QTRY_VERIFY_WITH_TIMEOUT(
        (board.f.drain(), board.f.sent<TQDrawActionDrawImage>(10).size() == 2), 5000);
    QMap<QString, QRect> placed;
    for (const TQDrawActionDrawImage *image : board.f.sent<TQDrawActionDrawImage>(10))
        placed[QString::fromStdString(image->url)] =
            QRect(image->x / 4, image->y / 4, image->width / 4, image->height / 4);
    QCOMPARE(placed.value(redUrl), first);
    QCOMPARE(placed.value(blueUrl), second);

    // A reply with no upload in flight belongs to nothing.
    const int sent = int(board.f.services.sentActions.size());
    board.f.manager.handleUploadFileSuccess(redFile, QStringLiteral("http://127.0.0.1/pasted/stray.png"));
    board.f.manager.handleUploadFileFailure(blueFile);
    board.f.drain();
    QCOMPARE(int(board.f.services.sentActions.size()), sent);
    QCOMPARE(takeShownToasts(), QStringList());
}

// The later paste's upload fails while the earlier one's runs: the failure
// is told for the later one, and the earlier one still lands.
void TestBoardIntegrity::failedUploadIsItsOwnPastes()
{
    Board board;
    QPixmap red = plain(Qt::red);
    QPixmap blue = plain(Qt::blue);
    const QRect first(100, 100, 120, 80);
    int tag = 1;
    for (QPixmap *picture : {&red, &blue}) {
        TQDrawManager::PasteRequest r;
        r.picture = picture;
        r.rect = first;
        r.kind = 4;
        r.tag = tag--;
        r.waitMs = 0;
        board.f.manager.uploadPasteArea(r);
    }
    const QStringList uploads = board.f.services.calls.filter("upload ");
    QCOMPARE(uploads.size(), 2);
    const QString redFile = uploads.at(0).section(' ', 1, 1), blueFile = uploads.at(1).section(' ', 1, 1);

    board.f.manager.handleUploadFileFailure(blueFile);
    QCOMPARE(takeShownToasts(), QStringList{QStringLiteral("由于网络问题，小黑板的内容没有传输给学生。")});
    QVERIFY(!QFileInfo::exists(blueFile));
    QVERIFY(QFileInfo::exists(redFile));
    const QString redUrl = QStringLiteral("http://127.0.0.1/pasted/red-alone.png");
    board.f.manager.handleUploadFileSuccess(redFile, redUrl);
    QCOMPARE(QImage(FileUtils::getResourceFileFromUrl(redUrl)).pixelColor(10, 10), QColor(Qt::red));
    QTRY_VERIFY_WITH_TIMEOUT(
        (board.f.drain(), board.f.sent<TQDrawActionDrawImage>(10).size() == 1), 5000);
    const TQDrawActionDrawImage *image = board.f.sent<TQDrawActionDrawImage>(10).front();
    QCOMPARE(QString::fromStdString(image->url), redUrl);
    QCOMPARE(QRect(image->x / 4, image->y / 4, image->width / 4, image->height / 4), first);
}

void TestBoardIntegrity::refusedTurnGivesTheWritingBack_data()
{
    QTest::addColumn<int>("material");
    QTest::addColumn<int>("toPage");
    QTest::addColumn<int>("pageAfter");
    QTest::newRow("a page of the material") << 501 << 1 << 1;
    QTest::newRow("past the last page") << 501 << 7 << 0;
    QTest::newRow("no material") << 0 << 1 << 0;
}

void TestBoardIntegrity::refusedTurnGivesTheWritingBack()
{
    QFETCH(int, material);
    QFETCH(int, toPage);
    QFETCH(int, pageAfter);
    Board board;
    board.f.services.studentsWriting = true;
    board.f.services.calls.clear();
    board.f.manager.requestTurnPage(material, 0, toPage, DrawManagerFixture::kTeacher);
    // The students drop their pens; the turn comes when the shade's wait is over.
    QCOMPARE(board.f.services.calls.filter(QRegularExpression("^(suspend|turn timer)")),
             (QStringList{"suspend 11", "turn timer"}));
    board.f.manager.commitPendingTurnPage();
    board.f.drain();
    QCOMPARE(board.f.manager.pageIndex(), pageAfter);
    QCOMPARE(board.f.services.calls.filter("restore").size(), 1);
    QVERIFY(!board.f.manager.isTurnPending());
}

QTEST_MAIN(TestBoardIntegrity)
#include "tst_boardintegrity.moc"
