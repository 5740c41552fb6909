// The choice question: its tally as the result panel shows it, the two
// setting panels driven by clicks, and the question as the teacher runs it
// in a teaching class while SimStudents answer it over the stand-in SDK.

#include "modules/live/bean/CParticipantBean.h"
#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/bean/TQDataModelBean.h"
#include "modules/live/broadcast/TQLiveBroadCastContext.h"
#include "modules/live/broadcast/TQStageTimeTracker.h"
#include "modules/live/exercises/choicequestion/TQAnswerQuestionUserBean.h"
#include "modules/live/exercises/choicequestion/TQChoiceQuestionDialog.h"
#include "modules/live/exercises/choicequestion/TQChoiceTally.h"
#include "modules/live/exercises/choicequestion/TQMultiChoiceQuestionDialog.h"
#include "modules/live/exercises/choicequestion/TQMultiChoiceQuestionLayout.h"
#include "modules/live/exercises/signin/TQSignInCreateDialog.h"

#include <QJsonObject>
#include <QPointer>
#include <QtTest>

#include <memory>
#include <thread>

#include "ClassHarness.h"
#include "ClassroomDialogKit.h"
#include "TestClock.h"
#include "TestPictures.h"
#include "WallClockStep.h"
#include "rtsdk/StandInControl.h"

namespace {

// Ids of a column, as "7 8".
QString idsOf(const TQChoiceTally &tally, const QString &key)
{
    QStringList out;
    for (qint64 id : tally.column(key))
        out << QString::number(id);
    return out.join(QLatin1Char(' '));
}

// "7:0,2" is student 7 answering A and C.
void answerAs(TQMultiChoiceQuestionLayout &layout, const QString &event)
{
    const QStringList parts = event.split(QLatin1Char(':'));
    QList<int> indexes;
    for (const QString &i : parts.at(1).split(QLatin1Char(','), Qt::SkipEmptyParts))
        indexes << i.toInt();
    const int id = parts.at(0).toInt();
    layout.updateUserChoiceData(id, QStringLiteral("学生%1").arg(id), indexes);
}

// A question of four options, A and C correct, to students 7, 8 and 9; no
// class behind it.
void startQuestion(TQMultiChoiceQuestionLayout &layout, int timeSec = 125)
{
    QList<TQAnswerQuestionUserBean *> students;
    QJsonArray users;
    for (int id : {7, 8, 9}) {
        students << new TQAnswerQuestionUserBean(QStringLiteral("学生%1").arg(id).toStdString(), id);
        users.append(QJsonObject{{"userName", QStringLiteral("学生%1").arg(id)}, {"userId", QString::number(id)}});
    }
    layout.initQuestion(TQMultiChoiceQuestionLayout::kMultipleChoice, nullptr, students, 4, 99, 2);
    layout.showQuestionData(4, QJsonArray{2, 0}, 3, timeSec, users);
}

// The answering spans a student has in the course's tracker.
QList<TQStageTimeSpan> answeringOf(CourseDetailBean *course, qint64 uid)
{
    TQStageTimeRecord *record = course->mStageTimeTracker->record(int(uid));
    return record ? record->spans[TQStageTimeSpan::kAnswering] : QList<TQStageTimeSpan>();
}

bool answeringOpen(CourseDetailBean *course, qint64 uid)
{
    const QList<TQStageTimeSpan> spans = answeringOf(course, uid);
    return !spans.isEmpty() && spans.last().start != -1 && spans.last().end == -1;
}

bool answeringClosed(CourseDetailBean *course, qint64 uid)
{
    const QList<TQStageTimeSpan> spans = answeringOf(course, uid);
    return !spans.isEmpty() && spans.last().end != -1;
}

// Opens the class window teaching with students 20001 and 20002 in it: the
// window, or null when either is not online in time.
TQLiveBroadCastActivity *teachTwo(ClassHarness &harness, SimStudent **first, SimStudent **second)
{
    TQLiveBroadCastActivity *window = harness.openTeaching();
    *first = window ? harness.addStudent(20001) : nullptr;
    *second = *first ? harness.addStudent(20002) : nullptr;
    if (!*second)
        return nullptr;
    const CourseDetailBean *course = TQDataModelBean::m_pOngoingCourse;
    const bool online = QTest::qWaitFor(
        [course] {
            const QList<qint64> ids = course->getOnlineUserIds();
            return ids.contains(20001) && ids.contains(20002);
        },
        kWaitMs);
    return online ? window : nullptr;
}

// Students 20001 and 20002 leave the class and come back as new clients,
// whose clocks the class learns anew: what a class of their own gives them,
// without opening one. False when they are not seen gone, or back, in time.
bool rejoinTwo(ClassHarness &harness, SimStudent **first, SimStudent **second)
{
    const CourseDetailBean *course = TQDataModelBean::m_pOngoingCourse;
    (*first)->leave();
    (*second)->leave();
    const auto online = [course](qint64 uid) { return course->getOnlineUserIds().contains(uid); };
    if (!QTest::qWaitFor([&] { return !online(20001) && !online(20002); }, kWaitMs))
        return false;
    *first = harness.addStudent(20001);
    *second = *first ? harness.addStudent(20002) : nullptr;
    return *second && QTest::qWaitFor([&] { return online(20001) && online(20002); }, kWaitMs);
}

// The class the clock rows whose teacher's clock is never stepped share.
struct TwoInClass
{
    ClassHarness harness;
    TQLiveBroadCastActivity *window = nullptr;
    SimStudent *first = nullptr;
    SimStudent *second = nullptr;
};

} // namespace

class TestChoiceQuestion : public QObject
{
    Q_OBJECT

    // Opened by the first clock row that can share it.
    std::unique_ptr<TwoInClass> m_clockClass;

private slots:
    // A failed row leaves a fresh class to the next.
    void cleanup()
    {
        if (QTest::currentTestFailed())
            m_clockClass.reset();
    }
    void cleanupTestCase()
    {
        if (m_clockClass)
            QVERIFY(m_clockClass->harness.close());
        m_clockClass.reset();
    }
    void tally_data();
    void tally();
    void resultPanel();
    void singleChoiceSetting();
    void multiChoiceSetting_data();
    void multiChoiceSetting();
    void questionAsTheTeacherRunsIt();
    void singleChoiceCancelledAndTimedOut();
    void answersReachOnlyTheirQuestion();
    void answersOfClocksPutRight_data();
    void answersOfClocksPutRight();
};

void TestChoiceQuestion::tally_data()
{
    QTest::addColumn<QStringList>("answers");
    // Columns as "key=ids" separated by "|"; keys not named are empty.
    QTest::addColumn<QString>("columns");
    QTest::addColumn<int>("students");
    QTest::addColumn<int>("submitted");

    QTest::newRow("nobody yet") << QStringList{} << "usmt=7 8 9" << 3 << 0;
    QTest::newRow("correct in any order") << QStringList{"7:2,0"} << "usmt=8 9|:AC=7|A=7|C=7" << 3 << 1;
    QTest::newRow("same answer twice changes nothing")
        << QStringList{"7:0,2", "8:1", "7:2,0"} << "usmt=9|:AC=7|A=7|B=8|C=7" << 3 << 2;
    QTest::newRow("changed answer moves columns")
        << QStringList{"7:0,2", "7:1"} << "usmt=8 9|B=7" << 3 << 1;
    QTest::newRow("wrong to correct") << QStringList{"7:1", "7:0,2"} << "usmt=8 9|:AC=7|A=7|C=7" << 3 << 1;
    QTest::newRow("subset is not correct") << QStringList{"8:0"} << "usmt=7 9|A=8" << 3 << 1;
    QTest::newRow("superset is not correct") << QStringList{"8:0,1,2"} << "usmt=7 9|A=8|B=8|C=8" << 3 << 1;
    QTest::newRow("a repeated letter counts once") << QStringList{"8:0,2,2"} << "usmt=7 9|:AC=8|A=8|C=8" << 3 << 1;
    QTest::newRow("a late student is listed, then moved")
        << QStringList{"42:0,2"} << "usmt=7 8 9|:AC=42|A=42|C=42" << 4 << 1;
    QTest::newRow("options beyond the question are dropped")
        << QStringList{"9:5", "8:7,3"} << "usmt=7 9|D=8" << 3 << 1;
    QTest::newRow("arrival order, renumbered on removal")
        << QStringList{"8:1", "7:1", "9:1", "7:3"} << "B=8 9|D=7" << 3 << 3;
}

void TestChoiceQuestion::tally()
{
    QFETCH(QStringList, answers);
    QFETCH(QString, columns);
    QFETCH(int, students);
    QFETCH(int, submitted);

    auto *layout = new TQMultiChoiceQuestionLayout(nullptr, nullptr);
    QPointer<TQMultiChoiceQuestionLayout> guard = layout;
    startQuestion(*layout);
    for (const QString &event : answers)
        answerAs(*layout, event);

    const TQChoiceTally &tally = *layout->tally();
    QCOMPARE(tally.correctKey(), QStringLiteral(":AC"));
    QMap<QString, QString> expected;
    for (const QString &column : columns.split(QLatin1Char('|'), Qt::SkipEmptyParts))
        expected.insert(column.section(QLatin1Char('='), 0, 0), column.section(QLatin1Char('='), 1));
    for (const QString &key : {"usmt", ":AC", "A", "B", "C", "D", "E", "F", "G", "H"})
        QCOMPARE(idsOf(tally, key), expected.value(key));
    QCOMPARE(tally.students(), students);
    QCOMPARE(tally.submitted(), submitted);
    QCOMPARE(tally.notSubmitted(), students - submitted);
    // The late student is kept with the question's students.
    QCOMPARE(layout->listedStudents(), students);
    // The panel's header follows the tally.
    layout->showSelf();
    QTRY_VERIFY(textOf(layout, "resultHeader").contains(QStringLiteral("%1人已提交").arg(submitted)));
    QVERIFY(textOf(layout, "resultHeader").contains(QStringLiteral("还有%1人未提交").arg(students - submitted)));
    delete guard;
}

void TestChoiceQuestion::resultPanel()
{
    // The time left is read from the clock, held here so that it moves only
    // when the test steps it.
    TestClock clock(1700000000000);
    auto *layout = new TQMultiChoiceQuestionLayout(nullptr, nullptr);
    QPointer<TQMultiChoiceQuestionLayout> guard = layout;
    startQuestion(*layout);
    layout->updateUserChoiceData(7, QStringLiteral("甲"), {0, 2});
    layout->updateUserChoiceData(8, QStringLiteral("一个名字很长很长很长的学生同学你好呀"), {2, 1});
    layout->showSelf();
    QTRY_VERIFY(layout->isVisible());
    QQuickItem *panel = layout->findChild<QQuickWidget *>()->rootObject();
    const auto shown = [panel] { return panel->property("shownLines").toStringList(); };

    // The correct column first; the letter tabs only for the four options.
    QTRY_COMPARE(shown(), (QStringList{"1. 甲选择了(A、C)"}));
    QVERIFY(panelItem(layout, "tab_D"));
    QVERIFY(!panelItem(layout, "tab_E"));
    QCOMPARE(textOf(layout, "remainingTime"), QStringLiteral("倒计时 02:05"));
    QVERIFY(clickOn(layout, panelItem(layout, "tab_C")));
    QTRY_COMPARE(shown(), (QStringList{"1. 甲选择了(A、C)", "2. 一个名字很长很长很长的学生同学你...选择了(B、C)"}));
    QVERIFY(clickOn(layout, panelItem(layout, "tab_usmt")));
    QTRY_COMPARE(shown(), (QStringList{"1. 学生9"}));
    // The counts follow the tally within its announce interval.
    QTRY_COMPARE(visibleQuickItem(panelItem(layout, "tab_usmt"), "tabCount")->property("text").toString(),
                 QStringLiteral("1人未提交"));
    QTRY_COMPARE(visibleQuickItem(panelItem(layout, "tab_C"), "tabCount")->property("text").toString(),
                 QStringLiteral("2人提交"));
    QVERIFY(clickOn(layout, panelItem(layout, "tab_C")));
    QTRY_COMPARE(shown().size(), 2);
    QVERIFY(!saveTestPicture(pictureOf(layout), QStringLiteral("choice_result")).isEmpty());
    // A name of characters of two units is cut after whole ones.
    const QString ji = QString::fromUtf8("\xf0\xa0\xae\xb7");
    layout->updateUserChoiceData(10, QStringLiteral("王") + ji.repeated(16), {3});
    QVERIFY(clickOn(layout, panelItem(layout, "tab_D")));
    QTRY_COMPARE(shown(), (QStringList{QStringLiteral("1. 王") + ji.repeated(15) + QStringLiteral("...选择了(D)")}));
    // A look-alike's name is cut before his number, which stays whole.
    layout->updateUserChoiceData(11, QStringLiteral("一个名字很长很长很长的学生同学你好呀（11）"), {3});
    QTRY_COMPARE(shown(), (QStringList{QStringLiteral("1. 王") + ji.repeated(15) + QStringLiteral("...选择了(D)"),
                                       QStringLiteral("2. 一个名字很长很长很长的学生同学你...（11）选择了(D)")}));

    // The time runs down by the second and shows as minutes and seconds.
    clock.advance(1000);
    layout->tick();
    QTRY_COMPARE(textOf(layout, "remainingTime"), QStringLiteral("倒计时 02:04"));

    QVERIFY(click(layout, "minimiseButton"));
    QTRY_COMPARE(textOf(layout, "compactTitle"), QStringLiteral("选择题"));
    QVERIFY(!saveTestPicture(pictureOf(layout), QStringLiteral("choice_result_compact")).isEmpty());
    QVERIFY(click(layout, "expandButton"));
    QTRY_VERIFY(panelItem(layout, "endButton"));

    // Out of time, the question ends and the window goes.
    clock.advance(123000);
    layout->tick();
    QCOMPARE(layout->remainingSeconds(), 1);
    QVERIFY(guard);
    clock.advance(1000);
    layout->tick();
    QCOMPARE(layout->questionId(), 0);
    QTRY_VERIFY(guard.isNull());
}

void TestChoiceQuestion::singleChoiceSetting()
{
    auto *dialog = new TQChoiceQuestionDialog(nullptr, nullptr);
    QPointer<TQChoiceQuestionDialog> guard = dialog;
    QSignalSpy sent(dialog, &TQChoiceSettingDialog::startMultiChoiceQuestion_signal);
    dialog->showSelf();
    QTRY_VERIFY(panelItem(dialog, "answer_A"));
    QVERIFY(panelItem(dialog, "answer_D"));
    QVERIFY(!panelItem(dialog, "answer_E"));

    // F of six, then five options: the answer goes back to A.
    QVERIFY(click(dialog, "options_6"));
    QVERIFY(click(dialog, "answer_F"));
    QVERIFY(panelItem(dialog, "answer_F")->property("chosen").toBool());
    QVERIFY(click(dialog, "options_5"));
    QVERIFY(!panelItem(dialog, "answer_F"));
    QVERIFY(panelItem(dialog, "answer_A")->property("chosen").toBool());
    // D stays when five options still offer it.
    QVERIFY(click(dialog, "options_6"));
    QVERIFY(click(dialog, "answer_D"));
    QVERIFY(click(dialog, "options_5"));
    QVERIFY(panelItem(dialog, "answer_D")->property("chosen").toBool());
    QVERIFY(click(dialog, "time_60"));
    QCOMPARE(textOf(dialog, "time_600"), QStringLiteral("10分钟"));
    QVERIFY(!saveTestPicture(pictureOf(dialog), QStringLiteral("choice_single_setting")).isEmpty());

    QVERIFY(click(dialog, "okButton"));
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.at(0), (QVariantList{1, QJsonArray{3}, 5, 60, false}));
    QTRY_VERIFY(guard.isNull());
}

void TestChoiceQuestion::multiChoiceSetting_data()
{
    QTest::addColumn<QStringList>("clicks");
    // Empty: "设置完成" is greyed and sends nothing.
    QTest::addColumn<QJsonArray>("correct");
    QTest::addColumn<int>("options");
    QTest::addColumn<bool>("notice");

    QTest::newRow("nothing chosen") << QStringList{} << QJsonArray{} << 4 << true;
    QTest::newRow("letters in order, time and notice")
        << QStringList{"answer_D", "answer_A", "time_300", "notice_no"} << QJsonArray{0, 3} << 4 << false;
    QTest::newRow("only G, then six options") << QStringList{"options_8", "answer_G", "options_6"} << QJsonArray{}
                                               << 6 << true;
    QTest::newRow("C and G, then six options")
        << QStringList{"options_8", "answer_G", "answer_C", "options_6"} << QJsonArray{2} << 6 << true;
    QTest::newRow("toggled off") << QStringList{"answer_B", "answer_C", "answer_B"} << QJsonArray{2} << 4 << true;
    QTest::newRow("removed below") << QStringList{"answer_B", "answer_C", "remove_C"} << QJsonArray{1} << 4 << true;
}

void TestChoiceQuestion::multiChoiceSetting()
{
    QFETCH(QStringList, clicks);
    QFETCH(QJsonArray, correct);
    QFETCH(int, options);
    QFETCH(bool, notice);

    auto *dialog = new TQMultiChoiceQuestionDialog(nullptr, nullptr);
    QPointer<TQMultiChoiceQuestionDialog> guard = dialog;
    QSignalSpy sent(dialog, &TQChoiceSettingDialog::startMultiChoiceQuestion_signal);
    dialog->showSelf();
    QTRY_VERIFY(panelItem(dialog, "okButton"));
    for (const QString &name : clicks)
        QVERIFY2(click(dialog, name.toUtf8().constData()), qPrintable(name));
    // The chosen letters stand again in the correct-answer row.
    for (const QJsonValue &index : correct)
        QVERIFY(panelItem(dialog, QByteArray("correct_").append(char('A' + index.toInt())).constData()));

    QVERIFY(click(dialog, "okButton"));
    if (correct.isEmpty()) {
        QCOMPARE(sent.size(), 0);
        QVERIFY(dialog->isVisible());
        delete guard;
        return;
    }
    QCOMPARE(sent.size(), 1);
    const int seconds = clicks.contains("time_300") ? 300 : 180;
    QCOMPARE(sent.at(0), (QVariantList{2, correct, options, seconds, notice}));
    QTRY_VERIFY(guard.isNull());
}

void TestChoiceQuestion::questionAsTheTeacherRunsIt()
{
    ClassHarness harness;
    SimStudent *first = nullptr;
    SimStudent *second = nullptr;
    TQLiveBroadCastActivity *window = teachTwo(harness, &first, &second);
    QVERIFY(window);
    TQLiveBroadCastContext *context = window->context();
    CourseDetailBean *course = TQDataModelBean::m_pOngoingCourse;

    // The setting opens window-modal, and the students' answering time
    // starts with it.
    clickMenu(window, "multiChoiceQuestionItem");
    QPointer<TQMultiChoiceQuestionDialog> setting = context->m_pMultiChoiceQuestionDialog;
    QVERIFY(setting);
    QTRY_VERIFY(setting->isVisible());
    QCOMPARE(setting->windowModality(), Qt::WindowModal);
    QVERIFY(answeringOpen(course, 20001) && answeringOpen(course, 20002));
    QVERIFY(click(setting, "answer_A"));
    QVERIFY(click(setting, "answer_C"));
    QVERIFY(!saveTestPicture(pictureOf(setting), QStringLiteral("choice_multi_setting")).isEmpty());
    QVERIFY(click(setting, "okButton"));
    QTRY_VERIFY(setting.isNull());

    QPointer<TQMultiChoiceQuestionLayout> question = context->m_pRunningMultiChoice;
    QVERIFY(question);
    QTRY_VERIFY(question->isVisible());
    const int id = question->questionId();
    QVERIFY(id != 0);
    QVERIFY(snapshotSeen(*first, [id](const TQSessionStatus &s) {
        return s.interactionType == 2 && s.interactionOptions == 4 && s.interactionID == id
            && s.interactionTime > 0 && s.interactionTime <= 180 && s.correctAnswerCount == 2;
    }));

    // Nothing else starts while it runs.
    clickMenu(window, "signInItem");
    QVERIFY(!context->m_pSignInCreateDialog);
    clickMenu(window, "choiceQuestionItem");
    QVERIFY(!context->m_pChoiceQuestionDialog);

    // One answers right, the other a part of it, then a letter the question
    // does not offer (dropped), then right.
    const TQChoiceTally &tally = *question->tally();
    QVERIFY(touchable(question));
    QCOMPARE(first->sendEnvelope(QStringLiteral("[-1,116,67_65]"), kControlEnvelope), 0);
    QCOMPARE(second->sendEnvelope(QStringLiteral("[-1,116,65]"), kControlEnvelope), 0);
    QTRY_COMPARE_WITH_TIMEOUT(tally.submitted(), 2, kWaitMs);
    QCOMPARE(idsOf(tally, ":AC"), QStringLiteral("20001"));
    QCOMPARE(idsOf(tally, "A"), QStringLiteral("20001 20002"));
    QCOMPARE(second->sendEnvelope(QStringLiteral("[-1,116,72]"), kControlEnvelope), 0);
    QCOMPARE(second->sendEnvelope(QStringLiteral("[-1,116,65_67]"), kControlEnvelope), 0);
    QTRY_COMPARE_WITH_TIMEOUT(idsOf(tally, ":AC"), QStringLiteral("20001 20002"), kWaitMs);
    QCOMPARE(idsOf(tally, "H"), QString());
    QCOMPARE(tally.submitted(), 2);
    QVERIFY(!saveTestPicture(pictureOf(question), QStringLiteral("choice_result_in_class")).isEmpty());

    // Ended by the teacher: the window goes, the students see no question
    // and their answering time is closed.
    QVERIFY(click(question, "endButton"));
    QTRY_VERIFY(question.isNull());
    QVERIFY(!context->m_pRunningMultiChoice);
    QVERIFY(snapshotSeen(*first, [](const TQSessionStatus &s) { return s.interactionType == 0; }));
    QVERIFY(answeringClosed(course, 20001) && answeringClosed(course, 20002));
    // An answer after the end reaches nobody, and the sign-in may start.
    QCOMPARE(first->sendEnvelope(QStringLiteral("[-1,116,65]"), kControlEnvelope), 0);
    clickMenu(window, "signInItem");
    QVERIFY(context->m_pSignInCreateDialog);
    QVERIFY(harness.close());
}

void TestChoiceQuestion::singleChoiceCancelledAndTimedOut()
{
    ClassHarness harness;
    TQLiveBroadCastActivity *window = harness.openTeaching();
    QVERIFY(window);
    SimStudent *student = harness.addStudent(20001);
    QVERIFY(student);
    TQLiveBroadCastContext *context = window->context();
    CourseDetailBean *course = TQDataModelBean::m_pOngoingCourse;
    QTRY_VERIFY_WITH_TIMEOUT(course->getOnlineUserIds().contains(20001), kWaitMs);

    // Cancelled: the answering time opened with the setting is closed.
    clickMenu(window, "choiceQuestionItem");
    QPointer<TQChoiceQuestionDialog> setting = context->m_pChoiceQuestionDialog;
    QVERIFY(setting);
    QVERIFY(answeringOpen(course, 20001));
    QVERIFY(click(setting, "cancelButton"));
    QTRY_VERIFY(setting.isNull());
    QVERIFY(!context->m_pRunningMultiChoice);
    QVERIFY(answeringClosed(course, 20001));

    // Set: a single choice never tells the students a count.
    clickMenu(window, "choiceQuestionItem");
    setting = context->m_pChoiceQuestionDialog;
    QVERIFY(setting);
    QVERIFY(click(setting, "answer_B"));
    QVERIFY(click(setting, "okButton"));
    QPointer<TQMultiChoiceQuestionLayout> question = context->m_pRunningMultiChoice;
    QVERIFY(question);
    const int id = question->questionId();
    QVERIFY(snapshotSeen(*student, [id](const TQSessionStatus &s) {
        return s.interactionType == 1 && s.interactionID == id && s.interactionOptions == 4
            && s.correctAnswerCount == 0;
    }));
    QVERIFY(touchable(question));
    QCOMPARE(student->sendEnvelope(QStringLiteral("[-1,116,66]"), kControlEnvelope), 0);
    QTRY_COMPARE_WITH_TIMEOUT(idsOf(*question->tally(), ":B"), QStringLiteral("20001"), kWaitMs);

    // Out of time: the question ends by itself.
    while (question && question->remainingSeconds() > 0) {
        harness.clock().advance(1000);
        question->tick();
    }
    QTRY_VERIFY(question.isNull());
    QVERIFY(!context->m_pRunningMultiChoice);

    // Set again at once, it waits for the last one's late answers; ended
    // before it starts, the students never hear of it. (Its wait runs on the
    // real clock from the end: what is looked at while it is held comes
    // first.)
    clickMenu(window, "choiceQuestionItem");
    QVERIFY(click(context->m_pChoiceQuestionDialog, "okButton"));
    question = context->m_pRunningMultiChoice;
    QVERIFY(question);
    QVERIFY(question->isStartHeld());
    const int heldId = question->questionId();
    QTRY_VERIFY(textOf(question, "startWaitText").contains(QRegularExpression(QStringLiteral("^[1-6]秒后开始$"))));
    QVERIFY(!panelItem(question, "remainingTime"));
    QVERIFY(!saveTestPicture(pictureOf(question), QStringLiteral("choice_held")).isEmpty());
    const int snapshots = int(snapshotsOf(*student).size());
    QVERIFY(click(question, "endButton"));
    QTRY_VERIFY(question.isNull());
    QTRY_VERIFY_WITH_TIMEOUT(int(snapshotsOf(*student).size()) > snapshots, kWaitMs);
    for (const auto &status : snapshotsOf(*student))
        QVERIFY(status->interactionID != heldId);
    // The first one's end reached him.
    QVERIFY(snapshotSeen(*student, [](const TQSessionStatus &s) { return s.interactionType == 0; }));
    QVERIFY(answeringClosed(course, 20001));

    // The class may end with a question running.
    clickMenu(window, "choiceQuestionItem");
    QVERIFY(click(context->m_pChoiceQuestionDialog, "okButton"));
    question = context->m_pRunningMultiChoice;
    QVERIFY(question);
    QVERIFY(harness.close());
    QVERIFY(question.isNull());
}

void TestChoiceQuestion::answersReachOnlyTheirQuestion()
{
    ClassHarness harness;
    TQLiveBroadCastActivity *window = harness.openTeaching();
    QVERIFY(window);
    SimStudent *first = harness.addStudent(20001);
    SimStudent *second = harness.addStudent(20002);
    // In the channel, but no participant of the course.
    SimStudent *stranger = harness.addStudent(29999);
    QVERIFY(first && second && stranger);
    TQLiveBroadCastContext *context = window->context();
    CourseDetailBean *course = TQDataModelBean::m_pOngoingCourse;
    QTRY_VERIFY_WITH_TIMEOUT(course->getOnlineUserIds().contains(20001) && course->getOnlineUserIds().contains(20002)
                                 && course->getParticipant(29999),
                             kWaitMs);
    TestLogCapture log;

    // While the teacher sets the question the first student answers, when
    // no question was shown to him (nor ended in the last moments): it
    // reaches nobody and marks him as pressing blind.
    clickMenu(window, "multiChoiceQuestionItem");
    QPointer<TQMultiChoiceQuestionDialog> setting = context->m_pMultiChoiceQuestionDialog;
    QVERIFY(setting);
    QCOMPARE(first->sendEnvelope(QStringLiteral("[-1,116,66]"), kControlEnvelope), 0);
    QVERIFY(logged(log, QStringLiteral("handle action 0/1:[-1,116,66]")));
    const qint64 answeredBefore = first->sentTimes().last();
    QVERIFY(click(setting, "answer_A"));
    QVERIFY(click(setting, "answer_C"));
    // He answers again just before she starts it: his answer reached the
    // teacher before the question started and is read after (the inbox is
    // read on this thread, which runs nothing else until the click is done).
    QCOMPARE(first->sendEnvelope(QStringLiteral("[-1,116,65_67]"), kControlEnvelope), 0);
    QVERIFY(rtsdk::StandInControl::waitIdle());
    // A millisecond on, so that it came before the start; waited for
    // without reading the inbox.
    const qint64 reached = monotonicMillis();
    while (monotonicMillis() <= reached)
        std::this_thread::yield();
    QVERIFY(click(setting, "okButton"));
    QPointer<TQMultiChoiceQuestionLayout> question = context->m_pRunningMultiChoice;
    QVERIFY(question);
    QTRY_VERIFY(question->isVisible());
    const TQChoiceTally &tally = *question->tally();
    const int listed = tally.students();
    QCOMPARE(listed, 2);

    // The copy of his first answer comes late the other way; the stranger
    // answers; the second student answers, once the question could reach
    // him.
    QVERIFY(touchable(question));
    QCOMPARE(first->sendText(SimStudent::envelopeText(QStringLiteral("[-1,116,66]"), kControlEnvelope, -1,
                                                      answeredBefore)),
             0);
    QCOMPARE(stranger->sendEnvelope(QStringLiteral("[-1,116,65_67]"), kControlEnvelope), 0);
    QCOMPARE(second->sendEnvelope(QStringLiteral("[-1,116,65]"), kControlEnvelope), 0);
    QVERIFY(logged(log, QStringLiteral("handleAnswer user 20001 answered before the question started, dropped")));
    QVERIFY(logged(log, QStringLiteral("uid=20001 tqTm=%1 a copy").arg(answeredBefore)));
    // The stranger's answer waits for the service to vouch for him, which it
    // never does: it is never counted.
    QVERIFY(course->getParticipant(29999) && course->getParticipant(29999)->bystander == "4");
    QTRY_COMPARE_WITH_TIMEOUT(tally.submitted(), 1, kWaitMs);
    QCOMPARE(tally.students(), listed);
    QCOMPARE(idsOf(tally, "A"), QStringLiteral("20002"));
    QCOMPARE(idsOf(tally, ":AC"), QString());
    QCOMPARE(idsOf(tally, "usmt"), QStringLiteral("20001"));
    QTRY_VERIFY(textOf(question, "resultHeader").contains(QStringLiteral("1人已提交")));
    QVERIFY(textOf(question, "resultHeader").contains(QStringLiteral("还有1人未提交")));
    QVERIFY(!saveTestPicture(pictureOf(question), QStringLiteral("choice_late_and_stranger")).isEmpty());

    // His answer sent now is dropped too: he pressed blind.
    QCOMPARE(first->sendEnvelope(QStringLiteral("[-1,116,65_67]"), kControlEnvelope), 0);
    QVERIFY(logged(log, QStringLiteral("TQContestPresses user 20001 pressed blind before question")));
    QCOMPARE(idsOf(tally, ":AC"), QString());
    QCOMPARE(tally.submitted(), 1);

    // The second student leaves mid-question: his answering time ends
    // with his leaving, not with the question.
    QVERIFY(answeringOpen(course, 20002));
    second->leave();
    QTRY_VERIFY_WITH_TIMEOUT(answeringClosed(course, 20002), kWaitMs);
    const int leftAt = answeringOf(course, 20002).last().end;
    harness.clock().advance(5000);
    QVERIFY(click(question, "endButton"));
    QTRY_VERIFY(question.isNull());
    QCOMPARE(answeringOf(course, 20002).last().end, leftAt);
    QVERIFY(answeringClosed(course, 20001));
    QVERIFY(answeringOf(course, 20001).last().end >= leftAt + 5);
    QVERIFY(harness.close());
}

void TestChoiceQuestion::answersOfClocksPutRight_data()
{
    // His clock's error (stamp minus true time) while the class learns it,
    // and after it is put right or wrong; how far the teacher's own clock is
    // put forward. Both happen after the class learnt the students' clocks
    // and before the question starts.
    // Her clock can also have been put right since the program started
    // (the clock that never steps keeps the error it had then): by
    // `teacherStepBefore`, before the class.
    QTest::addColumn<qint64>("hisBefore");
    QTest::addColumn<qint64>("hisAfter");
    QTest::addColumn<qint64>("teacherStep");
    QTest::addColumn<qint64>("teacherStepBefore");
    const qint64 minutes3 = 180000;
    QTest::newRow("his clock 3 s fast, put right") << Q_INT64_C(3000) << Q_INT64_C(0) << Q_INT64_C(0) << Q_INT64_C(0);
    QTest::newRow("his clock put back 30 s") << Q_INT64_C(0) << Q_INT64_C(-30000) << Q_INT64_C(0) << Q_INT64_C(0);
    QTest::newRow("his clock put back 3 min") << Q_INT64_C(0) << -minutes3 << Q_INT64_C(0) << Q_INT64_C(0);
    QTest::newRow("his clock 30 s slow, put right") << Q_INT64_C(-30000) << Q_INT64_C(0) << Q_INT64_C(0)
                                                    << Q_INT64_C(0);
    QTest::newRow("his clock put 3 s forward") << Q_INT64_C(0) << Q_INT64_C(3000) << Q_INT64_C(0) << Q_INT64_C(0);
    QTest::newRow("the teacher's clock put 3 s forward") << Q_INT64_C(0) << Q_INT64_C(0) << Q_INT64_C(3000)
                                                         << Q_INT64_C(0);
    QTest::newRow("the teacher's clock put 3 s back") << Q_INT64_C(0) << Q_INT64_C(0) << Q_INT64_C(-3000)
                                                      << Q_INT64_C(0);
    // Hers was 3 min fast when the program started; his, 3 min fast too,
    // reads the clock that never steps, and is put right to read hers.
    QTest::newRow("her clock put right since the start, his put right now")
        << Q_INT64_C(0) << -minutes3 << Q_INT64_C(0) << -minutes3;
}

void TestChoiceQuestion::answersOfClocksPutRight()
{
    QFETCH(qint64, hisBefore);
    QFETCH(qint64, hisAfter);
    QFETCH(qint64, teacherStep);
    QFETCH(qint64, teacherStepBefore);
    WallClockStep teachersClock(teacherStepBefore);
    // Beside him, a student whose clock was always right. Where the
    // teacher's clock is stepped the row has a class of its own; the others
    // share one, which both students join again as new clients.
    std::unique_ptr<TwoInClass> own;
    const bool shared = teacherStep == 0 && teacherStepBefore == 0;
    TwoInClass *c = shared ? m_clockClass.get() : nullptr;
    if (c) {
        QVERIFY(rejoinTwo(c->harness, &c->first, &c->second));
    } else {
        // One class at a time.
        if (m_clockClass) {
            QVERIFY(m_clockClass->harness.close());
            m_clockClass.reset();
        }
        own = std::make_unique<TwoInClass>();
        c = own.get();
        c->window = teachTwo(c->harness, &c->first, &c->second);
        QVERIFY(c->window);
        if (shared)
            m_clockClass = std::move(own);
    }
    TQLiveBroadCastActivity *window = c->window;
    SimStudent *his = c->first;
    SimStudent *right = c->second;

    // The class learns their clocks from what they send.
    his->setClockOffsetMs(hisBefore);
    const QString report = QStringLiteral("[-1,157,1,1,1,0,100,300,310,55,0,0,0,0]");
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(his->sendEnvelope(report, 1), 0);
        QCOMPARE(right->sendEnvelope(report, 1), 0);
    }
    const CParticipantBean *hisRecord = TQDataModelBean::m_pOngoingCourse->getParticipant(20001);
    const CParticipantBean *rightRecord = TQDataModelBean::m_pOngoingCourse->getParticipant(20002);
    QVERIFY(hisRecord && rightRecord);
    QTRY_VERIFY_WITH_TIMEOUT(hisRecord->mClockOffsetKnown && rightRecord->mClockOffsetKnown, kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(hisRecord->tookStamp(his->sentTimes().last()), kWaitMs);

    // His clock is put right (or wrong), or the teacher's is; then the
    // teacher sets a question.
    his->setClockOffsetMs(hisAfter);
    teachersClock.step(teacherStep);
    clickMenu(window, "multiChoiceQuestionItem");
    QPointer<TQMultiChoiceQuestionDialog> setting = window->context()->m_pMultiChoiceQuestionDialog;
    QVERIFY(setting);
    QVERIFY(click(setting, "answer_A"));
    QVERIFY(click(setting, "okButton"));
    QPointer<TQMultiChoiceQuestionLayout> question = window->context()->m_pRunningMultiChoice;
    QVERIFY(question);
    QTRY_VERIFY(question->isVisible());

    // A second after it started both answer A: the teacher sees both.
    QVERIFY(startedAtLast(question));
    QTRY_VERIFY_WITH_TIMEOUT(monotonicMillis() >= question->startedAtMillis() + 1000, kWaitMs);
    QCOMPARE(his->sendEnvelope(QStringLiteral("[-1,116,65]"), kControlEnvelope), 0);
    QCOMPARE(right->sendEnvelope(QStringLiteral("[-1,116,65]"), kControlEnvelope), 0);
    const TQChoiceTally &tally = *question->tally();
    QTRY_COMPARE_WITH_TIMEOUT(tally.submitted(), 2, kWaitMs);
    QVERIFY(tally.column(QStringLiteral("A")).contains(20001));
    QVERIFY(tally.column(QStringLiteral("A")).contains(20002));
    QTRY_VERIFY(textOf(question, "resultHeader").contains(QStringLiteral("2人已提交")));
    if (own) {
        QVERIFY(own->harness.close());
    } else {
        // The teacher ends the question: the next row starts without one,
        // and not at once.
        QVERIFY(click(question, "endButton"));
        QTRY_VERIFY(question.isNull());
        teacherTookHerTime(window->context());
    }
}

QTEST_MAIN(TestChoiceQuestion)
#include "tst_choicequestion.moc"
