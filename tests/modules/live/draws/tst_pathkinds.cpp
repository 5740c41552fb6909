/*
 * Checks the geometry and fields of copied rectangle paths, and the font size that a text path
 * derives from its line height. The copy tests are table driven: a kind name goes through make(),
 * an operation name through copyOf(), and the result is compared with a rectangle worked out by
 * hand. The font test measures the expected heights itself, then compares both the returned sizes
 * and the log messages, which reveal whether a lookup walked the table or hit an entry. Its
 * lookups share state across the process, so their order matters.
 */
#include "modules/live/draws/TQPathCircle.h"
#include "modules/live/draws/TQPathClearRect.h"
#include "modules/live/draws/TQPathImage.h"
#include "modules/live/draws/TQPathText.h"

#include "utils/text/TextMetrics.h"

#include "TestLogCapture.h"

#include <QtTest>

#include <map>
#include <memory>

// Circle, clear-rect, image and text paths: their three copies per kind, the
// rounded width of text copies, and the font size a text chooses for its line
// height from the table shared by the process.
class TestPathKinds : public QObject
{
    Q_OBJECT

private slots:
    void copies_data();
    void copies();
    void copiesKeepTheirFields();
    void textWidthRoundsUp_data();
    void textWidthRoundsUp();
    void fontSizeTable();
};

namespace {

// Rectangle (10, 20, 100, 40) made on a canvas of 500 x 320, line height 16.
TQPathRect *make(const QString &kind)
{
    const TQBrushStyle brush(1, 102, 82, 0);
    const QRectF rect(10, 20, 100, 40);
    TQPathRect *path = nullptr;
    if (kind == "circle")
        path = new TQPathCircle(brush, 31, rect, 30, 270, false, true);
    else if (kind == "clear")
        path = new TQPathClearRect(brush, 31, rect);
    else if (kind == "image")
        path = new TQPathImage(brush, 31, rect, 1, 0.5f, "/tmp/picture.png");
    else
        path = new TQPathText(brush, 31, QStringLiteral("板书"), QStringLiteral("#FF0000"),
                              QStringLiteral("DejaVu Sans"), rect, 16);
    // The copies divide the target width by this one to get their factor k: 1000 / 500 = 2, or 250
    // / 500 = 0.5.
    path->setCanvasSize(500, 320);
    return path;
}

// The caller owns the returned copy. The shift is dx 3 and dy 5 and the scale 2, except for the
// last case, which takes just a new canvas and also catches unknown operation names.
TQPathRect *copyOf(TQPathRect &path, const QString &op)
{
    if (op == "offset")
        return path.copyOffset(3, 5, 2);
    if (op == "offset to canvas")
        return path.copyOffset(3, 5, 2, QSize(1000, 640));
    if (op == "from drawn")
        return path.copyFromDrawn(3, 5, 2);
    if (op == "shifted")
        return path.copyShifted(3, 5, QSize(1000, 640), 2);
    return path.copyRescaled(QSize(250, 160));
}

} // namespace

void TestPathKinds::copies_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("op");
    QTest::addColumn<QRectF>("rect");
    QTest::addColumn<QSize>("canvas");

    const QSize own(500, 320);
    // dx 3, dy 5, scale 2; the target 1000 wide gives k = 2.
    for (const char *kind : {"clear", "image", "text"}) {
        // The offset is scaled with the rectangle; the canvas stays.
        QTest::addRow("%s offset", kind) << kind << "offset" << QRectF((10 + 3) * 2, (20 + 5) * 2, 200, 80) << own;
        // These kinds take a target canvas but must give the same rectangle as without one, and
        // keep 500 x 320.
        QTest::addRow("%s offset ignores a canvas", kind)
            << kind << "offset to canvas" << QRectF(26, 50, 200, 80) << own;
        QTest::addRow("%s from drawn", kind) << kind << "from drawn" << QRectF(26, 50, 200, 80) << own;
    }
    // A circle's offset is added after scaling; without a valid target k = 1.
    QTest::newRow("circle offset") << "circle" << "offset" << QRectF(10 * 2 + 3, (20 + 5) * 2, 200, 80) << own;
    QTest::newRow("circle from drawn") << "circle" << "from drawn" << QRectF(23, 50, 200, 80) << own;
    // With a target, scale 2 and k = 2 multiply to 4: x is 10 * 4 + 3 = 43, y is 25 * 4 = 100, and
    // the canvas becomes the target.
    QTest::newRow("circle offset to canvas")
        << "circle" << "offset to canvas" << QRectF(10 * 4 + 3, 25 * 4, 400, 160) << QSize(1000, 640);
    for (const char *kind : {"circle", "clear", "image", "text"}) {
        // The shifted copy adds dx after scaling, dy before.
        QTest::addRow("%s shifted", kind) << kind << "shifted" << QRectF(10 * 4 + 3, (20 + 5) * 4, 400, 160)
                                          << QSize(1000, 640);
        // A plain change of canvas: k = 0.5 halves position and size, with no shift.
        QTest::addRow("%s rescaled", kind) << kind << "rescaled" << QRectF(5, 10, 50, 20) << QSize(250, 160);
    }
}

void TestPathKinds::copies()
{
    QFETCH(QString, kind);
    QFETCH(QString, op);
    QFETCH(QRectF, rect);
    QFETCH(QSize, canvas);

    std::unique_ptr<TQPathRect> path(make(kind));
    std::unique_ptr<TQPathRect> copy(copyOf(*path, op));
    const TQPathRect *copied = copy.get();
    const TQPathRect *drawn = path.get();
    // Dereferencing the base pointers makes typeid report the dynamic type, so a copy that came
    // back as another kind would fail here.
    QCOMPARE(typeid(*copied).name(), typeid(*drawn).name());
    QCOMPARE(copy->rect, rect);
    QCOMPARE(copy->canvas, canvas);
    // Copying must leave the source as make() built it.
    QCOMPARE(path->rect, QRectF(10, 20, 100, 40));
    if (kind == "text") {
        // The line height scales with the rectangle.
        const float factor = float(rect.height() / 40);
        QCOMPARE(static_cast<TQPathText *>(copy.get())->lineHeight, 16 * factor);
    }
}

void TestPathKinds::copiesKeepTheirFields()
{
    for (const char *kind : {"circle", "image", "text"}) {
        std::unique_ptr<TQPathRect> path(make(kind));
        // No shift and scale 1, but a different canvas, so the rectangle still changes by 820 /
        // 500 while the fields below must come through untouched.
        std::unique_ptr<TQPathRect> copy(path->copyShifted(0, 0, QSize(820, 520), 1));
        QCOMPARE(copy->strokeId, 31);
        QCOMPARE(copy->brush, TQBrushStyle(1, 102, 82, 0));
        if (auto *circle = dynamic_cast<TQPathCircle *>(copy.get())) {
            QCOMPARE(circle->startAngle, 30.0f);
            QCOMPARE(circle->spanAngle, 270.0f);
            QVERIFY(circle->filled);
            QVERIFY(!circle->flag);
        } else if (auto *image = dynamic_cast<TQPathImage *>(copy.get())) {
            QCOMPARE(image->url, QByteArray("/tmp/picture.png"));
            QCOMPARE(image->rotation, 0.5f);
            QCOMPARE(image->sourceKind, 1);
        } else {
            // The static cast relies on the list above holding just these three kinds; another
            // kind added there needs its own branch first.
            auto *text = static_cast<TQPathText *>(copy.get());
            QCOMPARE(text->text, QStringLiteral("板书"));
            QCOMPARE(text->colourText, QStringLiteral("#FF0000"));
            QCOMPARE(text->fontFamily, QStringLiteral("DejaVu Sans"));
        }
    }
    // A canvas 0 wide (never set from a real size) is not divided by.
    TQPathCircle circle(TQBrushStyle(), 1, QRectF(10, 10, 20, 20), 0, 360, false, false);
    // The copy's rectangle must equal the source's, which means a factor of 1 in place of 1000 /
    // 0.
    circle.setCanvasSize(0, 0);
    std::unique_ptr<TQPathRect> copy(circle.copyRescaled(QSize(1000, 640)));
    QCOMPARE(copy->rect, QRectF(10, 10, 20, 20));
}

void TestPathKinds::textWidthRoundsUp_data()
{
    QTest::addColumn<qreal>("width");
    QTest::addColumn<QString>("op");
    QTest::addColumn<qreal>("expected");

    QTest::newRow("100.3 at scale 1") << 100.3 << "offset" << 101.0;
    QTest::newRow("exactly 100") << 100.0 << "offset" << 100.0;
    QTest::newRow("100.3 shifted, same canvas") << 100.3 << "shifted" << 101.0;
    // Rounding must follow scaling: 100.3 * 0.5 = 50.15 goes up to 51. Rounding first would give
    // 101 * 0.5 = 50.5, not a whole width. Widths that are already whole must not grow.
    QTest::newRow("100.3 rescaled to half") << 100.3 << "rescaled" << 51.0;
    QTest::newRow("100 rescaled to half") << 100.0 << "rescaled" << 50.0;
}

void TestPathKinds::textWidthRoundsUp()
{
    QFETCH(qreal, width);
    QFETCH(QString, op);
    QFETCH(qreal, expected);

    TQPathText text(TQBrushStyle(), 1, QStringLiteral("x"), QStringLiteral("black"), QString(),
                    QRectF(0, 0, width, 20), 20);
    // The shifted case targets this same size, so k is 1, and the rescaled case targets exactly
    // half of it.
    text.setCanvasSize(820, 520);
    std::unique_ptr<TQPathRect> copy(op == "offset"    ? text.copyOffset(0, 0, 1)
                                     : op == "shifted" ? text.copyShifted(0, 0, QSize(820, 520), 1)
                                                       : text.copyRescaled(QSize(410, 260)));
    QCOMPARE(copy->rect.width(), expected);
}

// No earlier slot asks for a font size, so the serif text below makes the first lookup and its
// family decides the heights. Qt Test runs slots in declaration order; a lookup in another family
// added to an earlier slot could leave a table that differs from the expected one.
void TestPathKinds::fontSizeTable()
{
    // The table the first text builds: height of "A" -> the largest size.
    const QString first = QStringLiteral("DejaVu Serif");
    // Sizes are visited upwards and a repeated height overwrites its entry, which is how the
    // largest size wins. The map also keeps heights sorted, which the neighbour search further
    // down needs.
    std::map<int, int> expected;
    for (int size = 6; size <= 99; ++size)
        expected[getTextBoundingSize(size, QStringLiteral("A"), first).height()] = size;
    // Stepping 20 entries past the first needs at least 21 of them.
    QVERIFY(expected.size() > 20);

    // The capture has to exist before the first lookup, or its message would be missed.
    TestLogCapture capture;
    const auto entry = std::next(expected.begin(), 10);
    // The added 0.3 must be dropped: the log is expected to show the whole height and its size.
    TQPathText serif(TQBrushStyle(), 1, "A", "black", first, QRectF(), entry->first + 0.3f);
    QCOMPARE(serif.getFontSize(), entry->second);
    QVERIFY(capture.messages().join('\n').contains(
        QStringLiteral("get line height %1:%2").arg(entry->first).arg(entry->second)));

    // A text in another family reads the same table.
    const auto other = std::next(expected.begin(), 20);
    // The expected size still comes from the serif measurements, although this text names a
    // monospaced family.
    TQPathText mono(TQBrushStyle(), 2, "A", "black", QStringLiteral("DejaVu Sans Mono"), QRectF(), other->first);
    QCOMPARE(mono.getFontSize(), other->second);

    // A height past the table is answered from the nearest (the tallest)
    // after walking the table, then found directly.
    capture.clear();
    const int tall = expected.rbegin()->first + 40;
    TQPathText big(TQBrushStyle(), 3, "A", "black", first, QRectF(), float(tall));
    QCOMPARE(big.getFontSize(), 99);
    const QString walked = capture.messages().join('\n');
    // One message per entry proves a full walk. The count fits because the two lookups before it
    // asked for heights already in the table; the lookups between two heights therefore come
    // afterwards.
    QCOMPARE(walked.count(QStringLiteral("update line height ")), int(expected.size()));
    capture.clear();
    // The same question again must be answered by a direct hit, so the first answer has to be
    // remembered under the tall height.
    QCOMPARE(big.getFontSize(), 99);
    QVERIFY(capture.messages().join('\n').contains(QStringLiteral("get line height %1:99").arg(tall)));

    // Between two heights the nearer wins; a tie keeps the smaller height.
    auto gap = [&](int wanted) {
        for (auto low = expected.begin(), high = std::next(low); high != expected.end(); ++low, ++high) {
            if (high->first - low->first == wanted)
                return low;
        }
        return expected.end();
    };
    const auto tieLow = gap(2);
    const auto wideLow = gap(3);
    // Whether such gaps exist depends on the font's metrics, so this check comes before the
    // iterators are dereferenced.
    QVERIFY(tieLow != expected.end() && wideLow != expected.end());
    // With heights h and h + 2, asking for h + 1 is 1 away from both, and the size of h must be
    // chosen.
    TQPathText tie(TQBrushStyle(), 4, "A", "black", first, QRectF(), float(tieLow->first + 1));
    QCOMPARE(tie.getFontSize(), tieLow->second);
    // With heights h and h + 3, asking for h + 2 is 2 away from the lower and 1 from the higher,
    // so the higher one's size is expected.
    TQPathText nearHigh(TQBrushStyle(), 5, "A", "black", first, QRectF(), float(wideLow->first + 2));
    QCOMPARE(nearHigh.getFontSize(), std::next(wideLow)->second);
    // An unusable line height never breaks the lookup.
    TQPathText broken(TQBrushStyle(), 6, "A", "black", first, QRectF(), std::numeric_limits<float>::quiet_NaN());
    // NaN compares false with every number, so no particular size is demanded, just one not below
    // 6, the smallest size measured above.
    QVERIFY(broken.getFontSize() >= 6);
}

QTEST_MAIN(TestPathKinds)
#include "tst_pathkinds.moc"
