// The random pick's panel in a real QQuickView, driven by clicks on its
// buttons: the name line runs through the candidates one step per 200 ms of
// the settable product clock, stops on the student shown, restarts from
// where it stopped, and the teacher's actions reach the class's interface in
// order (every roll with the whole list, a pick, the exit, the stage move).

#include "modules/live/bean/CParticipantBean.h"
#include "modules/live/exercises/randomselect/TQRandomSelectInterface.h"
#include "modules/live/exercises/randomselect/TQRandomSelectLayout.h"

#include <QPointer>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickView>
#include <QtTest>

#include "TestClock.h"
#include "VisibleQuickItem.h"

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr qint64 kT0 = 1700000000000;

// The class side of the pick: what the panel asked for, in order.
class RecordingPick : public TQRandomSelectInterface
{
public:
    void startRandomSelect(const std::vector<std::string> &userIds) override
    {
        QStringList ids;
        for (const std::string &id : userIds)
            ids << QString::fromStdString(id);
        calls << "roll " + ids.join(',');
    }
    void stopRandomSelect(int userId) override { calls << QStringLiteral("pick %1").arg(userId); }
    void closeRandomSelect() override { calls << QStringLiteral("exit"); }
    void upstage(int userId) override { calls << QStringLiteral("upstage %1").arg(userId); }

    QStringList calls;
};

// Three students and the panel over a pick that is never shown itself.
struct PickScene
{
    PickScene()
        : clock(kT0)
    {
        const char *names[] = {"甲", "乙", "丙"};
        for (int i = 0; i < 3; ++i) {
            auto *p = new CParticipantBean;
            p->mUserId = 11 * (i + 1);
            p->userBriefInfo.userId = std::to_string(p->mUserId);
            p->remarkName = names[i];
            p->mClassJoinedInData = true;
            students.emplace_back(p);
        }
        pick = new TQRandomSelectLayout(nullptr, &callbacks);
        view.rootContext()->setContextProperty(QStringLiteral("randomSelectLayout"), pick.data());
        view.setSource(QUrl(QStringLiteral("qrc:///Qml/Panel/RandomSelectLayout.qml")));
        view.show();
        QList<CParticipantBean *> list;
        for (auto &s : students)
            list << s.get();
        pick->showRandomSelect(list);
    }
    ~PickScene()
    {
        // The panel goes before the object it shows.
        view.setSource(QUrl());
        delete pick.data();
    }

    bool ready() { return view.rootObject() && QTest::qWaitForWindowExposed(&view); }
    QQuickItem *item(const char *name) { return visibleQuickItem(view.rootObject(), QString::fromUtf8(name)); }
    bool click(const char *name)
    {
        QQuickItem *target = item(name);
        if (!target)
            return false;
        QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, quickItemCentre(target));
        return true;
    }
    QString nameLine() { return item("nameLine") ? item("nameLine")->property("text").toString() : QString(); }
    // One step of the roll's clock; the panel shows its outcome.
    bool step(const QString &expected)
    {
        clock.advance(TQRandomSelectLayout::kRollStepMs);
        return QTest::qWaitFor([&] { return nameLine() == expected; }, 5000);
    }

    TestClock clock;
    std::vector<std::unique_ptr<CParticipantBean>> students;
    RecordingPick callbacks;
    QPointer<TQRandomSelectLayout> pick;
    QQuickView view;
};

} // namespace

class TestRandomSelect : public QObject
{
    Q_OBJECT

private slots:
    void rollCyclesAndStopsOnTheStudentShown();
    void upstageEndsThePickThenCloses();
    void exitBeforeAnyRoll();
};

void TestRandomSelect::rollCyclesAndStopsOnTheStudentShown()
{
    PickScene s;
    QVERIFY(s.ready());
    QCOMPARE(s.nameLine(), QStringLiteral("幸运儿是:)"));
    QVERIFY(s.item("startButton") && s.item("exitButton"));
    QVERIFY(!s.item("stopButton"));

    QVERIFY(s.click("startButton"));
    QCOMPARE(s.callbacks.calls, QStringList{"roll 11,22,33"});
    QCOMPARE(s.pick->rollState(), int(TQRandomSelectLayout::kRolling));
    // Before the first step nobody is shown: the stop is held back.
    QVERIFY(s.item("stopButton"));
    QVERIFY(s.click("stopButton"));
    QCOMPARE(s.pick->rollState(), int(TQRandomSelectLayout::kRolling));
    QCOMPARE(s.callbacks.calls.size(), 1);

    // The name runs through the list in order, and round again.
    QVERIFY(s.step(QStringLiteral("乙")));
    QVERIFY(s.step(QStringLiteral("丙")));
    QVERIFY(s.step(QStringLiteral("甲")));
    QVERIFY(s.step(QStringLiteral("乙")));
    // The clock standing still, the name stands still.
    QTest::qWait(3 * TQRandomSelectLayout::kRollStepMs);
    QCOMPARE(s.nameLine(), QStringLiteral("乙"));
    QCOMPARE(s.pick->rollCounter(), 4);

    QVERIFY(s.click("stopButton"));
    QCOMPARE(s.pick->rollState(), int(TQRandomSelectLayout::kStopped));
    QCOMPARE(s.callbacks.calls.last(), QStringLiteral("pick 22"));
    QVERIFY(s.item("restartButton") && s.item("upstageButton") && s.item("exitButton"));
    // Stopped, time passing moves nothing.
    s.clock.advance(1000);
    QTest::qWait(3 * TQRandomSelectLayout::kRollStepMs);
    QCOMPARE(s.nameLine(), QStringLiteral("乙"));

    // A restart sends the whole list again and goes on from there.
    QVERIFY(s.click("restartButton"));
    QCOMPARE(s.callbacks.calls.last(), QStringLiteral("roll 11,22,33"));
    QVERIFY(s.step(QStringLiteral("丙")));
    QVERIFY(s.click("stopButton"));
    QCOMPARE(s.callbacks.calls, (QStringList{"roll 11,22,33", "pick 22", "roll 11,22,33", "pick 33"}));
}

void TestRandomSelect::upstageEndsThePickThenCloses()
{
    PickScene s;
    QVERIFY(s.ready());
    QVERIFY(s.click("startButton"));
    QVERIFY(s.step(QStringLiteral("乙")));
    QVERIFY(s.click("stopButton"));
    QVERIFY(s.click("upstageButton"));
    // The stage move ends the pick for the students; the window's own exit
    // follows, so they hear it twice.
    QCOMPARE(s.callbacks.calls, (QStringList{"roll 11,22,33", "pick 22", "upstage 22", "exit"}));
    QTRY_VERIFY(s.pick.isNull());
}

void TestRandomSelect::exitBeforeAnyRoll()
{
    PickScene s;
    QVERIFY(s.ready());
    QVERIFY(s.click("exitButton"));
    QCOMPARE(s.callbacks.calls, QStringList{"exit"});
    QTRY_VERIFY(s.pick.isNull());
}

QTEST_MAIN(TestRandomSelect)
#include "tst_randomselect.moc"
