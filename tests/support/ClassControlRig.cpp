#include "ClassControlRig.h"

#include "modules/live/bean/CParticipantBean.h"
#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/broadcast/TQBroadCastMethodService.h"
#include "modules/live/broadcast/TQLiveBroadCastActivity.h"
#include "modules/live/broadcast/TQLiveBroadCastContext.h"
#include "modules/live/communications/TQRealTimeManager.h"
#include "modules/login/LoginManager.h"

#include "rtsdk/StandInControl.h"

#include <QCoreApplication>
#include <QEvent>
#include <QJsonObject>

ClassControlRig::ClassControlRig(CourseDetailBean &course, long teacherId, long scheduleId, qint64 startMillis)
    : m_course(course)
    , m_teacherId(teacherId)
    , m_scheduleId(scheduleId)
    , m_startMillis(startMillis)
{
}

ClassControlRig::~ClassControlRig()
{
    // The service was given raw pointers to the window and the context, so it goes before both;
    // the context outlasts the students' leaving.
    m_service.reset();
    m_window.reset();
    for (auto &s : m_students)
        s.second->leave();
    m_students.clear();
    m_context.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    rtsdk::StandInControl::reset();
    m_clock.reset();
}

bool ClassControlRig::open()
{
    LoginManager::saveLoginInfo(QJsonObject{
        {"tokenStatus", QJsonObject{{"token", "t"}}},
        {"accountDetails", QJsonObject{{"user_id", QString::number(m_teacherId)}, {"user_nick_name", "T"}}}});
    rtsdk::StandInControl::reset();
    m_context = std::make_unique<TQLiveBroadCastContext>();
    m_context->m_pRealTimeManager->setDelegate(&m_delegate);
    m_context->m_pRealTimeManager->init(0, 1, 4);
    m_context->m_pRealTimeManager->loadDataChannel();
    // Window, service and clock are made only once this has succeeded; after a false return they
    // stay null.
    if (!SimStudent::waitUntil([&] { return m_delegate.count("dataNetworkConnected") == 1; }))
        return false;

    m_window = std::make_unique<TQLiveBroadCastActivity>(3001, int(m_scheduleId));
    m_service = std::make_unique<TQBroadCastMethodService>(m_window.get(), m_context.get());
    m_clock = std::make_unique<TestClock>(m_startMillis);
    return true;
}

bool ClassControlRig::addStudents(int count)
{
    // Ids start at 1 on each call, so a second call would replace the students of the first.
    for (int id = 1; id <= count; ++id) {
        auto sim = std::make_unique<SimStudent>(id, m_scheduleId);
        if (!sim->enter())
            return false;
        m_students[id] = std::move(sim);
        auto *p = new CParticipantBean;
        p->mUserId = id;
        p->userBriefInfo.userId = std::to_string(id);
        p->bystander = "0";
        p->mClassJoinedInData = true;
        m_course.participants << p;
        m_course.addUserToHashMap(p);
    }
    return SimStudent::waitUntil([&] { return m_delegate.calls.filter("online").size() >= count; });
}

void ClassControlRig::pump(int ms, const std::function<void(qint64)> &each)
{
    // Whole steps only: 250 ms makes three, and on a fresh clock `each` then gets 100, 200 and
    // 300.
    for (int t = 0; t < ms; t += 100) {
        m_clock->advance(100);
        m_context->m_pRealTimeManager->sendPendingControlActions();
        m_context->m_pRealTimeManager->sendPendingPrivateMessages();
        if (each)
            each(m_clock->now() - m_startMillis);
    }
}

QStringList ClassControlRig::controlTexts(const SimStudent &student)
{
    QStringList texts;
    for (const SimStudent::Envelope &e : student.envelopes())
        if (e.tqType == 3)
            texts << QStringLiteral("%1>%2").arg(e.tqMsg).arg(e.tqRec);
    return texts;
}
