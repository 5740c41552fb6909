// How long a student of the course whom the teacher's list does not hold
// waits to be seen when he joins late while a modified client cycles 1,600
// made-up ids through the class (tests/support/MadeUpIdFlood), each only
// sending or each logging in to the class's channel, and the service
// refuses each of them after 200 ms, 1 s or 2 s. A teaching class of
// the class harness against the stand-in service on 127.0.0.1; the student
// joins once the ids have gone round once and raises his hand; his client
// then reports his device every second, each report a chance to be heard.
// Timed from when he starts to join: until the service is asked who he is,
// and until the teacher sees him online with his hand up. A wait of a
// minute means he was not seen within it.
//
//   bench_latelookup [runs]   (default 3 for each refusal time)
#include "BenchFigure.h"
#include "BenchHome.h"

#include "ClassHarness.h"
#include "MadeUpIdFlood.h"
#include "SimStudent.h"

#include "modules/live/bean/CParticipantBean.h"
#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/bean/TQDataModelBean.h"
#include "modules/live/broadcast/TQLiveBroadCastActivity.h"
#include "modules/login/LoginManager.h"
#include "platform/http/ApiPaths.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QtTest>

#include <cstdio>
#include <optional>
#include <vector>

namespace {

constexpr qint64 kLate = 29301;
constexpr qint64 kMadeUp = 58001;
constexpr int kIds = 1600;
constexpr int kGiveUpMs = 60000;

struct Wait
{
    double askedMs = kGiveUpMs;
    double seenMs = kGiveUpMs;
};

QJsonObject lateRecord()
{
    return QJsonObject{{"participant_user_id", QStringLiteral("p%1").arg(kLate)},
                       {"bystander", "0"},
                       {"remark_name", QStringLiteral("晚到")},
                       {"user_brief_info",
                        QJsonObject{{"user_id", QString::number(kLate)}, {"user_nick_name", QStringLiteral("晚到")}}}};
}

std::optional<Wait> joinOnce(int refuseMs, bool joinChannel)
{
    delete TQDataModelBean::m_pOngoingCourse;
    TQDataModelBean::m_pOngoingCourse = nullptr;
    ClassHarness harness;
    if (!harness.isReady() || !harness.openTeaching()) {
        std::fprintf(stderr, "no teaching class\n");
        return std::nullopt;
    }
    TQLiveBroadCastActivity *window = harness.window();
    StandInService &service = harness.service();
    const QString path = ApiPaths::kGetCourseScheduleParticipant;
    MadeUpIdFlood::answerLookups(service, {{QString::number(kLate), lateRecord()}}, refuseMs, refuseMs);
    MadeUpIdFlood flood(kMadeUp, kIds, ClassHarness::kCourseScheduleID, LoginManager::getUserID().toLongLong(),
                        joinChannel);
    flood.start();
    const int ids = bench::scaled(kIds, 200);
    if (!QTest::qWaitFor([&] { return flood.sent() >= ids; }, 10 * kGiveUpMs)) {
        std::fprintf(stderr, "the made-up ids did not go round\n");
        return std::nullopt;
    }

    QElapsedTimer clock;
    clock.start();
    SimStudent *late = harness.addStudent(kLate);
    if (!late) {
        std::fprintf(stderr, "the late student could not join\n");
        return std::nullopt;
    }
    late->sendEnvelope(QStringLiteral("[-1,110,%1]").arg(kLate), 3);
    // His client reports his device every second, as a chance to be heard.
    QTimer reports;
    QObject::connect(&reports, &QTimer::timeout, [late] {
        late->sendEnvelope(QStringLiteral("[-1,157,1,1,1,0,100,300,310,55,0,0,0,0]"), 1);
    });
    reports.start(1000);
    Wait wait;
    const auto asked = [&] {
        for (const StandInService::Request &request : service.requestsTo(path))
            if (request.formValue(QStringLiteral("studentID")) == QString::number(kLate))
                return true;
        return false;
    };
    const auto seen = [&] {
        const CourseDetailBean *course = TQDataModelBean::m_pOngoingCourse;
        const CParticipantBean *p = course ? course->getParticipant(kLate) : nullptr;
        return p && p->bystander == "0" && p->handRaiseNum >= 1
               && window->requestCourseScheduleParticipant(kLate).value("isOnline").toBool();
    };
    // Not seen within the minute: his waits stay at the minute.
    static_cast<void>(QTest::qWaitFor(
        [&] {
            if (wait.askedMs >= kGiveUpMs && asked())
                wait.askedMs = clock.nsecsElapsed() / 1e6;
            if (seen()) {
                wait.seenMs = clock.nsecsElapsed() / 1e6;
                return true;
            }
            return false;
        },
        kGiveUpMs));
    flood.stop();
    late->leave();
    harness.close();
    return wait;
}

} // namespace

int main(int argc, char *argv[])
{
    // The harness works only inside the program's own home.
    qputenv("VELTRO_TEST_HOME", BenchHome::path());
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : bench::scaled(3, 1);
    std::printf("bench_latelookup: a late student's wait while %d made-up ids cycle, from his join (ms)\n", kIds);
    for (const bool joinChannel : {false, true}) {
        for (const int refuseMs : {200, 1000, 2000}) {
            std::vector<double> asked;
            std::vector<double> seen;
            for (int i = 0; i < runs; ++i) {
                const std::optional<Wait> wait = joinOnce(refuseMs, joinChannel);
                if (!wait)
                    return 1;
                asked.push_back(wait->askedMs);
                seen.push_back(wait->seenMs);
            }
            std::printf("%s, refusals after %4d ms: his look-up asked after %s, online with his hand after %s\n",
                        joinChannel ? "forged channel logins" : "ids that only send", refuseMs,
                        BenchFigure::of(asked).text().c_str(), BenchFigure::of(seen).text().c_str());
        }
    }
    return 0;
}
