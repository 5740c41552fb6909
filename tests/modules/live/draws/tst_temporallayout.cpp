// The temporal layout and its small blackboard: edit-handle geometry, pointer
// pictures and sizes, the blackboard's drag limits, handle and hit areas, and
// what survives hiding the handles and resizing the board. Pictures come from
// the compiled-in resources; the blackboard's picture from a real cache file.
#include "modules/live/draws/TQBlackboardView.h"
#include "modules/live/draws/TQDrawTemporalLayout.h"
#include "modules/live/draws/TQPointW.h"
#include "modules/live/draws/TQVirtualImageView.h"
#include "utils/storage/FileUtils.h"
#include "utils/text/TextMetrics.h"

#include <QImage>
#include <QtTest>

#include <memory>

namespace {

// The size is set here because the layout draws nothing until it has one. Tests that depend on
// another height pass it or resize later.
std::unique_ptr<TQDrawTemporalLayout> boardOf(int width, int height = 640)
{
    auto layout = std::make_unique<TQDrawTemporalLayout>();
    layout->setVisibleSize(QSize(width, height));
    return layout;
}

// The two-corner QRect constructor stores the edges as they are, so equality with edges() compares
// all four. Do not read width() or height() from the result: QRect counts its right and bottom as
// inside and would report one too many. A missing view gives a null rectangle, so the comparison
// fails instead of crashing.
QRect edgesOf(const TQVirtualView *view)
{
    return view ? QRect(QPoint(view->left, view->top), QPoint(view->right, view->bottom)) : QRect();
}

// Edges as (left, top, right, bottom), right and bottom exclusive.
QRect edges(int l, int t, int r, int b)
{
    return QRect(QPoint(l, t), QPoint(r, b));
}

// -1 stands for an argument not given.
const int *opt(const int &value)
{
    // The result points at the caller's own variable, so pass a named local that outlives the
    // call, not a temporary. Zero counts as a given value.
    return value >= 0 ? &value : nullptr;
}

} // namespace

// Most cases build their own layout, feed it through its public calls and look views up by tag, so
// no case depends on what another one left in a layout. The hit and content cases use a blackboard
// view on its own, without a layout around it.
class TestTemporalLayout : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before the first case, so the substitutions are in place before any
    // view is created.
    void initTestCase() { installFontSubstitutions(); }
    void editHandles_data();
    void editHandles();
    void hidingHandlesKeepsBlackboardAndPointer();
    void pointer_data();
    void pointer();
    void switchingPointerKeepsOneView();
    void pointerWithoutPositionOrHidden();
    void blackboardDrag_data();
    void blackboardDrag();
    void blackboardHits_data();
    void blackboardHits();
    void blackboardContent();
    void resizeRescalesBlackboard();
    void contentWithoutPainter();
};

void TestTemporalLayout::editHandles_data()
{
    QTest::addColumn<QRect>("bounds");
    QTest::addColumn<QPoint>("anchor");
    QTest::addColumn<int>("tag");
    QTest::addColumn<QRect>("expected");

    const QRect wide(100, 200, 600, 300);  // right 699, bottom 499
    const QRect narrow(100, 200, 100, 50); // right 199, bottom 249
    // Vertex dots use the vertex index as their tag. The dot is 20 pixels square and centred on
    // the vertex: (100, 50) gives 90 to 110 and 40 to 60.
    QTest::newRow("vertex dot") << wide << QPoint(400, 150) << 0 << edges(90, 40, 110, 60);
    // The knob is centred on the anchor's x and ends half its side above the anchor: with side 40,
    // bottom = 150 - 20 = 130 and top = 90. The 18 pixel knob follows the same rule with 150 - 9 =
    // 141.
    QTest::newRow("rotation knob capped at 40") << wide << QPoint(400, 150) << 102 << edges(380, 90, 420, 130);
    // The knob sits inside the lower right corner and ends at QRect's own right and bottom values,
    // 699 and 499, which lie one less than left plus width and top plus height.
    QTest::newRow("resize knob capped at 40") << wide << QPoint(400, 150) << 103 << edges(659, 459, 699, 499);
    QTest::newRow("rotation knob raised to 18") << narrow << QPoint(150, 150) << 102 << edges(141, 123, 159, 141);
    QTest::newRow("resize knob raised to 18") << narrow << QPoint(150, 150) << 103 << edges(181, 231, 199, 249);
    // Unclamped, this knob would start at x = 5 - 20 = -15 and y = 10 - 60 = -50. It is shifted
    // onto the board at full size, not cropped.
    QTest::newRow("knob anchor clamped to the board") << wide << QPoint(5, 10) << 102 << edges(0, 0, 40, 40);
    // The base is 480 by 60 around rotationBaseCentre (400, 500), not around the centre of the
    // bounds.
    QTest::newRow("rotation base") << wide << QPoint(400, 150) << 101 << edges(160, 470, 640, 530);
    // Both copy buttons are 73 by 18 and end 3 pixels above the bounds. The first starts 12 pixels
    // in from the left edge, at 112, and the second 12 pixels after the first ends, at 185 + 12 =
    // 197.
    QTest::newRow("copy to blackboard") << wide << QPoint(400, 150) << 104 << edges(112, 179, 185, 197);
    QTest::newRow("copy and paste") << wide << QPoint(400, 150) << 105 << edges(197, 179, 270, 197);
}

void TestTemporalLayout::editHandles()
{
    QFETCH(QRect, bounds);
    QFETCH(QPoint, anchor);
    QFETCH(int, tag);
    QFETCH(QRect, expected);

    auto layout = boardOf(1000);
    TQEditHandleInfo info;
    // Every kind of handle is switched on for each row, and the row's tag picks the one to
    // measure. The second vertex is marked as not shown, to prove that its index is skipped.
    info.vertices = {{100, 50, true}, {300, 60, false}};
    info.bounds = bounds;
    info.rotationAnchor = anchor;
    info.rotationBaseCentre = QPoint(400, 500);
    info.rotatable = info.resizable = info.copyable = true;
    layout->showEditHandles(info);

    QCOMPARE(edgesOf(layout->findView(tag)), expected);
    QVERIFY2(!layout->findView(1), "a vertex whose handle is not shown gets no dot");
    QVERIFY(layout->isChanged());
}

void TestTemporalLayout::hidingHandlesKeepsBlackboardAndPointer()
{
    auto layout = boardOf(1000);
    layout->showBlackboard("http://127.0.0.1/board/copy.png", 400, 200, 1000, 100);
    const TQPointW at(500, 300);
    const int kind = 108;
    layout->updatePointer(true, nullptr, &kind, nullptr, nullptr, &at);
    TQEditHandleInfo info;
    info.vertices = {{100, 50, true}};
    info.bounds = QRect(100, 100, 200, 100);
    info.resizable = true;
    layout->showEditHandles(info);
    // The blackboard, the pointer, one vertex dot and the resize knob. Rotation and copying are
    // left off, so they add no views.
    QCOMPARE(layout->viewCount(), 4);

    TQEditHandleInfo hide;
    hide.hide = true;
    layout->showEditHandles(hide);

    // Only the two edit handles may go. The blackboard and pointer are shown by other calls and
    // have to outlive a hide request.
    QCOMPARE(layout->viewCount(), 2);
    QVERIFY(layout->findView(TQDrawTemporalLayout::BlackboardTag));
    QVERIFY(layout->findView(TQDrawTemporalLayout::PointerTag));
    QCOMPARE(layout->blackboardView(), layout->findView(TQDrawTemporalLayout::BlackboardTag));
}

void TestTemporalLayout::pointer_data()
{
    QTest::addColumn<int>("eraser");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("penWidth");
    QTest::addColumn<int>("penColour");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<int>("side");

    const int none = -1;
    QTest::newRow("eraser 41") << 41 << none << none << none << 9000
                               << "live_class_pointer_rubber" << 50;
    QTest::newRow("eraser 20") << 20 << none << none << none << 9000
                               << "live_class_pointer_rubber" << 66;
    QTest::newRow("eraser 27") << 27 << none << none << none << 9000
                               << "live_class_pointer_rubber" << 58;
    QTest::newRow("eraser 82") << 82 << none << none << none << 9000
                               << "live_class_pointer_rubber" << 25;
    QTest::newRow("eraser other") << 123 << none << none << none << 9000
                                  << "live_class_pointer_rubber" << 12;
    QTest::newRow("red laser") << none << 108 << none << none << 9001 << "live_class_pointer_red"
                               << 50;
    QTest::newRow("white hand") << none << 114 << none << none << 9007
                                << "live_class_pointer_white_hand" << 50;
    // A kind that is not recognised falls back to the orange pen instead of leaving the pointer
    // without a picture.
    QTest::newRow("unknown kind") << none << 7 << none << none << 9008
                                  << "live_class_pointer_orange_pen" << 50;
    QTest::newRow("pen 82 green") << none << none << 82 << 117 << 90010
                                  << "live_class_pointer_pen_green_draw" << 25;
    // Pens and erasers have separate size tables: width 123 gives 16 pixels for a pen but 12 for
    // an eraser.
    QTest::newRow("pen 123 yellow") << none << none << 123 << 118 << 9009
                                    << "live_class_pointer_pen_yellow_draw" << 16;
    // Colour 1 is neither of the colours tried above and ends up with the red pen.
    QTest::newRow("pen 3 other colour") << none << none << 3 << 1 << 90011
                                        << "live_class_pointer_pen_red_draw" << 50;
    QTest::newRow("eraser wins over pen") << 82 << none << 3
                                          << 117 << 9000 << "live_class_pointer_rubber" << 25;
    // Without any argument a view still appears, 25 pixels square, with picture id 0 and no path.
    QTest::newRow("nothing given") << none << none << none << none << 0 << "" << 25;
}

void TestTemporalLayout::pointer()
{
    QFETCH(int, eraser);
    QFETCH(int, kind);
    QFETCH(int, penWidth);
    QFETCH(int, penColour);
    QFETCH(int, id);
    QFETCH(QString, picture);
    QFETCH(int, side);

    auto layout = boardOf(1000);
    const TQPointW at(300, 200);
    // The fetched values are locals of this function, so the pointers made by opt() stay valid
    // throughout the call.
    layout->updatePointer(true, opt(eraser), opt(kind), opt(penWidth), opt(penColour), &at);

    auto *view = static_cast<TQVirtualImageView *>(layout->findView(TQDrawTemporalLayout::PointerTag));
    QVERIFY(view);
    QCOMPARE(layout->pointerImageId(), id);
    QCOMPARE(view->imagePath(), picture.isEmpty() ? QString() : ":/res/" + picture);
    QVERIFY2(picture.isEmpty() || !view->image()->isNull(), "the picture is compiled in");
    // The position is the picture's top left corner, not its centre.
    QCOMPARE(edgesOf(view), edges(300, 200, 300 + side, 200 + side));
    QCOMPARE(layout->viewAt(layout->viewCount() - 1), view);
}

void TestTemporalLayout::switchingPointerKeepsOneView()
{
    auto layout = boardOf(1000);
    const TQPointW at(10, 20);
    const int red = 108;
    const int green = 109;
    layout->updatePointer(true, nullptr, &red, nullptr, nullptr, &at);
    auto *view = static_cast<TQVirtualImageView *>(layout->findView(TQDrawTemporalLayout::PointerTag));
    // A change of kind must reuse the existing view. The pointer kept from the first call is
    // compared and then used again below, which would break if the view were replaced.
    layout->updatePointer(true, nullptr, &green, nullptr, nullptr, &at);
    QCOMPARE(layout->findView(TQDrawTemporalLayout::PointerTag), view);
    QCOMPARE(view->imagePath(), QStringLiteral(":/res/live_class_pointer_green"));
    QCOMPARE(layout->pointerImageId(), 9002);
    QVERIFY(view->isImageLoaded()); // painted into the content

    // The same picture again is not set again: the loaded picture is kept.
    const TQPointW moved(40, 60);
    layout->updatePointer(true, nullptr, &green, nullptr, nullptr, &moved);
    QVERIFY(view->isImageLoaded());
    QCOMPARE(edgesOf(view), edges(40, 60, 90, 110));
    QCOMPARE(layout->viewCount(), 1);
}

void TestTemporalLayout::pointerWithoutPositionOrHidden()
{
    auto layout = boardOf(1000);
    const int red = 108;
    layout->updatePointer(true, nullptr, &red, nullptr, nullptr, nullptr);
    QVERIFY2(!layout->findView(TQDrawTemporalLayout::PointerTag), "no position, no pointer");

    const TQPointW at(10, 20);
    layout->updatePointer(true, nullptr, &red, nullptr, nullptr, &at);
    // Hiding needs no position or kind, so all the optional arguments may be null.
    layout->updatePointer(false, nullptr, nullptr, nullptr, nullptr, nullptr);
    QVERIFY(!layout->findView(TQDrawTemporalLayout::PointerTag));

    // Shown again after hiding: a new view whose picture is set afresh.
    layout->updatePointer(true, nullptr, &red, nullptr, nullptr, &at);
    auto *view = static_cast<TQVirtualImageView *>(layout->findView(TQDrawTemporalLayout::PointerTag));
    QVERIFY(view);
    QCOMPARE(view->imagePath(), QStringLiteral(":/res/live_class_pointer_red"));
}

void TestTemporalLayout::blackboardDrag_data()
{
    QTest::addColumn<int>("startX");
    QTest::addColumn<int>("dx");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("handleEnd"); // board x where the handle ends, minus the blackboard's frame

    // width 400, board 1000: lo = -300, hi = 1300.
    QTest::newRow("far left stops at -300") << 100 << -5000 << -300 << 116;
    // The picture may leave the board until 100 of its 400 pixels remain: x stops at 1300 - 400 =
    // 900 on the right and at -300 on the left.
    QTest::newRow("far right stops at 900") << 100 << 5000 << 900 << 1016;
    // The handle ends at the smaller of x + 416 and 1016. Here 700 + 416 = 1116 is too far, so
    // 1016 applies; at x = 600 both give 1016, and at 150 the blackboard's own edge at 566 wins.
    QTest::newRow("overhanging 100: handle at the board's edge") << 700 << 0 << 700 << 1016;
    QTest::newRow("just on the board: handle at its own corner") << 600 << 0 << 600 << 1016;
    QTest::newRow("inside") << 100 << 50 << 150 << 566;
}

void TestTemporalLayout::blackboardDrag()
{
    QFETCH(int, startX);
    QFETCH(int, dx);
    QFETCH(int, x);
    QFETCH(int, handleEnd);

    auto layout = boardOf(1000);
    layout->showBlackboard("http://127.0.0.1/board/copy.png", 400, 200, 1000, startX);
    layout->moveBlackboard(dx);
    TQBlackboardView *board = layout->blackboardView();
    QCOMPARE(board->x(), x);
    // The view is the 400 by 200 picture plus a frame of 8 on each side, hence 416 by 216.
    // Dragging is horizontal only, so the top stays at 0.
    QCOMPARE(edgesOf(board), edges(x, 0, x + 416, 216));
    // handleX() is relative to the blackboard, so its x has to be added to get a position on the
    // board.
    QCOMPARE(board->x() + board->handleX() + board->handleWidth(), handleEnd);
    QCOMPARE(edgesOf(board->handle()), edges(board->handleX(), 0, board->handleX() + board->handleWidth(),
                                             board->handleWidth() / 2));
}

void TestTemporalLayout::blackboardHits_data()
{
    QTest::addColumn<int>("dxFromHandle");
    QTest::addColumn<int>("py");
    QTest::addColumn<bool>("erase");
    QTest::addColumn<bool>("onBoard");

    QTest::newRow("handle") << 2 << 3 << true << true;
    // The handle can be hit up to 10 pixels above the blackboard, and such a point counts as on
    // the blackboard too.
    QTest::newRow("10 above the board") << 2 << -10 << true << true;
    QTest::newRow("11 above the board") << 2 << -11 << false << false;
    QTest::newRow("left of the handle") << -1 << 3 << false << true;
    // The picture is 200 high and the margin below it is 30, so y = 230 is the last row that
    // counts.
    QTest::newRow("below the picture, within 30") << -100 << 230 << false << true;
    QTest::newRow("below the picture, past 30") << -100 << 231 << false << false;
}

void TestTemporalLayout::blackboardHits()
{
    QFETCH(int, dxFromHandle);
    QFETCH(int, py);
    QFETCH(bool, erase);
    QFETCH(bool, onBoard);

    TQBlackboardView board;
    board.setContent(QStringLiteral("http://127.0.0.1/board/copy.png"), 400, 200, 1000, 100);
    // Measuring from the handle's reported position keeps the rows independent of how wide the
    // handle is.
    const int px = board.x() + board.handleX() + dxFromHandle;
    QCOMPARE(board.isOnEraseButton(px, py), erase);
    QCOMPARE(board.isOnBoard(px, py), onBoard);
    // The side margins: 30 pixels either side of the picture.
    QVERIFY(board.isOnBoard(70, 100) && !board.isOnBoard(69, 100));
    // The limits include both ends: 100 - 30 = 70 on the left and 100 + 400 + 30 = 530 on the
    // right.
    QVERIFY(board.isOnBoard(530, 100) && !board.isOnBoard(531, 100));
}

void TestTemporalLayout::blackboardContent()
{
    const QString url = QStringLiteral("http://127.0.0.1/board/Copy.png");
    TQBlackboardView board;
    board.setContent(url, 400, 200, 1000, 100);
    // This needs the cache to hold no file for the url, which is why the file saved below is
    // removed at the end.
    QVERIFY2(board.body()->imagePath().isEmpty(), "no cached file yet: the frame only");
    QCOMPARE(edgesOf(board.body()), edges(8, 8, 408, 208));

    // The same url in another letter case on the same board changes nothing,
    // not even the position.
    board.setContent(url.toLower(), 300, 100, 1000, 0);
    QCOMPARE(board.url(), url);
    QCOMPARE(board.x(), 100);
    QCOMPARE(board.pictureWidth(), 400);

    // Once the picture is cached, a new board width shows it.
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    // The path comes from the same helper that maps urls to cache files, so the picture lands
    // where the view is expected to look for it.
    const QString local = FileUtils::getResourceFileFromUrl(url);
    QVERIFY(picture.save(local, "PNG"));
    // The board width differs from the earlier 1000, so the call is not dropped as a repeat and
    // the cache is looked at again.
    board.setContent(url, 400, 200, 800, 100);
    QCOMPARE(board.body()->imagePath(), local);
    QVERIFY(!board.body()->image()->isNull());
    QFile::remove(local);
}

void TestTemporalLayout::resizeRescalesBlackboard()
{
    auto layout = boardOf(1000);
    layout->showBlackboard("http://127.0.0.1/board/copy.png", 400, 200, 1000, 300);
    layout->setVisibleSize(QSize(500, 320));
    TQBlackboardView *board = layout->blackboardView();
    // The board went from 1000 to 500 wide, a factor of 0.5, so 400 by 200 becomes 200 by 100 and
    // x goes from 300 to 150.
    QCOMPARE(board->pictureWidth(), 200);
    QCOMPARE(board->pictureHeight(), 100);
    QCOMPARE(board->boardWidth(), 500);
    QCOMPARE(board->x(), 150);
    QCOMPARE(layout->contentImage().size(), QSize(500, 320));

    // A board that shrank to nothing gives no factor to grow back by: the
    // blackboard keeps its last size instead of an infinite one.
    layout->setVisibleSize(QSize(0, 0));
    layout->setVisibleSize(QSize(1000, 640));
    // Shrinking to width 0 scaled everything to 0, and growing back would need 1000 / 0. The sizes
    // therefore stay at 0, and the view itself is kept.
    QCOMPARE(board->pictureWidth(), 0);
    QCOMPARE(board->boardWidth(), 0);
    QCOMPARE(layout->blackboardView(), board);

    layout->removeBlackboard();
    // Both the direct accessor and the lookup by tag must forget the blackboard; the local pointer
    // is not used after this.
    QVERIFY(!layout->blackboardView());
    QVERIFY(!layout->findView(TQDrawTemporalLayout::BlackboardTag));
}

void TestTemporalLayout::contentWithoutPainter()
{
    // Built directly rather than through boardOf(), because the point is a layout that never
    // received a size.
    TQDrawTemporalLayout layout;
    const TQPointW at(10, 20);
    const int red = 108;
    layout.updatePointer(true, nullptr, &red, nullptr, nullptr, &at);
    QVERIFY2(!layout.isChanged(), "nothing drawn before the first size");
    QVERIFY(layout.contentImage().isNull());
}

// These views handle pictures and fonts, so the GUI variant of the main macro is used.
QTEST_MAIN(TestTemporalLayout)
#include "tst_temporallayout.moc"
