// The brush card: the menu the native side builds from the board's brush,
// and the card (More/ViewLiveBrushSetting.qml in a real QQuickView
// offscreen) clicked as the teacher does, writing into a real draw
// manager's brush.
#include "TestPictures.h"
#include "VisibleQuickItem.h"

#include "actions/TQBrushColor.h"
#include "modules/live/draws/TQDrawManager.h"
#include "modules/live/menu/TQBrushSetting.h"

#include <QJsonArray>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// The card in a view, "brushSettingLayout" a real setting on a real draw
// manager.
class Card
{
public:
    // Leaves card null when the QML fails to build, so every test that makes a Card checks
    // card.card before using it.
    Card()
    {
        setting.setDrawManager(&manager);
        // Set before the component is created, because bindings in the card resolve this name
        // while they are first evaluated in the root context.
        view.rootContext()->setContextProperty(QStringLiteral("brushSettingLayout"), &setting);
        view.resize(560, 420);
        QQmlComponent component(view.engine());
        // The host is built from inline text, so the URL only serves as its base address and as
        // the file name in error messages. The card starts hidden, and a test has to call
        // showBrushSetting() to open it.
        component.setData("import QtQuick 2.12\nimport \"qrc:/Qml/More\"\n"
                          "Rectangle { color: \"#7A8290\"; ViewLiveBrushSetting { objectName: \"card\"; x: 20; y: 20;"
                          " visible: false } }\n",
                          QUrl(QStringLiteral("qrc:/probe/host.qml")));
        root.reset(qobject_cast<QQuickItem *>(component.create(view.rootContext())));
        // The cast gives null both when creation fails and when the root is not an item. Returning
        // here also keeps findCard() from going through a null root.
        if (!root) {
            qWarning("%s", qPrintable(component.errorString()));
            return;
        }
        // The host was not loaded through the view's own source, so the view neither sizes it nor
        // puts it in the scene. setParentItem() sets only the visual parent; root still owns the
        // item.
        root->setSize(view.size());
        root->setParentItem(view.contentItem());
        view.show();
        card = findCard();
    }

    // Looks at direct children of the host only, and finds the card even while it is hidden.
    QQuickItem *findCard() const
    {
        for (QQuickItem *item : root->childItems())
            if (item->objectName() == QLatin1String("card"))
                return item;
        return nullptr;
    }

    // Clicks the centre of the named item inside the card with a real mouse event. Returns false
    // without clicking when no such item is visible, so callers wrap it in QVERIFY.
    bool click(const QString &name)
    {
        // Positioners lay their items out for the next frame.
        QSignalSpy drawn(&view, &QQuickWindow::frameSwapped);
        // The spy already exists at this point, so the requested frame cannot slip past it. The
        // result of the wait is ignored: after two seconds without a frame the lookup goes ahead
        // anyway.
        view.update();
        drawn.wait(2000);
        QQuickItem *item = visibleQuickItem(card, name);
        if (!item)
            return false;
        QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, quickItemCentre(item));
        return true;
    }

    // Members are destroyed in reverse order, so the order matters: the QML items go before the
    // view and its engine, the view goes before the setting its context points to, and the setting
    // before the manager it was given.
    TQDrawManager manager;
    TQBrushSetting setting;
    QQuickView view;
    std::unique_ptr<QQuickItem> root;
    QQuickItem *card = nullptr;
};

// Reduces a menu list to its type codes in order. An entry with no numeric type reads as 0, which
// is also a real code.
QList<int> types(const QJsonArray &list)
{
    QList<int> result;
    for (const QJsonValue &entry : list)
        result << entry.toObject().value(QStringLiteral("type")).toInt();
    return result;
}

} // namespace

class TestBrushSetting : public QObject
{
    Q_OBJECT

private slots:
    void mappings_data();
    void mappings();
    void menu();
    void highlighterFlow();
    void sizesAndWidthVariant_data();
    void sizesAndWidthVariant();
    void picture();
};

// "in" is the code passed to the clicked invokable and "out" the value expected in the brush.
// Several rows pass codes that do not reach the brush unchanged: pen 8 becomes type 1, colour 20
// becomes 0, and size 1 becomes width 3.
void TestBrushSetting::mappings_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("in");
    QTest::addColumn<int>("out");
    QTest::newRow("pen 0") << "pen" << 0 << 0;
    QTest::newRow("pen 5") << "pen" << 5 << 5;
    QTest::newRow("pen 101") << "pen" << 101 << 101;
    QTest::newRow("highlighter draws as the hard pen") << "pen" << 8 << 1;
    QTest::newRow("pen 9") << "pen" << 9 << 1;
    QTest::newRow("colour 16") << "colour" << 16 << 16;
    QTest::newRow("colour 20") << "colour" << 20 << 0;
    QTest::newRow("colour -1") << "colour" << -1 << 0;
    QTest::newRow("size 260") << "size" << 260 << 260;
    QTest::newRow("size 41") << "size" << 41 << 41;
    QTest::newRow("hard pens' thin") << "size" << 1 << 3;
    QTest::newRow("size 0") << "size" << 0 << 3;
    QTest::newRow("flag 1") << "flag" << 1 << 1;
    QTest::newRow("flag 41") << "flag" << 41 << 0;
}

// Through the invokables the card calls, onto the board's brush.
void TestBrushSetting::mappings()
{
    QFETCH(QString, operation);
    QFETCH(int, in);
    QFETCH(int, out);
    TQDrawManager manager;
    TQBrushSetting setting;
    setting.setDrawManager(&manager);
    setting.penIconClicked(3); // a calligraphy pen, so the flag is written
    // Replaces all four values after the pen click. None of type 3, colour 7, width 82 and extra 9
    // is an expected result in the rows for its field, so a click that writes nothing fails the
    // row.
    manager.setBrush(TQBrushStyle(3, 7, 82, 9));
    if (operation == "pen") {
        setting.penIconClicked(in);
        QCOMPARE(manager.brush().type, out);
    } else if (operation == "colour") {
        setting.colorIconClicked(in);
        QCOMPARE(manager.brush().colour, out);
    } else if (operation == "size") {
        setting.sizeIconClicked(in);
        QCOMPARE(manager.brush().width, out);
    } else {
        // The "flag" rows make the same call as the "size" rows but read the brush's extra: size 1
        // gives 1 and size 41 gives 0.
        setting.sizeIconClicked(in);
        QCOMPARE(manager.brush().extra, out);
    }
}

void TestBrushSetting::menu()
{
    TQDrawManager manager;
    manager.setBrush(TQBrushStyle(2, 4, 82, 0));
    TQBrushSetting setting;
    setting.setDrawManager(&manager);
    QSignalSpy shown(&setting, &TQBrushSetting::showBrushSetting_signal);
    setting.showBrushSetting();
    // Has to pass before the first emission is read, since at(0) needs an entry.
    QCOMPARE(shown.count(), 1);
    const QJsonObject menu = shown.at(0).at(0).toJsonObject();

    const QJsonArray styles = menu.value("style").toArray();
    // The order is checked too, and later lines rely on it: index 5 is type 8 and index 1 is type
    // 0.
    QCOMPARE(types(styles), QList<int>({1, 0, 2, 3, 5, 8}));
    const QJsonObject highlighter = styles.at(5).toObject();
    QCOMPARE(highlighter.value("name").toString(), QStringLiteral("荧光笔"));
    QCOMPARE(highlighter.value("path").toString(), QStringLiteral("../../res/live_menu/menu_yingguangbi.png"));
    QCOMPARE(highlighter.value("colorTag").toString(), QStringLiteral("colorForHightLightPen"));
    QCOMPARE(styles.at(1).toObject().value("sizeTag").toString(), QStringLiteral("sizeForDash"));

    const QJsonArray colours = menu.value("colorForPen").toArray();
    QCOMPARE(types(colours), QList<int>({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    // Two entries share one name, so a colour is told apart by its type, not by its name.
    QCOMPARE(colours.at(5).toObject().value("name").toString(), QStringLiteral("紫色"));
    QCOMPARE(colours.at(8).toObject().value("name").toString(), QStringLiteral("紫色"));
    QCOMPARE(colours.at(11).toObject().value("color").toString(),
             QString::fromStdString(brushColorToRgbaString(11)));
    // The codes carry on from the pen colours and do not overlap them, so a colour from one
    // palette is missing from the other.
    QCOMPARE(types(menu.value("colorForHightLightPen").toArray()), QList<int>({12, 13, 14, 15, 16}));
    QCOMPARE(types(menu.value("sizeForPen").toArray()), QList<int>({1, 260, 130}));
    QCOMPARE(types(menu.value("sizeForBrush").toArray()), QList<int>({82, 41}));
    QCOMPARE(types(menu.value("sizeForDash").toArray()), QList<int>({1}));
    QCOMPARE(types(menu.value("sizeForHightLightPen").toArray()), QList<int>({123, 82, 41}));

    QCOMPARE(menu.value("selectedStyle").toInt(), 2);
    QCOMPARE(menu.value("selectedColor").toInt(), 4);
    QCOMPARE(menu.value("selectedSize").toInt(), 82);
}

// "荧光笔": the board draws with type 1 in the first highlighter colour and
// thickness, and the menu still shows the highlighter when reopened.
void TestBrushSetting::highlighterFlow()
{
    Card card;
    QVERIFY(card.card);
    // Colour 3 and width 260 are both absent from the highlighter's lists, so choosing it has to
    // replace both, with 12 and 123.
    card.manager.setBrush(TQBrushStyle(1, 3, 260, 0));
    card.setting.showBrushSetting();
    QTRY_VERIFY(card.card->isVisible());
    QVERIFY(visibleQuickItem(card.card, "brushColor11"));
    QVERIFY(card.click("brushStyle8"));
    QCOMPARE(card.manager.brush().type, 1);
    QCOMPARE(card.manager.brush().colour, 12);
    QCOMPARE(card.manager.brush().width, 123);
    // The palette may switch a little after the click, so the new colour is waited for; once it
    // shows, the old one must be gone.
    QTRY_VERIFY(visibleQuickItem(card.card, "brushColor12"));
    QVERIFY(!visibleQuickItem(card.card, "brushColor11"));

    // A highlighter size the card already shows stays.
    QVERIFY(card.click("brushSize41"));
    QCOMPARE(card.manager.brush().width, 41);
    card.setting.showBrushSetting();
    // The brush holds type 1 here, the same as for the hard pen, so the brush's type alone could
    // not yield the 8.
    QCOMPARE(card.setting.menuJson().value("selectedStyle").toInt(), 8);
    QCOMPARE(card.card->property("selectedStyle").toInt(), 8);
    QCOMPARE(card.card->property("selectedSize").toInt(), 41);

    // Back to a pen: the colours switch back and black is taken; the
    // thickness is one the pen has too.
    QVERIFY(card.click("brushStyle2"));
    QCOMPARE(card.manager.brush().type, 2);
    QCOMPARE(card.manager.brush().colour, 0);
    QCOMPARE(card.manager.brush().width, 41);
    card.setting.showBrushSetting();
    QCOMPARE(card.setting.menuJson().value("selectedStyle").toInt(), 2);
}

// Items are named by the menu's codes, not by what ends up in the brush: clicking brushSize1 is
// expected to store width 3.
void TestBrushSetting::sizesAndWidthVariant_data()
{
    QTest::addColumn<QString>("style");
    QTest::addColumn<QString>("size");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("extra");
    // The hard pen's thin size is width code 3; its variant is left alone.
    QTest::newRow("硬笔(实) 细") << "brushStyle1" << "brushSize1" << 3 << 1;
    QTest::newRow("硬笔(实) 粗") << "brushStyle1" << "brushSize130" << 130 << 1;
    QTest::newRow("毛笔 粗") << "brushStyle3" << "brushSize41" << 41 << 0;
    QTest::newRow("粉笔 中") << "brushStyle5" << "brushSize82" << 82 << 0;
}

void TestBrushSetting::sizesAndWidthVariant()
{
    QFETCH(QString, style);
    QFETCH(QString, size);
    QFETCH(int, width);
    QFETCH(int, extra);
    Card card;
    QVERIFY(card.card);
    // Starts with extra 1, so the two rows that expect 0 show that it was rewritten. Width 82 is
    // already what the chalk row expects, so there extra is the value that shows a change.
    card.manager.setBrush(TQBrushStyle(2, 1, 82, 1));
    card.setting.showBrushSetting();
    QVERIFY(card.click(style));
    QVERIFY(card.click(size));
    QCOMPARE(card.manager.brush().width, width);
    QCOMPARE(card.manager.brush().extra, extra);
    // Colour 1 is in the pen palette, so changing between pens keeps it, unlike the change back
    // from the highlighter.
    QCOMPARE(card.manager.brush().colour, 1);
}

void TestBrushSetting::picture()
{
    Card card;
    QVERIFY(card.card);
    card.manager.setBrush(TQBrushStyle(3, 1, 82, 0));
    card.setting.showBrushSetting();
    // Selects the last pen colour so that the picture shows a choice made by clicking.
    QVERIFY(card.click("brushColor11"));
    QTRY_VERIFY(card.card->width() > 0);
    // Only an empty result fails the test; the look of the picture is not compared with anything.
    QVERIFY(!saveTestPicture(grabQuickView(&card.view), QStringLiteral("brush_menu")).isEmpty());
}

// Supplies main() with the application object the view needs. The moc include after it is required
// because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(TestBrushSetting)
#include "tst_brushsetting.moc"
