// Feeds arbitrary bytes to a teaching class as what its students send: one
// class is opened once (the stand-in service on 127.0.0.1, the stand-in
// real-time SDK, offscreen with the software scene graph), and each input is
// sent over the SDK's message channels by simulated students, so it takes the
// path a real channel message takes (the SDK's threads, the student inbox,
// the real-time manager, the dispatcher and its handlers). The class then
// handles what it caused, within a bound.
//
// An input is one or more messages cut at the byte 0x1E (never valid inside
// an envelope's JSON). A message's first byte chooses its sender and channel:
// byte % 6 picks one of the senders below, (byte / 6) % 2 the second channel;
// the rest is sent as the message's text. A byte 0x1F ends the text of a
// message that carries raw bytes (a picture's slice): they are the rest of
// the input, whatever they hold, and the message is the input's last.
//
// VELTRO_FUZZ_SCENE sets what runs in the class while the inputs come:
// "question" (a running multiple-choice question, the default), "signin",
// "photo" (a photo asked of the first student), "homework" (the picture
// answer) or "plain". Whatever the scene's interaction is, it is started
// again when it ended.
#include "modules/live/bean/CParticipantBean.h"
#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/bean/TQDataModelBean.h"
#include "modules/live/broadcast/TQBroadCastMethodService.h"
#include "modules/live/broadcast/TQLiveBroadCastActivity.h"
#include "modules/live/broadcast/TQLiveBroadCastContext.h"
#include "modules/live/broadcast/tempView.h"
#include "modules/live/communications/TQRealTimeManager.h"
#include "modules/live/draws/TQStudentWritingManager.h"
#include "modules/live/exercises/choicequestion/TQMultiChoiceQuestionDialog.h"
#include "modules/live/exercises/signin/TQSignInCreateDialog.h"
#include "modules/live/exercises/signin/TQSignInRunningDialog.h"
#include "rtsdk/StandInControl.h"

#include "ClassHarness.h"
#include "TQRealTimeManagerProbe.h"
#include "SimStudent.h"
#include "StudentPhotoSteps.h"
#include "VisibleQuickItem.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QNetworkProxy>
#include <QPointer>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWidget>
#include <QTest>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Three of the course's students, its bystander, its supervisor and someone
// the course does not know.
constexpr qint64 kSenders[] = {20001, 20002, 20003, 30001, 40001, 50001};
constexpr int kSenderCount = int(sizeof(kSenders) / sizeof(kSenders[0]));
constexpr char kSeparator = '\x1e';
constexpr char kRawMark = '\x1f';
// What one input may cost the class's GUI thread before the next comes.
constexpr int kHandlingMs = 3000;
constexpr int kStepMs = 20000;

enum class Scene { Plain, Question, SignIn, Photo, Homework };

struct Class
{
    ClassHarness *harness = nullptr;
    TQLiveBroadCastActivity *window = nullptr;
    std::vector<SimStudent *> students;
    Scene scene = Scene::Question;
};

Class *g_class = nullptr;

void dropMessage(QtMsgType, const QMessageLogContext &, const QString &) {}

[[noreturn]] void giveUp(const char *why)
{
    std::fprintf(stderr, "fuzz_class: %s\n", why);
    std::_Exit(1);
}

Scene sceneFromEnvironment()
{
    const QByteArray name = qgetenv("VELTRO_FUZZ_SCENE");
    if (name.isEmpty() || name == "question")
        return Scene::Question;
    if (name == "signin")
        return Scene::SignIn;
    if (name == "photo")
        return Scene::Photo;
    if (name == "homework")
        return Scene::Homework;
    if (name == "plain")
        return Scene::Plain;
    giveUp("VELTRO_FUZZ_SCENE is none of question, signin, photo, homework, plain");
}

bool clickPanel(QWidget *dialog, const char *name)
{
    auto *view = dialog ? dialog->findChild<QQuickWidget *>() : nullptr;
    QQuickItem *item = view ? visibleQuickItem(view->rootObject(), QString::fromUtf8(name)) : nullptr;
    if (!item)
        return false;
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, quickItemCentre(item));
    return true;
}

// The scene's interaction, started the way the teacher starts it; true when
// it runs.
bool startScene()
{
    TQLiveBroadCastActivity *window = g_class->window;
    TQLiveBroadCastContext *context = window->context();
    switch (g_class->scene) {
    case Scene::Plain:
        return true;
    case Scene::Question: {
        if (context->m_pRunningMultiChoice)
            return true;
        if (!clickShown(window->quickView(), QStringLiteral("multiChoiceQuestionItem"), kStepMs))
            return false;
        QPointer<TQMultiChoiceQuestionDialog> setting = context->m_pMultiChoiceQuestionDialog;
        if (!setting || !QTest::qWaitFor([&] { return setting && setting->isVisible(); }, kStepMs))
            return false;
        if (!clickPanel(setting, "answer_A") || !clickPanel(setting, "answer_C") || !clickPanel(setting, "okButton"))
            return false;
        return QTest::qWaitFor([context] { return context->m_pRunningMultiChoice != nullptr; }, kStepMs);
    }
    case Scene::SignIn: {
        QPointer<TQSignInRunningDialog> running = context->m_pRunningSignIn;
        if (running && running->remainingSeconds() > 0)
            return true;
        if (running) {
            // Ended: closed as the teacher closes it, then started again.
            if (!QTest::qWaitFor([&] { return !running || clickPanel(running, "bottomButton"); }, kStepMs)
                || !QTest::qWaitFor([&] { return running.isNull(); }, kStepMs))
                return false;
        }
        if (!clickShown(window->quickView(), QStringLiteral("signInItem"), kStepMs))
            return false;
        QPointer<TQSignInCreateDialog> create = context->m_pSignInCreateDialog;
        if (!create || !clickPanel(create, "duration_60") || !clickPanel(create, "startButton"))
            return false;
        return QTest::qWaitFor([context] { return context->m_pRunningSignIn != nullptr; }, kStepMs);
    }
    case Scene::Photo:
        return context->m_pRunningTakePicture || askForPhoto(window, int(kSenders[0]), kStepMs);
    case Scene::Homework:
        return context->m_pRunningOnsiteHomework
               || (clickShown(window->quickView(), QStringLiteral("pictureAnswerItem"), kStepMs)
                   && QTest::qWaitFor([context] { return context->m_pRunningOnsiteHomework != nullptr; }, kStepMs));
    }
    return false;
}

// Messages the class received and has not handled yet.
int waitingMessages()
{
    const TQLiveBroadCastContext *context = g_class->window->context();
    const TQRealTimeManager *manager = context ? context->m_pRealTimeManager : nullptr;
    return manager ? TQRealTimeManagerProbe::studentMessagesWaiting(*manager) : 0;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qInstallMessageHandler(dropMessage);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
    static int appArgc = 1;
    static char *appArgv[] = {(*argc > 0 ? (*argv)[0] : const_cast<char *>("fuzz_class")), nullptr};
    new QApplication(appArgc, appArgv);
    // Inputs name any address: nothing may leave this machine. Every request
    // goes to a proxy nobody listens at; Qt sends loopback addresses (the
    // stand-in service's) past it.
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), 9));

    g_class = new Class;
    g_class->scene = sceneFromEnvironment();
    TQDataModelBean::m_pOngoingCourse = nullptr;
    g_class->harness = new ClassHarness;
    if (!g_class->harness->isReady())
        giveUp("the stand-in service did not start, or VELTRO_TEST_HOME does not hold the data folder");
    g_class->window = g_class->harness->openTeaching();
    if (!g_class->window)
        giveUp("the class did not start teaching");
    for (qint64 uid : kSenders) {
        SimStudent *student = g_class->harness->addStudent(uid);
        if (!student)
            giveUp("a simulated student could not enter");
        g_class->students.push_back(student);
    }
    if (!startScene())
        giveUp("the scene's interaction did not start");
    // The first student holds the pen, so that his writing reaches the board
    // (given once the scene runs: with a student at the pen first, the
    // picture answer did not start).
    CourseDetailBean *course = TQDataModelBean::m_pOngoingCourse;
    CParticipantBean *writer = course ? course->getParticipant(kSenders[0]) : nullptr;
    if (!writer)
        giveUp("the first student is no participant");
    writer->mPickedForTalk = 1;
    TQBroadCastMethodService(g_class->window, g_class->window->context()).assignWritingRight(int(kSenders[0]));
    if (!QTest::qWaitFor(
            [] { return g_class->window->context()->m_pStudentWritingManager->buffer(int(kSenders[0])) != nullptr; },
            kStepMs))
        giveUp("the first student did not get the pen");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (!startScene())
        giveUp("the scene's interaction did not start again");
    // Each input starts from the same footing: a time stamp far ahead in one
    // input would otherwise make every later message of that sender "old",
    // and move his clock so far that every later answer came "before" the
    // question.
    if (CourseDetailBean *course = TQDataModelBean::m_pOngoingCourse) {
        for (qint64 uid : kSenders) {
            if (CParticipantBean *participant = course->getParticipant(uid))
                participant->restartClock();
        }
    }

    const char *at = reinterpret_cast<const char *>(data);
    const char *end = at + size;
    while (at < end) {
        const char *cut = std::find_if(at, end, [](char c) { return c == kSeparator || c == kRawMark; });
        const bool withRaw = cut != end && *cut == kRawMark;
        if (cut > at) {
            const auto selector = static_cast<unsigned char>(*at);
            SimStudent *student = g_class->students[selector % kSenderCount];
            const bool main = (selector / kSenderCount) % 2 == 0;
            student->sendText(QByteArray(at + 1, int(cut - at - 1)), main,
                              withRaw ? QByteArray(cut + 1, int(end - cut - 1)) : QByteArray());
        }
        at = withRaw || cut == end ? end : cut + 1;
    }

    // Delivered by the SDK's threads into the class's inbox, then handled on
    // this (the GUI) thread with whatever it starts (timers, replies, drawing).
    rtsdk::StandInControl::waitIdle();
    QElapsedTimer handling;
    handling.start();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    } while (waitingMessages() > 0 && handling.elapsed() < kHandlingMs);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    for (SimStudent *student : g_class->students)
        student->forgetReceived();
    return 0;
}
