// Typing text onto the board. The typing panel (Panel/TypingTextPanel.qml) in
// a real QQuickView offscreen: the 200-character cut, the live updates on the
// send tick, and finishing a text when the panel is hidden. Then the class
// window opened through the class harness with a simulated student in class:
// the panel on the class page sends through the window, the student decodes
// the live text elements from what reached it over the stand-in SDK, and the
// finished text becomes a transparent PNG pasted on the board (saved as a
// picture and looked at; after Escape, the one the service received);
// white space alone pastes nothing; and a finished
// text's picture has the lines the field had (a full line's last word kept).
#include "ClassHarness.h"
#include "QmlTypes.h"
#include "QmlScene.h"
#include "SimStudent.h"
#include "TestPictures.h"

#include "actions/drawing/TQDrawingActionDrawText.h"
#include "modules/live/broadcast/TQLiveBroadCastActivity.h"
#include "modules/live/broadcast/TQLiveBroadCastContext.h"
#include "modules/live/broadcast/tempView.h"
#include "modules/live/communications/TQRealTimeManager.h"
#include "modules/live/draws/TQDrawLayout.h"
#include "modules/live/draws/TQDrawManager.h"
#include "modules/login/LoginManager.h"
#include "platform/http/ApiPaths.h"
#include "utils/storage/FileUtils.h"

#include <QDir>
#include <QQuickItem>
#include <QQuickView>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

constexpr qint64 kStudent = 20001;

const char *const kTypingSignal =
    SIGNAL(typingText(QString, int, QString, int, int, QColor, int, int, int, int, int, int, int, bool));

// The panel's emitted updates as "text|isEnd".
QStringList updates(const QSignalSpy &spy)
{
    QStringList out;
    for (const QList<QVariant> &args : spy)
        out << args.at(2).toString() + QLatin1Char('|') + (args.at(13).toBool() ? "end" : "live");
    return out;
}

void tick(QQuickItem *panel)
{
    QMetaObject::invokeMethod(panel, "onTick");
}

// The draw-text records the student decoded, in arrival order.
std::vector<std::unique_ptr<TQDrawingActionDrawText>> textsReceived(const SimStudent &student)
{
    static const QRegularExpression record(QStringLiteral("\\[([^\\[\\]]*)\\]"));
    std::vector<std::unique_ptr<TQDrawingActionDrawText>> out;
    for (const SimStudent::Envelope &e : student.envelopes()) {
        auto it = record.globalMatch(e.tqMsg);
        while (it.hasNext()) {
            const QString fields = it.next().captured(1);
            if (fields.section(QLatin1Char(','), 1, 1) != QLatin1String("14"))
                continue;
            if (auto *text = TQDrawingActionDrawText::drawTextFromString(fields.toStdString()))
                out.emplace_back(text);
        }
    }
    return out;
}

// PNG files the board saved for pasting, newest last.
QStringList savedPictures()
{
    QDir dir(FileUtils::getTmpDir());
    QStringList names = dir.entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
    for (QString &name : names)
        name = dir.filePath(name);
    return names;
}

// The pictures the service received as the board's uploads, oldest first.
QList<QImage> uploadedPictures(const StandInService &service)
{
    QList<QImage> pictures;
    for (const StandInService::Request &request : service.requestsTo(ApiPaths::kUploadTempFile))
        for (const StandInService::Part &part : request.parts)
            if (!part.fileName.isEmpty())
                pictures << QImage::fromData(part.data);
    return pictures;
}

} // namespace

class TestTypingText : public QObject
{
    Q_OBJECT

private slots:
    void panelCutsAt200Characters();
    void panelSendsOnTheTick();
    void hidingThePanelFinishesItsText();
    void typedTextReachesAStudentAndIsPasted();
    void finishedTextKeepsTheFieldsLines_data();
    void finishedTextKeepsTheFieldsLines();
};

namespace {

struct PanelScene
{
    QQuickView view;
    QQuickItem *panel = nullptr;
    QQuickItem *field = nullptr;

    PanelScene()
    {
        registerClassQmlTypes();
        view.resize(820, 520);
        if (!loadQmlScene(view, "import QtQuick 2.12\nimport \"qrc:/Qml/Panel\"\n"
                                "TypingTextPanel { width: 820; height: 520 }\n"))
            return;
        panel = view.rootObject();
        field = panel->findChild<QQuickItem *>(QStringLiteral("typingField"));
        view.show();
        panel->setVisible(true);
    }
};

} // namespace

void TestTypingText::panelCutsAt200Characters()
{
    PanelScene scene;
    QVERIFY(scene.field);
    QSignalSpy sent(scene.panel, kTypingSignal);
    // Typing the 201st character at the end: cut back, cursor at the end.
    scene.field->setProperty("text", QString(200, QLatin1Char('a')));
    scene.field->setProperty("cursorPosition", 200);
    QMetaObject::invokeMethod(scene.field, "insert", Q_ARG(int, 200), Q_ARG(QString, QStringLiteral("b")));
    QCOMPARE(scene.field->property("text").toString(), QString(200, QLatin1Char('a')));
    QCOMPARE(scene.field->property("cursorPosition").toInt(), 200);
    // Pasting into the middle keeps the cursor where it was.
    scene.field->setProperty("cursorPosition", 10);
    QMetaObject::invokeMethod(scene.field, "insert", Q_ARG(int, 10), Q_ARG(QString, QStringLiteral("xyz")));
    QCOMPARE(scene.field->property("text").toString().size(), 200);
    QVERIFY(scene.field->property("text").toString().startsWith(QString(10, QLatin1Char('a')) + "xyz"));
    QCOMPARE(scene.field->property("cursorPosition").toInt(), 13);
    tick(scene.panel);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().at(2).toString().size(), 200);

    // A character of two units across the 200th is left out whole.
    const QString ji = QString::fromUtf8("\xf0\xa0\xae\xb7");
    scene.field->setProperty("text", QString(199, QLatin1Char('a')));
    scene.field->setProperty("cursorPosition", 199);
    QMetaObject::invokeMethod(scene.field, "insert", Q_ARG(int, 199), Q_ARG(QString, ji + ji));
    QCOMPARE(scene.field->property("text").toString(), QString(199, QLatin1Char('a')));
    QCOMPARE(scene.field->property("cursorPosition").toInt(), 199);
}

void TestTypingText::panelSendsOnTheTick()
{
    PanelScene scene;
    QVERIFY(scene.field);
    QObject *timer = scene.panel->findChild<QObject *>(QStringLiteral("typingSendTimer"));
    QCOMPARE(timer->property("interval").toInt(), 800);
    QSignalSpy sent(scene.panel, kTypingSignal);

    // Nothing typed: the tick sends nothing.
    tick(scene.panel);
    QCOMPARE(sent.size(), 0);
    scene.field->setProperty("text", QStringLiteral("你好"));
    QVERIFY(timer->property("running").toBool());
    tick(scene.panel);
    // Unchanged since: nothing.
    tick(scene.panel);
    // Only the colour changed: the same text goes again.
    scene.panel->setProperty("colorIndex", 1);
    tick(scene.panel);
    QCOMPARE(updates(sent), (QStringList{"你好|live", "你好|live"}));
    QCOMPARE(sent.last().at(5).value<QColor>(), QColor("#ff0000"));
    // The values are the field's: its font, size and place.
    QCOMPARE(sent.first().at(1).toInt(), 16);
    QCOMPARE(sent.first().at(11).toInt(), 100);
    QCOMPARE(sent.first().at(12).toInt(), 150);
    QVERIFY(sent.first().at(10).toInt() > 0);
}

void TestTypingText::hidingThePanelFinishesItsText()
{
    PanelScene scene;
    QVERIFY(scene.field);
    QSignalSpy sent(scene.panel, kTypingSignal);
    scene.field->setProperty("text", QStringLiteral("结束"));
    scene.panel->setVisible(false);
    QCOMPARE(updates(sent), QStringList{"结束|end"});
    QCOMPARE(scene.field->property("text").toString(), QString());
    // The cleared field sends no empty live update afterwards.
    tick(scene.panel);
    QCOMPARE(sent.size(), 1);
    // An empty panel shown and hidden sends nothing.
    scene.panel->setVisible(true);
    scene.panel->setVisible(false);
    QCOMPARE(sent.size(), 1);
}

void TestTypingText::typedTextReachesAStudentAndIsPasted()
{
    ClassHarness harness;
    QVERIFY(harness.isReady());
    SimStudent *student = harness.addStudent(kStudent);
    QVERIFY(student);
    TQLiveBroadCastActivity *window = harness.open(TQLiveBroadCastActivity::kLiveClass, QSize(1350, 800));
    TQRealTimeManager *manager = window->context()->m_pRealTimeManager;
    QTRY_VERIFY_WITH_TIMEOUT(manager->isRTCLoaded() && manager->isDataChannelLoggedIn(), 10000);
    window->startTeachingOrLearning();
    // Board actions wait behind the class's opening clear-all. It may wait
    // for the data channel's join, and for board actions queued before it.
    QVERIFY(SimStudent::waitUntil([student] {
        for (const SimStudent::Envelope &envelope : student->envelopes())
            if (envelope.tqMsg.contains(QStringLiteral("[-1,119,0]")))
                return true;
        return false;
    }, 60000));
    QTRY_VERIFY(window->getDrawLayout() && window->getDrawLayout()->drawManager()
                && window->getDrawLayout()->drawManager()->visibleSize().width() > 0);
    TQDrawManager *board = window->getDrawLayout()->drawManager();

    // Opening the material paused the board's sending for some seconds of
    // the window's status tick. Once the board has taken in the opening,
    // the test plays those seconds rather than waiting them out.
    QTRY_COMPARE(board->queuedActionCount(), 0);
    for (int second = 0; second < 60; ++second)
        manager->countDownDrawingPause();

    // The class page's panel sends through the window.
    QQuickItem *page = window->quickView()->rootObject();
    QQuickItem *subContent = page->findChild<QQuickItem *>(QStringLiteral("drawLayoutSubContent"));
    QVERIFY(subContent);
    QQuickItem *panel = subContent->findChild<QQuickItem *>(QStringLiteral("typingTextPanel"));
    QQuickItem *field = panel->findChild<QQuickItem *>(QStringLiteral("typingField"));
    subContent->setProperty("showInput", true);
    QVERIFY(panel->isVisible());
    field->setProperty("text", QStringLiteral("你好"));
    tick(panel);
    QCOMPARE(window->cursorMode(), 2);
    const int element = window->typingTextElementId();
    QVERIFY(element != 0);
    field->setProperty("text", QStringLiteral("你好，同学们"));
    tick(panel);
    QCOMPARE(window->typingTextElementId(), element);

    // Updates still waiting to go out may be merged into the newest one.
    QVERIFY(SimStudent::waitUntil([student] {
        const auto texts = textsReceived(*student);
        return !texts.empty() && texts.back()->text == std::string("你好，同学们");
    }, 15000));
    const auto texts = textsReceived(*student);
    for (const auto &text : texts) {
        QCOMPARE(text->elementId, element);
        // Both scaled by the board's width ratio (the board may still settle
        // its size while the text goes out).
        QVERIFY(text->x >= 100 && qAbs(text->x * 150 - text->y * 100) <= 150);
        QCOMPARE(text->senderId, LoginManager::getUserID().toInt());
        QCOMPARE(text->canvasWidth, board->canvasSize().width());
    }

    // Hiding the panel finishes the text: a picture, and a fresh element next.
    const QStringList before = savedPictures();
    const int fieldHeight = int(std::ceil(field->property("contentHeight").toReal()));
    subContent->setProperty("showInput", false);
    QCOMPARE(window->cursorMode(), 3);
    QCOMPARE(window->typingTextElementId(), 0);
    const QStringList after = savedPictures();
    QCOMPARE(after.size(), before.size() + 1);
    const QImage picture(after.last());
    QVERIFY(!picture.isNull());
    QVERIFY(picture.hasAlphaChannel());
    // 1.2 times the height the panel measured, so descenders fit.
    QCOMPARE(picture.height(), int(fieldHeight * 1.2));
    QCOMPARE(picture.pixelColor(0, picture.height() - 1).alpha(), 0);
    QVERIFY(!paintedBounds(picture).isEmpty());
    QVERIFY(!saveTestPicture(picture, QStringLiteral("typed_text")).isEmpty());
    // No more live updates after the end.
    QTest::qWait(200);
    QCOMPARE(textsReceived(*student).size(), texts.size());

    // A larger, blue text of its own, rendered straight by the window.
    window->typeText(QStringLiteral("SimSun"), 24, QStringLiteral("勾股定理：a² + b² = c²，gjpqy"), 520, 40,
                     QStringLiteral("#0000ff"), 4, 4, 4, 4, 200, 300);
    const QImage big(savedPictures().last());
    QCOMPARE(big.size(), QSize(520, 48));
    QVERIFY(!saveTestPicture(big, QStringLiteral("typed_text_big")).isEmpty());

    // White space alone pastes nothing, finished or rendered straight.
    const QStringList blanks{QStringLiteral("    "), QStringLiteral(" \n\t \n"), QStringLiteral("\u3000\u3000")};
    for (const QString &blank : blanks) {
        const QStringList pictures = savedPictures();
        window->typingText(QStringLiteral("SimSun"), 16, blank, 100, 30, QStringLiteral("#252729"), 0, 0, 0, 0, 22,
                           100, 150, true);
        window->typeText(QStringLiteral("SimSun"), 16, blank, 100, 30, QStringLiteral("#252729"), 0, 0, 0, 0, 100,
                         150);
        QCOMPARE(savedPictures(), pictures);
        QCOMPARE(window->typingTextElementId(), 0);
    }

    // Escape, as the teacher ends typing from the keyboard: "打字", a click
    // where the text goes, the letters, then Escape finishes the text and
    // the box goes with the panel.
    QQuickView *view = window->quickView();
    const auto clickOn = [view](QQuickItem *item, QPointF at) {
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, item->mapToScene(at).toPoint());
    };
    // The keys reach the window she works in (here no window manager
    // activates it on her click).
    window->activateWindow();
    view->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(view));
    QQuickItem *typeWord = page->findChild<QQuickItem *>(QStringLiteral("typeWordItem"));
    QVERIFY(typeWord);
    clickOn(typeWord, QPointF(typeWord->width() / 2, typeWord->height() / 2));
    QVERIFY(panel->isVisible());
    clickOn(panel, QPointF(panel->width() / 3, panel->height() / 3));
    QTRY_VERIFY(field->hasActiveFocus());
    for (char key : {'a', 'b', 'c'})
        QTest::keyClick(view, key);
    QCOMPARE(field->property("text").toString(), QStringLiteral("abc"));
    // Pictures saved since `before` (earlier ones go once pasted).
    const auto savedSince = [](const QStringList &before) {
        QStringList saved;
        for (const QString &file : savedPictures())
            if (!before.contains(file))
                saved << file;
        return saved;
    };
    // A pasted picture's file is only the upload's source: once the service
    // has it, it moves under its address into the cache, and a key click
    // runs events enough for that on a busy machine. What the service
    // received is read, once every reply came (the earlier pastes' too).
    StandInService &service = harness.service();
    QVERIFY(ClassHarness::waitForReplies());
    const int uploadsBeforeEscape = uploadedPictures(service).size();
    QTest::keyClick(view, Qt::Key_Escape);
    QVERIFY(!panel->isVisible());
    QVERIFY(ClassHarness::waitForReplies());
    const QList<QImage> pasted = uploadedPictures(service).mid(uploadsBeforeEscape);
    QCOMPARE(pasted.size(), 1);
    QVERIFY(pasted.first().hasAlphaChannel());
    QVERIFY(!paintedBounds(pasted.first()).isEmpty());
    QVERIFY(!saveTestPicture(pasted.first(), QStringLiteral("typed_text_escape")).isEmpty());
    QCOMPARE(window->typingTextElementId(), 0);
    // An empty box: Escape leaves nothing on the board, and pastes nothing.
    clickOn(typeWord, QPointF(typeWord->width() / 2, typeWord->height() / 2));
    QVERIFY(panel->isVisible() && field->isVisible());
    QTRY_VERIFY(field->hasActiveFocus());
    QVERIFY(!saveTestPicture(grabQuickView(view), QStringLiteral("typing_box_before_escape")).isEmpty());
    const QStringList beforeEmpty = savedPictures();
    const int uploadsBeforeEmpty = uploadedPictures(service).size();
    QTest::keyClick(view, Qt::Key_Escape);
    QVERIFY(!panel->isVisible() && !field->isVisible());
    QCOMPARE(savedSince(beforeEmpty), QStringList());
    QVERIFY(ClassHarness::waitForReplies());
    QCOMPARE(uploadedPictures(service).size(), uploadsBeforeEmpty);
    QVERIFY(!saveTestPicture(grabQuickView(view), QStringLiteral("typing_box_after_escape")).isEmpty());

    // The window's real-time manager goes from the event loop after the
    // window: it must be gone before the harness resets the stand-in SDK.
    harness.close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestTypingText::finishedTextKeepsTheFieldsLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("sizeIndex");
    QTest::newRow("formula") << QStringLiteral("y = x^2 - 2x + 1") << 0;
    QTest::newRow("formula, large") << QStringLiteral("y = x^2 - 2x + 1") << 2;
    QTest::newRow("words") << QStringLiteral("Pythagoras: a*a + b*b = c*c") << 1;
    QTest::newRow("mixed") << QStringLiteral("勾股定理 a² + b² = c²") << 0;
}

void TestTypingText::finishedTextKeepsTheFieldsLines()
{
    QFETCH(QString, text);
    QFETCH(int, sizeIndex);

    // The picture of a finished text shows it as the field showed it: no
    // word the field kept on a line moves to a line of its own (where the
    // picture, a line and a bit high, would cut it off).
    ClassHarness harness;
    QVERIFY(harness.isReady());
    TQLiveBroadCastActivity *window = harness.open(TQLiveBroadCastActivity::kLiveClass, QSize(1350, 800));
    QTRY_VERIFY(window->getDrawLayout() && window->getDrawLayout()->drawManager()
                && window->getDrawLayout()->drawManager()->visibleSize().width() > 0);
    QQuickItem *page = window->quickView()->rootObject();
    QQuickItem *subContent = page->findChild<QQuickItem *>(QStringLiteral("drawLayoutSubContent"));
    QQuickItem *panel = subContent->findChild<QQuickItem *>(QStringLiteral("typingTextPanel"));
    QQuickItem *field = panel->findChild<QQuickItem *>(QStringLiteral("typingField"));
    subContent->setProperty("showInput", true);
    panel->setProperty("sizeIndex", sizeIndex);
    // The field as a click leaves it: eight lines' height wide.
    field->setProperty("width", panel->property("lineHeight").toReal() * 8);
    field->setProperty("text", text);
    const int fieldLines = field->property("lineCount").toInt();

    const QStringList before = savedPictures();
    subContent->setProperty("showInput", false);
    const QStringList after = savedPictures();
    QCOMPARE(after.size(), before.size() + 1);
    const QImage picture(after.last());
    const QRect painted = paintedBounds(picture);
    QVERIFY(!painted.isEmpty());
    // Lines of ink: rows with paint, in runs.
    int inkLines = 0;
    bool inLine = false;
    for (int y = 0; y < picture.height(); ++y) {
        bool ink = false;
        for (int x = 0; x < picture.width() && !ink; ++x)
            ink = qAlpha(picture.pixel(x, y)) > 0;
        if (ink && !inLine)
            ++inkLines;
        inLine = ink;
    }
    saveTestPicture(picture, QStringLiteral("typed_lines_%1").arg(QTest::currentDataTag()).replace(' ', '_'));
    QCOMPARE(inkLines, fieldLines);
}

QTEST_MAIN(TestTypingText)
#include "tst_typingtext.moc"
