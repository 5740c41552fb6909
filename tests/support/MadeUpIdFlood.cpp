/*
 * Runs a loop on a worker thread that sends one chat record under each id of a range through a
 * single SimStudent, and installs the look-up handler that refuses the ids outside a given table.
 * The owner's start() and stop() share an atomic flag with that loop, and atomic counters let the
 * owner read the progress while it runs.
 */
#include "MadeUpIdFlood.h"

#include "ClassHarness.h"
#include "SimStudent.h"

#include "actions/message/TQPublicMessageAction.h"
#include "platform/http/ApiPaths.h"

#include <memory>
#include <string>

MadeUpIdFlood::MadeUpIdFlood(qint64 first, int count, qint64 courseScheduleId, qint64 teacherId, bool joinChannel)
    : m_first(first)
    , m_count(count)
    , m_courseScheduleId(courseScheduleId)
    , m_teacherId(teacherId)
    , m_joinChannel(joinChannel)
{
}

MadeUpIdFlood::~MadeUpIdFlood()
{
    stop();
}

void MadeUpIdFlood::start()
{
    // A running flood is left as it is. After stop() the thread is joined and no longer joinable,
    // so start() works again, and the counters go on from where they were.
    if (m_thread.joinable())
        return;
    m_stop = false;
    m_thread = std::thread([this] { run(); });
}

void MadeUpIdFlood::stop()
{
    m_stop = true;
    // The loop looks at the flag between ids, so the join may wait for a send under way and for
    // the final leave().
    if (m_thread.joinable())
        m_thread.join();
}

QString MadeUpIdFlood::chatRecord(qint64 userId, const QString &body)
{
    std::unique_ptr<TQPublicMessageAction> chat(
        TQPublicMessageAction::publicMessageFromText(body.toStdString(), int(userId), ""));
    std::string text;
    chat->toString(text);
    chat->deleteMessages();
    return QString::fromStdString(text);
}

void MadeUpIdFlood::run()
{
    constexpr int kPublicEnvelope = 5;
    SimStudent rotor(m_first, m_courseScheduleId);
    while (!m_stop) {
        for (int i = 0; i < m_count && !m_stop; ++i) {
            const qint64 id = m_first + i;
            const QString login = QStringLiteral("%1_rtm").arg(id);
            const QStringList chat{chatRecord(id, QStringLiteral("编造%1").arg(i))};
            if (m_joinChannel)
                rotor.enterAsLogin(login, chat, kPublicEnvelope);
            else
                rotor.sendAsLogin(login, m_teacherId, chat, kPublicEnvelope);
            ++m_sent;
        }
        // A round cut short by stop() does not count.
        if (!m_stop)
            ++m_rounds;
    }
    rotor.leave();
}

void MadeUpIdFlood::answerLookups(StandInService &service, const QHash<QString, QJsonObject> &known,
                                  int refuseMinMs, int refuseMaxMs)
{
    service.setHandler(ApiPaths::kGetCourseScheduleParticipant,
                       [known, refuseMinMs, refuseMaxMs](const StandInService::Request &request) {
                           const QString id = request.formValue(QStringLiteral("studentID"));
                           const auto found = known.constFind(id);
                           if (found != known.constEnd())
                               return StandInService::Reply::ok(*found);
                           StandInService::Reply refusal = StandInService::Reply::failure(
                               ClassHarness::kNoSuchParticipant, QStringLiteral("该用户不是本课学员"));
                           // The same id gets the same delay each time. With limits of 100 and 300
                           // ms the spread is 201, so id 1000 gives 1000 % 201 = 196 and waits 296
                           // ms.
                           const int spread = refuseMaxMs - refuseMinMs + 1;
                           refusal.delayMs = refuseMinMs + int(id.toLongLong() % spread);
                           return refusal;
                       });
}
