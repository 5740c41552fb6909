// The teaching assistant of a class window opened through the class harness:
// its toasts for private messages and raised hands, its one-at-a-time image
// downloads from the stand-in service's files, and the discussion polling of a
// big class against the stand-in over HTTP on the settable clock (poll ticks
// are delivered by hand, so no test waits out the 5 s timer). Then the panel
// itself, TeachingAssistant.qml in a real QQuickView offscreen with a real
// assistant behind it: unread counts, notices and the conversation, the range
// buttons of notes and previews, and a picture of the panel. The class page's
// own panel is driven too: a reply typed into a conversation reaches a
// simulated student over the stand-in SDK, so does one typed after "私信"
// on the student's card (with the keys and clicks through the X server in
// the run on a virtual X screen), a raised hand's "查看 >" reaches
// the student's popover, "添加资料" opens the material list, and a note
// opens the notes window on the board, clear of its page control and the
// tool bar, which Escape (also pressed in the class) or its own close
// control hides.
#include "ClassHarness.h"
#include "QmlScene.h"
#include "SimStudent.h"
#include "TestClock.h"
#include "TestPictures.h"
#include "VisibleQuickItem.h"
#include "XServerInput.h"

#include "base/dialog/CToast.h"
#include "modules/live/TeachingAssistant/TQMaterialComments.h"
#include "modules/live/TeachingAssistant/TQTeachingAssistant.h"
#include "modules/live/bean/CParticipantBean.h"
#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/bean/TQDataModelBean.h"
#include "modules/live/bean/TQInClassMessage.h"
#include "modules/live/broadcast/TQLiveBroadCastActivity.h"
#include "modules/live/broadcast/TQLiveBroadCastContext.h"
#include "modules/live/broadcast/tempView.h"
#include "modules/live/popover/TQLivePopoverManager.h"
#include "modules/live/popover/TQStudentControlDialog.h"
#include "modules/login/LoginManager.h"
#include "platform/http/ApiPaths.h"

#include <QJsonArray>
#include <QLabel>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWidget>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>

#include <map>
#include <memory>

namespace {

constexpr qint64 kStudent = 20001;
constexpr qint64 kOtherStudent = 20002;

TQInClassMessage message(qint64 from, const char *name, const char *body)
{
    TQInClassMessage m;
    m.mFromUserID = int(from);
    m.mFromUserName = name;
    m.mMessageBody = body;
    m.mReceivingTimeStamp = 1700000000000;
    return m;
}

// Texts of the toasts shown over the window.
QStringList toastTexts(QWidget *window)
{
    QStringList texts;
    for (CToast *toast : window->findChildren<CToast *>())
        for (QLabel *label : toast->findChildren<QLabel *>())
            texts << label->text();
    return texts;
}

// A class window whose course detail arrived (big class when asked).
struct OpenClass
{
    ClassHarness harness;
    TQLiveBroadCastActivity *window = nullptr;
    TQTeachingAssistant *assistant = nullptr;
    std::map<qint64, SimStudent *> students; // the harness's

    OpenClass()
    {
        // A course left by an earlier window must not pass for this one's.
        // It is let go, not deleted: that window's real-time manager goes
        // from the event loop and may still read it.
        TQDataModelBean::m_pOngoingCourse = nullptr;
        window = harness.open(TQLiveBroadCastActivity::kLiveClass, QSize(1350, 800));
        assistant = window ? window->getTeachingAssistant() : nullptr;
    }
    // The window's real-time manager goes from the event loop after the
    // window: it must be gone before the harness resets the stand-in SDK.
    ~OpenClass()
    {
        harness.close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    bool courseLoaded() const
    {
        return QTest::qWaitFor([] { return TQDataModelBean::m_pOngoingCourse != nullptr; }, 10000);
    }
    // The course as a big class (teaching method 5) or not; the toasts and
    // the service's record of an earlier test are cleared.
    // A simulated student in the class's channels, entered once.
    SimStudent *student(qint64 uid)
    {
        auto known = students.find(uid);
        if (known == students.end())
            known = students.emplace(uid, harness.addStudent(uid)).first;
        return known->second;
    }
    QQuickItem *page() const { return window->quickView()->rootObject(); }
    QQuickItem *pageItem(const char *name) const { return page()->findChild<QQuickItem *>(QLatin1String(name)); }
    void click(QQuickItem *item)
    {
        QTest::mouseClick(window->quickView(), Qt::LeftButton, Qt::NoModifier,
                          item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    }
    void reset(bool bigClass)
    {
        qDeleteAll(window->findChildren<CToast *>());
        TQDataModelBean::m_pOngoingCourse->teaching_method = bigClass ? 5 : 0;
        assistant->onOpenPublicMessagePanel(false);
        assistant->setCurrentPrivateMessageUserID(0);
        harness.service().clearReplies();
        harness.service().clearRequests();
    }
};

QJsonObject listReply(const QJsonArray &messages)
{
    return QJsonObject{{"statusCode", 0}, {"errorMsg", ""}, {"returnResult", messages}};
}

void pollTick(TQTeachingAssistant *assistant)
{
    QTimerEvent tick(assistant->pollTimerId());
    QCoreApplication::sendEvent(assistant, &tick);
}

// A material of `pages` pages; page p carries a note of type 1 on every
// fourth page and one of type 2 on every page.
QJsonObject material(int id, int pages)
{
    QJsonArray items;
    for (int p = 0; p < pages; ++p) {
        QJsonArray notes{QJsonObject{{"type", 2}, {"data", QJsonObject{{"file_url", QStringLiteral("http://n/%1b").arg(p)}}}}};
        if (p % 4 == 0)
            notes.prepend(QJsonObject{{"type", 1},
                                      {"data", QJsonObject{{"file_url", QStringLiteral("http://n/%1a").arg(p)},
                                                           {"width", 200}, {"height", 100}}}});
        items.append(QJsonObject{{"file_url", QStringLiteral("http://p/%1").arg(p)}, {"correlations", notes}});
    }
    return QJsonObject{{"material_id", QString::number(id)}, {"raw_material_id", QString::number(id - 1000)},
                       {"material_name", QStringLiteral("讲义%1").arg(id)}, {"number_of_page", pages},
                       {"file_items", items}};
}

// "text>receiver" of the private messages (envelopes of type 2) a student got.
QStringList privateTexts(const SimStudent &student)
{
    QStringList texts;
    for (const SimStudent::Envelope &e : student.envelopes())
        if (e.tqType == 2)
            texts << QStringLiteral("%1>%2").arg(e.tqMsg).arg(e.tqRec);
    return texts;
}

// Every item of that name in the visual tree below `under`.
QList<QQuickItem *> itemsBelow(QQuickItem *under, const QString &name)
{
    QList<QQuickItem *> found;
    for (QQuickItem *child : under->childItems()) {
        if (child->objectName() == name)
            found << child;
        found << itemsBelow(child, name);
    }
    return found;
}

// Items a Repeater made are children of the visual tree only.
QQuickItem *findItem(QQuickItem *under, const QString &name)
{
    for (QQuickItem *child : under->childItems()) {
        if (child->objectName() == name)
            return child;
        if (QQuickItem *found = findItem(child, name))
            return found;
    }
    return nullptr;
}

// The panel in a shown view, driven by a real assistant without a window.
struct AssistantPanel
{
    TQTeachingAssistant assistant{nullptr, nullptr};
    QQuickView view;
    QQuickItem *root = nullptr;

    AssistantPanel()
    {
        view.rootContext()->setContextProperty(QStringLiteral("teachingAssistantObject"), &assistant);
        view.rootContext()->setContextProperty(QStringLiteral("normalTextHeight"), 16);
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.resize(24 * 16, 640);
        if (loadQmlScene(view, "import QtQuick 2.12\nimport \"qrc:/Qml/TeachingAssistant\"\n"
                               "TeachingAssistant { teacherUserID: \"10001\" }\n")) {
            root = view.rootObject();
            view.show();
        }
    }
    QQuickItem *item(const char *name) const { return root->findChild<QQuickItem *>(QLatin1String(name)); }
    int unread(int tab) const
    {
        QQuickItem *cell = findItem(item("assistantTabs"), QStringLiteral("tab_%1").arg(tab));
        return cell ? cell->property("unreadCount").toInt() : -1;
    }
    QStringList rangeLabels(const char *grid) const
    {
        QStringList labels;
        for (int i = 0; QQuickItem *button = findItem(item(grid), QStringLiteral("range_%1").arg(i)); ++i)
            labels << findItem(button, QStringLiteral("rangeLabel"))->property("text").toString();
        return labels;
    }
    QVariant call(const char *function, const QVariant &a = QVariant(), const QVariant &b = QVariant())
    {
        QVariant result;
        QMetaObject::invokeMethod(root, function, Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, a),
                                  Q_ARG(QVariant, b));
        return result;
    }
};

} // namespace

class TestTeachingAssistant : public QObject
{
    Q_OBJECT

    // One class window for the whole program: a connected class is opened
    // and closed once.
    std::unique_ptr<OpenClass> m_class;
    OpenClass *openClass(bool bigClass = false)
    {
        m_class->reset(bigClass);
        return m_class.get();
    }

private slots:
    void initTestCase()
    {
        m_class = std::make_unique<OpenClass>();
        QVERIFY(m_class->assistant);
        QVERIFY(m_class->courseLoaded());
        // The class start's own work (its material's previews among it) is
        // done before the tests look at queues and requests.
        QVERIFY(m_class->harness.waitForTeaching());
        QTRY_VERIFY_WITH_TIMEOUT(m_class->assistant->downloadQueue().empty() && !m_class->assistant->isDownloading(),
                                 10000);
    }
    void cleanupTestCase() { m_class.reset(); }

    void privateMessageToasts_data();
    void privateMessageToasts();
    void raisedHandToastsAndReports();
    void mergedNoticeKeepsTheName_data();
    void mergedNoticeKeepsTheName();
    void conversationOfAParticipant();
    void imagesDownloadOneAtATime();
    void failedDownloadLeavesTheQueue();
    void discussionPollingSchedule();
    void sentDiscussionMessageRefreshesTheList();
    void discussionOutsideBigClassesIsOnlyLogged();
    void raisedHandViewReachesTheStudent();
    void addMaterialOpensTheMaterialList();
    void noteClickOpensTheNotesWindow_data();
    void noteClickOpensTheNotesWindow();
    void privateReplyReachesTheStudent();
    void cardPrivateMessageTakesTheKeys_data();
    void cardPrivateMessageTakesTheKeys();

    void unreadCountsAndNotices();
    void messageBoxKeepsWholeCharacters();
    void rangeButtons_data();
    void rangeButtons();
    void notesListTypeOneFirstThenEveryNote();
    void panelPicture();
};

void TestTeachingAssistant::privateMessageToasts_data()
{
    QTest::addColumn<qint64>("sender");
    QTest::addColumn<qint64>("openConversation");
    QTest::addColumn<bool>("toast");
    QTest::newRow("another student") << kStudent << kOtherStudent << true;
    QTest::newRow("no conversation open") << kStudent << qint64(0) << true;
    QTest::newRow("the open conversation's student") << kStudent << kStudent << false;
    QTest::newRow("the teacher's own message") << qint64(LoginManager::getUserID().toLongLong()) << kStudent << false;
}

void TestTeachingAssistant::privateMessageToasts()
{
    QFETCH(qint64, sender);
    QFETCH(qint64, openConversation);
    QFETCH(bool, toast);

    OpenClass &cls = *openClass();
    QVERIFY(cls.assistant);
    // The teacher's id is only known once the harness signed her in.
    if (sender == 0)
        sender = LoginManager::getUserID().toLongLong();
    QVERIFY(sender != 0);
    QSignalSpy shown(cls.assistant, &TQTeachingAssistant::addPrivateMessage_signal);
    cls.assistant->setCurrentPrivateMessageUserID(long(openConversation));
    cls.assistant->addPrivateMessage(message(sender, "王小明", "老师，这题怎么做？"));

    // Every message reaches the panel; only the toast depends on who sent it.
    QCOMPARE(shown.size(), 1);
    const QJsonObject json = shown.first().first().toJsonObject();
    QCOMPARE(json.value("userID").toString(), QString::number(sender));
    QCOMPARE(json.value("messageBody").toString(), QStringLiteral("老师，这题怎么做？"));
    QCOMPARE(toastTexts(cls.window),
             toast ? QStringList{QStringLiteral("王小明发来一条私信")} : QStringList());
}

void TestTeachingAssistant::raisedHandToastsAndReports()
{
    OpenClass &cls = *openClass();
    QVERIFY(cls.assistant);
    QSignalSpy hands(cls.assistant, &TQTeachingAssistant::addRaiseHandMessage_signal);
    const QDateTime at(QDate(2026, 3, 9), QTime(14, 5, 7));
    cls.assistant->addRaiseHandMessage(int(kStudent), QStringLiteral("李华"), at.toMSecsSinceEpoch());

    QCOMPARE(hands.size(), 1);
    const QJsonObject json = hands.first().first().toJsonObject();
    QCOMPARE(json, (QJsonObject{{"userID", "20001"}, {"userName", QStringLiteral("李华")},
                                {"messageTime", "2026-03-09 14:05:07"}}));
    QCOMPARE(toastTexts(cls.window), QStringList{QStringLiteral("李华举手了")});
}

void TestTeachingAssistant::mergedNoticeKeepsTheName_data()
{
    QTest::addColumn<bool>("hand");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("merged");
    // A name is the student's own text: placeholders in it stay text.
    QTest::newRow("hands of \"%1\"") << true << "%1" << "%1举手了" << "%1举手了 (x2)";
    QTest::newRow("messages of \"%2\"") << false << "%2" << "%2发来一条私信" << "%2发来2条私信";
}

void TestTeachingAssistant::mergedNoticeKeepsTheName()
{
    QFETCH(bool, hand);
    QFETCH(QString, name);
    QFETCH(QString, first);
    QFETCH(QString, merged);

    OpenClass &cls = *openClass();
    QVERIFY(cls.assistant);
    for (int i = 0; i < 3; ++i) {
        if (hand)
            cls.assistant->addRaiseHandMessage(int(kStudent), name, 1700000000000 + i);
        else
            cls.assistant->addPrivateMessage(message(kStudent, name.toUtf8().constData(), "老师"));
    }
    // His first notice stands; the two after it wait, merged, until it is gone.
    QCOMPARE(toastTexts(cls.window), QStringList{first});
    for (CToast *toast : cls.window->findChildren<CToast *>())
        toast->close();
    QTRY_COMPARE(toastTexts(cls.window), QStringList{merged});
}

void TestTeachingAssistant::conversationOfAParticipant()
{
    OpenClass &cls = *openClass();
    QVERIFY(cls.assistant);
    QVERIFY(cls.courseLoaded());
    CourseDetailBean *course = TQDataModelBean::m_pOngoingCourse;
    QVERIFY(!course->participants.isEmpty());
    CParticipantBean *student = course->participants.first();
    student->remarkName = "小明";
    for (const char *body : {"第一条", "第二条"}) {
        TQInClassMessage m = message(student->mUserId, "小明", body);
        student->mArrayOfPrivateMessages.append(new TQInClassMessage(m));
    }
    QSignalSpy opened(cls.assistant, &TQTeachingAssistant::openPrivateMessaageToOne_signal);

    cls.assistant->goToPrivateMessageToOne(student->mUserId);
    QCOMPARE(opened.size(), 1);
    const QJsonObject json = opened.first().first().toJsonObject();
    QCOMPARE(json.value("userID").toString(), QString::number(student->mUserId));
    QCOMPARE(json.value("userName").toString(), QStringLiteral("小明"));
    const QJsonArray messages = json.value("messages").toArray();
    QCOMPARE(messages.size(), 2);
    QCOMPARE(messages.at(1).toObject().value("messageBody").toString(), QStringLiteral("第二条"));

    // An id that is no participant opens nothing.
    cls.assistant->goToPrivateMessageToOne(987654);
    QCOMPARE(opened.size(), 1);
}

void TestTeachingAssistant::imagesDownloadOneAtATime()
{
    OpenClass &cls = *openClass();
    QVERIFY(cls.assistant);
    const QString base = cls.harness.service().baseUrl() + QStringLiteral("/files/course/");
    // Query texts keep them apart from the course's own pages, which the
    // window fetches on its own.
    const QString a = base + "page1.png?ta=1", b = base + "page2.jpg?ta=2", c = base + "page3.png?ta=3";
    QSignalSpy ready(cls.assistant, &TQTeachingAssistant::imageFileDownloaded_signal);
    cls.harness.service().clearRequests();

    cls.assistant->downloadUrl(a);
    cls.assistant->downloadUrl(a);
    cls.assistant->downloadUrl(b);
    cls.assistant->downloadUrl(c);
    // The same URL is queued once; one download runs, the others wait.
    QCOMPARE(cls.assistant->downloadQueue(), (std::vector<QString>{a, b, c}));
    QVERIFY(cls.assistant->isDownloading());

    auto reported = [&ready] {
        QStringList urls;
        for (const QList<QVariant> &args : ready)
            if (args.at(1).toString().contains(QLatin1String("?ta=")))
                urls << args.at(1).toString();
        return urls;
    };
    QTRY_COMPARE(reported(), (QStringList{a, b, c}));
    QVERIFY(QFile::exists(ready.last().at(0).toString()));
    QVERIFY(cls.assistant->downloadQueue().empty());
    QVERIFY(!cls.assistant->isDownloading());
    auto fetched = [&cls](const QString &tag) {
        int n = 0;
        for (const StandInService::Request &r : cls.harness.service().requests())
            n += r.query.queryItemValue(QStringLiteral("ta")) == tag ? 1 : 0;
        return n;
    };
    QCOMPARE(fetched("1"), 1);

    // A cached image is reported at once, without a request.
    cls.assistant->downloadUrl(b);
    QCOMPARE(reported(), (QStringList{a, b, c, b}));
    QVERIFY(!cls.assistant->isDownloading());
    QCOMPARE(fetched("2"), 1);
}

void TestTeachingAssistant::failedDownloadLeavesTheQueue()
{
    OpenClass &cls = *openClass();
    QVERIFY(cls.assistant);
    const QString missing = cls.harness.service().baseUrl() + QStringLiteral("/files/course/gone.png");
    const QString there = cls.harness.service().baseUrl() + QStringLiteral("/files/course/page1_note.png");
    QSignalSpy ready(cls.assistant, &TQTeachingAssistant::imageFileDownloaded_signal);

    cls.assistant->downloadUrl(missing);
    cls.assistant->downloadUrl(there);
    // The failed one is dropped without a report and the next one follows.
    QTRY_COMPARE(ready.size(), 1);
    QCOMPARE(ready.first().at(1).toString(), there);
    QTRY_VERIFY(!cls.assistant->isDownloading());
    QVERIFY(cls.assistant->downloadQueue().empty());
}

void TestTeachingAssistant::discussionPollingSchedule()
{
    OpenClass &cls = *openClass(true);
    QVERIFY(cls.assistant);
    QVERIFY(cls.courseLoaded());
    QVERIFY(TQDataModelBean::m_pOngoingCourse->isBigClass());
    TestClock &clock = cls.harness.clock();
    StandInService &service = cls.harness.service();
    const QString list = ApiPaths::kGetScheduleMessages;
    QSignalSpy lists(cls.assistant, &TQTeachingAssistant::addMessageList_signal);
    const qint64 newest = 1765400000123;
    service.queueReply(list, StandInService::Reply::json(listReply(
        {QJsonObject{{"microtime", double(newest)}, {"user_id", "20001"}, {"body", QStringLiteral("第二条")}},
         QJsonObject{{"microtime", double(newest - 5000)}, {"user_id", "20002"}, {"body", QStringLiteral("第一条")}}})));
    service.setReply(list, StandInService::Reply::json(listReply({})));

    // Closed: no timer, nothing asked.
    QVERIFY(!cls.assistant->isPolling());
    // Opening asks at once, from the start.
    cls.assistant->onOpenPublicMessagePanel(true);
    QVERIFY(cls.assistant->isPolling());
    QTRY_COMPARE(lists.size(), 1);
    QList<StandInService::Request> asked = service.requestsTo(list);
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().formValue("courseScheduleID"), QStringLiteral("30001"));
    QCOMPARE(asked.first().formValue("offset"), QString());
    QCOMPARE(cls.assistant->newestMessageTimeStamp(), newest);
    QCOMPARE(cls.assistant->lastMessageListArrivalMs(), clock.now());

    // A tick within 3 s of the last list skips its turn.
    clock.advance(3000);
    pollTick(cls.assistant);
    QTest::qWait(100);
    QCOMPARE(service.requestsTo(list).size(), 1);
    // Past 3 s it asks for what is newer than the newest message held.
    clock.advance(1);
    pollTick(cls.assistant);
    QTRY_COMPARE(service.requestsTo(list).size(), 2);
    QCOMPARE(service.requestsTo(list).last().formValue("offset"), QString::number(newest));
    // The empty answer moves the arrival time, not the newest stamp.
    QTRY_COMPARE(cls.assistant->lastMessageListArrivalMs(), clock.now());
    QCOMPARE(cls.assistant->newestMessageTimeStamp(), newest);
    QCOMPARE(lists.size(), 1);

    // Closing stops the polling.
    cls.assistant->onOpenPublicMessagePanel(false);
    QVERIFY(!cls.assistant->isPolling());
}

void TestTeachingAssistant::sentDiscussionMessageRefreshesTheList()
{
    OpenClass &cls = *openClass(true);
    QVERIFY(cls.assistant);
    QVERIFY(cls.courseLoaded());
    StandInService &service = cls.harness.service();
    service.setReply(ApiPaths::kGetScheduleMessages, StandInService::Reply::json(listReply({})));
    QElapsedTimer sent;

    cls.assistant->sendPublicMessage(QStringLiteral(" 大家好 "));
    sent.start();
    QTRY_COMPARE(service.requestsTo(ApiPaths::kPubScheduleMessage).size(), 1);
    const StandInService::Request pub = service.requestsTo(ApiPaths::kPubScheduleMessage).first();
    QCOMPARE(pub.formValue("courseScheduleID"), QStringLiteral("30001"));
    QCOMPARE(pub.formValue("body"), QStringLiteral(" 大家好 "));
    // The list follows about a second later.
    QCOMPARE(service.requestsTo(ApiPaths::kGetScheduleMessages).size(), 0);
    QTRY_COMPARE(service.requestsTo(ApiPaths::kGetScheduleMessages).size(), 1);
    QVERIFY(sent.elapsed() >= TQTeachingAssistant::kRefreshAfterSendMs - 50);
}

void TestTeachingAssistant::discussionOutsideBigClassesIsOnlyLogged()
{
    OpenClass &cls = *openClass();
    QVERIFY(cls.assistant);
    QVERIFY(cls.courseLoaded());
    QVERIFY(!TQDataModelBean::m_pOngoingCourse->isBigClass());
    cls.assistant->sendPublicMessage(QStringLiteral("你好"));
    cls.assistant->onOpenPublicMessagePanel(true);
    QTest::qWait(TQTeachingAssistant::kRefreshAfterSendMs + 200);
    QCOMPARE(cls.harness.service().requestsTo(ApiPaths::kPubScheduleMessage).size(), 0);
    QCOMPARE(cls.harness.service().requestsTo(ApiPaths::kGetScheduleMessages).size(), 0);
}

void TestTeachingAssistant::raisedHandViewReachesTheStudent()
{
    OpenClass &cls = *openClass();
    QVERIFY(cls.assistant);
    CParticipantBean *student = TQDataModelBean::m_pOngoingCourse->getParticipant(kOtherStudent);
    QVERIFY(student);
    student->mTimeStampHandRaised = cls.harness.clock().now();
    cls.assistant->addRaiseHandMessage(int(kOtherStudent), QStringLiteral("李华"), cls.harness.clock().now());

    // The page's "私信" tab lists the hand; its "查看 >" goes where a click
    // on the student's place in the list goes: his card opens and his hand
    // goes down.
    // A conversation an earlier test opened slides back first.
    cls.pageItem("assistantTabs")->setProperty("focusValue", 2);
    QQuickItem *conversation = cls.pageItem("conversation");
    if (conversation->property("opened").toBool())
        cls.click(cls.pageItem("backButton"));
    QTRY_COMPARE(conversation->x(), conversation->width());
    QQuickItem *tip = nullptr;
    QTRY_VERIFY([&] {
        for (QQuickItem *t : itemsBelow(cls.page(), QStringLiteral("raiseHandTip")))
            if (t->property("userID").toString() == QString::number(kOtherStudent) && t->isVisible())
                tip = t;
        return tip != nullptr;
    }());
    const auto action = [&tip] { return visibleQuickItem(tip, QStringLiteral("tipAction"))->property("text").toString(); };
    QCOMPARE(action(), QStringLiteral("正在举手"));
    QTest::qWait(50);
    cls.click(tip);
    QCOMPARE(student->mTimeStampHandRaised, qint64(0));
    // The list no longer says his hand is up.
    QTRY_COMPARE(action(), QStringLiteral("举过手"));
    // His card opened; closed again, it leaves the window to the next test.
    TQLivePopoverManager *popovers = cls.window->context()->m_pPopoverManager;
    QVERIFY(popovers->studentDialog());
    QCOMPARE(popovers->studentDialog()->userId(), int(kOtherStudent));
    popovers->studentDialog()->close();
    QTRY_VERIFY(!popovers->studentDialog());

    // Raised again and left alone: the hand goes down when its time is up,
    // and the list says so.
    student->mTimeStampHandRaised = cls.harness.clock().now();
    cls.assistant->addRaiseHandMessage(int(kOtherStudent), QStringLiteral("李华"), cls.harness.clock().now());
    QQuickItem *again = nullptr;
    QTRY_VERIFY([&] {
        for (QQuickItem *t : itemsBelow(cls.page(), QStringLiteral("raiseHandTip")))
            if (t != tip && t->property("userID").toString() == QString::number(kOtherStudent))
                again = t;
        return again && !again->property("lowered").toBool();
    }());
    cls.harness.clock().advance(TQLiveBroadCastActivity::kHandRaisedShownMs);
    QTRY_VERIFY(again->property("lowered").toBool());
}

void TestTeachingAssistant::addMaterialOpensTheMaterialList()
{
    OpenClass &cls = *openClass();
    QVERIFY(cls.assistant);
    QObject *materialList =
        cls.window->quickView()->rootContext()->contextProperty(QStringLiteral("materialListLayout")).value<QObject *>();
    QVERIFY(materialList);
    QSignalSpy opened(materialList, SIGNAL(showMaterialListLayout_signal(QJsonArray)));

    // The "+" of the "课件" tab, clicked in the class page.
    cls.pageItem("assistantTabs")->setProperty("focusValue", 3);
    QQuickItem *add = cls.pageItem("addMaterialButton");
    QVERIFY(add);
    QTRY_VERIFY(add->isVisible());
    QTest::qWait(50);
    cls.click(add);
    // The chooser learns which materials the course has already.
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened.first().first().toJsonArray(), (QJsonArray{7001, 7002, 7003}));
    // Its layer covers the page until "取消" closes it.
    QQuickItem *layer = cls.pageItem("materialListLayout");
    QTRY_VERIFY(layer->isVisible());
    QQuickItem *cancel = nullptr;
    QTRY_VERIFY((cancel = findItem(layer, QStringLiteral("cancelButton"))));
    cls.click(cancel);
    QTRY_VERIFY(!layer->isVisible());
}

void TestTeachingAssistant::noteClickOpensTheNotesWindow_data()
{
    QTest::addColumn<QString>("closing");
    // A desktop without a window manager has no close button of its own.
    QTest::newRow("Escape") << "Escape";
    QTest::newRow("Escape after a click on the class") << "Escape in the class";
    QTest::newRow("its own close control") << "closeNotes";
}

void TestTeachingAssistant::noteClickOpensTheNotesWindow()
{
    QFETCH(QString, closing);
    OpenClass &cls = *openClass();
    QVERIFY(cls.assistant);
    TQMaterialComments *notes = cls.window->getMaterialComments();
    QVERIFY(notes && !notes->isVisible());
    // The class on a full-HD screen (the test screen is smaller than the
    // class window); back to the test screen after, the notes hidden.
    const auto restore = qScopeGuard([&] {
        cls.window->setWorkArea(QRect());
        notes->hide();
    });
    cls.window->setWorkArea(QRect(0, 0, 1920, 1040));

    // The "教案" tab of the class page; its first range lists every note of
    // the handout, among them the one on its first page.
    cls.click(findItem(cls.pageItem("assistantTabs"), QStringLiteral("tab_4")));
    QQuickItem *comments = cls.pageItem("commentsView");
    QTRY_VERIFY(comments->isVisible());
    cls.click(findItem(findItem(comments, QStringLiteral("noteRanges")), QStringLiteral("range_0")));
    QQuickItem *note = nullptr;
    QTRY_VERIFY((note = findItem(comments, QStringLiteral("noteImage"))) && note->isVisible());
    // The page is laid out: the board stands where it stays.
    QQuickItem *assistant = cls.pageItem("teachingAssistant");
    QTRY_VERIFY_WITH_TIMEOUT(!cls.window->isResizeSettling()
                                 && assistant->width() == assistant->property("openWidth").toReal(),
                             20000);
    cls.click(note);
    QTRY_VERIFY(notes->isVisible());
    QCOMPARE(notes->windowTitle(), QStringLiteral("二次函数讲义-第1页的备注"));
    QCOMPARE(notes->currentMaterialID(), qint64(7001));
    QTRY_VERIFY(notes->picture());
    // On the board, with its top at the board's, below the tool bar, and
    // above the page control, as far as the screen lets it.
    QQuickView *view = cls.window->quickView();
    const auto global = [view](QQuickItem *item) {
        const QRectF inScene = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        return QRect(view->mapToGlobal(inScene.topLeft().toPoint()), inScene.size().toSize());
    };
    const QRect board = cls.window->dialogArea();
    const QRect bar = global(cls.pageItem("topMenuItem"));
    QQuickItem *pageControl = cls.pageItem("pageControl");
    QTRY_VERIFY(pageControl->isVisible());
    QVERIFY(board.top() >= bar.bottom());
    const QRect placed = notes->frameGeometry();
    const QRect area = cls.window->notesArea();
    const auto text = [](const QRect &r) {
        return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    };
    const QString where = QStringLiteral("notes %1 in %2; page control %3, class %4, screen %5")
                              .arg(text(placed), text(area), text(global(pageControl)),
                                   text(cls.window->frameGeometry()), text(notes->screen()->availableGeometry()));
    QVERIFY2(!placed.intersects(global(pageControl)) && !placed.intersects(bar), qPrintable(where));
    // At the top-right corner of the board above the page control.
    QVERIFY2(area.contains(placed) && placed.top() - area.top() < 10 && area.right() - placed.right() < 10,
             qPrintable(where));
    QVERIFY(!saveTestPicture(notes->grab().toImage(), QStringLiteral("notes_window")).isEmpty());

    if (closing == "Escape") {
        QTest::keyClick(notes, Qt::Key_Escape);
    } else if (closing == "Escape in the class") {
        // The teacher clicks the board and presses Escape there.
        cls.click(cls.pageItem("drawLayout"));
        view->requestActivate();
        QTRY_VERIFY(view->isActive());
        QVERIFY(notes->isVisible());
        QTest::keyClick(view, Qt::Key_Escape);
    } else {
        QWidget *control = notes->findChild<QWidget *>(closing);
        QVERIFY(control && control->isVisible());
        QVERIFY(notes->rect().contains(control->geometry()));
        QTest::mouseClick(control, Qt::LeftButton, Qt::NoModifier, control->rect().center());
    }
    QTRY_VERIFY(!notes->isVisible());
    // Hidden, not gone: the next note opens it again.
    QVERIFY(cls.window->getMaterialComments() == notes);
    cls.pageItem("assistantTabs")->setProperty("focusValue", 3);
}

void TestTeachingAssistant::privateReplyReachesTheStudent()
{
    OpenClass &cls = *openClass();
    QVERIFY(cls.assistant);
    SimStudent *student = cls.student(kStudent);
    SimStudent *other = cls.student(kOtherStudent);
    QVERIFY(student && other);
    // What an earlier test sent them is left out; private messages leave a
    // second apart on the product's clock, which the harness holds.
    const int received = privateTexts(*student).size();
    const int otherReceived = privateTexts(*other).size();
    cls.harness.clock().advance(2000);
    CParticipantBean *participant = TQDataModelBean::m_pOngoingCourse->getParticipant(kStudent);
    QVERIFY(participant);
    // He wrote first.
    participant->mArrayOfPrivateMessages.append(new TQInClassMessage(message(kStudent, "王小明", "老师，这题怎么做？")));
    const int kept = participant->mArrayOfPrivateMessages.size();
    QQuickItem *privateView = cls.pageItem("privateView");
    const int notices = privateView->property("noticeCount").toInt();
    QSignalSpy shown(cls.assistant, &TQTeachingAssistant::addPrivateMessage_signal);

    // His conversation in the page, opened as his notice's "查看 >" does;
    // the reply is typed and sent there.
    cls.assistant->goToPrivateMessageToOne(kStudent);
    QQuickItem *conversation = cls.pageItem("conversation");
    QTRY_VERIFY(conversation->property("opened").toBool());
    const int before = conversation->property("count").toInt();
    QQuickItem *input = cls.pageItem("privateInput");
    const qint64 sentAt = cls.harness.clock().now();
    input->setProperty("text", QStringLiteral("  第三题   再想想\t"));
    QVERIFY(QMetaObject::invokeMethod(input, "submit"));

    // On the class channel, addressed to him, white space collapsed.
    QVERIFY(SimStudent::waitUntil([&] { return privateTexts(*student).size() > received; }));
    QCOMPARE(privateTexts(*student).mid(received), QStringList{QStringLiteral("第三题 再想想>%1").arg(kStudent)});
    // The channel carries it to everyone; the address tells the students'
    // clients whose it is.
    QTRY_COMPARE(privateTexts(*other).mid(otherReceived), privateTexts(*student).mid(received));
    QCOMPARE(input->property("text").toString(), QString());
    // Shown as the teacher's, in his conversation, without a notice or toast.
    QCOMPARE(shown.size(), 1);
    const QJsonObject json = shown.first().first().toJsonObject();
    QCOMPARE(json.value("userName").toString(), QStringLiteral("老师"));
    QCOMPARE(json.value("userID").toString(), LoginManager::getUserID());
    QCOMPARE(json.value("messageBody").toString(), QStringLiteral("第三题 再想想"));
    QCOMPARE(conversation->property("count").toInt(), before + 1);
    // Its title, the sender and the time sent, is shown whole inside the
    // conversation's list, and every title is again when the conversation is
    // opened anew (its rows then reuse those of the last one, his on the
    // left, hers on the right).
    const QString title = QStringLiteral("老师 ") + QDateTime::fromMSecsSinceEpoch(sentAt).toString(QStringLiteral("hh:mm:ss"));
    QQuickItem *list = cls.pageItem("conversationMessages");
    QTRY_VERIFY(visibleQuickItem(list, QStringLiteral("messageTitle"),
                                 [&title](QQuickItem *item) { return item->property("text").toString() == title; }));
    QTRY_COMPARE(conversation->x(), 0.0);
    const auto titlesCut = [&cls, list] {
        QStringList cut;
        const QRectF shown = list->mapRectToScene(QRectF(0, 0, list->width(), list->height()))
                                 .intersected(QRectF(QPointF(0, 0), QSizeF(cls.window->quickView()->size())));
        visibleQuickItem(list, QStringLiteral("messageTitle"), [&](QQuickItem *item) {
            const QRectF at = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
            if (at.intersects(shown) && (!shown.contains(at) || item->width() < item->property("implicitWidth").toReal()))
                cut << item->property("text").toString();
            return false;
        });
        return cut;
    };
    QCOMPARE(titlesCut(), QStringList());
    QVERIFY(!saveTestPicture(grabQuickView(cls.window->quickView()), QStringLiteral("private_message_sent")).isEmpty());
    cls.click(visibleQuickItem(conversation, QStringLiteral("backButton")));
    QTRY_VERIFY(!conversation->property("opened").toBool());
    cls.assistant->goToPrivateMessageToOne(kStudent);
    QTRY_COMPARE(conversation->x(), 0.0);
    QTRY_COMPARE(conversation->property("count").toInt(), before + 1);
    QCOMPARE(titlesCut(), QStringList());
    QVERIFY(!saveTestPicture(grabQuickView(cls.window->quickView()), QStringLiteral("private_conversation_again")).isEmpty());
    QCOMPARE(privateView->property("noticeCount").toInt(), notices);
    QVERIFY(toastTexts(cls.window).isEmpty());
    // His record keeps it, so the conversation opened again shows it.
    QCOMPARE(participant->mArrayOfPrivateMessages.size(), kept + 1);
    QCOMPARE(participant->mArrayOfPrivateMessages.last()->mFromUserName, std::string("老师"));
    // With its send time, not the time it is looked at again.
    QCOMPARE(participant->mArrayOfPrivateMessages.last()->mReceivingTimeStamp, sentAt);

    // Blanks only, and an id that is no participant, send and show nothing.
    cls.harness.clock().advance(2000);
    cls.assistant->sendPrivateMessage(long(kStudent), QStringLiteral(" \t\n "));
    cls.assistant->sendPrivateMessage(987654, QStringLiteral("你好"));
    QTest::qWait(300);
    QCOMPARE(privateTexts(*student).size(), received + 1);
    QCOMPARE(privateTexts(*other).size(), otherReceived + 1);
    QCOMPARE(shown.size(), 1);
    QCOMPARE(participant->mArrayOfPrivateMessages.size(), kept + 1);
}

void TestTeachingAssistant::cardPrivateMessageTakesTheKeys_data()
{
    QTest::addColumn<bool>("assistantClosed");
    QTest::addColumn<QString>("text");
    QTest::newRow("beside the open assistant") << false << "see me after class";
    QTest::newRow("the assistant closed by its nail") << true << "page 2, line 3";
}

// His card is window-modal over the class: 私信 on it hands the teacher to
// his conversation, which takes what she types next, without a click.
void TestTeachingAssistant::cardPrivateMessageTakesTheKeys()
{
    QFETCH(bool, assistantClosed);
    QFETCH(QString, text);
    OpenClass &cls = *openClass();
    QVERIFY(cls.assistant);
    SimStudent *student = cls.student(kStudent);
    QVERIFY(student);
    const int received = privateTexts(*student).size();
    // Private messages leave a second apart on the product's clock, which
    // the harness holds: the last one's second is over.
    cls.harness.clock().advance(2000);
    QQuickView *view = cls.window->quickView();
    // On X11 the X server routes the pointer and the keys, as it does the
    // teacher's; elsewhere they go to the window Qt says has the keyboard.
    const bool x11 = QGuiApplication::platformName() == QLatin1String("xcb");
    const auto click = [&](QQuickItem *item) {
        if (x11)
            return xdoClick(view->mapToGlobal(quickItemCentre(item)));
        cls.click(item);
        return true;
    };

    QQuickItem *assistant = cls.pageItem("teachingAssistant");
    const qreal openWidth = assistant->property("openWidth").toReal();
    QQuickItem *conversation = cls.pageItem("conversation");
    if (conversation->property("opened").toBool())
        QVERIFY(click(visibleQuickItem(conversation, QStringLiteral("backButton"))));
    QTRY_VERIFY(!conversation->property("opened").toBool());
    QTRY_COMPARE(assistant->width(), openWidth);
    if (assistantClosed) {
        QVERIFY(click(cls.pageItem("nailButton")));
        QTRY_COMPARE(assistant->width(), 0.0);
    }

    // His tile opens his card.
    QQuickItem *tile = nullptr;
    QTRY_VERIFY((tile = visibleQuickItem(view->rootObject(), QStringLiteral("studentVideo"), [](QQuickItem *v) {
                     return v->property("userID").toLongLong() == kStudent;
                 })));
    QVERIFY(click(tile));
    TQLivePopoverManager *popovers = cls.window->context()->m_pPopoverManager;
    QTRY_VERIFY(popovers->studentDialog() && popovers->studentDialog()->isVisible());
    QPointer<TQStudentControlDialog> card = popovers->studentDialog();
    QCOMPARE(card->userId(), int(kStudent));
    auto *panel = card->findChild<QQuickWidget *>();
    QQuickItem *button = nullptr;
    QTRY_VERIFY((button = visibleQuickItem(panel->rootObject(), QStringLiteral("privateMessage"))));
    if (x11)
        QVERIFY(xdoClick(panel->mapToGlobal(quickItemCentre(button))));
    else
        QTest::mouseClick(panel, Qt::LeftButton, Qt::NoModifier, quickItemCentre(button));

    // The card gives way; his conversation opens in the assistant, open again.
    QTRY_VERIFY(card.isNull());
    QTRY_VERIFY(conversation->property("opened").toBool());
    QCOMPARE(conversation->property("userID").toString(), QString::number(kStudent));
    QTRY_COMPARE(assistant->width(), openWidth);
    QTRY_COMPARE(conversation->x(), 0.0);
    QTRY_COMPARE(QGuiApplication::focusWindow(), static_cast<QWindow *>(view));

    QQuickItem *input = cls.pageItem("privateInput");
    if (x11) {
        QVERIFY(xdoType(text));
    } else {
        for (const QChar c : text)
            QTest::keyClick(QGuiApplication::focusWindow(), c.toLatin1());
    }
    QTRY_COMPARE(input->property("text").toString(), text);
    const QString picture = QStringLiteral("card_message_") + (assistantClosed ? "assistant_reopened" : "typed")
                            + (x11 ? "_x11" : "");
    QVERIFY(!saveTestPicture(grabQuickView(view), picture).isEmpty());
    if (x11)
        QVERIFY(xdoType(QString(), true));
    else
        QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Return);

    // What he received over the class channel.
    QVERIFY(SimStudent::waitUntil([&] { return privateTexts(*student).size() > received; }));
    QCOMPARE(privateTexts(*student).mid(received), QStringList{QStringLiteral("%1>%2").arg(text).arg(kStudent)});
    QCOMPARE(input->property("text").toString(), QString());
}

// The panel --------------------------------------------------------------------

void TestTeachingAssistant::unreadCountsAndNotices()
{
    AssistantPanel panel;
    QVERIFY(panel.root);
    QQuickItem *tabs = panel.item("assistantTabs");
    QQuickItem *privateView = panel.item("privateView");
    QCOMPARE(tabs->property("focusValue").toInt(), 3);

    panel.assistant.addPublicMessage(message(kStudent, "小明", "大家好"));
    panel.assistant.addRaiseHandMessage(int(kOtherStudent), QStringLiteral("李华"), 1700000000000);
    panel.assistant.addPrivateMessage(message(kStudent, "小明", "老师"));
    QCOMPARE(panel.unread(1), 1);
    QCOMPARE(panel.unread(2), 2);
    QVERIFY(panel.root->property("hasNewMessage").toBool());
    QCOMPARE(privateView->property("noticeCount").toInt(), 2);

    // The selected tab counts nothing.
    tabs->setProperty("focusValue", 1);
    panel.assistant.addPublicMessage(message(kStudent, "小明", "又一条"));
    QCOMPARE(panel.unread(1), 1);
    QCOMPARE(panel.item("publicView")->property("count").toInt(), 2);

    // Opening a conversation selects "私信" and clears its count.
    emit panel.assistant.openPrivateMessaageToOne_signal(
        QJsonObject{{"userID", "20001"}, {"userName", QStringLiteral("小明")},
                    {"messages", QJsonArray{message(kStudent, "小明", "老师").toJson()}}});
    QCOMPARE(tabs->property("focusValue").toInt(), 2);
    QCOMPARE(panel.unread(2), 0);
    QCOMPARE(panel.assistant.currentPrivateMessageUserID(), long(kStudent));
    QQuickItem *conversation = panel.item("conversation");
    QCOMPARE(conversation->property("count").toInt(), 1);

    // The teacher's own message joins the conversation but is no notice.
    panel.assistant.addPrivateMessage(message(10001, "老师", "马上讲"));
    QCOMPARE(conversation->property("count").toInt(), 2);
    QCOMPARE(privateView->property("noticeCount").toInt(), 2);
    // Another student's message is a notice only.
    panel.assistant.addPrivateMessage(message(kOtherStudent, "李华", "我也有问题"));
    QCOMPARE(conversation->property("count").toInt(), 2);
    QCOMPARE(privateView->property("noticeCount").toInt(), 3);
}

void TestTeachingAssistant::messageBoxKeepsWholeCharacters()
{
    AssistantPanel panel;
    QVERIFY(panel.root);
    QQuickItem *input = panel.item("privateInput");
    QVERIFY(input);
    const int most = input->property("maxLength").toInt();
    QCOMPARE(most, 100);
    // A character of two units across the 100th is left out whole.
    const QString ji = QString::fromUtf8("\xf0\xa0\xae\xb7");
    input->setProperty("text", QString(most - 1, QLatin1Char('a')) + ji + QStringLiteral("b"));
    QCOMPARE(input->property("text").toString(), QString(most - 1, QLatin1Char('a')));
    // Within the limit it stays.
    input->setProperty("text", QString(most - 2, QLatin1Char('a')) + ji + QStringLiteral("b"));
    QCOMPARE(input->property("text").toString(), QString(most - 2, QLatin1Char('a')) + ji);
}

void TestTeachingAssistant::rangeButtons_data()
{
    QTest::addColumn<int>("pages");
    QTest::addColumn<QStringList>("labels");
    QTest::newRow("40") << 40 << QStringList{"1 - 40"};
    QTest::newRow("80") << 80 << QStringList{"1 - 40", "41 - 80"};
    QTest::newRow("81") << 81 << QStringList{"1 - 40", "41 - 80", "81 - 81"};
}

void TestTeachingAssistant::rangeButtons()
{
    QFETCH(int, pages);
    QFETCH(QStringList, labels);
    AssistantPanel panel;
    QVERIFY(panel.root);
    emit panel.assistant.addMaterialDetail_signal(material(7001, pages));
    QCOMPARE(panel.call("setMaterialCurrentPage", 7001, 0).toInt(), pages);

    QCOMPARE(panel.rangeLabels("previewRanges"), labels);
    QCOMPARE(panel.rangeLabels("noteRanges"), labels);
    QQuickItem *previews = panel.item("previewView");
    QCOMPARE(previews->property("count").toInt(), qMin(pages, 40));
    // The last range holds what remains.
    QQuickItem *last = findItem(panel.item("previewRanges"), QStringLiteral("range_%1").arg(labels.size() - 1));
    panel.item("assistantTabs")->setProperty("focusValue", 5);
    QTest::qWait(50);
    QTest::mouseClick(&panel.view, Qt::LeftButton, Qt::NoModifier,
                      last->mapToScene(QPointF(last->width() / 2, last->height() / 2)).toPoint());
    QCOMPARE(previews->property("count").toInt(), pages - 40 * (labels.size() - 1));
    QCOMPARE(last->property("color").value<QColor>(), QColor("#3A78E6"));
}

void TestTeachingAssistant::notesListTypeOneFirstThenEveryNote()
{
    AssistantPanel panel;
    QVERIFY(panel.root);
    emit panel.assistant.addMaterialDetail_signal(material(7002, 81));
    panel.call("setMaterialCurrentPage", 7002, 3);
    QQuickItem *notes = panel.item("commentsView");
    // First shown: type-1 notes of pages 1-40 only (every fourth page).
    QCOMPARE(notes->property("count").toInt(), 10);
    // A chosen range lists every note of its pages.
    QMetaObject::invokeMethod(panel.item("noteRanges"), "rangeChosen", Q_ARG(int, 0));
    QCOMPARE(notes->property("count").toInt(), 50);
    QMetaObject::invokeMethod(panel.item("noteRanges"), "rangeChosen", Q_ARG(int, 2));
    // Page 81 (index 80) has both kinds.
    QCOMPARE(notes->property("count").toInt(), 2);
    // The same material again does not reload the view.
    panel.call("setMaterialCurrentPage", 7002, 4);
    QCOMPARE(notes->property("count").toInt(), 2);
}

void TestTeachingAssistant::panelPicture()
{
    AssistantPanel panel;
    QVERIFY(panel.root);
    emit panel.assistant.addMaterialDetail_signal(material(7003, 12));
    panel.call("setMaterialCurrentPage", 7003, 2);
    panel.assistant.addRaiseHandMessage(int(kOtherStudent), QStringLiteral("李华"), 1700000000000);
    panel.assistant.addPrivateMessage(message(kStudent, "王小明同学的名字很长", "老师，这题怎么做？"));
    emit panel.assistant.openPrivateMessaageToOne_signal(
        QJsonObject{{"userID", "20001"}, {"userName", QStringLiteral("王小明")},
                    {"messages", QJsonArray{message(kStudent, "王小明", "老师，第三题的第二步为什么要移项？").toJson()}}});
    panel.assistant.addPrivateMessage(message(10001, "老师", "很好。这个问题过几分钟会讲到。"));
    panel.item("conversation")->findChild<QQuickItem *>(QStringLiteral("phraseList"))->setProperty("visible", true);
    panel.assistant.addPublicMessage(message(kStudent, "王小明", "大家好"));
    QTest::qWait(700); // the conversation slides in
    const QImage picture = grabQuickView(&panel.view);
    QVERIFY(!picture.isNull());
    QVERIFY(!saveTestPicture(picture, QStringLiteral("assistant_panel")).isEmpty());
    // The header band and the white panel below it.
    QCOMPARE(picture.pixelColor(picture.width() - 3, 3), QColor("#F9FBFD"));
}

QTEST_MAIN(TestTeachingAssistant)
#include "tst_teachingassistant.moc"
