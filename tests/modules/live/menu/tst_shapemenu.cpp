// The shape menu, its settings panels, the right menu and the writing tools.
// The native menu object (with the board's side recorded) records picks and
// opens the panels; More/ShapeMenu.qml and the panels run in a real
// QQuickView offscreen, driven by mouse clicks, and are saved as pictures;
// the writing tools act on the board of a real class window (ClassHarness:
// stand-in service on 127.0.0.1, modal boxes answered like a user).
#include "ClassHarness.h"
#include "TestLogCapture.h"
#include "TestPictures.h"

#include "modules/live/broadcast/TQBroadCastMethodService.h"
#include "modules/live/broadcast/TQLiveBroadCastActivity.h"
#include "modules/live/broadcast/TQLiveBroadCastContext.h"
#include "modules/live/draws/TQDrawLayout.h"
#include "modules/live/draws/TQDrawManager.h"
#include "modules/live/menu/TQBroadCastBlackboardWritingToolsInterface.h"
#include "modules/live/menu/TQBroadCastRightMenuInterface.h"
#include "modules/live/menu/TQMenuListLayout.h"
#include "modules/live/menu/TQShapeLayout.h"
#include "modules/login/LoginManager.h"
#include "shapes/TQShapeData.h"
#include "shapes/TQShapeImageBean.h"
#include "utils/storage/CSqliteHelper.h"
#include "utils/storage/KV.h"
#include "utils/text/TextMetrics.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// What reached the board: code, the item's paths and settings.
struct Selected
{
    int code;
    QString path;
    int toStudentCode;
    QString drawImagePath;
    QList<int> settings; // rows, columns, edges, angle A, angle B
};

// Stands in for the step that hands a shape to the board. The override does not call the base
// version, so a pick ends in the vector and the tests can read it without a window or a service.
class RecordingShapeLayout : public TQShapeLayout
{
public:
    RecordingShapeLayout()
        : TQShapeLayout(nullptr, nullptr)
    {
    }
    // In call order, oldest first. The tests rely on this when they index it or take back().
    std::vector<Selected> selected;

protected:
    void selectShape(TQShapeImageBean *item) override
    {
        // Copies the values out instead of keeping the pointer, so an entry stays readable
        // whatever becomes of the item after the call.
        selected.push_back({item->code, QString::fromStdString(item->path), item->toStudentCode,
                            QString::fromStdString(item->drawImagePath),
                            {item->rows, item->columns, item->edges, item->angleA, item->angleB}});
    }
};

// Makes the given user the signed-in one and empties that user's stored recent shapes, so a test
// that counts recent picks starts from nothing even if an earlier run left some behind.
void signIn(const QString &userId)
{
    LoginManager::saveLoginInfo(
        QJsonObject{{"tokenStatus", QJsonObject{{"token", "t"}}},
                    {"accountDetails", QJsonObject{{"user_id", userId}, {"user_nick_name", "T"},
                                                   {"mobile_phone", "13800138000"}, {"image_file_addr", "/i.png"}}}});
    // The key begins with the user id, so other users' lists stay as they are.
    KV::remove((userId + "key_live_class_shape_used").toStdString());
}

QList<int> recentCodes()
{
    QList<int> codes;
    for (const TQShapeImageBean *item : TQShapeData::recentlyUsed())
        codes << item->code;
    return codes;
}

// The items below in the item tree (where repeaters put what they make)
// whose names start with the prefix, in order.
QList<QQuickItem *> named(QQuickItem *below, const QString &prefix)
{
    QList<QQuickItem *> items;
    // Only descendants are tested, not the starting item itself. Hidden items are included, so
    // callers that care about visibility must check it themselves.
    for (QQuickItem *item : below->childItems()) {
        if (item->objectName().startsWith(prefix))
            items << item;
        // A match is searched as well, and each item comes before its own descendants. Repeater
        // delegates therefore come out in child order, which the line checks in tablePreview index
        // by.
        items << named(item, prefix);
    }
    return items;
}

// Looks for the exact name among the prefix matches: asking for "tab_1" would also gather a
// "tab_10", which the comparison then drops. Gives null when there is no exact match.
QQuickItem *first(QQuickItem *below, const QString &name)
{
    const QList<QQuickItem *> items = named(below, name);
    for (QQuickItem *item : items)
        if (item->objectName() == name)
            return item;
    return nullptr;
}

// A view showing `type` from the folder, the layout as "shapeLayout".
class Scene
{
public:
    Scene(const QString &folder, const QString &type, TQShapeLayout *layout, QSize size)
    {
        // Set before create(), so the QML finds shapeLayout while its bindings are first
        // evaluated. The context does not take ownership: the layout must outlive the scene, which
        // is why the tests declare the layout first.
        view.rootContext()->setContextProperty(QStringLiteral("shapeLayout"), layout);
        view.resize(size);
        QQmlComponent component(view.engine());
        // Builds a small host document around the type under test. With "Panel" and
        // "ShapePolygonSetting" it imports qrc:/Qml/Panel and places one ShapePolygonSetting named
        // "probe" on a grey rectangle, 20 pixels in from the top left.
        component.setData(QStringLiteral("import QtQuick 2.12\nimport \"qrc:/Qml/%1\"\n"
                                         "Rectangle { color: \"#7A8290\"; %2 { objectName: \"probe\"; x: 20; y: 20 } }\n")
                              .arg(folder, type)
                              .toUtf8(),
                          QUrl(QStringLiteral("qrc:/probe/host.qml")));
        // create() hands the object to the caller, so the unique_ptr owns it. It is null when the
        // document fails to load or its root is not an item.
        root.reset(qobject_cast<QQuickItem *>(component.create(view.rootContext())));
        // On failure the probe stays null and the reason goes to the log, so a test checks the
        // probe before it uses anything else in the scene.
        if (!root) {
            qWarning("%s", qPrintable(component.errorString()));
            return;
        }
        root->setSize(size);
        // The visual parent is what gets the item drawn and clickable in the view. It does not
        // change who deletes it.
        root->setParentItem(view.contentItem());
        view.show();
        probe = first(root.get(), QStringLiteral("probe"));
    }

    // Several parts of a page reuse names: both counters of the table panel have a "plus", and a
    // recent shape's icon also stands in its own band. Passing `below` narrows the search to one
    // part; null means the whole scene.
    QQuickItem *find(const QString &name, QQuickItem *below = nullptr) const
    {
        return first(below ? below : root.get(), name);
    }

    void click(QQuickItem *item)
    {
        // A failed check here leaves only this helper. The test is marked as failed but its next
        // statements still run.
        QVERIFY(item);
        // The click goes through the view at the item's centre, like a user's, so the item has to
        // be visible, inside the view and not covered there.
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    }

    void clickTimes(QQuickItem *counter, const char *button, int times)
    {
        // With zero times nothing is clicked, so a data row can leave a counter at its starting
        // value. The button is looked up inside the given counter.
        for (int i = 0; i < times; ++i)
            click(find(QString::fromLatin1(button), counter));
    }

    QString savePicture(const QString &name)
    {
        // Runs the event loop for a moment so that changes from the last clicks can be drawn
        // before the view is grabbed. The tests treat an empty result as a picture that was not
        // saved.
        QTest::qWait(50);
        return saveTestPicture(grabQuickView(&view), name);
    }

    // Declared before root, so the root item is destroyed while the view and its QML engine still
    // exist.
    QQuickView view;
    std::unique_ptr<QQuickItem> root;
    QQuickItem *probe = nullptr;
};

int visibleCount(const QList<QQuickItem *> &items)
{
    // isVisible() is also false for an item under a hidden parent, so the children of an
    // unselected subject count as zero.
    return int(std::count_if(items.begin(), items.end(), [](QQuickItem *i) { return i->isVisible(); }));
}

// A live class whose board is set up, with writing tools of its own on the
// window's service.
struct ClassBoard
{
    // Brings the class up step by step and stops at the first step that fails. Only after a true
    // result may manager() and tools be used, since the window, its draw layout or the tools may
    // otherwise be null.
    bool open()
    {
        if (!harness.isReady())
            return false;
        window = harness.open(TQLiveBroadCastActivity::kLiveClass, QSize(1350, 800));
        // The draw layout may not be there yet when open() returns, so events are processed until
        // it is or the wait times out.
        if (!QTest::qWaitFor([this] { return window && window->getDrawLayout(); }))
            return false;
        if (!harness.waitForTeaching())
            return false;
        // The tools hold a raw pointer to this service, so it is made first and, being declared
        // first, destroyed after them.
        service = std::make_unique<TQBroadCastMethodService>(window, window->context());
        tools = std::make_unique<TQBroadCastBlackboardWritingToolsInterface>(service.get(), window->context());
        return true;
    }
    // Dereferences the window and its draw layout without a check, so open() must have succeeded.
    TQDrawManager *manager() const { return window->getDrawLayout()->drawManager(); }

    // Declared first so that it is destroyed last, after the tools and the service that were built
    // on the window it opened.
    ClassHarness harness;
    TQLiveBroadCastActivity *window = nullptr;
    std::unique_ptr<TQBroadCastMethodService> service;
    std::unique_ptr<TQBroadCastBlackboardWritingToolsInterface> tools;
};

} // namespace

// Qt Test runs the slots in this order and calls each one once per row of its _data partner. Every
// test makes its own layout, scene or class, so what they could share is stored data, which
// signIn() keeps apart by user.
class TestShapeMenu : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void pickDispatch_data();
    void pickDispatch();
    void settingsConfirmed();
    void showSendsMenuAndRecent();
    void menuView();
    void tablePreview_data();
    void tablePreview();
    void triangleAngles_data();
    void triangleAngles();
    void polygonPanel();
    void menuList();
    void eraserSizes();
    void cleanPage_data();
    void cleanPage();
};

void TestShapeMenu::initTestCase()
{
    installFontSubstitutions();
    CSqliteHelper::instance();
}

// An empty panel name means that no settings are asked for and the pick goes straight to the
// board.
void TestShapeMenu::pickDispatch_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("panel");
    QTest::newRow("table") << 2101 << "tabular";
    QTest::newRow("polygon") << 2314 << "polygon";
    QTest::newRow("fixed-angle triangle") << 2305 << "triangle";
    QTest::newRow("drawn shape") << 2300 << "";
    QTest::newRow("picture") << 3204 << "";
}

void TestShapeMenu::pickDispatch()
{
    QFETCH(int, code);
    QFETCH(QString, panel);
    // Each row gets a user of its own, such as 82101 for code 2101, so the recent list below can
    // hold only this row's picks.
    signIn(QString::number(80000 + code));
    RecordingShapeLayout layout;
    // The spies have to be connected before the first pick, as they count only what is emitted
    // afterwards.
    QSignalSpy tabular(&layout, &TQShapeLayout::showShapeTabularSetting_signal);
    QSignalSpy polygon(&layout, &TQShapeLayout::showShapePolygonSetting_signal);
    QSignalSpy triangle(&layout, &TQShapeLayout::showShapeTriangleFixedAngle_signal);

    const QString picture = code == 3204 ? ":/res/physics/electromagnetism/shape_image_magnetics_bar4.png" : "";
    // The first argument follows the thousands digit: 3204 / 1000 is 3 and gives 1, while 2101
    // gives 0. Only the picture row brings a student code and a drawing path; the others pass -1
    // and an empty string.
    layout.menuShape(code / 1000 == 3 ? 1 : 0, code, code == 3204 ? 22 : -1, picture, "qrc:/res/icon.png");
    // Twice: one entry for the code, and the second record is not kept
    // (the sanitizer run sees it freed).
    layout.menuShape(code / 1000 == 3 ? 1 : 0, code, code == 3204 ? 22 : -1, picture, "qrc:/res/icon.png");
    QCOMPARE(recentCodes(), QList<int>{code});

    // The pick is made twice, so the matching panel is asked for twice and the other two signals
    // stay silent.
    QCOMPARE(tabular.count(), panel == "tabular" ? 2 : 0);
    QCOMPARE(polygon.count(), panel == "polygon" ? 2 : 0);
    QCOMPARE(triangle.count(), panel == "triangle" ? 2 : 0);
    // A shape that asks for settings is recorded at the click but reaches
    // the board only when its panel is confirmed.
    QCOMPARE(int(layout.selected.size()), panel.isEmpty() ? 2 : 0);
    if (panel.isEmpty()) {
        const Selected &s = layout.selected.back();
        QCOMPARE(s.code, code);
        QCOMPARE(s.path, QString("qrc:/res/icon.png"));
        QCOMPARE(s.toStudentCode, code == 3204 ? 22 : -1);
        QCOMPARE(s.drawImagePath, picture);
        // The values of an item nobody has configured: no rows or columns, 5 edges, angles 90 and
        // 60.
        QCOMPARE(s.settings, QList<int>({-1, -1, 5, 90, 60}));
    }
}

void TestShapeMenu::settingsConfirmed()
{
    signIn("8002");
    RecordingShapeLayout layout;
    // The confirm calls are made without a pick before them, so each must supply its shape code
    // itself. Settings that do not belong to the shape keep their defaults: 3 rows and 7 columns
    // arrive as 3, 7, 5, 90, 60.
    layout.shapeTabularClicked(3, 7);
    layout.shapePolygonClicked(9);
    layout.shapeTriangleFixedAngleClicked(45, 70);
    QCOMPARE(int(layout.selected.size()), 3);
    QCOMPARE(layout.selected[0].code, 2101);
    QCOMPARE(layout.selected[0].settings, QList<int>({3, 7, 5, 90, 60}));
    QCOMPARE(layout.selected[1].code, 2314);
    QCOMPARE(layout.selected[1].settings, QList<int>({-1, -1, 9, 90, 60}));
    QCOMPARE(layout.selected[2].code, 2305);
    QCOMPARE(layout.selected[2].settings, QList<int>({-1, -1, 5, 45, 70}));
    QCOMPARE(layout.selected[2].toStudentCode, -1);
    // Confirming passes only the settings, so the item carries no icon path.
    QCOMPARE(layout.selected[2].path, QString());
    // Confirming does not touch the recent list.
    QCOMPARE(recentCodes(), QList<int>());
}

void TestShapeMenu::showSendsMenuAndRecent()
{
    signIn("8003");
    RecordingShapeLayout layout;
    layout.menuShape(0, 2300, -1, "", "a.png");
    layout.menuShape(0, 2301, -1, "", "b.png");
    layout.menuShape(0, 2300, -1, "", "c.png");
    // Connected after the three picks, so the single emission counted below comes from show().
    QSignalSpy menu(&layout, &TQShapeLayout::showShapeLayout_signal);
    QSignalSpy recent(&layout, &TQShapeLayout::updateRecentShapes_signal);
    layout.show();
    QCOMPARE(menu.count(), 1);
    const QJsonArray subjects = menu.at(0).at(0).toJsonArray();
    QCOMPARE(subjects.size(), 3);
    QCOMPARE(subjects.at(0).toObject().value("title").toString(), QString("数学"));
    QCOMPARE(subjects.at(1).toObject().value("title").toString(), QString("物理"));
    QCOMPARE(subjects.at(2).toObject().value("title").toString(), QString("化学"));
    // Compared with the catalogue's own JSON for index 2, which ties the position in the array to
    // the subject index.
    QCOMPARE(subjects.at(2).toObject().value("categories"),
             QJsonValue(TQShapeData::toCategoryJson(TQShapeData::shapesForSubject(2))));
    // The stored record of 2300 moved to the front (the first pick's path).
    QCOMPARE(recent.count(), 1);
    QCOMPARE(recent.at(0).at(0).toJsonArray(),
             QJsonArray({QJsonObject{{"path", "a.png"}, {"code", 2300}, {"type", 0}, {"toStudentCode", -1},
                                     {"drawImagePath", ""}},
                         QJsonObject{{"path", "b.png"}, {"code", 2301}, {"type", 0}, {"toStudentCode", -1},
                                     {"drawImagePath", ""}}}));
}

void TestShapeMenu::menuView()
{
    signIn("8004");
    // Starts before the scene is built, so that load errors and QML warnings up to the end of the
    // test are caught for the last check.
    TestLogCapture log;
    RecordingShapeLayout layout;
    Scene scene("More", "ShapeMenu", &layout, QSize(800, 800));
    QVERIFY2(scene.probe, qPrintable(log.messages().join('\n')));
    // Everything below inherits its visibility from the menu, so the visible counts would all be
    // zero without this.
    scene.probe->setVisible(true);
    // Must come after the scene exists: the subjects arrive by signal, and the items looked up
    // next are made from them.
    layout.show();

    QQuickItem *math = scene.find("subject_0");
    QQuickItem *physics = scene.find("subject_1");
    QVERIFY(math && physics && scene.find("subject_2"));
    QVERIFY(math->isVisible() && !physics->isVisible());
    // A fresh teacher: no "最近使用" band; the catalogue's six bands.
    QCOMPARE(visibleCount(named(math, "categoryTitle")), 6);
    const QList<QQuickItem *> icons = named(math, "shapeIcon_");
    // Counts the icons of all bands in the subject, whether scrolled into view or not.
    QCOMPARE(icons.size(), 78);
    // Every icon resolves from the QML's folder to a loaded picture.
    for (QQuickItem *icon : icons)
        QTRY_COMPARE_WITH_TIMEOUT(icon->property("status").toInt(), 1, 2000);

    scene.click(scene.find("shapeIcon_1002", math));
    QCOMPARE(recentCodes(), QList<int>{1002});
    scene.click(scene.find("shapeIcon_1000", math));
    QCOMPARE(int(layout.selected.size()), 2);
    // The second entry is the click on 1000. The layout receives the icon's full qrc path.
    QCOMPARE(layout.selected[1].path, QString("qrc:/res/math/general/shape_arrow_left.png"));

    // Opened again: the same tabs, the recent shapes in every subject.
    emit layout.showShapeLayout_signal(QJsonArray{QJsonObject{{"title", "x"}, {"categories", QJsonArray()}}});
    // The signal just emitted carried a single subject "x". After show() there must still be
    // exactly the tabs 0 to 2, which is why tab_2 has to exist and tab_3 must not.
    layout.show();
    // The six catalogue bands plus the one for recent shapes.
    QCOMPARE(visibleCount(named(math, "categoryTitle")), 7);
    // Physics is still hidden here; the search finds its items all the same.
    QQuickItem *recentInPhysics = scene.find("recentCategory", physics);
    QVERIFY(recentInPhysics);
    QCOMPARE(named(recentInPhysics, "shapeIcon_").size(), 2);
    QVERIFY(scene.find("shapeIcon_1000", recentInPhysics));
    QVERIFY(scene.find("tab_2") && !scene.find("tab_3"));

    QString path = scene.savePicture("shape_menu_math");
    QVERIFY(!path.isEmpty());
    scene.click(scene.find("tab_1"));
    QVERIFY(physics->isVisible() && !math->isVisible());
    // The prefix search also picks up the recent band, so its two icons add to the 48 of the
    // subject.
    QCOMPARE(named(physics, "shapeIcon_").size(), 48 + 2);
    QVERIFY(!scene.savePicture("shape_menu_physics").isEmpty());
    QVERIFY2(log.messages().filter("qml", Qt::CaseInsensitive).isEmpty(), qPrintable(log.messages().join('\n')));
}

void TestShapeMenu::tablePreview_data()
{
    QTest::addColumn<int>("rowClicks"); // + when positive, - when negative
    QTest::addColumn<int>("columnClicks");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("columns");
    // Both counters start at 2 and move by 1 per click within 1 to 10. In the last row 2 + 12
    // would be 14 and stops at 10, and 2 - 3 would be -1 and stops at 1.
    QTest::newRow("start 2 x 2") << 0 << 0 << 2 << 2;
    QTest::newRow("4 x 1") << 2 << -1 << 4 << 1;
    QTest::newRow("clamped 10 x 1") << 12 << -3 << 10 << 1;
}

void TestShapeMenu::tablePreview()
{
    QFETCH(int, rowClicks);
    QFETCH(int, columnClicks);
    QFETCH(int, rows);
    QFETCH(int, columns);
    RecordingShapeLayout layout;
    Scene scene("Panel", "ShapeTabularSetting", &layout, QSize(800, 700));
    QVERIFY(scene.probe);
    QVERIFY(!scene.probe->isVisible());
    // Emitted directly, so the panel is tested without a menu or a pick in front of it.
    emit layout.showShapeTabularSetting_signal();
    QVERIFY(scene.probe->isVisible());

    QQuickItem *rowCounter = scene.find("rowCounter");
    QQuickItem *columnCounter = scene.find("columnCounter");
    scene.clickTimes(rowCounter, rowClicks > 0 ? "plus" : "minus", std::abs(rowClicks));
    scene.clickTimes(columnCounter, columnClicks > 0 ? "plus" : "minus", std::abs(columnClicks));

    QQuickItem *preview = scene.find("tablePreview");
    const QList<QQuickItem *> rowLines = named(preview, "rowLine");
    const QList<QQuickItem *> columnLines = named(preview, "columnLine");
    // The lines are made once for the largest table, 10 rows with 9 lines between them; a smaller
    // table hides the surplus.
    QCOMPARE(rowLines.size(), 9);
    QCOMPARE(visibleCount(rowLines), rows - 1);
    QCOMPARE(visibleCount(columnLines), columns - 1);
    // Line k lies k + 1 row heights down. With 4 rows the three lines stand at one, two and three
    // quarters of the preview's height.
    for (int k = 0; k < rows - 1; ++k)
        QCOMPARE(rowLines[k]->y(), preview->height() / rows * (k + 1));
    // A single column has no inner line, so the loop does not run.
    for (int k = 0; k < columns - 1; ++k)
        QCOMPARE(columnLines[k]->x(), preview->width() / columns * (k + 1));
    if (QByteArray(QTest::currentDataTag()) == "4 x 1")
        QVERIFY(!scene.savePicture("shape_table_setting").isEmpty());
    // The preview follows its own height too.
    preview->setHeight(preview->height() * 2);
    if (rows > 1)
        QCOMPARE(rowLines[0]->y(), preview->height() / rows);

    scene.click(scene.find("okButton"));
    QVERIFY(!scene.probe->isVisible());
    QCOMPARE(int(layout.selected.size()), 1);
    // Rows and columns are the first two settings.
    QCOMPARE(layout.selected[0].settings.mid(0, 2), QList<int>({rows, columns}));
}

void TestShapeMenu::triangleAngles_data()
{
    QTest::addColumn<int>("secondClicks");
    QTest::addColumn<int>("firstClicks");
    QTest::addColumn<int>("angle1");
    QTest::addColumn<int>("angle2");
    QTest::addColumn<int>("limit");
    // One click is 5 degrees, both angles start at 60, and the limit is 175 minus the first angle,
    // which leaves at least 5 for the third: 60 gives 115. Second 100 and first 80 give a limit of
    // 95, so the second falls back to 5, while 90 under a limit of 100 stays. The first angle
    // itself stops at 5 and 170: 60 + 30 * 5 would be 210.
    QTest::newRow("start") << 0 << 0 << 60 << 60 << 115;
    QTest::newRow("60 -> 120 resets 60 to 5") << 0 << 12 << 120 << 5 << 55;
    QTest::newRow("170 leaves only 5") << 0 << 30 << 170 << 5 << 5;
    QTest::newRow("second 100, first 80 resets it") << 8 << 4 << 80 << 5 << 95;
    QTest::newRow("within the limit kept") << 6 << 3 << 75 << 90 << 100;
    QTest::newRow("5 opens to 170") << 0 << -20 << 5 << 60 << 170;
}

void TestShapeMenu::triangleAngles()
{
    QFETCH(int, secondClicks);
    QFETCH(int, firstClicks);
    QFETCH(int, angle1);
    QFETCH(int, angle2);
    QFETCH(int, limit);
    RecordingShapeLayout layout;
    Scene scene("Panel", "ShapeTriangleFixedAngleSetting", &layout, QSize(720, 480));
    QVERIFY(scene.probe);
    emit layout.showShapeTriangleFixedAngle_signal();
    // These two locals hide the file's first() helper inside this function.
    QQuickItem *first = scene.find("firstAngle");
    QQuickItem *second = scene.find("secondAngle");
    // The second angle is set before the first, because the reset under test happens when the
    // first angle lowers the limit below a value already chosen.
    scene.clickTimes(second, "plus", secondClicks);
    scene.clickTimes(first, firstClicks > 0 ? "plus" : "minus", std::abs(firstClicks));

    QCOMPARE(first->property("choosedValue").toInt(), angle1);
    QCOMPARE(second->property("choosedValue").toInt(), angle2);
    QCOMPARE(second->property("maxValue").toInt(), limit);
    // The second angle's "+" stops at the limit.
    scene.clickTimes(second, "plus", 40);
    // 40 clicks are more than enough for any row: even the whole way from 5 to 170 takes only 33
    // steps of 5.
    QCOMPARE(second->property("choosedValue").toInt(), limit);

    // Taken after the extra clicks, so the picture shows 60 and 115 rather than the opening
    // values.
    if (QByteArray(QTest::currentDataTag()) == "start")
        QVERIFY(!scene.savePicture("shape_triangle_setting").isEmpty());
    scene.click(scene.find("okButton"));
    QCOMPARE(int(layout.selected.size()), 1);
    // The last two settings are the angles; the second is the limit because the 40 clicks pushed
    // it there.
    QCOMPARE(layout.selected[0].settings.mid(3), QList<int>({angle1, limit}));
}

void TestShapeMenu::polygonPanel()
{
    RecordingShapeLayout layout;
    Scene scene("Panel", "ShapePolygonSetting", &layout, QSize(720, 480));
    QVERIFY(scene.probe);
    emit layout.showShapePolygonSetting_signal();
    QQuickItem *edges = scene.find("edgeCounter");
    scene.clickTimes(edges, "minus", 2);
    // The lower bound of the counter matches the 5 edges of an unconfigured item.
    QCOMPARE(edges->property("choosedValue").toInt(), 5);
    scene.clickTimes(edges, "plus", 3);
    QVERIFY(!scene.savePicture("shape_polygon_setting").isEmpty());
    // Cancel: nothing reaches the board.
    scene.click(scene.find("cancelButton"));
    QVERIFY(!scene.probe->isVisible());
    QVERIFY(layout.selected.empty());

    emit layout.showShapePolygonSetting_signal();
    // Going from 5 to 16 takes 11 steps, so 20 clicks reach the upper bound wherever the cancelled
    // edit left the counter.
    scene.clickTimes(edges, "plus", 20);
    QCOMPARE(edges->property("choosedValue").toInt(), 16);
    scene.click(scene.find("okButton"));
    QCOMPARE(int(layout.selected.size()), 1);
    QCOMPARE(layout.selected[0].code, 2314);
    QCOMPARE(layout.selected[0].settings.at(2), 16);
}

void TestShapeMenu::menuList()
{
    // The other entries have nothing to do; the classroom tools need the
    // class's popover manager and only say so without one.
    TQLiveBroadCastContext *noContext = nullptr;
    TQBroadCastRightMenuInterface rightMenu(nullptr, noContext);
    // The list passes its clicks on to the right menu, whose log lines are what the checks below
    // read.
    TQMenuListLayout list(&rightMenu);
    // Starts after both objects are built, so the check for an empty log covers the five clicks
    // alone.
    TestLogCapture log;
    list.exitClassRoomIconClicked();
    list.teachingToolsIconClicked();
    list.writingToolsIconClicked();
    list.messageIconClicked(nullptr);
    list.classroomSettingIconClicked(nullptr);
    QVERIFY(log.messages().isEmpty());
    list.classroomToolIconClicked(nullptr);
    QVERIFY(log.messages().filter("menu class room tool clicked").size() == 1);
    QVERIFY(log.messages().filter("you need init TQLivePopoverManager").size() == 1);

    TQLiveBroadCastContext context;
    TQBroadCastRightMenuInterface withManager(nullptr, &context);
    // Drops the warning of the first menu, which would otherwise fail the check for the second.
    log.clear();
    // Calls the interface directly instead of going through a list; with a real context the
    // popover manager is found.
    withManager.classroomToolIconClicked(nullptr);
    QVERIFY(log.messages().filter("you need init TQLivePopoverManager").isEmpty());
}

void TestShapeMenu::eraserSizes()
{
    ClassBoard board;
    QVERIFY(board.open());
    TQDrawManager *manager = board.manager();
    TQBroadCastBlackboardWritingToolsInterface &tools = *board.tools;

    // The top menu's card gives sizes 2, 1, 0; the eraser icon 1; any other
    // size keeps the width.
    const QList<QPair<int, int>> sizes{{2, 41}, {1, 82}, {0, 123}, {5, 123}, {-1, 123}};
    // A pen whose type, colour and width all differ from the eraser's, so each value that changes
    // or stays can be told apart.
    manager->setBrush(TQBrushStyle(3, 2, 7, 4));
    // An unknown size still switches to the eraser: type and colour change, while width 7 and the
    // last value 4 are kept.
    tools.setEraserSize(5);
    QCOMPARE(manager->brush(), TQBrushStyle(1, kBrushColorEraser, 7, 4));
    // The order of the pairs matters: 5 and -1 expect 123 only because size 0 set that width just
    // before them.
    for (const auto &size : sizes) {
        tools.setEraserSize(size.first);
        QCOMPARE(manager->brush(), TQBrushStyle(1, kBrushColorEraser, size.second, 4));
    }
}

void TestShapeMenu::cleanPage_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("cleaned");
    // The first button deletes; the second button, Escape and closing the box must all leave the
    // page alone.
    QTest::newRow("删除") << int(ModalAnswerer::PressFirst) << true;
    QTest::newRow("取消") << int(ModalAnswerer::PressSecond) << false;
    QTest::newRow("Escape") << int(ModalAnswerer::Escape) << false;
    QTest::newRow("closed") << int(ModalAnswerer::Close) << false;
}

void TestShapeMenu::cleanPage()
{
    QFETCH(int, answer);
    QFETCH(bool, cleaned);
    ClassBoard board;
    QVERIFY(board.open());
    TQDrawManager *manager = board.manager();
    TQBroadCastBlackboardWritingToolsInterface &tools = *board.tools;
    // Opening the class may have queued actions of its own. Waiting for an empty queue makes the
    // final count belong to the clean alone.
    QTRY_COMPARE(manager->queuedActionCount(), 0);

    // Has to be arranged beforehand, because the modal box holds cleanCurrentPage() until somebody
    // answers it.
    board.harness.answerDialogs(ModalAnswerer::Answer(answer));
    tools.cleanCurrentPage();
    QCOMPARE(board.harness.dialogTexts(),
             QStringList{QStringLiteral("|删除当前页面的板书？（删除后可以按\"回退\"恢复）|删除,取消")});
    // Only "删除" queues the clean page.
    QCOMPARE(manager->queuedActionCount(), cleaned ? 1 : 0);
}

QTEST_MAIN(TestShapeMenu)
#include "tst_shapemenu.moc"
