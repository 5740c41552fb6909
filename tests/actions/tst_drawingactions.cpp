/*
 * Runs Qt Test cases on drawing records: build a record, write it as bracketed text, parse that
 * text back, clone it, merge it with a later one. The sample builders feed goldens(), the table
 * that pairs records with exact texts, and the write, round-trip and clone tests take their rows
 * from it. Parser refusals and tolerances are tested separately, from raw texts without the outer
 * brackets. Changing a sample value therefore means changing its golden text too, and for lines
 * and scrolls also the texts expected in the merge and translate tests. Records come back from
 * parsing, cloning and merging as raw pointers, which the tests put into unique_ptr.
 */
#include "ActionTestSupport.h"

#include "actions/TQMessagePackagingService.h"
#include "actions/drawing/TQDrawActionCutImagePortion.h"
#include "actions/drawing/TQDrawActionDrawCircle.h"
#include "actions/drawing/TQDrawActionDrawImage.h"
#include "actions/drawing/TQDrawActionEraseBlackBoard.h"
#include "actions/drawing/TQDrawingActionCleanPage.h"
#include "actions/drawing/TQDrawingActionDrawText.h"
#include "actions/drawing/TQDrawingActionLine.h"
#include "actions/drawing/TQDrawingActionMoveUpDown.h"
#include "actions/drawing/TQDrawingActionNone.h"
#include "actions/drawing/TQDrawingActionPageZoom.h"
#include "actions/drawing/TQDrawingActionRestore.h"
#include "actions/drawing/TQDrawingActionSave.h"
#include "actions/drawing/TQDrawingActionSelectMaterial.h"
#include "actions/drawing/TQDrawingActionTurnPage.h"

#include "TestLogCapture.h"

#include <QtTest>

#include <typeinfo>

namespace {

// The third number of a point tells which side of the stroke outline it belongs to; the merge
// tests depend on it.
std::vector<TQPointW> pointsOf(std::initializer_list<std::array<int, 3>> list)
{
    std::vector<TQPointW> points;
    for (const auto &p : list)
        points.emplace_back(p[0], p[1], p[2]);
    return points;
}

// A piece of stroke `stroke` with `count` points starting at x = first.
std::unique_ptr<TQDrawingActionLine> linePiece(int stroke, int count, int first = 0)
{
    // No two points of a piece are equal, as x rises by 1 and y is twice x: linePiece(4, 3, 1000)
    // gives (1000,2000,0), (1001,2002,0), (1002,2004,0). Pieces with far apart starts thus share
    // no point, and a merge has no repeat to drop.
    auto line = std::make_unique<TQDrawingActionLine>();
    line->strokeId = stroke;
    for (int i = 0; i < count; ++i)
        line->points.emplace_back(first + i, 2 * (first + i), 0);
    return line;
}

// Takes four ints in a row, so a swapped pair compiles silently. The samples use different numbers
// for most of them so that a swap shows up in the golden text. Receiver, publish and the other
// fields outside these four keep their defaults.
void fillHeader(TQDrawingAction &action, int index, int material, int page, int sender)
{
    action.drawingIndex = index;
    action.materialId = material;
    action.pageIndex = page;
    action.senderId = sender;
}

// The base sample for the merge and translate tests as well. Its text runs: index, 0 for the kind,
// material, page, two offsets, canvas size, brush width 41, brush type 1, eraser flag, sender,
// straight flag, stroke, colour, alpha flag, points. Colour number 102 is written as FF0000FF.
ActionPtr sampleLine()
{
    return make<TQDrawingActionLine>([](TQDrawingActionLine &a) {
        fillHeader(a, 12, 345, 2, 55);
        a.topOffset = 400;
        a.secondOffset = 400;
        a.canvasWidth = 3280;
        a.canvasHeight = 2080;
        a.brush = TQBrushStyle(1, 102, 41, 0);
        a.strokeId = 777;
        a.points = pointsOf({{10, 20, 0}, {30, 40, 0}});
    });
}

// Brush type 100 is not written as 100: the text has type 0 in element 9, 1 in element 10 and
// colour 00000000. The offsets are left out and come out as 0. The last point is there twice to
// show that neither writing nor parsing removes repeats; that is left to merging.
ActionPtr eraserLine()
{
    return make<TQDrawingActionLine>([](TQDrawingActionLine &a) {
        fillHeader(a, 1, 9, 0, 7);
        a.canvasWidth = 3280;
        a.canvasHeight = 2080;
        a.brush = TQBrushStyle(100, 100, 3, 0);
        a.straight = true;
        a.strokeId = 5;
        a.points = pointsOf({{-4, 0, 1}, {8, 8, 1}, {8, 8, 1}});
    });
}

// With alphaFlag 1 the colour ends in CC instead of FF, so colour number 107 gives FF7C00CC, and
// the flag itself follows as element 15. The canvas size is not set and is written as 0,0.
ActionPtr alphaLine()
{
    return make<TQDrawingActionLine>([](TQDrawingActionLine &a) {
        fillHeader(a, 2, 9, 0, 7);
        a.brush = TQBrushStyle(8, 107, 82, 0);
        a.alphaFlag = 1;
        a.strokeId = 6;
        a.points = pointsOf({{1, 2, 0}, {3, 4, 0}});
    });
}

// Filling changes two places in the text: the flag after the end angle becomes 1, and the colour
// goes from FF0000FF to FF0000CC. The brush width of 3 does not appear as 3, unlike in a line;
// element 8 is 0 here.
ActionPtr sampleCircle(bool filled)
{
    return make<TQDrawActionDrawCircle>([filled](TQDrawActionDrawCircle &a) {
        fillHeader(a, 3, 9, 1, 7);
        a.canvasWidth = 3280;
        a.canvasHeight = 2080;
        a.brush = TQBrushStyle(1, 102, 3, 0);
        a.centreX = 100;
        a.centreY = 200;
        a.radius = 50;
        a.endAngle = 62831;
        a.filled = filled;
        a.elementId = 99;
    });
}

// The text is written as base64 of its UTF-8 bytes, so commas and brackets in it cannot be taken
// for separators: "a,b]" becomes YSxiXQ==. An empty text leaves an empty element between two
// commas, which still counts as an element.
ActionPtr sampleText(const std::string &text)
{
    return make<TQDrawingActionDrawText>([text](TQDrawingActionDrawText &a) {
        fillHeader(a, 5, 9, 0, 7);
        a.canvasWidth = 3280;
        a.canvasHeight = 2080;
        a.x = 40;
        a.y = 80;
        a.width = 400;
        a.height = 120;
        a.fontSize = 64;
        a.elementId = 42;
        a.text = text;
        a.colour = "#FF0000";
        a.fontFamily = "SimSun";
    });
}

// The address comes last in the text and is written as it is, with no encoding. The 8 in the text
// is ownerUserId; the sender 7 from the header is not written at all.
ActionPtr sampleImage(const std::string &url)
{
    return make<TQDrawActionDrawImage>([url](TQDrawActionDrawImage &a) {
        fillHeader(a, 14, 9, 0, 7);
        a.canvasWidth = 3280;
        a.canvasHeight = 2080;
        a.width = 400;
        a.height = 300;
        a.captionHeight = 40;
        a.sourceB = 1;
        a.ownerUserId = 8;
        a.x = 100;
        a.y = 200;
        a.elementId = 77;
        a.url = url;
    });
}

// The image address is not set here, so the text ends in the default, ImageUrl. The field tag is
// not part of the text either, which is why the clone test checks it by itself.
ActionPtr sampleRegion()
{
    return make<TQDrawActionCutImagePortion>([](TQDrawActionCutImagePortion &a) {
        fillHeader(a, 15, 9, 0, 7);
        a.x = 10;
        a.y = 20;
        a.width = 300;
        a.height = 200;
        a.canvasWidth = 3280;
        a.canvasHeight = 2080;
        a.smallBoard = true;
        a.sourceTime = 1234;
    });
}

// Besides being a golden row, this gives both sides of the scroll merge test, which then changes
// single fields to see which of them block a merge.
ActionPtr sampleScroll()
{
    return make<TQDrawingActionMoveUpDown>([](TQDrawingActionMoveUpDown &a) {
        fillHeader(a, 11, 9, 2, 7);
        a.topOffset = 800;
        a.secondOffset = 800;
        a.canvasWidth = 3280;
        a.canvasHeight = 2080;
    });
}

// Every drawing record with its exact text.
std::vector<Golden> goldens()
{
    // Each row holds a name, the record, its exact text and a flag that is false for the save and
    // page zoom rows. The order of header fields differs by kind, so a text can't be read by the
    // pattern of another: a line has material and page in elements 2 and 3, a restore has them at
    // the end.
    return {
        {"line", sampleLine(), "[12,0,345,2,400,400,3280,2080,41,1,0,55,0,777,FF0000FF,0,(10,20,0),(30,40,0)]", true},
        {"eraser line", eraserLine(), "[1,0,9,0,0,0,3280,2080,3,0,1,7,1,5,00000000,0,(-4,0,1),(8,8,1),(8,8,1)]", true},
        {"alpha line", alphaLine(), "[2,0,9,0,0,0,0,0,82,8,0,7,0,6,FF7C00CC,1,(1,2,0),(3,4,0)]", true},
        {"circle", sampleCircle(false), "[3,1,9,1,0,0,3280,2080,0,1,0,100,200,50,0,62831,0,7,99,FF0000FF]", true},
        {"filled circle", sampleCircle(true), "[3,1,9,1,0,0,3280,2080,0,1,0,100,200,50,0,62831,1,7,99,FF0000CC]",
         true},
        {"text with separators", sampleText("a,b]"),
         "[5,14,9,0,3280,2080,40,80,0,400,120,64,0,YSxiXQ==,#FF0000,SimSun,7,42]", true},
        {"chinese text", sampleText("你好"), "[5,14,9,0,3280,2080,40,80,0,400,120,64,0,5L2g5aW9,#FF0000,SimSun,7,42]",
         true},
        {"empty text", sampleText(""), "[5,14,9,0,3280,2080,40,80,0,400,120,64,0,,#FF0000,SimSun,7,42]", true},
        {"erase", make<TQDrawActionEraseBlackBoard>([](TQDrawActionEraseBlackBoard &a) {
             fillHeader(a, 6, 9, 0, 7);
             a.eraseTime = 1234567;
         }),
         "[6,12,9,0,1234567,7]", true},
        {"placeholder", makeRecord<TQDrawingActionNone>(4), "[4,9,0]", true},
        {"save", make<TQDrawingActionSave>([](TQDrawingActionSave &a) {
             fillHeader(a, 8, 9, 1, 7);
             // valueA is written as element 3, but the parser leaves it at 0, so "8,2,9,7,1,7,777"
             // would be written again as [8,2,9,0,1,7,777]. The text cannot survive a round trip,
             // hence the false at the end of this row.
             a.valueA = 7;
             a.strokeId = 777;
         }),
         "[8,2,9,7,1,7,777]", false},
        {"restore", make<TQDrawingActionRestore>([](TQDrawingActionRestore &a) {
             fillHeader(a, 9, 9, 1, 7);
             // The snapshot comes straight after the kind, then sender, material and page:
             // 5,7,9,1.
             a.snapshotId = 5;
         }),
         "[9,3,5,7,9,1]", true},
        {"turn page", make<TQDrawingActionTurnPage>([](TQDrawingActionTurnPage &a) {
             fillHeader(a, 10, 9, 2, 7);
             // The target page stands before the sender and the page being left stands last, so
             // 3,7,2 means target 3, sender 7, page 2.
             a.targetPage = 3;
         }),
         "[10,4,9,3,7,2]", true},
        {"scroll", sampleScroll(), "[11,5,9,2,800,800,3280,2080,7]", true},
        {"select material", make<TQDrawingActionSelectMaterial>([](TQDrawingAction &a) { fillHeader(a, 12, 9, 0, 7); }),
         "[12,6,9,0]", true},
        {"clean page", make<TQDrawingActionCleanPage>([](TQDrawingAction &a) { fillHeader(a, 13, 9, 4, 7); }),
         "[13,8,9,4]", true},
        {"image", sampleImage("http://x/a.png"),
         "[14,10,9,0,0,3280,2080,400,300,40,1,8,0,0,0,0,100,200,77,http://x/a.png]", true},
        {"cover board", sampleImage("NoURL"), "[14,10,9,0,0,3280,2080,400,300,40,1,8,0,0,0,0,100,200,77,NoURL]", true},
        {"region", sampleRegion(), "[15,11,9,0,10,20,300,200,0,0,3280,2080,0,1,1234,7,ImageUrl]", true},
        {"negative numbers", make<TQDrawingActionTurnPage>([](TQDrawingActionTurnPage &a) {
             // The smallest int is built by subtraction because 2147483648 does not fit an int, so
             // -2147483648 would not be an int expression. Together with the largest int as
             // sender, it shows that both ends of the range survive writing and parsing.
             fillHeader(a, -2147483647 - 1, -1, -2, 2147483647);
             a.targetPage = -3;
         }),
         "[-2147483648,4,-1,-3,2147483647,-2]", true},
        {"page zoom", makeRecord<TQDrawingActionPageZoom>(), "[0,13,0,0,0,0,100,0]", false},
    };
}

// Takes text without the outer brackets. Gives null both when the service refuses the text and
// when the result is not a drawing action. The caller owns the record, which outlives the local
// service.
TQDrawingAction *parseDrawing(const std::string &text)
{
    TQMessagePackagingService service;
    return dynamic_cast<TQDrawingAction *>(service.constructionActionFromStr(text, 1));
}

} // namespace

// Every drawing action's text, its parser, clone and merge rules.
class TestDrawingActions : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls a slot named with _data to fill the rows for the slot of the same name without
    // it, and runs that slot once per row. A renamed test needs its _data slot renamed as well, or
    // it loses its rows.
    void writes_data();
    void writes();
    void roundTrips_data();
    void roundTrips();
    void clones_data();
    void clones();
    void cloneKeepsFieldsOutsideText();
    void parses_data();
    void parses();
    void drawTextLogsItsInput();
    void lineMergeLimit_data();
    void lineMergeLimit();
    void lineMergeDropsRepeats();
    void lineMergeKeepsHeader();
    void scrollMerge();
    void translateMovesPoints();
};

void TestDrawingActions::writes_data()
{
    addGoldenTextRows(goldens());
}

void TestDrawingActions::writes()
{
    // QFETCH finds a column by its name and type, so the names action and text must match the
    // columns that addGoldenTextRows makes.
    QFETCH(ActionPtr, action);
    QFETCH(QString, text);
    QCOMPARE(textOf(action), text);
}

void TestDrawingActions::roundTrips_data()
{
    addRoundTripRows(goldens());
}

// parse(write(x)) writes x again, is of x's class, and is a fresh received
// record: receiver -1, publish and refresh set.
void TestDrawingActions::roundTrips()
{
    QFETCH(ActionPtr, action);
    const QString text = textOf(action);
    // The writer adds the outer brackets but the parser expects them gone, so they are taken off
    // between the two steps.
    std::unique_ptr<TQDrawingAction> parsed(parseDrawing(withoutBrackets(text)));
    QVERIFY(parsed);
    const TQDrawingAction *parsedAction = parsed.get();
    const auto *sentAction = action.get();
    // typeid on a dereferenced pointer to a polymorphic class gives the class of the object
    // itself, so a parser that built a different drawing class would be caught here even if the
    // texts agreed.
    QCOMPARE(typeid(*parsedAction).name(), typeid(*sentAction).name());
    QCOMPARE(textOf(*parsed), text);
    QCOMPARE(parsed->receiver, TQAction::GENERAL_AUDIENCE);
    QVERIFY(parsed->publish);
    QVERIFY(parsed->refresh);
}

void TestDrawingActions::clones_data()
{
    // Uses the same golden rows as the writing test; the text column goes unused, since the copy
    // is compared with the original's own text.
    writes_data();
}

void TestDrawingActions::clones()
{
    QFETCH(ActionPtr, action);
    // static_cast does no check at run time, so the golden table may hold nothing but drawing
    // actions.
    auto *original = static_cast<TQDrawingAction *>(action.get());
    // Values unlike those of a fresh record, so that copying can be told from defaulting. publish
    // and receivedAt go along to the clone, while refresh is set to true again even though the
    // original has false.
    original->publish = false;
    original->receivedAt = 123;
    original->refresh = false;
    std::unique_ptr<TQDrawingAction> copy(original->clone());
    const TQDrawingAction *copied = copy.get();
    QCOMPARE(typeid(*copied).name(), typeid(*original).name());
    QCOMPARE(textOf(*copy), textOf(*original));
    QCOMPARE(copy->publish, false);
    QCOMPARE(copy->receivedAt, 123);
    QCOMPARE(copy->refresh, true);
}

void TestDrawingActions::cloneKeepsFieldsOutsideText()
{
    // Comparing texts would miss fields that are never written, so these are checked one by one.
    // The receiver is the exception among them: 12 is not copied, and the clone goes back to the
    // general audience.
    TQDrawingActionLine line;
    line.noAdjust = 3;
    line.receiver = 12;
    line.points = pointsOf({{1, 2, 0}});
    line.points[0].time = 99;
    std::unique_ptr<TQDrawingAction> copy(line.clone());
    QCOMPARE(static_cast<TQDrawingActionLine *>(copy.get())->noAdjust, 3);
    QCOMPARE(static_cast<TQDrawingActionLine *>(copy.get())->points[0], line.points[0]);
    QCOMPARE(copy->receiver, TQAction::GENERAL_AUDIENCE);

    TQDrawingActionMoveUpDown scroll;
    scroll.valueA = 1;
    scroll.valueB = 2;
    scroll.standalone = true;
    scroll.noAdjust = 4;
    copy.reset(scroll.clone());
    // Points into the record held by copy, so it is valid just until the next copy.reset, which
    // deletes that record.
    const auto *scrollCopy = static_cast<TQDrawingActionMoveUpDown *>(copy.get());
    QCOMPARE(scrollCopy->valueA, 1);
    QCOMPARE(scrollCopy->valueB, 2);
    QCOMPARE(scrollCopy->standalone, true);
    QCOMPARE(scrollCopy->noAdjust, 4);

    TQDrawActionDrawImage image;
    image.scrollTo = false;
    image.caption = "讲课老师:Ann";
    copy.reset(image.clone());
    QCOMPARE(static_cast<TQDrawActionDrawImage *>(copy.get())->scrollTo, false);
    QCOMPARE(static_cast<TQDrawActionDrawImage *>(copy.get())->caption, image.caption);

    TQDrawActionCutImagePortion region;
    region.tag = 8;
    copy.reset(region.clone());
    QCOMPARE(static_cast<TQDrawActionCutImagePortion *>(copy.get())->tag, 8);

    // Into a target of another class only the header goes.
    TQDrawingActionNone none(5);
    none.senderId = 6;
    // The index 5 is overwritten by the line's 0, but type stays 9, the placeholder's own kind.
    // Copying a header must not change what kind of record the target is.
    line.copyTo(&none);
    QCOMPARE(none.drawingIndex, 0);
    QCOMPARE(none.type, 9);
}

// Received texts (without brackets) and the record they give: the expected
// record's text, or an empty text for a refusal.
void TestDrawingActions::parses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("record");
    // Elements 0 to 14 of a valid line, ending in a comma. Rows append the alpha flag and the
    // points, or the points alone.
    const QString line = "1,0,9,0,0,0,3280,2080,3,1,0,7,0,5,000000FF,";
    QTest::newRow("line without alpha element") << line + "(1,2,0),(3,4,0)"
                                                << "[1,0,9,0,0,0,3280,2080,3,1,0,7,0,5,000000FF,0,(1,2,0),(3,4,0)]";
    QTest::newRow("line two identical points") << line + "0,(1,2,0),(1,2,0)"
                                               << "[1,0,9,0,0,0,3280,2080,3,1,0,7,0,5,000000FF,0,(1,2,0),(1,2,0)]";
    // A line needs at least two points, though they may be equal, as the row above shows.
    QTest::newRow("line one point") << line + "0,(1,2,0)" << "";
    QTest::newRow("line without points") << line + "0," << "";
    QTest::newRow("line two-number point") << line + "0,(1,2,0),(5,6)" << "";
    QTest::newRow("line word in point") << line + "0,(1,2,0),(5,x,0)" << "";
    // The parser acts as if the last character closed the point, whatever it is. Here the final 0
    // is used up that way, the third number is empty and the line is refused. With "(3,4,05"
    // below, the 5 is used up and the point is (3,4,0).
    QTest::newRow("line point without bracket") << line + "0,(1,2,0),(5,6,0" << "";
    QTest::newRow("line point with more numbers") << line + "0,(1,2,0,9),(3,4,0)"
                                                  << "[1,0,9,0,0,0,3280,2080,3,1,0,7,0,5,000000FF,0,(1,2,0),(3,4,0)]";
    // Whether a word is refused depends on the element: in the stroke number it refuses the whole
    // line, while in the index, as in the next row, it is read as 0.
    QTest::newRow("line word in element 13") << "1,0,9,0,0,0,3280,2080,3,1,0,7,0,x,000000FF,0,(1,2,0),(3,4,0)" << "";
    QTest::newRow("line word in element 0") << "x,0,9,0,0,0,3280,2080,3,1,0,7,0,5,000000FF,0,(1,2,0),(3,4,0)"
                                            << "[0,0,9,0,0,0,3280,2080,3,1,0,7,0,5,000000FF,0,(1,2,0),(3,4,0)]";
    // Unknown values are replaced instead of refused: width 40 becomes 3, type 9 becomes 1, colour
    // 123456FF becomes 000000FF, and a straight flag of 2 becomes 0. Width 0 is no such case and
    // is kept, as the next row shows.
    QTest::newRow("line unknown width, type and colour")
        << "1,0,9,0,0,0,3280,2080,40,9,0,7,2,5,123456FF,0,(1,2,0),(3,4,0)"
        << "[1,0,9,0,0,0,3280,2080,3,1,0,7,0,5,000000FF,0,(1,2,0),(3,4,0)]";
    QTest::newRow("line width 0 kept") << "1,0,9,0,0,0,3280,2080,0,1,0,7,0,5,000000FF,0,(1,2,0),(3,4,0)"
                                       << "[1,0,9,0,0,0,3280,2080,0,1,0,7,0,5,000000FF,0,(1,2,0),(3,4,0)]";
    QTest::newRow("line 14 elements") << "1,0,9,0,0,0,3280,2080,3,1,0,7,0,5" << "";
    QTest::newRow("line blanks and signs in the header") << "1,0, 9,+0,0,0,3280,2080,3,1,0,7,0,5,000000FF,0,(1,2,0),(3,4,0)"
                                                          << "[1,0,9,0,0,0,3280,2080,3,1,0,7,0,5,000000FF,0,(1,2,0),(3,4,0)]";
    QTest::newRow("line blanks and signs in a point") << line + "0,( 1,+2,-0 ),(3,4,0)"
                                                      << "[1,0,9,0,0,0,3280,2080,3,1,0,7,0,5,000000FF,0,(1,2,0),(3,4,0)]";
    // One character of any kind may stand where the closing bracket belongs, so "3y" still gives
    // 3. An extra character after a proper bracket, as in the next row, refuses the line.
    QTest::newRow("line point closed by another character") << line + "0,(1,2,3y,(4,5,6)"
                                                            << "[1,0,9,0,0,0,3280,2080,3,1,0,7,0,5,000000FF,0,(1,2,3),(4,5,6)]";
    QTest::newRow("line junk after a point") << line + "0,(1,2,3)x,(4,5,6)" << "";
    QTest::newRow("line empty point") << line + "0,(1,2,0),(,(3,4,0)" << "";
    QTest::newRow("line point beyond int") << line + "0,(2147483648,2,0),(3,4,0)" << "";
    // Both int limits are accepted, and leading zeros don't count towards the size: 00000000003 is
    // 3 although it has eleven digits. One above the limit, 2147483648 in the row before, is
    // refused and not wrapped.
    QTest::newRow("line point at int limits") << line + "0,(-2147483648,2147483647,0),(00000000003,4,0)"
                                              << "[1,0,9,0,0,0,3280,2080,3,1,0,7,0,5,000000FF,0,(-2147483648,2147483647,0),"
                                                 "(3,4,0)]";
    QTest::newRow("line point of 25 digits") << line + "0,(1000000000000000000000003,2,0),(3,4,0)" << "";
    QTest::newRow("line ending in a digit") << line + "0,(1,2,0),(3,4,05"
                                            << "[1,0,9,0,0,0,3280,2080,3,1,0,7,0,5,000000FF,0,(1,2,0),(3,4,0)]";
    QTest::newRow("line ending in a sign") << line + "0,(1,2,0),(3,4,-" << "";
    QTest::newRow("line ending in a sign after a digit") << line + "0,(1,2,0),(3,4,0-"
                                                         << "[1,0,9,0,0,0,3280,2080,3,1,0,7,0,5,000000FF,0,(1,2,0),(3,4,0)]";
    // Header elements are split at each comma, even inside a point. Element 14 is thus "(1", no
    // known colour, which gives 000000FF, and element 15 is "2", which becomes the alpha flag. A
    // flag of 2 leaves the colour ending in FF. Both points are still read in full.
    QTest::newRow("line points starting in the colour element") << "1,0,9,0,0,0,3280,2080,3,1,0,7,0,5,(1,2,0),(3,4,0)"
                                                                << "[1,0,9,0,0,0,3280,2080,3,1,0,7,0,5,000000FF,2,(1,2,0),(3,4,0)]";
    // Unlike a line, a circle loses the eraser flag: element 10 is 1 in the received text and 0
    // when written again.
    QTest::newRow("circle eraser comes back as type 0 width 3")
        << "3,1,9,1,0,0,3280,2080,0,0,1,100,200,50,0,62831,0,7,99,00000000"
        << "[3,1,9,1,0,0,3280,2080,0,0,0,100,200,50,0,62831,0,7,99,00000000]";
    QTest::newRow("circle 19 elements") << "3,1,9,1,0,0,3280,2080,0,0,1,100,200,50,0,62831,0,7,99" << "";
    QTest::newRow("circle word in element 8") << "3,1,9,1,0,0,3280,2080,x,0,1,100,200,50,0,62831,0,7,99,00000000"
                                              << "";
    QTest::newRow("text 17 elements") << "5,14,9,0,3280,2080,40,80,0,400,120,64,0,YQ==,#F00,SimSun,7" << "";
    // Characters outside the base64 alphabet are skipped, so "Y!Q=" decodes like "YQ==" to "a" and
    // is written again with full padding.
    QTest::newRow("text bad base64 skipped") << "5,14,9,0,3280,2080,40,80,0,400,120,64,0,Y!Q=,c,f,7,42"
                                             << "[5,14,9,0,3280,2080,40,80,0,400,120,64,0,YQ==,c,f,7,42]";
    QTest::newRow("placeholder 4 elements") << "4,9,0,0" << "";
    QTest::newRow("placeholder word index") << "x,9,0" << "[0,9,0]";
    QTest::newRow("save drops valueA") << "8,2,9,7,1,7,777" << "[8,2,9,0,1,7,777]";
    // A restore is refused for a word as its index, whereas the turn page in the next row takes 0.
    // The kinds differ in how strict they are, so a shared number reader would have to keep both
    // behaviours.
    QTest::newRow("restore word index") << "x,3,5,7,9,1" << "";
    QTest::newRow("turn page word index") << "x,4,9,3,7,2" << "[0,4,9,3,7,2]";
    QTest::newRow("scroll 8 elements") << "11,5,9,2,800,800,3280,2080" << "";
    QTest::newRow("material word page") << "1,6,9,x" << "";
    QTest::newRow("erase word time") << "6,12,9,0,x,7" << "";
    // With 19 elements the last one serves twice, as the element id and as the address, so 77
    // appears two times in the result. The 5 in element 12 is not kept and is written as 0.
    QTest::newRow("image 19 elements: id is the address")
        << "14,10,9,0,0,3280,2080,400,300,40,1,8,5,0,0,0,100,200,77"
        << "[14,10,9,0,0,3280,2080,400,300,40,1,8,0,0,0,0,100,200,77,77]";
    // Everything from element 19 on is the address, with its commas, so a longer split does not
    // mean a refusal.
    QTest::newRow("image address with commas") << "14,10,9,0,0,3280,2080,400,300,40,1,8,0,0,0,0,100,200,77,http://x/a,b,c.png"
                                               << "[14,10,9,0,0,3280,2080,400,300,40,1,8,0,0,0,0,100,200,77,http://x/a,b,c.png]";
    QTest::newRow("image word in element 17") << "14,10,9,0,0,3280,2080,400,300,40,1,8,0,0,0,0,100,y,77,u" << "";
    QTest::newRow("region 18 elements") << "15,11,9,0,10,20,300,200,0,0,3280,2080,0,1,1234,7,ImageUrl,5" << "";
    // A region needs exactly 17 elements; 18 and 16 are refused. With the right count, a word in a
    // number is read as 0, here the y position.
    QTest::newRow("region 17 elements unchecked") << "15,11,9,0,10,x,300,200,0,0,3280,2080,0,1,1234,7,u"
                                                  << "[15,11,9,0,10,0,300,200,0,0,3280,2080,0,1,1234,7,u]";
    QTest::newRow("region 16 elements") << "15,11,9,0,10,20,300,200,0,0,3280,2080,0,1,1234,7" << "";
}

void TestDrawingActions::parses()
{
    QFETCH(QString, text);
    QFETCH(QString, record);
    std::unique_ptr<TQDrawingAction> parsed(parseDrawing(text.toStdString()));
    // A refusal becomes a null QString, which Qt treats as equal to the empty text in the row. No
    // record can be mistaken for one, as a written record has at least its brackets.
    QCOMPARE(parsed ? textOf(*parsed) : QString(), record);
}

void TestDrawingActions::drawTextLogsItsInput()
{
    // Must exist before the call below, or the message would be gone by the time it is looked for.
    TestLogCapture capture;
    // Has 17 elements where 18 are needed, so the call is refused. The log line must appear all
    // the same, which shows that the input is logged for refused texts too.
    const std::string text = "5,14,9,0,3280,2080,40,80,0,400,120,64,0,YQ==,c,f,7";
    QVERIFY(!TQDrawingActionDrawText::drawTextFromString(text));
    const QString expected = QStringLiteral("[LOG] TQDrawingActionDrawText::drawTextFromString get draw text ")
        + QString::fromStdString(text);
    QVERIFY2(capture.messages().join('\n').contains(expected), qPrintable(capture.messages().join('\n')));
}

void TestDrawingActions::lineMergeLimit_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    QTest::addColumn<int>("merged");
    // A merged line may have up to 70 points: 40 + 30 fits, 40 + 31 does not. A side without
    // points also prevents merging, and -1 stands for no merge.
    QTest::newRow("40 + 30") << 40 << 30 << 70;
    QTest::newRow("40 + 31") << 40 << 31 << -1;
    QTest::newRow("69 + 1") << 69 << 1 << 70;
    QTest::newRow("1 + 0") << 1 << 0 << -1;
    QTest::newRow("0 + 1") << 0 << 1 << -1;
}

void TestDrawingActions::lineMergeLimit()
{
    QFETCH(int, first);
    QFETCH(int, second);
    QFETCH(int, merged);
    const auto earlier = linePiece(4, first, 0);
    // Starts at x = 1000, far past the end of the earlier piece, so the merged size is the plain
    // sum of both counts.
    const auto later = linePiece(4, second, 1000);
    std::unique_ptr<TQDrawingAction> result(earlier->mergeWith(later.get()));
    QCOMPARE(result ? int(static_cast<TQDrawingActionLine *>(result.get())->points.size()) : -1, merged);
}

void TestDrawingActions::lineMergeDropsRepeats()
{
    // Each outline side of the next piece starts where this piece ended.
    TQDrawingActionLine earlier;
    earlier.strokeId = 1;
    earlier.points = pointsOf({{1, 1, 0}, {2, 2, 1}, {5, 5, 0}, {6, 6, 1}});
    TQDrawingActionLine later;
    later.strokeId = 1;
    // Points are compared with the earlier piece's last point on the same side: (5,5) for side 0,
    // (6,6) for side 1. Both (5,5,0) points go, not just the first, and so does (6,6,1), while
    // (5,5,1) stays because side 1 ended elsewhere. That leaves 4 + 3 = 7 points.
    later.points = pointsOf({{5, 5, 0}, {6, 6, 1}, {7, 7, 0}, {5, 5, 0}, {5, 5, 1}, {8, 8, 1}});
    std::unique_ptr<TQDrawingAction> merged(earlier.mergeWith(&later));
    QVERIFY(merged);
    const auto points = static_cast<TQDrawingActionLine *>(merged.get())->points;
    const auto expected = pointsOf({{1, 1, 0}, {2, 2, 1}, {5, 5, 0}, {6, 6, 1}, {7, 7, 0}, {5, 5, 1}, {8, 8, 1}});
    QCOMPARE(points.size(), expected.size());
    for (size_t i = 0; i < points.size(); ++i)
        QVERIFY2(points[i].samePlace(expected[i]), qPrintable(QString::number(i)));

    // A side whose first point moved keeps it.
    later.points = pointsOf({{5, 6, 0}, {7, 7, 0}});
    merged.reset(earlier.mergeWith(&later));
    // The earlier piece still has its 4 points after the first merge, since merging builds a new
    // record; 4 + 2 = 6.
    QCOMPARE(static_cast<TQDrawingActionLine *>(merged.get())->points.size(), size_t(6));
}

void TestDrawingActions::lineMergeKeepsHeader()
{
    const ActionPtr sample = sampleLine();
    auto *earlier = static_cast<TQDrawingActionLine *>(sample.get());
    // These values differ from the defaults, so the checks below can tell which fields the merged
    // line takes from the earlier piece and which start afresh.
    earlier->receiver = 31;
    earlier->publish = false;
    earlier->alphaFlag = 1;
    earlier->straight = true;
    earlier->brush.extra = 4;
    earlier->noAdjust = 1;
    earlier->receivedAt = 99;
    TQDrawingActionLine later;
    later.strokeId = earlier->strokeId;
    later.drawingIndex = 500;
    later.senderId = 501;
    // The first point repeats the end of the sample line and is dropped, so just (50,60,0) is
    // added.
    later.points = pointsOf({{30, 40, 0}, {50, 60, 0}});

    std::unique_ptr<TQDrawingAction> result(earlier->mergeWith(&later));
    QVERIFY(result);
    auto *merged = static_cast<TQDrawingActionLine *>(result.get());
    // Index 12 and sender 55 come from the earlier piece, not the 500 and 501 of the later one.
    // The alpha flag of 1 also turns the colour's end from FF to CC.
    QCOMPARE(textOf(*merged),
             QStringLiteral("[12,0,345,2,400,400,3280,2080,41,1,0,55,1,777,FF0000CC,1,(10,20,0),(30,40,0),(50,60,0)]"));
    QCOMPARE(merged->receiver, 31);
    QCOMPARE(merged->publish, false);
    QCOMPARE(merged->brush.extra, 0);
    QCOMPARE(merged->noAdjust, 0);
    QCOMPARE(merged->receivedAt, 0);

    // A different stroke, another class of record or null gives no merge. The caller then has to
    // keep both records.
    later.strokeId = 778;
    QVERIFY(!earlier->mergeWith(&later));
    const ActionPtr circle = sampleCircle(false);
    QVERIFY(!earlier->mergeWith(static_cast<TQDrawingAction *>(circle.get())));
    QVERIFY(!earlier->mergeWith(nullptr));
}

void TestDrawingActions::scrollMerge()
{
    const ActionPtr first = sampleScroll();
    auto *earlier = static_cast<TQDrawingActionMoveUpDown *>(first.get());
    earlier->valueA = 3;
    earlier->valueB = 4;
    earlier->noAdjust = 1;
    earlier->receiver = 31;
    const ActionPtr second = sampleScroll();
    auto *later = static_cast<TQDrawingActionMoveUpDown *>(second.get());
    later->drawingIndex = 90;
    later->topOffset = 1600;
    later->secondOffset = 1604;
    // A different canvas height does not block the merge, and the earlier height of 2080 is kept;
    // a different width does block it, as tested below.
    later->canvasHeight = 1;

    std::unique_ptr<TQDrawingAction> result(earlier->mergeWith(later));
    QVERIFY(result);
    auto *merged = static_cast<TQDrawingActionMoveUpDown *>(result.get());
    // The two offsets come from the later scroll, so a run of scrolls ends at the newest position.
    // Index, page and canvas size stay those of the earlier one, while the sender is not carried
    // over and is written as 0.
    QCOMPARE(textOf(*merged), QStringLiteral("[11,5,9,2,1600,1604,3280,2080,0]"));
    QCOMPARE(merged->receiver, 31);
    QCOMPARE(merged->valueA, 0);
    QCOMPARE(merged->valueB, 4);
    QCOMPARE(merged->noAdjust, 0);

    // From here one condition at a time is broken and then put back, so a refusal has a single
    // cause: canvas width, standalone on either side, page, and finally the class of the record.
    later->canvasWidth = 3000;
    QVERIFY(!earlier->mergeWith(later));
    later->canvasWidth = earlier->canvasWidth;
    later->standalone = true;
    QVERIFY(!earlier->mergeWith(later));
    later->standalone = false;
    earlier->standalone = true;
    QVERIFY(!earlier->mergeWith(later));
    earlier->standalone = false;
    later->pageIndex = 3;
    QVERIFY(!earlier->mergeWith(later));
    const ActionPtr line = sampleLine();
    QVERIFY(!earlier->mergeWith(static_cast<TQDrawingAction *>(line.get())));
}

void TestDrawingActions::translateMovesPoints()
{
    const ActionPtr sample = sampleLine();
    auto *line = static_cast<TQDrawingActionLine *>(sample.get());
    // Moves just the points: (10,20) becomes (0,25) and (30,40) becomes (20,45). The offsets of
    // 400 and the outline side numbers stay as they were.
    line->translate(-10, 5);
    QCOMPARE(textOf(*line), QStringLiteral("[12,0,345,2,400,400,3280,2080,41,1,0,55,0,777,FF0000FF,0,(0,25,0),(20,45,0)]"));
}

// Gives a main with a QCoreApplication and no GUI, so the tests run without a display. The moc
// include after it is needed because a class with Q_OBJECT is declared in this source file and not
// in a header.
QTEST_GUILESS_MAIN(TestDrawingActions)
#include "tst_drawingactions.moc"
