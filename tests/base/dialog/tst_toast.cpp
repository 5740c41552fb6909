/*
 * Checks the life of a toast from creation to closing: fading tick by tick, text wrapping and
 * cutting, placement against a parent or screen, and stacking when several are up. Tests that go
 * through CDialogManager::toast get no widget back, so they find it among the top-level widgets
 * with toasts(), while the geometry tests build a CToast on the stack and read it directly. The
 * _data functions supply the rows for the test of the same name. Toasts left open are shared state
 * between rows, so cleanup() deletes them before the next one starts.
 */
#include "TopLevelWidgets.h"
#include "base/dialog/CDialogManager.h"
#include "base/dialog/CToast.h"
#include "utils/text/TextMetrics.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QScreen>
#include <QTextBoundaryFinder>
#include <QtTest>

#include <algorithm>
#include <cstdio>

namespace {

// The list is a snapshot taken at each call, and no test relies on its order, so call it again
// after a toast was opened or closed.
QList<CToast *> toasts()
{
    return topLevelWidgetsOf<CToast>();
}

} // namespace

class TestToast : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { installFontSubstitutions(); }
    void cleanup();
    void fade_data();
    void fade();
    void closesItselfAfterItsTime();
    void nothingToShow_data();
    void nothingToShow();
    void size_data();
    void size();
    void placement_data();
    void placement();
    void togetherTheyStack_data();
    void togetherTheyStack();
    void grabForReview();
};

// Runs after every row, also a failed one. A 3000 ms toast left open would break the next count of
// one toast and shift the place of later ones. Toasts made on the stack are already destroyed by
// then, so they are not deleted twice.
void TestToast::cleanup()
{
    qDeleteAll(toasts());
}

void TestToast::fade_data()
{
    // The expected opacity is the share of time left, with 100 ms taken off per tick. For 250 ms,
    // two ticks leave 50 of 250, which is 0.2, and the third passes the end and closes the toast.
    // A duration of 50 ms is used up by the first tick.
    QTest::addColumn<int>("duration");
    QTest::addColumn<int>("ticks");
    QTest::addColumn<double>("opacity"); // 0 means closed
    QTest::newRow("3000 ms, first tick") << 3000 << 1 << 29.0 / 30.0;
    QTest::newRow("3000 ms, 29th tick") << 3000 << 29 << 1.0 / 30.0;
    QTest::newRow("3000 ms, 30th tick") << 3000 << 30 << 0.0;
    QTest::newRow("below one tick") << 50 << 1 << 0.0;
    QTest::newRow("250 ms, second tick") << 250 << 2 << 0.2;
    QTest::newRow("250 ms, third tick") << 250 << 3 << 0.0;
}

void TestToast::fade()
{
    QFETCH(int, duration);
    QFETCH(int, ticks);
    QFETCH(double, opacity);

    CDialogManager::toast(nullptr, QStringLiteral("网络异常"), duration, 0);
    QCOMPARE(toasts().size(), 1);
    // QPointer becomes null when the toast is deleted, so the closing check never touches a dead
    // widget.
    QPointer<CToast> toast = toasts().first();
    QVERIFY(toast->isVisible());
    QCOMPARE(toast->windowOpacity(), 1.0);
    // The slot is called by hand, so the row needs no real waiting, and this loop does not return
    // to the event loop between ticks.
    for (int i = 0; i < ticks; ++i)
        toast->timeout_slot();
    if (opacity > 0.0) {
        QVERIFY(toast->isVisible());
        // The tolerance of 0.01 is well below the 1/30 that one tick takes off a 3000 ms toast, so
        // being a tick out still fails.
        QVERIFY2(qAbs(toast->windowOpacity() - opacity) < 0.01, qPrintable(QString::number(toast->windowOpacity())));
    } else {
        // Polling runs the event loop, which lets a deferred deletion happen after the last tick.
        QTRY_VERIFY(toast.isNull());
    }
}

void TestToast::closesItselfAfterItsTime()
{
    // The clock starts before the toast exists, so the measured time covers its whole life. The
    // 5000 ms below is only a limit for slow machines; the rule under test is that it does not
    // vanish before 300 ms.
    QElapsedTimer clock;
    clock.start();
    CDialogManager::toast(nullptr, QStringLiteral("保存成功"), 300);
    QCOMPARE(toasts().size(), 1);
    QPointer<CToast> toast = toasts().first();
    QTRY_VERIFY_WITH_TIMEOUT(toast.isNull(), 5000);
    QVERIFY(clock.elapsed() >= 300);
}

void TestToast::nothingToShow_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("duration");
    QTest::newRow("empty text") << "" << 3000;
    QTest::newRow("no time") << "网络异常" << 0;
    QTest::newRow("negative time") << "网络异常" << -100;
}

void TestToast::nothingToShow()
{
    QFETCH(QString, text);
    QFETCH(int, duration);
    // Both the return value 0 and the missing widget are checked, so a toast that was made but
    // left hidden would fail too.
    QCOMPARE(CDialogManager::toast(nullptr, text, duration, 0), 0);
    QVERIFY(toasts().isEmpty());
}

void TestToast::size_data()
{
    QTest::addColumn<QString>("text");
    // "wraps" means higher than one line, and "cut" means the label holds a shortened text ending
    // in an ellipsis.
    QTest::addColumn<bool>("wraps");
    QTest::addColumn<bool>("cut");
    QTest::newRow("short") << "网络异常" << false << false;
    QTest::newRow("one letter") << "x" << false << false;
    QTest::newRow("twenty characters") << "一二三四五六七八九十一二三四五六七八九十" << false << false;
    QTest::newRow("long") << "请先退出进行中课程，然后再打开新的课程，谢谢您的配合与理解" << true << false;
    // At 20 characters per line, 120 characters fill exactly six lines, the most that is shown
    // without cutting.
    QTest::newRow("six lines") << QString(120, QChar(0x597D)) << true << false;
    // A line or a name from outside: the toast keeps its first lines.
    QTest::newRow("6,000-character line") << QStringLiteral("老师") + QString(6000, QChar(0x8BF4)) << true << true;
    QTest::newRow("100,000-character name") << QString(100000, QChar(0x540D)) + QStringLiteral("发来一条私信") << true
                                           << true;
    QTest::newRow("one word of 6,000 letters") << QStringLiteral("Leo ") + QString(6000, QLatin1Char('x')) << true
                                              << true;
    // Here one visible character takes several code units, so cutting at a plain unit count could
    // split it. The grapheme check in size() catches that.
    QTest::newRow("emoji sequences")
        << QStringLiteral("Leo ")
               + QString::fromUtf8("\xf0\x9f\x91\xa8\xe2\x80\x8d\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x91\xa7").repeated(1000)
        << true << true;
    // Markup is shown as the characters it is made of.
    QTest::newRow("markup") << "<img src=\"file:///etc/hosts\"><b>小明</b>举手了" << true << false;
}

void TestToast::size()
{
    QFETCH(QString, text);
    QFETCH(bool, wraps);
    QFETCH(bool, cut);

    QElapsedTimer made;
    // The time is only printed with the figures at the end; no limit is asserted on it.
    made.start();
    CToast toast(nullptr, text);
    const qint64 makingMs = made.elapsed();
    auto *label = toast.findChild<QLabel *>();
    QVERIFY(label);
    // Expected sizes come from the label's own font, so they hold whichever font the machine
    // provides.
    const QFontMetrics metrics(label->font());
    const int line = metrics.height();
    QCOMPARE(label->font().pointSize(), 12);
    // The label is as wide as the first 20 characters. left(20) returns the whole text when it is
    // shorter, so the row "x" expects a label one letter wide.
    QCOMPARE(label->width(), metrics.horizontalAdvance(text.left(20)));
    // One and a half lines separates one line from two and leaves room for small differences in
    // label height.
    QCOMPARE(label->height() > line * 3 / 2, wraps);
    // The margin is one line height on each side, which is why the toast is two line heights
    // larger than its label.
    QCOMPARE(label->pos(), QPoint(line, line));
    QCOMPARE(toast.size(), label->size() + QSize(2 * line, 2 * line));

    // With automatic format detection the markup row would be rendered instead of shown as typed.
    QCOMPARE(label->textFormat(), Qt::PlainText);
    const QString shown = label->text();
    if (cut) {
        // Without its final ellipsis the shown text must be an unchanged beginning of the
        // original.
        QVERIFY2(shown.endsWith(QChar(0x2026)) && text.startsWith(shown.chopped(1)), qPrintable(shown.left(80)));
        QVERIFY(shown.size() > 20);
        // Where a whole character ends.
        QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
        // The shown size less the ellipsis is the number of code units kept, and so the position
        // of the cut in the original text.
        graphemes.setPosition(shown.size() - 1);
        QVERIFY2(graphemes.isAtBoundary(), qPrintable(QString::number(shown.size() - 1)));
    } else {
        QCOMPARE(shown, text);
    }
    // Six lines at most, within the label's width (but for a glyph's
    // rounding) and the screen.
    const QRect used = metrics.boundingRect(QRect(0, 0, label->width(), 1 << 24), Qt::TextWordWrap, shown);
    QVERIFY2(used.width() <= label->width() + metrics.maxWidth(), qPrintable(QString::number(used.width())));
    // Six lines must fit, and less than one further line height is allowed for spacing.
    QVERIFY2(label->height() < line * 7, qPrintable(QString::number(label->height())));
    QVERIFY(toast.height() <= QGuiApplication::primaryScreen()->availableGeometry().height());
    std::fprintf(stderr, "FIGURES %s: toast of %d x %d made in %lld ms\n", QTest::currentDataTag(), toast.width(),
                 toast.height(), static_cast<long long>(makingMs));
}

void TestToast::placement_data()
{
    // What the toast is placed against: a top-level parent, a child widget
    // as parent, no parent while a window is active or merely shown, no
    // parent and no window.
    QTest::addColumn<QString>("reference");
    // Five references times six positions gives 30 rows. Position 5 expects the same centred place
    // as 0.
    QTest::addColumn<int>("position");
    for (const char *reference : {"window", "child", "active", "shown", "screen"}) {
        for (int position = 0; position <= 5; ++position)
            QTest::addRow("%s, position %d", reference, position) << QString::fromLatin1(reference) << position;
    }
}

void TestToast::placement()
{
    QFETCH(QString, reference);
    QFETCH(int, position);

    QWidget window;
    window.setGeometry(200, 150, 640, 400);
    auto *child = new QWidget(&window);
    child->setGeometry(50, 40, 300, 200);
    if (reference != QLatin1String("screen")) {
        // The "screen" rows leave the window hidden, so no window can serve as the reference.
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        if (reference == QLatin1String("active")) {
            window.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&window));
        }
    }
    QWidget *parent = reference == QLatin1String("window") ? &window
                      : reference == QLatin1String("child") ? child
                                                            : nullptr;

    CToast toast(parent, QStringLiteral("已开始录制"), 3000, position);
    const int margin = QFontMetrics(toast.findChild<QLabel *>()->font()).height();
    // window.y() is the top of the frame, so the frame's extra height is added to reach the
    // content. A frame at y 120 that is 430 high around a 400 high window gives 120 + 30 = 150.
    const QRect windowArea(window.x(), window.y() + window.frameGeometry().height() - window.height(),
                           window.width(), window.height());
    const QRect workArea = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect area = reference == QLatin1String("window") ? windowArea
                       : reference == QLatin1String("child") ? QRect(child->mapToGlobal(QPoint(0, 0)), child->size())
                                                             : workArea;
    // Without a position the toast is centred over the parent, else over the
    // active window, else over the work area.
    const QRect centreArea = reference == QLatin1String("active") || reference == QLatin1String("shown")
                                 ? windowArea
                                 : area;
    const QPoint centred(centreArea.x() + (centreArea.width() - toast.width()) / 2,
                         centreArea.y() + (centreArea.height() - toast.height()) / 2);
    const int left = area.x() + margin;
    const int right = area.x() + area.width() - toast.width() - margin;
    const int top = area.y() + margin;
    const int bottom = area.y() + area.height() - toast.height() - margin;
    // The index is the position: 1 to 4 run clockwise from the top left corner, 0 and 5 are
    // centred.
    const QPoint expected[] = {centred, {left, top}, {right, top}, {right, bottom}, {left, bottom}, centred};
    QCOMPARE(toast.pos(), expected[position]);
    QVERIFY(centreArea.contains(QRect(centred, toast.size())));
    if (reference == QLatin1String("child"))
        QVERIFY(child->mapToGlobal(QPoint(0, 0)) != window.pos()); // the child, not its window
}

void TestToast::togetherTheyStack_data()
{
    QTest::addColumn<int>("position");
    // Toasts at the bottom edge grow upwards, since there is no room below them; the others grow
    // downwards.
    QTest::addColumn<bool>("upwards");
    QTest::newRow("centred") << 0 << false;
    QTest::newRow("top-left") << 1 << false;
    QTest::newRow("bottom-right") << 3 << true;
    QTest::newRow("bottom-left") << 4 << true;
}

void TestToast::togetherTheyStack()
{
    QFETCH(int, position);
    QFETCH(bool, upwards);

    QWidget window;
    window.setGeometry(200, 150, 900, 700);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // Three raised hands at once, as the teaching assistant shows them.
    const QStringList hands{QStringLiteral("小明举手了"), QStringLiteral("小红举手了，请老师看一下"),
                            QStringLiteral("Leo举手了")};
    // Where a toast goes alone (never shown, so it covers nothing).
    const QPoint alone = CToast(&window, hands.first(), 3000, position).pos();
    for (const QString &text : hands)
        CDialogManager::toast(&window, text, 3000, position);
    QList<CToast *> shown = toasts();
    QCOMPARE(shown.size(), 3);
    // Sorting by height on screen, then reversing for upward stacks, puts the toast nearest the
    // starting place at index 0.
    std::sort(shown.begin(), shown.end(), [](CToast *a, CToast *b) { return a->y() < b->y(); });
    if (upwards)
        std::reverse(shown.begin(), shown.end());
    // The first where a toast alone goes, each later one past the one before.
    QCOMPARE(shown.first()->pos(), alone);
    for (int i = 1; i < shown.size(); ++i) {
        const QRect before = shown.at(i - 1)->geometry();
        const QRect mine = shown.at(i)->geometry();
        QVERIFY(!mine.intersects(before));
        // QRect::bottom() is the last row inside the rectangle, so toasts that touch without
        // overlapping pass.
        QVERIFY(upwards ? mine.bottom() < before.top() : mine.top() > before.bottom());
    }

    // Once the first has gone, a new toast takes its place.
    const QPoint first = shown.first()->pos();
    QPointer<CToast> gone = shown.first();
    // The place counts as free only once the toast is gone, so the test waits for the deletion
    // before opening the next one.
    gone->close();
    QTRY_VERIFY(gone.isNull());
    CDialogManager::toast(&window, QStringLiteral("小刚举手了"), 3000, position);
    QList<CToast *> now = toasts();
    QCOMPARE(now.size(), 3);
    // The match is exact, and centred or right-hand places depend on the toast's width. The new
    // text therefore has as many characters as the first one.
    QVERIFY(std::any_of(now.begin(), now.end(), [&](CToast *t) { return t->pos() == first; }));
}

// Saves one wrapped and one cut toast as pictures beside the test program, to be looked at by eye.
// Only showing and saving are asserted, not the look.
void TestToast::grabForReview()
{
    CToast toast(nullptr, QStringLiteral("请先退出进行中课程，然后再打开新的课程"));
    toast.show();
    QVERIFY(QTest::qWaitForWindowExposed(&toast));
    QVERIFY(toast.grab().save(QCoreApplication::applicationDirPath() + QStringLiteral("/toast.png")));
    CToast cut(nullptr, QStringLiteral("老师") + QString(6000, QChar(0x8BF4)));
    cut.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cut));
    QVERIFY(cut.grab().save(QCoreApplication::applicationDirPath() + QStringLiteral("/toast_long_line.png")));
}

QTEST_MAIN(TestToast)
#include "tst_toast.moc"
