// Three students whose long names are drawn alike (a Latin "A", a Cyrillic
// "А", and the Latin name with an interlinear annotation mark inside, which
// draws nothing) in a class opened through the class harness (stand-in
// service, stand-in SDK, simulated students who raise their hands, chat and
// write privately). Every place the teacher reads their names carries each
// one's number, and where a place cuts a long name, the name is cut and the
// number stays whole: the raised-hand toasts and notices, a private
// conversation opened with a click on its notice, the discussion's message
// headers, the student's card, the seating confirmation asked from it, and
// the black-room list opened from the student list's box. Pictures of each
// are saved.

#include "MainWindowProbe.h"
#include "ClassHarness.h"
#include "ClassroomDialogKit.h"
#include "MadeUpIdFlood.h"
#include "ServiceFixtures.h"
#include "SimStudent.h"
#include "TestPictures.h"
#include "ToastTexts.h"
#include "VisibleQuickItem.h"

#include "modules/live/TeachingAssistant/TQTeachingAssistant.h"
#include "modules/live/bean/CParticipantBean.h"
#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/bean/TQDataModelBean.h"
#include "modules/live/broadcast/TQLiveBroadCastActivity.h"
#include "modules/live/broadcast/TQLiveBroadCastContext.h"
#include "modules/live/popover/TQLivePopoverManager.h"
#include "modules/live/popover/TQStudentControlDialog.h"
#include "utils/text/StudentName.h"

#include <QFontMetricsF>
#include <QPointer>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

constexpr qint64 kLatin = 20001;
constexpr qint64 kCyrillic = 20002;
constexpr qint64 kAnnotated = 20003;
constexpr int kPrivateEnvelope = 2;
constexpr int kPublicEnvelope = 5;

const QString kName = QStringLiteral("Anna Maria Lopez de la Fuente Garcia Marquez y Rodriguez Ortega");

CParticipantBean *participant(qint64 id)
{
    CourseDetailBean *course = TQDataModelBean::m_pOngoingCourse;
    return course ? course->getParticipant(id) : nullptr;
}

QString shownName(qint64 id)
{
    const CParticipantBean *p = participant(id);
    return p ? QString::fromStdString(p->getDisplayName()) : QString();
}

QString number(qint64 id)
{
    return QStringLiteral("（%1）").arg(id);
}

using MainWindowProbe::itemOf;
using MainWindowProbe::visibleItems;

// A name text as the teacher reads it: its number is whole at its end, and
// where the whole name would not fit its room, the name part is what was cut.
void checkShownName(QQuickItem *text, qint64 id, qreal room)
{
    QVERIFY(text);
    const QString shown = text->property("text").toString();
    QVERIFY2(shown.endsWith(number(id)), qPrintable(shown));
    const QFontMetricsF metrics(text->property("font").value<QFont>());
    if (metrics.horizontalAdvance(shownName(id)) > room)
        QVERIFY2(shown.contains(QChar(0x2026)), qPrintable(shown));
    else
        QCOMPARE(shown, shownName(id));
    QVERIFY2(metrics.horizontalAdvance(shown) <= room + 1, qPrintable(shown));
}

// A notice's name: within its line beside what happened.
void checkTipName(QQuickItem *tip, qint64 id)
{
    QQuickItem *name = visibleQuickItem(tip, QStringLiteral("tipName"));
    QQuickItem *action = visibleQuickItem(tip, QStringLiteral("tipAction"));
    QVERIFY(name && action);
    checkShownName(name, id, name->parentItem()->width() - action->implicitWidth());
    // What happened follows the number, inside the notice.
    QVERIFY(action->mapToScene(QPointF()).x() >= name->mapToScene(QPointF(name->implicitWidth(), 0)).x() - 1);
}

} // namespace

class TestStudentNames : public QObject
{
    Q_OBJECT

    std::unique_ptr<ClassHarness> m_harness;
    TQLiveBroadCastActivity *m_window = nullptr;
    QMap<qint64, SimStudent *> m_students;

    QQuickView *view() const { return m_window->quickView(); }
    QQuickItem *page() const { return view()->rootObject(); }
    void click(QQuickItem *item) { QTest::mouseClick(view(), Qt::LeftButton, Qt::NoModifier, quickItemCentre(item)); }
    QImage pictureOf(QQuickItem *item) const
    {
        return grabQuickView(view()).copy(item->mapRectToScene(item->boundingRect()).toAlignedRect());
    }

private slots:
    void initTestCase();
    void cleanupTestCase();
    void raisedHandsAndConversation();
    void discussionHeaders();
    void cardSeatingAndBlackRoom();
};

void TestStudentNames::initTestCase()
{
    m_harness = std::make_unique<ClassHarness>();
    QVERIFY(m_harness->isReady());
    // The three students of the fixture get names drawn alike.
    const QMap<qint64, QString> names{
        {kLatin, kName},
        {kCyrillic, QChar(0x410) + kName.mid(1)},
        {kAnnotated, kName.left(2) + QChar(0xFFF9) + kName.mid(2)},
    };
    m_harness->setCourseDetail(ServiceFixtures::withNames(m_harness->fixtureCourseDetail(), names));
    m_window = m_harness->openTeaching(TQLiveBroadCastActivity::kLiveClass, QSize(1350, 1500));
    QVERIFY(m_window);
    // One seat in the interactive area: the first to come takes it, the
    // others wait in the listen area.
    TQDataModelBean::m_pOngoingCourse->mStageCapacity = 1;
    for (qint64 id : {kLatin, kCyrillic, kAnnotated}) {
        SimStudent *student = m_harness->addStudent(id);
        QVERIFY(student);
        m_students.insert(id, student);
    }
    QTRY_VERIFY_WITH_TIMEOUT(participant(kLatin) && participant(kLatin)->mClassJoinedInData
                                 && participant(kCyrillic)->mClassJoinedInData
                                 && participant(kAnnotated)->mClassJoinedInData,
                             kWaitMs);
    // All three are told apart by their numbers.
    for (qint64 id : {kLatin, kCyrillic, kAnnotated})
        QVERIFY2(shownName(id).endsWith(number(id)), qPrintable(shownName(id)));
    // What draws nothing is gone: the annotated name is the Latin one.
    QCOMPARE(shownName(kAnnotated), kName + number(kAnnotated));
    // The listen area is sorted again on the class's next tick after a change of who is in.
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->context()->participantsChanged, kWaitMs);
}

void TestStudentNames::cleanupTestCase()
{
    m_students.clear();
    if (m_harness)
        m_harness->close();
    m_harness.reset();
}

// Each raises his hand: his toast and his notice carry his number; the
// Cyrillic one writes privately, and his notice, clicked, opens the
// conversation under his name and number.
void TestStudentNames::raisedHandsAndConversation()
{
    clearAllToasts();
    QSignalSpy hands(m_window->teachingAssistant(), &TQTeachingAssistant::addRaiseHandMessage_signal);
    for (qint64 id : {kLatin, kCyrillic, kAnnotated})
        QCOMPARE(m_students.value(id)->sendEnvelope(QStringLiteral("[-1,110,%1]").arg(id), kControlEnvelope), 0);
    QTRY_COMPARE_WITH_TIMEOUT(hands.size(), 3, kWaitMs);
    QTRY_VERIFY(!toastTextsOf(m_window).isEmpty());
    for (const QString &toast : toastTextsOf(m_window)) {
        bool named = false;
        for (qint64 id : {kLatin, kCyrillic, kAnnotated})
            named = named || toast == shownName(id) + QStringLiteral("举手了");
        QVERIFY2(named, qPrintable(toast));
    }

    QVERIFY(ClassHarness::chooseAssistantTab(view(), 2));
    QQuickItem *privateView = page()->findChild<QQuickItem *>(QStringLiteral("privateView"));
    QVERIFY(privateView);
    for (qint64 id : {kLatin, kCyrillic, kAnnotated}) {
        QQuickItem *tip = nullptr;
        QTRY_VERIFY((tip = itemOf(privateView, QStringLiteral("raiseHandTip"), id)) != nullptr);
        checkTipName(tip, id);
    }
    QVERIFY(!saveTestPicture(pictureOf(privateView), QStringLiteral("raised_hands_of_look_alikes")).isEmpty());

    QCOMPARE(m_students.value(kCyrillic)->sendEnvelope(QStringLiteral("老师，第三题"), kPrivateEnvelope), 0);
    QQuickItem *tip = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((tip = itemOf(privateView, QStringLiteral("privateMessageTip"), kCyrillic)) != nullptr,
                             kWaitMs);
    checkTipName(tip, kCyrillic);
    click(visibleQuickItem(tip, QStringLiteral("tipView")));
    QQuickItem *conversation = page()->findChild<QQuickItem *>(QStringLiteral("conversation"));
    QTRY_VERIFY(conversation->property("opened").toBool());
    QTRY_COMPARE(conversation->x(), 0.0);
    QQuickItem *title = visibleQuickItem(conversation, QStringLiteral("conversationTitle"));
    QQuickItem *back = visibleQuickItem(conversation, QStringLiteral("backButton"));
    checkShownName(title, kCyrillic, title->parentItem()->width() - 2 * (back->x() + back->width()));
    QVERIFY(!saveTestPicture(pictureOf(conversation), QStringLiteral("conversation_of_a_look_alike")).isEmpty());
    click(back);
    QTRY_COMPARE(conversation->x(), conversation->width());
}

// Each chats: the discussion's header of his message keeps eight characters
// of his name and his whole number before the time.
void TestStudentNames::discussionHeaders()
{
    QVERIFY(ClassHarness::chooseAssistantTab(view(), 1));
    QQuickItem *publicView = page()->findChild<QQuickItem *>(QStringLiteral("publicView"));
    QVERIFY(publicView);
    for (qint64 id : {kLatin, kCyrillic, kAnnotated})
        QCOMPARE(m_students.value(id)->sendEnvelope(MadeUpIdFlood::chatRecord(id, QStringLiteral("我会了%1").arg(id)),
                                                    kPublicEnvelope),
                 0);
    for (qint64 id : {kLatin, kCyrillic, kAnnotated}) {
        const QString head = StudentName::head(shownName(id), id, 8, QStringLiteral("...")) + QLatin1Char(' ');
        QVERIFY2(head.endsWith(QStringLiteral("...") + number(id) + QLatin1Char(' ')), qPrintable(head));
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (QQuickItem *header : visibleItems(publicView, QStringLiteral("messageTitle")))
                    if (header->property("text").toString().startsWith(head))
                        return true;
                return false;
            }(),
            kWaitMs);
    }
    QVERIFY(!saveTestPicture(pictureOf(publicView), QStringLiteral("discussion_of_look_alikes")).isEmpty());
}

// His card names him with his number, and so does the question whether to
// move him into the interactive area; two go to the black room, whose list,
// opened from the student list's box, names them with their numbers.
void TestStudentNames::cardSeatingAndBlackRoom()
{
    TQLivePopoverManager *popovers = m_window->context()->m_pPopoverManager;
    const auto openCard = [&](qint64 id) -> TQStudentControlDialog * {
        QQuickItem *row = nullptr;
        if (!QTest::qWaitFor([&] { return (row = itemOf(page(), QStringLiteral("listenRow"), id)) != nullptr; }, kWaitMs)) {
            qWarning("no row of %lld", id);
            return nullptr;
        }
        if (!QRect(QPoint(), view()->size()).contains(quickItemCentre(row))) {
            qWarning("the row of %lld is out of sight", id);
            return nullptr;
        }
        checkShownName(visibleQuickItem(row, QStringLiteral("rowName")), id,
                       visibleQuickItem(row, QStringLiteral("rowName"))->width());
        click(row);
        if (!QTest::qWaitFor([&] { return popovers->studentDialog() && popovers->studentDialog()->userId() == id; },
                             kWaitMs)) {
            qWarning("no card for %lld", id);
            return nullptr;
        }
        TQStudentControlDialog *card = popovers->studentDialog();
        return QTest::qWaitFor([&] { return panelItem(card, "voiceSwitch") != nullptr; }, kWaitMs) ? card : nullptr;
    };
    const auto closeCard = [](TQStudentControlDialog *card) {
        QPointer<TQStudentControlDialog> gone(card);
        card->close();
        return QTest::qWaitFor([&] { return gone.isNull(); }, kWaitMs);
    };

    TQStudentControlDialog *card = openCard(kCyrillic);
    QVERIFY(card);
    QTRY_COMPARE(textOf(card, "studentName").endsWith(number(kCyrillic)), true);
    QVERIFY(!saveTestPicture(::pictureOf(card), QStringLiteral("card_of_a_look_alike")).isEmpty());
    m_harness->answerDialogs(ModalAnswerer::PressSecond);
    QVERIFY(::click(card, "toInteractiveArea"));
    QTRY_VERIFY_WITH_TIMEOUT(participant(kCyrillic)->mSelectedToVideoRoom, kWaitMs);
    // His tile names him too.
    QQuickItem *tile = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((tile = itemOf(page(), QStringLiteral("studentVideo"), kCyrillic)) != nullptr, kWaitMs);
    QQuickItem *tileName = nullptr;
    QTRY_VERIFY((tileName = visibleQuickItem(tile, QStringLiteral("tileName"))) != nullptr);
    QTRY_VERIFY(tileName->property("text").toString().endsWith(number(kCyrillic)));
    checkShownName(tileName, kCyrillic, tileName->width());
    QVERIFY(!saveTestPicture(pictureOf(tile), QStringLiteral("tile_of_a_look_alike")).isEmpty());
    QVERIFY2(m_harness->dialogTexts().contains(
                 QStringLiteral("|把学生%1移到互动区？|取消,好，移过去").arg(shownName(kCyrillic))),
             qPrintable(m_harness->dialogTexts().join('\n')));
    if (popovers->studentDialog())
        QVERIFY(closeCard(popovers->studentDialog()));

    m_harness->answerDialogs(ModalAnswerer::PressFirst);
    for (qint64 id : {kLatin, kAnnotated}) {
        card = openCard(id);
        QVERIFY(card);
        QVERIFY(::click(card, "toBlackRoom"));
        QTRY_VERIFY_WITH_TIMEOUT(participant(id)->mInsideBlackroom, kWaitMs);
        if (popovers->studentDialog())
            QVERIFY(closeCard(popovers->studentDialog()));
    }
    QQuickItem *box = visibleQuickItem(page(), QStringLiteral("blackRoomBox"));
    QVERIFY(box);
    QTRY_COMPARE(visibleQuickItem(box, QStringLiteral("blackRoomText"))->property("text").toString(),
                 QStringLiteral("黑屋学生(2)"));
    click(box);
    QQuickItem *list = nullptr;
    QTRY_VERIFY((list = visibleQuickItem(page(), QStringLiteral("blackRoomList"))) != nullptr);
    QTRY_COMPARE(visibleItems(list, QStringLiteral("blackRoomRow")).size(), 2);
    for (QQuickItem *row : visibleItems(list, QStringLiteral("blackRoomRow"))) {
        const qint64 id = row->property("userID").toLongLong();
        QVERIFY(id == kLatin || id == kAnnotated);
        QQuickItem *name = visibleQuickItem(row, QStringLiteral("blackRoomName"));
        QQuickItem *letOut = visibleQuickItem(row, QStringLiteral("letOut"));
        QVERIFY(name && letOut);
        checkShownName(name, id, letOut->x() - name->mapToItem(row, QPointF()).x() - letOut->height());
    }
    QVERIFY(!saveTestPicture(pictureOf(list), QStringLiteral("black_room_of_look_alikes")).isEmpty());
}

QTEST_MAIN(TestStudentNames)
#include "tst_studentnames.moc"
