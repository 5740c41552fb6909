#include "ClassHarness.h"

#include "ServiceFixtures.h"
#include "SimStudent.h"
#include "TestClock.h"
#include "VisibleQuickItem.h"

#include "QmlTypes.h"
#include "base/dialog/CMessageBox.h"
#include "modules/live/broadcast/LiveClassModule.h"
#include "modules/live/broadcast/TQLiveBroadCastActivity.h"
#include "modules/live/broadcast/TQLiveBroadCastContext.h"
#include "modules/live/broadcast/tempView.h"
#include "modules/live/draws/TQDrawManager.h"
#include "modules/live/exercises/competitiveanswer/TQContestPresses.h"
#include "modules/login/LoginManager.h"
#include "platform/http/ApiPaths.h"
#include "rtsdk/MediaToken.h"
#include "rtsdk/StandInControl.h"
#include "utils/network/CHttpClient.h"
#include "utils/storage/FileUtils.h"
#include "utils/text/TextMetrics.h"
#include "utils/TimeUtils.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QRandomGenerator>
#include <QHash>
#include <QJsonArray>
#include <QTest>

namespace {

// How long one step of opening a class may take before the harness gives up:
// each wait ends as soon as its step is done, and a class under the
// sanitizers on two busy cores has taken half a minute to start teaching.
constexpr int kClassStepMs = 60000;

const QString kDetailFixture = QStringLiteral("biz_mv/edu/v3/courses/getCourseScheduleDetailForLecturer.json");

} // namespace

ClassHarness::ClassHarness()
    : m_dialogs(ModalAnswerer::PressSecond, 50)
{
    rtsdk::StandInControl::reset();
    static const bool once = [] {
        registerClassQmlTypes();
        installFontSubstitutions();
        return true;
    }();
    Q_UNUSED(once)
    if (!m_service.listen())
        return;
    m_service.setFixtureRoot(StandInService::defaultFixtureRoot());
    // Every upload (board pictures, moments, marked photos, head pictures,
    // log packs) gets an address of its own, as the service gives it: one
    // shared address would let a reply pass for another upload's.
    m_service.keepClientUploads();
    // The media channel admits a number, and the message service a login,
    // only with the token the service issued for it, in this process and in
    // a relay started from it (one started before shares the secret through
    // the environment).
    QByteArray secret = qgetenv("RTSDK_MEDIA_SECRET");
    if (secret.isEmpty())
        secret = QByteArray::number(QRandomGenerator::system()->generate64(), 16)
                 + QByteArray::number(QRandomGenerator::system()->generate64(), 16);
    m_mediaSecret = secret;
    m_service.setMediaTokenSecret(secret);
    rtsdk::StandInControl::setMediaTokenSecret(secret.toStdString());
    rtsdk::StandInControl::setMessageTokenSecret(secret.toStdString());
    qputenv("RTSDK_MEDIA_SECRET", secret);
    // Tokens that last one entry where the test counts them (a relay
    // started before checks them in the same folder).
    const QString entries = qEnvironmentVariable("RTSDK_TOKEN_ENTRIES");
    m_service.issueTokensPerEntry(entries);
    rtsdk::StandInControl::setTokenEntries(entries.toStdString());
    // The simulated students sign in as themselves, here and in a class
    // program started from here, each with the password the students'
    // secret gives him.
    QByteArray password = qgetenv(StandInService::kStudentSecretVariable);
    if (password.isEmpty())
        password = QByteArray::number(QRandomGenerator::system()->generate64(), 16);
    m_service.setStudentSecret(QString::fromUtf8(password));
    qputenv(StandInService::kStudentSecretVariable, password);
    ServiceFixtures::pointClientAt(m_service.baseUrl());
    ServiceFixtures::storeSignedInTeacher(m_service.baseUrl());
    QObject::connect(&m_dialogs, &ModalAnswerer::boxSeen,
                     [this](const QString &title, const QString &text, const QStringList &buttons) {
                         m_dialogTexts << title + QLatin1Char('|') + text + QLatin1Char('|')
                                              + buttons.join(QLatin1Char(','));
                     });
}

ClassHarness::~ClassHarness()
{
    close();
    for (auto &student : m_students)
        student->leave();
    m_students.clear();
    rtsdk::StandInControl::waitIdle();
}

bool ClassHarness::isReady() const
{
    const QString home = qEnvironmentVariable("VELTRO_TEST_HOME");
    return m_service.port() != 0 && !home.isEmpty()
           && QDir::cleanPath(dataFolder()).startsWith(QDir::cleanPath(home) + QLatin1Char('/'));
}

QString ClassHarness::dataFolder() const
{
    return FileUtils::getAppDataDir();
}

QJsonObject ClassHarness::fixtureCourseDetail() const
{
    QJsonObject detail =
        ServiceFixtures::reply(kDetailFixture, m_service.baseUrl()).value(QLatin1String("returnResult")).toObject();
    // The signed-in teacher's media and message tokens, as the service puts
    // them in.
    const std::string channel = detail.value(QLatin1String("course_schedule_id")).toString().toStdString();
    detail.insert(QStringLiteral("dynamic_key"),
                  QString::fromStdString(rtsdk::issueMediaToken(m_mediaSecret.toStdString(), channel,
                                                                LoginManager::getUserID().toUInt())));
    detail.insert(QStringLiteral("rtm_token"),
                  QString::fromStdString(rtsdk::issueMessageToken(
                      m_mediaSecret.toStdString(), LoginManager::getUserID().toStdString() + "_rtm")));
    return detail;
}

QJsonObject ClassHarness::courseDetailWithStream(int secondsToStart, int durationSec) const
{
    QJsonObject detail = fixtureCourseDetail();
    detail.insert(QStringLiteral("stream"),
                  QJsonObject{{"course_schedule_status", secondsToStart > 0 ? 0 : 1},
                              {"duration", durationSec},
                              {"width", 1280},
                              {"height", 720},
                              {"seconds_to_start", secondsToStart},
                              {"stream", m_service.baseUrl() + QStringLiteral("/files/live/30001.m3u8")}});
    return detail;
}

QJsonObject ClassHarness::courseDetailWithStudents(int students) const
{
    QJsonObject detail = fixtureCourseDetail();
    const QJsonArray listed = detail.value(QLatin1String("participants")).toArray();
    QJsonArray participants{listed.at(0)};
    QJsonObject pattern = listed.at(1).toObject();
    for (int i = 0; i < students; ++i) {
        QJsonObject brief = pattern.value(QLatin1String("user_brief_info")).toObject();
        brief.insert(QStringLiteral("user_id"), QString::number(70001 + i));
        brief.insert(QStringLiteral("user_nick_name"), QStringLiteral("学生%1").arg(i + 1));
        pattern.insert(QStringLiteral("user_brief_info"), brief);
        pattern.insert(QStringLiteral("participant_user_id"), QString::number(80001 + i));
        participants.append(pattern);
    }
    detail.insert(QStringLiteral("participants"), participants);
    return detail;
}

QStringList ClassHarness::openNotices()
{
    QStringList notices;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *box = qobject_cast<CMessageBox *>(widget);
        if (!box || !box->isVisible() || box->isModal())
            continue;
        auto *title = box->findChild<QLabel *>(QStringLiteral("titleLabel"));
        auto *text = box->findChild<QLabel *>(QStringLiteral("textLabel"));
        notices << (title ? title->text() : QString()) + QLatin1Char('|') + (text ? text->text() : QString());
    }
    return notices;
}

TQLiveBroadCastActivity *ClassHarness::openTeaching(int type, const QSize &size)
{
    TQLiveBroadCastActivity *opened = open(type, size);
    return opened && waitForTeaching() ? opened : nullptr;
}

bool ClassHarness::waitForTeaching()
{
    const auto teaching = [this] {
        return m_window && m_window->context() && m_window->context()->teachingStarted;
    };
    if (!QTest::qWaitFor(teaching, kClassStepMs)) {
        qWarning("ClassHarness: the class did not start teaching");
        return false;
    }
    TQDrawManager *manager = m_window->drawManager();
    if (manager && !QTest::qWaitFor([manager] { return manager->queuedActionCount() == 0; }, kClassStepMs)) {
        qWarning("ClassHarness: the board kept %d actions queued", manager->queuedActionCount());
        return false;
    }
    // The assistant widens as the page measures its text unit, and the board
    // is laid out for the area it leaves once the width arrives.
    QQuickView *view = m_window->quickView();
    QQuickItem *assistant = view && view->rootObject()
                                ? view->rootObject()->findChild<QQuickItem *>(QStringLiteral("teachingAssistant"))
                                : nullptr;
    const auto assistantAtRest = [assistant] {
        const qreal width = assistant->width();
        return width == 0 || width == assistant->property("openWidth").toReal();
    };
    if (assistant && !QTest::qWaitFor(assistantAtRest, kClassStepMs)) {
        qWarning("ClassHarness: the teaching assistant kept changing its width");
        return false;
    }
    // A board fit deferred until teaching began comes on a later tick; once
    // it is done the board keeps its size, which tests measure against.
    if (!QTest::qWaitFor([this] { return !m_window->isBoardFitDeferred() || !m_window->getDrawLayout(); },
                         kClassStepMs)) {
        qWarning("ClassHarness: the board's fit stayed deferred");
        return false;
    }
    // The notices the start's replies open are among those closed below.
    if (!waitForReplies())
        return false;
    m_dialogTexts.clear();
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *box = qobject_cast<CMessageBox *>(widget);
        if (box && box->isVisible() && !box->isModal())
            box->close();
    }
    return true;
}

void ClassHarness::setCourseDetail(const QJsonObject &returnResult)
{
    m_service.setReply(ApiPaths::kGetCourseScheduleDetailForLecturer, StandInService::Reply::ok(returnResult));
}

void ClassHarness::answerParticipantLookups(const QJsonArray &participants)
{
    QHash<QString, QJsonObject> byId;
    for (const QJsonValue &entry : participants) {
        const QJsonObject record = entry.toObject();
        byId.insert(record.value(QLatin1String("user_brief_info")).toObject().value(QLatin1String("user_id")).toString(),
                    record);
    }
    m_service.setHandler(ApiPaths::kGetCourseScheduleParticipant, [byId](const StandInService::Request &request) {
        const auto found = byId.constFind(request.formValue(QStringLiteral("studentID")));
        if (found == byId.constEnd())
            return StandInService::Reply::failure(kNoSuchParticipant, QStringLiteral("该用户不是本课学员"));
        return StandInService::Reply::ok(*found);
    });
}

int ClassHarness::courseDetailRequests() const
{
    return m_service.requestsTo(ApiPaths::kGetCourseScheduleDetailForLecturer).size();
}

TQLiveBroadCastActivity *ClassHarness::open(int type, const QSize &size, bool shown)
{
    close();
    m_closedSeen = false;
    // Through the class code's own entry, as the main window opens it: a
    // class entered again goes on from its last entry.
    m_window = static_cast<TQLiveBroadCastActivity *>(LiveClassModule::instance()->openClassWindow(
        kCourseID, kCourseScheduleID, type, &m_closedWatch, [this] { m_closedSeen = true; }));
    // A harness's first class is entered for the first time in a while:
    // what another test's class of the same schedule left a moment ago is
    // long over for its touch rule.
    if (!m_openedBefore && m_window->context())
        m_window->context()->m_pContestPresses->skipAheadForTest(TQContestPresses::kTailMs);
    m_openedBefore = true;
    if (size.isValid())
        m_window->resize(size);
    if (shown) {
        m_window->show();
        if (!QTest::qWaitForWindowExposed(m_window, kClassStepMs))
            qWarning("class window not exposed");
    }
    return m_window;
}

// After the class page has gone, its images stay in Qt Quick's process-wide
// image cache for about half a minute, and the textures drawn from them wait
// for the scene graph's next clean-up; a test process ends before either
// happens. Purging the cache, then showing and closing a last window (the
// software scene graph frees its textures when its last window goes), keeps
// a closed class from showing up as leaked.
void ClassHarness::releaseQuickCaches()
{
    QQuickWindow().releaseResources();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    {
        QQuickWindow last;
        last.show();
        (void)QTest::qWaitForWindowExposed(&last);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void ClassHarness::adopt(TQLiveBroadCastActivity *window)
{
    m_window = window;
    m_closedSeen = false;
    if (window)
        QObject::connect(window, &TQLiveBroadCastActivity::closed, [this] { m_closedSeen = true; });
}

bool ClassHarness::close()
{
    if (!m_window)
        return false;
    // The teacher leaves when the class asks; the question is the harness's
    // doing, not the test's, and is not kept.
    const ModalAnswerer::Answer answer = m_dialogs.answer();
    const int seen = m_dialogTexts.size();
    m_dialogs.setAnswer(ModalAnswerer::PressFirst);
    m_window->close();
    m_dialogs.setAnswer(answer);
    m_dialogTexts = m_dialogTexts.mid(0, seen);
    // The window deletes itself from the event loop.
    if (!QTest::qWaitFor([this] { return m_window.isNull(); })) {
        delete m_window.data();
        releaseQuickCaches();
        return false;
    }
    releaseQuickCaches();
    return m_closedSeen;
}

SimStudent *ClassHarness::addStudent(qint64 uid)
{
    auto student = std::make_unique<SimStudent>(uid, kCourseScheduleID);
    if (!student->enter())
        return nullptr;
    m_students.push_back(std::move(student));
    return m_students.back().get();
}

bool ClassHarness::chooseAssistantTab(QQuickWindow *view, int value)
{
    auto *quick = qobject_cast<QQuickView *>(view);
    QQuickItem *tabs = quick && quick->rootObject()
                           ? quick->rootObject()->findChild<QQuickItem *>(QStringLiteral("assistantTabs"))
                           : nullptr;
    QQuickItem *tab = tabs ? visibleQuickItem(tabs, QStringLiteral("tab_%1").arg(value)) : nullptr;
    if (!tab)
        return false;
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, quickItemCentre(tab));
    return QTest::qWaitFor([&] { return tabs->property("focusValue").toInt() == value; }, 5000);
}

bool ClassHarness::waitForReplies()
{
    if (!QTest::qWaitFor([] { return CHttpClient::poolSize() == 0; }, kClassStepMs)) {
        qWarning("ClassHarness: %d requests stayed unanswered", CHttpClient::poolSize());
        return false;
    }
    QCoreApplication::processEvents();
    return true;
}

TestClock &ClassHarness::clock()
{
    if (!m_clock)
        m_clock = std::make_unique<TestClock>(currentTimeMillis());
    return *m_clock;
}

void ClassHarness::releaseClock()
{
    m_clock.reset();
}
