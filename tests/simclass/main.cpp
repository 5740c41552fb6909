// A simulated class: N students (default 3) on the stand-in real-time SDK log
// in, join the course's channels and media channel, answer permission
// requests, raise a hand, chat, draw when given the pen, answer a choice
// question, press in a competitive answer, push a moving test pattern and
// switch their microphone or camera when the teacher says so.
// Each behaviour can be switched off. A teacher who comes in after them is
// greeted as on entering. With --relay the SDK reaches the client of another
// process through the loopback relay. Writes one line per thing a student
// did or heard. With --chat-every and --hand-every the students keep
// talking: a chat line and a raised hand at those intervals each. With
// --blind-every the first student presses in competitive answers blind, at
// that interval, whatever the class shows.
#include "SimClassStudent.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTimer>

#include <memory>
#include <vector>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Simulated students of a live class"));
    parser.addHelpOption();
    const QCommandLineOption relay(QStringLiteral("relay"), QStringLiteral("The relay, as 127.0.0.1:port."),
                                   QStringLiteral("address"));
    const QCommandLineOption course(QStringLiteral("course"),
                                    QStringLiteral("Course id of the class (its media channel is encrypted with it)."),
                                    QStringLiteral("id"));
    const QCommandLineOption schedule(QStringLiteral("schedule"), QStringLiteral("Course schedule id of the class."),
                                      QStringLiteral("id"));
    const QCommandLineOption students(QStringLiteral("students"), QStringLiteral("How many students (default 3)."),
                                      QStringLiteral("n"), QStringLiteral("3"));
    const QCommandLineOption firstUid(QStringLiteral("first-uid"),
                                      QStringLiteral("User id of the first student (default 1001)."),
                                      QStringLiteral("uid"), QStringLiteral("1001"));
    const QCommandLineOption choices(QStringLiteral("choices"),
                                     QStringLiteral("How the students answer choice questions: right, wrong or mixed "
                                                    "(default: even user ids right, odd wrong)."),
                                     QStringLiteral("how"), QStringLiteral("mixed"));
    const QCommandLineOption choiceKey(QStringLiteral("choice-key"),
                                       QStringLiteral("The letters taken for the right answer (default A)."),
                                       QStringLiteral("letters"), QStringLiteral("A"));
    const QCommandLineOption chatEvery(QStringLiteral("chat-every"),
                                       QStringLiteral("A talking class: each student chats every this many ms "
                                                      "after his greeting (default 0: never)."),
                                       QStringLiteral("ms"), QStringLiteral("0"));
    const QCommandLineOption handEvery(QStringLiteral("hand-every"),
                                       QStringLiteral("A talking class: each student raises his hand every this many "
                                                      "ms after his greeting (default 0: never)."),
                                       QStringLiteral("ms"), QStringLiteral("0"));
    const QCommandLineOption service(QStringLiteral("service"),
                                     QStringLiteral("The service the students sign in to (each as himself, "
                                                    "with the password VELTRO_STUDENT_SECRET gives him) and fetch their "
                                                    "media tokens from, as http://127.0.0.1:port."),
                                     QStringLiteral("url"));
    parser.addOptions({ relay, course, schedule, students, firstUid, choices, choiceKey, service });
    const QCommandLineOption pressAfter(QStringLiteral("press-after"),
                                        QStringLiteral("Each student presses in a competitive answer this many ms "
                                                       "after its snapshot reached him (default: a random 0.3-2.8 s)."),
                                        QStringLiteral("ms"), QStringLiteral("-1"));
    const QCommandLineOption blindEvery(QStringLiteral("blind-every"),
                                        QStringLiteral("The first student is a modified client: he presses every this "
                                                       "many ms, contest or not, and never in answer to one (default "
                                                       "0: nobody does)."),
                                        QStringLiteral("ms"), QStringLiteral("0"));
    parser.addOptions({ chatEvery, handEvery, pressAfter, blindEvery });
    struct Switch
    {
        const char *name;
        bool SimClassBehaviour::*flag;
        const char *help;
    };
    const Switch switches[] = {
        { "no-permission", &SimClassBehaviour::answerPermission, "Do not answer permission requests." },
        { "no-hand", &SimClassBehaviour::raiseHand, "Do not raise a hand." },
        { "no-chat", &SimClassBehaviour::chat, "Send no chat message." },
        { "no-strokes", &SimClassBehaviour::drawWhenAllowed, "Do not draw when given the pen." },
        { "no-choice", &SimClassBehaviour::answerChoice, "Do not answer choice questions." },
        { "no-sign-in", &SimClassBehaviour::signIn, "Do not sign in." },
        { "no-contest", &SimClassBehaviour::pressContest, "Do not press in competitive answers." },
        { "no-media", &SimClassBehaviour::media, "Stay out of the media channel." },
        { "no-video", &SimClassBehaviour::video, "Push no video." },
    };
    for (const Switch &s : switches)
        parser.addOption(QCommandLineOption(QString::fromLatin1(s.name), QString::fromLatin1(s.help)));
    parser.process(app);

    QTextStream out(stdout);
    bool countOk = false, uidOk = false, scheduleOk = false, courseOk = false;
    const int count = parser.value(students).toInt(&countOk);
    const qint64 first = parser.value(firstUid).toLongLong(&uidOk);
    const qint64 csid = parser.value(schedule).toLongLong(&scheduleOk);
    const qint64 courseId = parser.value(course).toLongLong(&courseOk);
    if (!countOk || count < 0 || count > 100 || !uidOk || first <= 0 || !scheduleOk || csid <= 0 || !courseOk
        || courseId <= 0) {
        QTextStream(stderr) << "need --course ID, --schedule ID, 0..100 --students and a positive --first-uid"
                            << Qt::endl;
        return 2;
    }
    // The stand-in SDK's own configuration; read at its first use below.
    if (parser.isSet(relay))
        qputenv("RTSDK_RELAY", parser.value(relay).toUtf8());

    SimClassBehaviour behaviour;
    for (const Switch &s : switches)
        behaviour.*s.flag = !parser.isSet(QString::fromLatin1(s.name));
    const QString how = parser.value(choices);
    if (how == QLatin1String("right")) {
        behaviour.choices = SimClassBehaviour::Choices::Right;
    } else if (how == QLatin1String("wrong")) {
        behaviour.choices = SimClassBehaviour::Choices::Wrong;
    } else if (how != QLatin1String("mixed")) {
        QTextStream(stderr) << "--choices takes right, wrong or mixed" << Qt::endl;
        return 2;
    }
    behaviour.choiceKey = parser.value(choiceKey);
    bool chatOk = false, handOk = false;
    behaviour.chatEveryMs = parser.value(chatEvery).toInt(&chatOk);
    behaviour.handEveryMs = parser.value(handEvery).toInt(&handOk);
    if (!chatOk || !handOk || behaviour.chatEveryMs < 0 || behaviour.handEveryMs < 0) {
        QTextStream(stderr) << "--chat-every and --hand-every take a number of ms (0: never)" << Qt::endl;
        return 2;
    }
    behaviour.service = parser.value(service);
    bool pressOk = false, blindOk = false;
    behaviour.contestPressAfterMs = parser.value(pressAfter).toInt(&pressOk);
    const int blindMs = parser.value(blindEvery).toInt(&blindOk);
    if (!pressOk || !blindOk || blindMs < 0) {
        QTextStream(stderr) << "--press-after and --blind-every take a number of ms" << Qt::endl;
        return 2;
    }

    const SimClassRoll roll { first, count };
    std::vector<std::unique_ptr<SimClassStudent>> classroom;
    // Ready once every student is in the message channels; a student who
    // is not yet keeps asking.
    int entered = 0;
    const auto ready = [&] {
        for (const auto &student : classroom)
            student->startTalking();
        out << "class ready: " << count << " students in " << csid << Qt::endl;
    };
    SimClassBehaviour blind = behaviour;
    blind.pressContest = false;
    blind.blindPressEveryMs = blindMs;
    for (int i = 0; i < count; ++i) {
        const SimClassBehaviour &his = i == 0 && blindMs > 0 ? blind : behaviour;
        classroom.push_back(std::make_unique<SimClassStudent>(first + i, courseId, csid, roll, his, out));
        QObject::connect(classroom.back().get(), &SimClassStudent::entered, &app, [&] {
            if (++entered == count)
                ready();
        });
    }
    // Each enters from the event loop, so that one who waits for his tokens
    // holds no other up.
    for (const auto &student : classroom)
        QTimer::singleShot(0, student.get(), &SimClassStudent::enter);
    if (count == 0)
        ready();
    return app.exec();
}
