/*
 * Tests a message box on its own and through CDialogManager, which opens it modally or not and
 * also passes on button answers by tag. A modal call returns only when the box is answered, so a
 * ModalAnswerer is set up first and acts while the call waits; its deadline shows up as a time-out
 * in the checks. The count-down text tests create a TestClock before the box and call
 * timeout_slot() themselves, so seconds pass without waiting. The remaining tests cover layout,
 * dragging, logging and what happens when a box or its parent is deleted.
 */
#include "ModalAnswerer.h"
#include "TestClock.h"
#include "TestLogCapture.h"
#include "TopLevelWidgets.h"
#include "base/dialog/CDialogManager.h"
#include "base/dialog/CMessageBox.h"
#include "utils/text/TextMetrics.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

namespace {

// Finds a child by object name, null if there is none, so callers check the pointer before using
// it.
QLabel *label(CMessageBox &box, const char *name)
{
    return box.findChild<QLabel *>(QLatin1String(name));
}

// Takes a QWidget, so it works for a box of any widget type. A null result is meaningful here: it
// is how the tests see that a box has no second button.
QPushButton *button(QWidget &box, const char *name)
{
    return box.findChild<QPushButton *>(QLatin1String(name));
}

// Hidden boxes are skipped, so null means that no box is on screen, even if one still waits for
// its deletion.
CMessageBox *openBox()
{
    for (CMessageBox *box : topLevelWidgetsOf<CMessageBox>()) {
        if (box->isVisible())
            return box;
    }
    return nullptr;
}

} // namespace

class TestMessageBox : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { installFontSubstitutions(); }
    void layout_data();
    void layout();
    void modalResults_data();
    void modalResults();
    void countDownTexts_data();
    void countDownTexts();
    void countDownEndAnswersFirst();
    void deletedParentDismisses();
    void nonModalBoxDeletesItself();
    void dragging_data();
    void dragging();
    void destructorLogs();
    void buttonBridge();
    void grabForReview();
};

void TestMessageBox::layout_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("wraps");
    QTest::newRow("one character") << "好" << "确定" << "" << false;
    QTest::newRow("question") << "确定退出教室?" << "退出" << "取消" << false;
    QTest::newRow("long message")
        << "本节课正式生超过10人，我们将默认为你切换到禁言模式。你可以在“课堂设置”里随时切换此设置" << "我知道了"
        << "" << true;
    // Two characters of text beside a fourteen-character button label: this row is there for the
    // case where three button widths can outgrow the text.
    QTest::newRow("wide button") << "提示" << "我知道了，马上去处理这件事情" << "取消" << false;
}

// Recomputes the expected geometry from font metrics and the layout unit instead of fixed pixel
// values, so it holds for whatever font is in use.
void TestMessageBox::layout()
{
    QFETCH(QString, text);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, wraps);

    CMessageBox box(nullptr, QStringLiteral("提示"), text, first, second);
    const int u = layoutUnit().width();
    QLabel *textLabel = label(box, "textLabel");
    QPushButton *firstButton = button(box, "firstButton");
    QVERIFY(textLabel && firstButton);

    // A short message is measured padded to thirty characters, a long one on its first thirty.
    const QFontMetrics textMetrics(textLabel->font());
    QString measured = text;
    // Twenty-seven filler characters are appended and the result is cut at thirty. One character
    // gives 28 to measure; the seven of the question give 34, cut to 30. Short texts therefore get
    // boxes of nearly the same width.
    if (measured.size() < 30)
        measured += QString(27, QChar(0x597D));
    const int textWidth = textMetrics.horizontalAdvance(measured.left(30));
    const int buttonWidth = firstButton->width();
    // Text needs three units of space on either side. Two buttons with half a button between them
    // take 2.5 button widths, so a minimum of three leaves at least a quarter of a button at each
    // edge.
    QCOMPARE(box.width(), qMax(textWidth + 6 * u, 3 * buttonWidth));
    QCOMPARE(textLabel->width(), box.width() - 6 * u);
    QCOMPARE(textLabel->x(), 3 * u);
    // Taller than one and a half lines counts as wrapped, which leaves room for label padding on a
    // single line.
    QCOMPARE(textLabel->height() > textMetrics.height() * 3 / 2, wraps);

    // Buttons fit their longer text with room on both sides and stand one button height above the bottom.
    const QString longer = second.size() > first.size() ? second : first;
    QVERIFY(buttonWidth > getTextSize(12, longer, QString()).width());
    QVERIFY(firstButton->height() >= getTextSize(12, QString(), QString()).height() * 3 / 2);
    QCOMPARE(firstButton->y() + 2 * firstButton->height(), box.height());
    QVERIFY(textLabel->geometry().bottom() < firstButton->y());

    QPushButton *secondButton = button(box, "secondButton");
    QCOMPARE(secondButton != nullptr, !second.isEmpty());
    // A lone button is centred, and the checks below need a second one. One pixel of slack allows
    // for integer halving.
    if (!secondButton) {
        QVERIFY(qAbs(firstButton->geometry().center().x() - box.width() / 2) <= 1);
        return;
    }
    // The outlined second button on the left, the filled first on the right, half a button apart.
    QCOMPARE(secondButton->geometry(), firstButton->geometry().translated(-(buttonWidth * 3 / 2), 0));
    // The space left of the second button equals the space right of the first. In a box 300 wide
    // with buttons of 100, they stand at x = 25 and 175, and 175 + 100 + 25 - 300 = 0. Two pixels
    // are allowed for rounding.
    QVERIFY(qAbs(firstButton->x() + buttonWidth + secondButton->x() - box.width()) <= 2);
    QVERIFY(firstButton->styleSheet().contains(QStringLiteral("background-color:#3A78E6")));
    QVERIFY(secondButton->styleSheet().contains(QStringLiteral("border-color:#3A78E6")));
}

// Results are 0 for the first button, 1 for the second and -1 for a box dismissed by Escape or
// closing. Seconds of -1 means no count-down.
void TestMessageBox::modalResults_data()
{
    QTest::addColumn<QString>("second");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("countDownButton");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<int>("result");
    QTest::newRow("only button") << "" << int(ModalAnswerer::PressFirst) << 0 << -1 << 0;
    QTest::newRow("first of two") << "取消" << int(ModalAnswerer::PressFirst) << 0 << -1 << 0;
    QTest::newRow("second of two") << "取消" << int(ModalAnswerer::PressSecond) << 0 << -1 << 1;
    QTest::newRow("escape") << "取消" << int(ModalAnswerer::Escape) << 0 << -1 << -1;
    QTest::newRow("escape, one button") << "" << int(ModalAnswerer::Escape) << 0 << -1 << -1;
    QTest::newRow("window closed") << "取消" << int(ModalAnswerer::Close) << 0 << -1 << -1;
    QTest::newRow("count-down on first runs out") << "" << int(ModalAnswerer::Wait) << 0 << 1 << 0;
    // The button index decides where the count is shown, not what is answered: running out gives 0
    // even when the second button, or no button at all, carries the count.
    QTest::newRow("count-down on second runs out") << "取消" << int(ModalAnswerer::Wait) << 1 << 1 << 0;
    QTest::newRow("count-down on no button runs out") << "取消" << int(ModalAnswerer::Wait) << 4 << 1 << 0;
    QTest::newRow("second pressed during count-down") << "取消" << int(ModalAnswerer::PressSecond) << 0 << 5 << 1;
    QTest::newRow("escape during count-down") << "取消" << int(ModalAnswerer::Escape) << 1 << 5 << -1;
}

void TestMessageBox::modalResults()
{
    QFETCH(QString, second);
    QFETCH(int, answer);
    QFETCH(int, countDownButton);
    QFETCH(int, seconds);
    QFETCH(int, result);

    // Must exist before the dialog call below, which does not return until something has answered
    // the box.
    ModalAnswerer answerer(ModalAnswerer::Answer(answer), 50);
    answerer.setDeadline(5000);
    // The one-button call takes no button index, so countDownButton has no effect in rows with an
    // empty second text.
    const int got = second.isEmpty()
                        ? CDialogManager::oneButtonDialog(nullptr, QStringLiteral("提示"), QStringLiteral("确定退出?"),
                                                          QStringLiteral("确定"), seconds)
                        : CDialogManager::twoButtonDialog(nullptr, QStringLiteral("提示"), QStringLiteral("确定退出?"),
                                                          QStringLiteral("确定"), second, countDownButton, seconds);
    QCOMPARE(got, result);
    // The result alone would not prove much, so the test also checks that exactly one box came up
    // and that it was answered before the deadline.
    QCOMPARE(answerer.boxesSeen(), 1);
    QCOMPARE(answerer.timedOut(), 0);
    QCOMPARE(answerer.lastTitle(), QStringLiteral("提示"));
    QCOMPARE(answerer.lastText(), QStringLiteral("确定退出?"));
    QVERIFY(!openBox());
}

void TestMessageBox::countDownTexts_data()
{
    QTest::addColumn<QString>("second");
    QTest::addColumn<int>("countDownButton");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("afterTick");
    QTest::newRow("on the first button")
        << "取消" << 0 << 5 << QStringList{"确定(5)", "取消"} << QStringList{"确定(4)", "取消"};
    QTest::newRow("on the second button")
        << "取消" << 1 << 5 << QStringList{"确定", "取消(5)"} << QStringList{"确定", "取消(4)"};
    // Nothing on screen shows this count, yet it runs: remainingSeconds() is still expected to go
    // from 5 to 4.
    QTest::newRow("on a missing second button") << "" << 1 << 5 << QStringList{"确定"} << QStringList{"确定"};
    QTest::newRow("on no button") << "取消" << 3 << 5 << QStringList{"确定", "取消"} << QStringList{"确定", "取消"};
    QTest::newRow("zero seconds: none") << "取消" << 0 << 0 << QStringList{"确定", "取消"} << QStringList{"确定", "取消"};
}

void TestMessageBox::countDownTexts()
{
    QFETCH(QString, second);
    QFETCH(int, countDownButton);
    QFETCH(int, seconds);
    QFETCH(QStringList, before);
    QFETCH(QStringList, afterTick);

    // Created before the box, so that the count-down starts from the test's time and not from the
    // real one.
    TestClock clock(1700000000000);
    CMessageBox box(nullptr, QString(), QStringLiteral("请稍候"), QStringLiteral("确定"), second, countDownButton,
                    seconds);
    // Missing buttons are left out of the list, so a one-button box compares against a list of one
    // text.
    auto texts = [&box] {
        QStringList list;
        for (const char *name : {"firstButton", "secondButton"}) {
            if (QPushButton *b = button(box, name))
                list << b->text();
        }
        return list;
    };
    QCOMPARE(texts(), before);
    // A tick with the clock standing still changes nothing.
    box.timeout_slot();
    QCOMPARE(texts(), before);
    clock.advance(1000);
    box.timeout_slot();
    QCOMPARE(texts(), afterTick);
    // Without a count-down the remaining time reads -1, which keeps it apart from 0, a count that
    // has just run out.
    QCOMPARE(box.remainingSeconds(), seconds > 0 ? seconds - 1 : -1);
}

void TestMessageBox::countDownEndAnswersFirst()
{
    TestClock clock(1700000000000);
    CMessageBox box(nullptr, QString(), QStringLiteral("请稍候"), QStringLiteral("确定"), QString(), 0, 2);
    box.show();
    // A result nobody else would set. A dialog's result starts at 0, so without this the final
    // check for 0 would pass even if the box wrote nothing.
    box.setResult(42);
    clock.advance(1000);
    box.timeout_slot();
    // One of the two seconds has passed, so the box is still open. The next tick comes at 2700 ms,
    // 700 past the end, and must show 0, not a negative number.
    QVERIFY(box.isVisible());
    // A tick that comes late reads the time left, not one second less.
    clock.advance(1700);
    box.timeout_slot();
    QCOMPARE(button(box, "firstButton")->text(), QStringLiteral("确定(0)"));
    QVERIFY(!box.isVisible());
    QCOMPARE(box.result(), 0);
}

void TestMessageBox::deletedParentDismisses()
{
    // The window under a waiting box goes away (a class window closing): the
    // box goes with it and the answer is "dismissed", not the first button.
    auto *window = new QWidget;
    window->show();
    // The timer fires inside the modal loop, so deleteLater() takes effect while the call below is
    // still waiting. The window is gone once that call returns and must not be used after it.
    QTimer::singleShot(100, window, [window] { window->deleteLater(); });
    ModalAnswerer answerer(ModalAnswerer::Wait);
    answerer.setDeadline(5000);
    const int result = CDialogManager::twoButtonDialog(window, QString(), QStringLiteral("确定退出教室?"),
                                                       QStringLiteral("退出"), QStringLiteral("取消"));
    // The box belonged to the deleted window, so the manager has to produce this answer without
    // reading it from the box.
    QCOMPARE(result, CMessageBox::kDismissed);
    QCOMPARE(answerer.timedOut(), 0);
}

void TestMessageBox::nonModalBoxDeletesItself()
{
    // The 0 comes back at once, before a button is pressed; the box is still open afterwards and
    // has to be looked up through openBox().
    QCOMPARE(CDialogManager::showOneButtonDialog(nullptr, QString(), QStringLiteral("直播网络服务可能有问题"),
                                                 QStringLiteral("知道了"), 5),
             0);
    QPointer<CMessageBox> box = openBox();
    QVERIFY(box);
    QVERIFY(!box->isModal());
    QCOMPARE(button(*box, "firstButton")->text(), QStringLiteral("知道了(5)"));
    ModalAnswerer::pressButton(button(*box, "firstButton"));
    QTRY_VERIFY(box.isNull());
}

void TestMessageBox::dragging_data()
{
    QTest::addColumn<int>("mouseButton");
    QTest::addColumn<bool>("moves");
    QTest::newRow("left button drags") << int(Qt::LeftButton) << true;
    QTest::newRow("right button does not") << int(Qt::RightButton) << false;
}

void TestMessageBox::dragging()
{
    QFETCH(int, mouseButton);
    QFETCH(bool, moves);

    CMessageBox box(nullptr, QStringLiteral("提示"), QStringLiteral("拖我"), QStringLiteral("确定"));
    box.move(100, 100);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    const QPoint start = box.pos();
    const QPoint grip(8, 8);
    const auto which = Qt::MouseButton(mouseButton);
    QMouseEvent press(QEvent::MouseButtonPress, grip, box.mapToGlobal(grip), which, which, Qt::NoModifier);
    QApplication::sendEvent(&box, &press);
    // Kept in global coordinates, because local ones shift once the box moves. After a left drag
    // the release maps back to the grip (8, 8); with the right button the box stays put and it
    // maps to (48, 33).
    const QPoint target = box.mapToGlobal(grip) + QPoint(40, 25);
    // A move names no button as its cause and lists the pressed one as held, as Qt does for real
    // mouse moves.
    QMouseEvent move(QEvent::MouseMove, box.mapFromGlobal(target), target, Qt::NoButton, which, Qt::NoModifier);
    QApplication::sendEvent(&box, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, box.mapFromGlobal(target), target, which, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(&box, &release);
    QCOMPARE(box.pos(), moves ? start + QPoint(40, 25) : start);

    // After the release a move does nothing.
    const QPoint later = box.pos();
    QMouseEvent stray(QEvent::MouseMove, QPoint(1, 1), box.mapToGlobal(QPoint(60, 60)), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&box, &stray);
    QCOMPARE(box.pos(), later);
}

void TestMessageBox::destructorLogs()
{
    TestLogCapture capture;
    // The box is never shown: the destructor's log line, which carries the message text, does not
    // depend on that.
    delete new CMessageBox(nullptr, QString(), QStringLiteral("再见"), QStringLiteral("确定"));
    QVERIFY(capture.messages().join(QLatin1Char('\n')).contains(
        QStringLiteral("[LOG] CMessageBox::~CMessageBox destructor for 再见")));
}

// The page's two-button component answers through the manager by tag: the
// waiting question hears which button, once, and goes; other tags are only
// logged, and a question deleted while it waits is simply gone.
void TestMessageBox::buttonBridge()
{
    CDialogManager *manager = CDialogManager::instance();
    QCOMPARE(CDialogManager::instance(), manager);
    // Held in a QPointer because the manager disposes of the question after passing on the answer,
    // and the test has to see it go.
    QPointer<CButtonDialog> waiting = new CButtonDialog(0, QStringLiteral("moveToBlackRoom"));
    manager->addButtonDialog(41, waiting);
    QSignalSpy answered(waiting.data(), &CButtonDialog::buttonClicked);

    TestLogCapture capture;
    manager->dialogButtonClicked(ButtonConfirm, 41);
    // The answer arrives within the call itself, carrying the button type and the name given to
    // the constructor.
    QCOMPARE(answered.size(), 1);
    QCOMPARE(answered.first().at(0).value<CustomDialogButtonType>(), ButtonConfirm);
    QCOMPARE(answered.first().at(1).toString(), QStringLiteral("moveToBlackRoom"));
    // Carries out pending deleteLater() calls right away, since no event loop runs in this test.
    // Without it the question would still exist at the next check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(waiting.isNull());
    const QString log = capture.messages().join(QLatin1Char('\n'));
    QVERIFY(log.contains(QStringLiteral("type 2,tag 41")));
    QVERIFY(log.contains(QStringLiteral("emit buttonClicked")));

    // The tag is forgotten; an unknown tag logs its two lines only.
    capture.clear();
    manager->dialogButtonClicked(ButtonCancel, 41);
    QStringList lines;
    // Keeps just the part after the log prefix, so the comparison does not depend on what stands
    // before it.
    for (const QString &message : capture.messages())
        lines << message.section(QStringLiteral("[LOG] "), 1);
    QCOMPARE(lines, (QStringList{QStringLiteral("type 1,tag 41"), QStringLiteral("buttonClicked done")}));

    auto *gone = new CButtonDialog(0);
    manager->addButtonDialog(42, gone);
    // Deleted while still registered under 42. The click that follows has no result to compare:
    // the test passes if the manager does not touch the dead object.
    delete gone;
    manager->dialogButtonClicked(ButtonConfirm, 42);
}

// Saves pictures of a two-button box with a count-down and of a one-button box beside the test
// program. Their looks are not compared with anything; the test fails only if a window does not
// appear or a file cannot be written.
void TestMessageBox::grabForReview()
{
    CMessageBox box(nullptr, QStringLiteral("提示"), QStringLiteral("确定退出教室?"), QStringLiteral("退出"),
                    QStringLiteral("取消"), 0, 10);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    const QString path = QCoreApplication::applicationDirPath() + QStringLiteral("/messagebox.png");
    QVERIFY(box.grab().save(path));
    CMessageBox single(nullptr, QStringLiteral("Veltro"), QStringLiteral("检测到Veltro正在运行，请不要重复打开"),
                       QStringLiteral("确定"));
    single.show();
    QVERIFY(QTest::qWaitForWindowExposed(&single));
    QVERIFY(single.grab().save(QCoreApplication::applicationDirPath() + QStringLiteral("/messagebox_single.png")));
}

// Supplies main() with a QApplication, which the widgets need before the first one is created.
QTEST_MAIN(TestMessageBox)
#include "tst_messagebox.moc"
