/*
 * Checks that a painted item gives up its scene graph node while hidden and is painted in full
 * when shown again. A test subclass fills itself with one colour and records, on each scene graph
 * pass, whether the base class returned a node. The test shows it in a real window, hides it
 * directly or through its parent, changes its colour meanwhile, then reads pixels from a window
 * grab.
 */
#include "utils/widgets/TQPaintedItem.h"

#include <QPainter>
#include <QQuickView>
#include <QScreen>
#include <QtTest>

namespace {

// Fills itself with its colour; says whether the scene graph holds a node
// for it after each pass.
class Swatch : public TQPaintedItem
{
public:
    explicit Swatch(QQuickItem *parent)
        : TQPaintedItem(parent)
    {
    }

    void paint(QPainter *painter) override { painter->fillRect(boundingRect(), colour); }

    QColor colour = Qt::red;
    bool hasNode = false;
    int passes = 0;

protected:
    // hasNode changes nowhere else, so seeing it turn false needs a pass after hiding in which the
    // base class returned null.
    QSGNode *updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *data) override
    {
        QSGNode *node = TQPaintedItem::updatePaintNode(oldNode, data);
        hasNode = node != nullptr;
        ++passes;
        return node;
    }
};

} // namespace

class TestPaintedItem : public QObject
{
    Q_OBJECT

private slots:
    void hiddenItemKeepsNoPictures_data();
    void hiddenItemKeepsNoPictures();
};

void TestPaintedItem::hiddenItemKeepsNoPictures_data()
{
    QTest::addColumn<bool>("byParent");
    QTest::newRow("hidden itself") << false;
    // The item's own setVisible() is not called in this row; it becomes invisible through its
    // parent.
    QTest::newRow("hidden with its parent") << true;
}

void TestPaintedItem::hiddenItemKeepsNoPictures()
{
    QFETCH(bool, byParent);
    QQuickView view;
    view.resize(120, 80);
    auto *parent = new QQuickItem(view.contentItem());
    parent->setSize(QSizeF(120, 80));
    auto *swatch = new Swatch(parent);
    swatch->setSize(QSizeF(100, 60));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const auto grab = [&view] { return view.screen()->grabWindow(view.winId()).toImage(); };
    QTRY_VERIFY(swatch->hasNode && grab().pixelColor(50, 30) == QColor(Qt::red));

    QQuickItem *hidden = byParent ? parent : static_cast<QQuickItem *>(swatch);
    hidden->setVisible(false);
    QTRY_VERIFY(!swatch->hasNode);

    // Changed while hidden, and only a corner asked for: shown again, the
    // new node is painted whole, not only where the last request pointed.
    const int passes = swatch->passes;
    swatch->colour = Qt::blue;
    swatch->update(QRect(0, 0, 10, 10));
    hidden->setVisible(true);
    QTRY_VERIFY(swatch->passes > passes && swatch->hasNode);
    // (95, 55) lies far outside the requested 10 x 10 corner, so it turns blue only if the whole
    // item was repainted.
    QTRY_COMPARE(grab().pixelColor(95, 55), QColor(Qt::blue));
    const QImage shown = grab();
    for (const QPoint &p : {QPoint(0, 0), QPoint(50, 30), QPoint(99, 59), QPoint(5, 55)})
        QCOMPARE(shown.pixelColor(p), QColor(Qt::blue));
}

QTEST_MAIN(TestPaintedItem)
#include "tst_painteditem.moc"
