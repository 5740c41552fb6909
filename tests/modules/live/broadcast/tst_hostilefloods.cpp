// What one student with a modified client can do to the teacher's class, in
// a teaching class opened through the class harness: a SimStudent floods
// the class over the stand-in SDK from a thread of its own (answers to a
// running question, sign-ins, raised hands, private messages, chat and
// board-history requests) while another SimStudent listens. Each flood is
// checked for what the teacher feels: the GUI thread's longest stall and the
// process's memory growth (GuiStallProbe), the notices on screen, the counts
// of the running interaction, and that the teacher's own chat, sent in the
// middle of it, reaches the listener within a second. Then the student with
// the pen: page turns and material choices in his writing are refused, and
// a drawing index at the end of int's range neither overflows nor blocks his
// pen. Stall and memory bounds are loose under the sanitizers (the figures
// are printed); counts and notices are checked exactly. Last, what he sends
// that the class refuses grows the log folder by a few KB, not by what he
// sent, and a chat line of 6,000 characters wraps within the chat list.

#include "actions/message/TQPublicMessageAction.h"
#include "modules/live/bean/CParticipantBean.h"
#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/bean/MaterialDetailBean.h"
#include "modules/live/bean/TQDataModelBean.h"
#include "modules/live/bean/TQInClassMessage.h"
#include "modules/live/broadcast/TQBroadCastMethodService.h"
#include "modules/live/broadcast/TQBroadCastPopoverInterface.h"
#include "modules/live/broadcast/TQLiveBroadCastActivity.h"
#include "modules/live/broadcast/TQLiveBroadCastContext.h"
#include "modules/live/draws/TQDrawManager.h"
#include "modules/live/draws/TQStudentWritingManager.h"
#include "base/dialog/CToast.h"
#include "modules/live/exercises/choicequestion/TQChoiceTally.h"
#include "modules/live/exercises/choicequestion/TQMultiChoiceQuestionDialog.h"
#include "modules/live/exercises/choicequestion/TQMultiChoiceQuestionLayout.h"
#include "modules/live/exercises/signin/TQSignInCreateDialog.h"
#include "modules/live/exercises/signin/TQSignInRunningDialog.h"
#include "modules/live/broadcast/tempView.h"
#include "utils/FileUtils.h"
#include "utils/SenderLog.h"

#include <QDir>
#include <QElapsedTimer>
#include <QQuickItem>
#include <QQuickView>
#include <QLabel>
#include <QRegularExpression>
#include <QSet>
#include <QPointer>
#include <QtTest>

#include <atomic>
#include <cstdio>
#include <functional>
#include <thread>

#include "ClassHarness.h"
#include "ClassroomDialogKit.h"
#include "GuiStallProbe.h"
#include "SimStudent.h"
#include "TestLogCapture.h"
#include "TestPictures.h"
#include "ToastTexts.h"
#include "VisibleQuickItem.h"

namespace {

constexpr qint64 kAttacker = 20001;
constexpr qint64 kListener = 20002;
constexpr int kPrivateEnvelope = 2;
constexpr int kPublicEnvelope = 5;
// Notices standing at once, whatever the students send.
constexpr int kMostNotices = 5;

#ifdef VELTRO_SLOW_BUILD
// The sanitizers make everything several times slower and keep freed memory
// in quarantine: the bounds only catch a class that froze or flooded.
constexpr qint64 kStallBoundMs = 5000;
constexpr qint64 kGrowthBoundBytes = 600ll << 20;
constexpr qint64 kDeliveryBoundMs = 5000;
#else
constexpr qint64 kStallBoundMs = 250;
constexpr qint64 kGrowthBoundBytes = 64ll << 20;
constexpr qint64 kDeliveryBoundMs = 1000;
#endif

enum Flood { Answers, SignIns, Hands, PrivateMessages, Chat, HistoryRequests };

// The chat record a student's client writes for one message.
QString chatText(const QString &body)
{
    std::unique_ptr<TQPublicMessageAction> chat(
        TQPublicMessageAction::publicMessageFromText(body.toStdString(), int(kAttacker), ""));
    std::string text;
    chat->toString(text);
    chat->deleteMessages();
    return QString::fromStdString(text);
}

// The public messages a student received whose text holds `body`.
int chatSeen(const SimStudent &student, const QString &body)
{
    int n = 0;
    for (const SimStudent::Envelope &e : student.envelopes())
        n += e.tqType == kPublicEnvelope && e.tqMsg.contains(body) ? 1 : 0;
    return n;
}

// Whether the teacher relayed to the listener a line of the writer's (code
// 0, his id in field 11) whose first point is (800, mark). The writer's own
// envelopes reach the listener too, and do not count.
bool relayed(const SimStudent &student, int mark)
{
    const QString point = QStringLiteral("(800,%1,0)").arg(mark);
    for (const SimStudent::Envelope &e : student.envelopes())
        if (e.tqType == 0 && e.fromUid != kAttacker)
            for (const QString &fields : SimStudent::records(e.tqMsg, 0))
                if (fields.section(QLatin1Char(','), 11, 11) == QString::number(kAttacker) && fields.contains(point))
                    return true;
    return false;
}

// A line of the writer's on a material's page, its first point (800, mark).
QString strokeText(qint64 index, int material, int page, int mark)
{
    return QStringLiteral("[%1,0,%2,%3,0,0,3280,2080,3,1,0,%4,0,%5,FF0000FF,0,(800,%6,0),(1600,1200,0),(2400,800,0)]")
        .arg(index)
        .arg(material)
        .arg(page)
        .arg(kAttacker)
        .arg(5 + index % 1000)
        .arg(mark);
}

// The bytes the log folder holds.
qint64 logFolderBytes()
{
    qint64 total = 0;
    for (const QFileInfo &file : QDir(FileUtils::getLogDir()).entryInfoList(QDir::Files | QDir::Hidden))
        total += file.size();
    return total;
}

// Sends `count` envelopes from a thread of its own, as a modified client
// would, the text of each made by `text`.
class FloodThread
{
public:
    FloodThread(SimStudent *student, int count, int type, std::function<QString(int)> text)
        : m_thread([this, student, count, type, text] {
            for (int i = 0; i < count; ++i) {
                if (student->sendEnvelope(text(i), type) != 0)
                    ++m_refused;
                ++m_sent;
            }
        })
    {
    }
    ~FloodThread() { join(); }
    void join()
    {
        if (m_thread.joinable())
            m_thread.join();
    }
    int sent() const { return m_sent; }
    int refused() const { return m_refused; }

private:
    std::atomic<int> m_sent{0};
    std::atomic<int> m_refused{0};
    std::thread m_thread;
};

// The most notices the window showed at any moment while it lived, and the
// text of each notice seen.
class NoticeWatch : public QObject
{
public:
    NoticeWatch()
    {
        connect(&m_timer, &QTimer::timeout, this, &NoticeWatch::look);
        m_timer.start(10);
    }
    int most()
    {
        look();
        return m_most;
    }
    QStringList texts()
    {
        look();
        return m_texts;
    }

private:
    void look()
    {
        int shown = 0;
        for (QWidget *widget : QApplication::allWidgets()) {
            auto *toast = qobject_cast<CToast *>(widget);
            if (!toast)
                continue;
            ++shown;
            if (m_seen.contains(toast))
                continue;
            m_seen.insert(toast);
            connect(toast, &QObject::destroyed, this, [this, toast] { m_seen.remove(toast); });
            for (QLabel *label : toast->findChildren<QLabel *>())
                m_texts << label->text();
        }
        m_most = qMax(m_most, shown);
    }

    QTimer m_timer;
    QSet<QObject *> m_seen;
    QStringList m_texts;
    int m_most = 0;
};

} // namespace

class TestHostileFloods : public QObject
{
    Q_OBJECT

    ClassHarness *m_harness = nullptr;
    TQLiveBroadCastActivity *m_window = nullptr;
    SimStudent *m_attacker = nullptr;
    SimStudent *m_listener = nullptr;
    TQLiveBroadCastContext *m_context = nullptr;
    CourseDetailBean *m_course = nullptr;

    CParticipantBean *attacker() const { return m_course->getParticipant(int(kAttacker)); }
    // Starts the interaction a flood answers; true when it runs.
    bool startInteraction(Flood flood);
    // Ends the interaction that runs, if one does.
    void endInteraction();
    // The flood was handled to its last envelope.
    bool floodDone(Flood flood) const;

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init() { clearAllToasts(); }
    void cleanup() { endInteraction(); }
    void floods_data();
    void floods();
    void penDoesNotSteerTheClass();
    void drawingIndexAtTheEndOfInt();
    void refusalsLogBySize_data();
    void refusalsLogBySize();
    void longChatLineWrapsInTheList_data();
    void longChatLineWrapsInTheList();
};

void TestHostileFloods::initTestCase()
{
    TQDataModelBean::m_pOngoingCourse = nullptr;
    m_harness = new ClassHarness;
    m_window = m_harness->openTeaching();
    QVERIFY(m_window);
    m_attacker = m_harness->addStudent(kAttacker);
    m_listener = m_harness->addStudent(kListener);
    QVERIFY(m_attacker && m_listener);
    m_context = m_window->context();
    m_course = TQDataModelBean::m_pOngoingCourse;
    QTRY_VERIFY_WITH_TIMEOUT(m_course->getOnlineUserIds().size() >= 2, kWaitMs);
    QVERIFY(attacker());
}

void TestHostileFloods::cleanupTestCase()
{
    if (m_harness)
        QVERIFY(m_harness->close());
    delete m_harness;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool TestHostileFloods::startInteraction(Flood flood)
{
    if (flood == Answers) {
        clickMenu(m_window, "multiChoiceQuestionItem");
        QPointer<TQMultiChoiceQuestionDialog> setting = m_context->m_pMultiChoiceQuestionDialog;
        if (!setting || !QTest::qWaitFor([&] { return setting->isVisible(); }, kWaitMs))
            return false;
        if (!click(setting, "answer_A") || !click(setting, "answer_C") || !click(setting, "okButton"))
            return false;
        return QTest::qWaitFor([this] { return m_context->m_pRunningMultiChoice != nullptr; }, kWaitMs);
    }
    if (flood == SignIns) {
        clickMenu(m_window, "signInItem");
        QPointer<TQSignInCreateDialog> create = m_context->m_pSignInCreateDialog;
        if (!create || !click(create, "duration_60") || !click(create, "startButton"))
            return false;
        return QTest::qWaitFor([this] { return m_context->m_pRunningSignIn != nullptr; }, kWaitMs);
    }
    return true;
}

void TestHostileFloods::endInteraction()
{
    QPointer<TQMultiChoiceQuestionLayout> question = m_context->m_pRunningMultiChoice;
    if (question) {
        QVERIFY(click(question, "endButton"));
        QTRY_VERIFY(question.isNull());
    }
    QPointer<TQSignInRunningDialog> running = m_context->m_pRunningSignIn;
    if (running) {
        while (running->remainingSeconds() > 0)
            running->tick();
        QTRY_COMPARE(textOf(running, "bottomButton"), QStringLiteral("关闭"));
        QVERIFY(click(running, "bottomButton"));
        QTRY_VERIFY(running.isNull());
    }
}

bool TestHostileFloods::floodDone(Flood flood) const
{
    // Every message of his after the first of an envelope's two copies moves
    // his time stamp: the last one sent was handled.
    if (attacker()->mTimeStampOfLastStudentMessage != m_attacker->sentTimes().last())
        return false;
    if (flood == Answers) {
        // The last answer is A and C, every one before it A or B.
        const TQMultiChoiceQuestionLayout *question = m_context->m_pRunningMultiChoice;
        return question && question->tally()->column(QStringLiteral(":AC")).contains(kAttacker);
    }
    return true;
}

void TestHostileFloods::floods_data()
{
    QTest::addColumn<int>("flood");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("type");

    QTest::newRow("answers to a running question") << int(Answers) << 10000 << kControlEnvelope;
    QTest::newRow("sign-ins") << int(SignIns) << 10000 << kControlEnvelope;
    QTest::newRow("raised hands") << int(Hands) << 2000 << kControlEnvelope;
    QTest::newRow("private messages") << int(PrivateMessages) << 2000 << kPrivateEnvelope;
    QTest::newRow("chat") << int(Chat) << 4500 << kPublicEnvelope;
    QTest::newRow("board-history requests") << int(HistoryRequests) << 4500 << kControlEnvelope;
}

void TestHostileFloods::floods()
{
    QFETCH(int, flood);
    QFETCH(int, count);
    QFETCH(int, type);
    const Flood kind = Flood(flood);
    QVERIFY(startInteraction(kind));
    const int handsBefore = qMax(attacker()->handRaiseNum, 0);
    const int messagesBefore = attacker()->mArrayOfPrivateMessages.size();

    const auto text = [kind, count](int i) -> QString {
        switch (kind) {
        case Answers:
            return i == count - 1 ? QStringLiteral("[-1,116,65_67]")
                                  : QStringLiteral("[-1,116,%1]").arg(i % 2 ? 66 : 65);
        case SignIns:
            return QStringLiteral("[-1,116,65]");
        case Hands:
            return QStringLiteral("[-1,110,%1]").arg(kAttacker);
        case PrivateMessages:
            return QStringLiteral("老师%1").arg(i);
        case Chat:
            return chatText(i == count - 1 ? QStringLiteral("末%1").arg(i) : QStringLiteral("刷屏%1").arg(i));
        case HistoryRequests:
            return QStringLiteral("[-1,107,0,0]");
        }
        return QString();
    };

    TestLogCapture log;
    NoticeWatch notices;
    QVERIFY(allToastTexts().isEmpty());
    GuiStallProbe probe;
    probe.start();
    QElapsedTimer handled;
    handled.start();
    qint64 deliveryMs = -1;
    {
        FloodThread thread(m_attacker, count, type, text);
        // The teacher speaks in the middle of it.
        QVERIFY(QTest::qWaitFor([&] { return thread.sent() >= count / 2; }, 10 * kWaitMs));
        const QString said = QStringLiteral("老师说%1").arg(flood);
        QElapsedTimer delivery;
        delivery.start();
        m_context->m_pPopoverInterface->sendPublicMessage(said.toStdString(), 0);
        if (QTest::qWaitFor([&] { return chatSeen(*m_listener, said) > 0; }, 60000))
            deliveryMs = delivery.elapsed();
        // Joined once it is done: the GUI thread must not wait for it.
        QVERIFY(QTest::qWaitFor([&] { return thread.sent() == count; }, 10 * kWaitMs));
        thread.join();
        QCOMPARE(thread.refused(), 0);
    }
    QVERIFY(QTest::qWaitFor([&] { return floodDone(kind); }, 20 * kWaitMs));
    const qint64 handledMs = handled.elapsed();
    probe.stop();
    // The figures go to the console past the log capture.
    std::fprintf(stderr,
                 "FIGURES %s: longest stall %lld ms (besides up to %lld ms waiting for a processor), memory growth "
                 "%lld MB (peak %lld MB), all handled after %lld ms, the teacher's chat arrived after %lld ms\n",
                 QTest::currentDataTag(), static_cast<long long>(probe.longestStallMs()),
                 static_cast<long long>(probe.longestCrowdedMs()),
                 static_cast<long long>(probe.residentGrowthBytes() >> 20),
                 static_cast<long long>(probe.peakResidentGrowthBytes() >> 20), static_cast<long long>(handledMs),
                 static_cast<long long>(deliveryMs));

    QVERIFY2(deliveryMs >= 0 && deliveryMs <= kDeliveryBoundMs, qPrintable(QString::number(deliveryMs)));
    QVERIFY2(probe.longestStallMs() <= kStallBoundMs, qPrintable(QString::number(probe.longestStallMs())));
    QVERIFY2(probe.peakResidentGrowthBytes() <= kGrowthBoundBytes,
             qPrintable(QString::number(probe.peakResidentGrowthBytes() >> 20)));
    QVERIFY2(notices.most() <= kMostNotices, qPrintable(QString::number(notices.most())));

    const QString name = QString::fromStdString(attacker()->remarkName);
    switch (kind) {
    case Answers: {
        const TQChoiceTally &tally = *m_context->m_pRunningMultiChoice->tally();
        QCOMPARE(tally.submitted(), 1);
        QCOMPARE(tally.column(QStringLiteral("A")), QList<qint64>{kAttacker});
        QCOMPARE(tally.column(QStringLiteral("B")), QList<qint64>{});
        // The panel shows the tally as it stands once the flood is over.
        const auto tabCount = [this](const char *tab) {
            QQuickItem *item = visibleQuickItem(panelItem(m_context->m_pRunningMultiChoice, tab),
                                                QStringLiteral("tabCount"));
            return item ? item->property("text").toString() : QString();
        };
        QTRY_COMPARE(tabCount("tab_correct"), QStringLiteral("1人提交"));
        QCOMPARE(tabCount("tab_B"), QStringLiteral("0人提交"));
        break;
    }
    case SignIns:
        QCOMPARE(m_context->m_pRunningSignIn->signedInIds(), QStringList{QString::number(kAttacker)});
        break;
    case Hands:
    case PrivateMessages: {
        // One notice stands for him at a time; the hands or messages the
        // class took from him (a flood's oldest wait unread) are all counted
        // in the notices he got, the later ones merged.
        const int handled = kind == Hands ? attacker()->handRaiseNum - handsBefore
                                          : attacker()->mArrayOfPrivateMessages.size() - messagesBefore;
        QVERIFY(handled > 1 && handled <= count);
        QVERIFY(allToastTexts().size() <= 1);
        const QRegularExpression merged(kind == Hands ? QStringLiteral("^%1举手了 \\(x(\\d+)\\)$").arg(QRegularExpression::escape(name))
                                                      : QStringLiteral("^%1发来(\\d+)条私信$").arg(QRegularExpression::escape(name)));
        const QString one = kind == Hands ? QStringLiteral("%1举手了").arg(name)
                                          : QStringLiteral("%1发来一条私信").arg(name);
        // What the notices seen so far count; -1 for a notice of another text.
        const auto counted = [&] {
            int n = 0;
            for (const QString &text : notices.texts()) {
                const QRegularExpressionMatch match = merged.match(text);
                if (text != one && !match.hasMatch())
                    return -1;
                n += match.hasMatch() ? match.captured(1).toInt() : 1;
            }
            return n;
        };
        QTRY_COMPARE_WITH_TIMEOUT(counted(), handled, kWaitMs);
        QVERIFY2(notices.most() <= kMostNotices, qPrintable(QString::number(notices.most())));
        QVERIFY(!log.messages().filter(QStringLiteral("of student %1 merged").arg(kAttacker)).isEmpty());
        break;
    }
    case Chat:
    case HistoryRequests:
        // Most of his traffic never went out, and the log says whose.
        QTRY_VERIFY_WITH_TIMEOUT(
            !log.messages().filter(QRegularExpression(QStringLiteral("records of student %1 dropped").arg(kAttacker))).isEmpty(),
            kWaitMs);
        break;
    }
}

void TestHostileFloods::penDoesNotSteerTheClass()
{
    TQDrawManager *board = m_window->drawManager();
    QVERIFY(board);
    const int material = board->materialId();
    const int page = board->pageIndex();
    QVERIFY(material > 0);
    const int materials = m_course->course_materials.size();
    attacker()->mPickedForTalk = 1;
    TQBroadCastMethodService control(m_window, m_context);
    control.assignWritingRight(int(kAttacker));
    QTRY_VERIFY(m_context->m_pStudentWritingManager->buffer(int(kAttacker)));

    TestLogCapture log;
    // A turn to another material's page, a stroke on a page the board does
    // not show, then his stroke where the teacher is.
    QCOMPARE(m_attacker->sendEnvelope(QStringLiteral("[0,4,99999,1,%1,0]").arg(kAttacker), 0), 0);
    QCOMPARE(m_attacker->sendEnvelope(strokeText(1, 99999, 1, 801), 0), 0);
    QCOMPARE(m_attacker->sendEnvelope(strokeText(2, material, page, 802), 0), 0);
    QTRY_VERIFY_WITH_TIMEOUT(relayed(*m_listener, 802), kWaitMs);
    QVERIFY(!relayed(*m_listener, 801));

    QCOMPARE(board->materialId(), material);
    QCOMPARE(board->pageIndex(), page);
    QCOMPARE(m_course->course_materials.size(), materials);
    for (const MaterialDetailBean *m : m_course->course_materials)
        QVERIFY(m->materialId != 99999);
    QCOMPARE(log.messages().filter(QStringLiteral("student %1: action").arg(kAttacker)).size(), 2);

    control.revokeAllStudentWriting();
}

void TestHostileFloods::drawingIndexAtTheEndOfInt()
{
    TQDrawManager *board = m_window->drawManager();
    attacker()->mPickedForTalk = 1;
    TQBroadCastMethodService control(m_window, m_context);
    control.assignWritingRight(int(kAttacker));
    TQStudentWritingManager *writing = m_context->m_pStudentWritingManager;
    QTRY_VERIFY(writing->buffer(int(kAttacker)) && writing->buffer(int(kAttacker))->lastWritingIndex == -1);

    // His first stroke claims the last index there is; his own numbering
    // goes on from 0.
    QCOMPARE(m_attacker->sendEnvelope(strokeText(2147483647, board->materialId(), board->pageIndex(), 810), 0), 0);
    QCOMPARE(m_attacker->sendEnvelope(strokeText(0, board->materialId(), board->pageIndex(), 811), 0), 0);
    QTRY_VERIFY_WITH_TIMEOUT(relayed(*m_listener, 811), kWaitMs);
    // Whatever waited is given up or released within the gap's two seconds
    // and the window's one-second flush.
    QTRY_VERIFY_WITH_TIMEOUT(writing->buffer(int(kAttacker))->pending.empty(), kWaitMs);
    QCOMPARE(m_attacker->sendEnvelope(strokeText(1, board->materialId(), board->pageIndex(), 812), 0), 0);
    QTRY_VERIFY_WITH_TIMEOUT(relayed(*m_listener, 812), kWaitMs);
    QCOMPARE(writing->buffer(int(kAttacker))->lastWritingIndex, 1);
    QVERIFY(!relayed(*m_listener, 810));

    control.revokeAllStudentWriting();
}

// Refused envelopes and strokes: the log says whose, what and how large,
// once a minute per kind, and counts the rest.
void TestHostileFloods::refusalsLogBySize_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("first");  // the lines written in full
    QTest::addColumn<int>("full");       // how many of them
    QTest::addColumn<QString>("merged"); // the count that follows

    // A third of a full flood (3,000 envelopes, 7 MB of strokes) keeps the
    // run short; at full size the log grows by the same few KB.
    QTest::newRow("envelopes of 29 KB") << "too large" << 1000 << "from 20001, message length 29" << 1
                                       << "more envelopes refused as too large";
    QTest::newRow("strokes without the pen") << "no pen" << 250 << "student writing in" << SenderLog::kTracedPerMinute
                                            << "more writing actions within a minute";
    QTest::newRow("strokes on another page") << "other page" << 250 << "refused, written on material 99999" << 1
                                            << "more writing actions refused: another page";
}

void TestHostileFloods::refusalsLogBySize()
{
    QFETCH(QString, what);
    QFETCH(int, count);
    QFETCH(QString, first);
    QFETCH(int, full);
    QFETCH(QString, merged);
    TQDrawManager *board = m_window->drawManager();
    TQBroadCastMethodService control(m_window, m_context);
    const bool pen = what == QLatin1String("other page");
    if (pen) {
        attacker()->mPickedForTalk = 1;
        control.assignWritingRight(int(kAttacker));
        QTRY_VERIFY(m_context->m_pStudentWritingManager->buffer(int(kAttacker)));
    }
    // 100 strokes an envelope, about 10 KB.
    QString strokes;
    for (int i = 0; i < 100; ++i)
        strokes += strokeText(i, pen ? 99999 : board->materialId(), board->pageIndex(), 900);
    const QString envelope = what == QLatin1String("too large") ? QString(29 * 1024, QLatin1Char('x')) : strokes;
    const int type = what == QLatin1String("too large") ? kControlEnvelope : 0;

    SenderLog::flush();
    const qint64 before = logFolderBytes();
    TestLogCapture log;
    GuiStallProbe probe;
    probe.start();
    const int hands = qMax(attacker()->handRaiseNum, 0);
    {
        FloodThread thread(m_attacker, count, type, [&](int) { return envelope; });
        QVERIFY(QTest::qWaitFor([&] { return thread.sent() == count; }, 20 * kWaitMs));
        thread.join();
        QCOMPARE(thread.refused(), 0);
    }
    // His hand after it: everything before it was handled.
    QCOMPARE(m_attacker->sendEnvelope(QStringLiteral("[-1,110,%1]").arg(kAttacker), kControlEnvelope), 0);
    QVERIFY(QTest::qWaitFor([&] { return attacker()->handRaiseNum > hands; }, 10 * kWaitMs));
    if (pen) {
        const TQStudentWritingBuffer *writing = m_context->m_pStudentWritingManager->buffer(int(kAttacker));
        QVERIFY(QTest::qWaitFor([&] { return writing->pending.empty(); }, kWaitMs));
    }
    SenderLog::flush();
    probe.stop();
    const qint64 grown = logFolderBytes() - before;
    std::fprintf(stderr, "FIGURES %s: %lld KB sent, the log folder grew %lld KB; longest stall %lld ms\n",
                 QTest::currentDataTag(), static_cast<long long>(qint64(count) * envelope.size() >> 10),
                 static_cast<long long>(grown >> 10), static_cast<long long>(probe.longestStallMs()));

    QVERIFY2(grown < 100 * 1024, qPrintable(QString::number(grown)));
    QVERIFY2(probe.longestStallMs() <= kStallBoundMs, qPrintable(QString::number(probe.longestStallMs())));
    QCOMPARE(log.messages().filter(first).size(), full);
    QCOMPARE(log.messages().filter(QRegularExpression(QStringLiteral("student %1: \\d+ %2").arg(kAttacker).arg(merged))).size(), 1);
    if (pen)
        control.revokeAllStudentWriting();
}

// A chat line of 6,000 characters: the teacher reads it in the discussion
// (which keeps the first 999 bytes of a line) and in the conversation she
// opens from his notice, wrapped within the list's width and, where it
// would run past the list, cut at its height.
void TestHostileFloods::longChatLineWrapsInTheList_data()
{
    QTest::addColumn<bool>("conversation");
    QTest::newRow("discussion") << false;
    QTest::newRow("private conversation") << true;
}

void TestHostileFloods::longChatLineWrapsInTheList()
{
    QFETCH(bool, conversation);
    QQuickView *view = m_window->quickView();
    QQuickItem *page = view->rootObject();
    page->findChild<QQuickItem *>(QStringLiteral("assistantTabs"))->setProperty("focusValue", conversation ? 2 : 1);

    const QString line = QStringLiteral("长") + QString(5999, QChar(0x8BF4));
    GuiStallProbe probe;
    probe.start();
    QCOMPARE(m_attacker->sendEnvelope(conversation ? line : chatText(line), conversation ? kPrivateEnvelope
                                                                                        : kPublicEnvelope),
             0);
    QQuickItem *list = nullptr;
    if (conversation) {
        // His notice, at the end of the students' messages, opens it.
        QQuickItem *notices = visibleQuickItem(page, QStringLiteral("notices"));
        QVERIFY(notices);
        const auto lastTip = [&]() -> QQuickItem * {
            QMetaObject::invokeMethod(notices, "positionViewAtEnd");
            QQuickItem *last = nullptr;
            std::function<void(QQuickItem *)> walk = [&](QQuickItem *under) {
                for (QQuickItem *child : under->childItems()) {
                    if (child->objectName() == QLatin1String("privateMessageTip") && child->isVisible()
                        && child->property("userID").toString() == QString::number(kAttacker)
                        && (!last || child->mapToScene(QPointF()).y() > last->mapToScene(QPointF()).y()))
                        last = child;
                    walk(child);
                }
            };
            walk(notices);
            return last;
        };
        QTRY_VERIFY_WITH_TIMEOUT(m_attacker->sentTimes().last() == attacker()->mTimeStampOfLastStudentMessage,
                                 kWaitMs);
        QQuickItem *tip = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return (tip = lastTip()) != nullptr; }, kWaitMs));
        QSignalSpy frame(view, &QQuickWindow::afterRendering);
        view->update();
        QVERIFY(frame.wait());
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, quickItemCentre(tip));
        QVERIFY(QTest::qWaitFor(
            [&] { return (list = visibleQuickItem(page, QStringLiteral("conversationMessages"))) != nullptr; }, kWaitMs));
        // Once it has slid in.
        QVERIFY(QTest::qWaitFor([&] { return list->parentItem()->x() == 0; }, kWaitMs));
    } else {
        list = visibleQuickItem(page, QStringLiteral("publicMessages"));
    }
    QVERIFY(list);
    // The discussion keeps the line's first 999 bytes: 333 characters.
    const QString shown = conversation ? line : line.left(333);
    QQuickItem *body = nullptr;
    QVERIFY(QTest::qWaitFor(
        [&] {
            body = visibleQuickItem(list, QStringLiteral("messageBody"),
                                    [&](QQuickItem *item) { return item->property("text").toString() == shown; });
            return body && body->height() > 0;
        },
        kWaitMs));
    probe.stop();
    std::fprintf(stderr, "FIGURES long chat line, %s: longest stall %lld ms, %d lines shown in a list %d px high\n",
                 QTest::currentDataTag(), static_cast<long long>(probe.longestStallMs()),
                 body->property("lineCount").toInt(), int(list->height()));

    QVERIFY2(probe.longestStallMs() <= kStallBoundMs, qPrintable(QString::number(probe.longestStallMs())));
    // Wrapped within the list, and cut with "…" where it would run past it.
    QVERIFY(body->property("lineCount").toInt() > 1);
    QCOMPARE(body->property("truncated").toBool(), conversation);
    const QRectF inList = body->mapRectToItem(list, QRectF(0, 0, body->width(), body->height()));
    QVERIFY2(inList.left() >= 0 && inList.right() <= list->width() && inList.height() <= list->height(),
             qPrintable(QStringLiteral("%1,%2 %3 x %4 in %5 x %6")
                            .arg(inList.x())
                            .arg(inList.y())
                            .arg(inList.width())
                            .arg(inList.height())
                            .arg(list->width())
                            .arg(list->height())));
    const QRectF area = list->mapRectToScene(QRectF(0, 0, list->width(), list->height()));
    QVERIFY(!saveTestPicture(grabQuickView(view).copy(area.toRect()),
                             QStringLiteral("long_line_%1").arg(conversation ? "conversation" : "discussion"))
                 .isEmpty());
    if (conversation) {
        QQuickItem *back = visibleQuickItem(page, QStringLiteral("backButton"));
        QVERIFY(back);
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, quickItemCentre(back));
        QTRY_VERIFY(!visibleQuickItem(page, QStringLiteral("conversationMessages")));
    }
}

QTEST_MAIN(TestHostileFloods)
#include "tst_hostilefloods.moc"
