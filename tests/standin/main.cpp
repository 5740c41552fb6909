// The local stand-in service as a program: answers the client's requests from
// the fixture folder so that the client can be tried without the real service.
// The course keeps the materials the teacher adds while it runs; with
// --media it also carries what every media player needs (a PPT animation, a
// video material, an audio material), served from that folder of generated
// media. With RTSDK_MEDIA_SECRET in its environment, every course detail
// carries the asking user's token for the media channel, given to the user
// whose sign-in the request's token is; with VELTRO_STUDENT_SECRET, the
// students sign in with their phones and the passwords of their own it gives.
// With --students N the course lists the N students from --first-uid (the
// simulated class) as its own. The course detail is read for each request.
#include "RunCourse.h"
#include "StandInService.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Local stand-in of the tutoring service"));
    parser.addHelpOption();
    QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port on 127.0.0.1 (0: any free port)."),
                                  QStringLiteral("port"), QStringLiteral("0"));
    QCommandLineOption fixtureOption(QStringLiteral("fixtures"), QStringLiteral("Fixture folder."),
                                     QStringLiteral("dir"), StandInService::defaultFixtureRoot());
    QCommandLineOption mediaOption(QStringLiteral("media"),
                                   QStringLiteral("Folder of generated media for the course's players."),
                                   QStringLiteral("dir"));
    QCommandLineOption studentsOption(QStringLiteral("students"),
                                      QStringLiteral("How many students of the simulated class the course lists."),
                                      QStringLiteral("n"), QStringLiteral("0"));
    QCommandLineOption firstUidOption(QStringLiteral("first-uid"),
                                      QStringLiteral("User id of the simulated class's first student."),
                                      QStringLiteral("uid"), QStringLiteral("20001"));
    parser.addOption(studentsOption);
    parser.addOption(firstUidOption);
    parser.addOption(portOption);
    parser.addOption(fixtureOption);
    parser.addOption(mediaOption);
    parser.process(app);
    bool studentsOk = false, firstOk = false;
    const int students = parser.value(studentsOption).toInt(&studentsOk);
    const qint64 firstUid = parser.value(firstUidOption).toLongLong(&firstOk);
    if (!studentsOk || students < 0 || students > 100 || !firstOk || firstUid <= 0) {
        QTextStream(stderr) << "--students takes 0..100 and --first-uid a positive user id" << Qt::endl;
        return 2;
    }

    StandInService service;
    service.setFixtureRoot(parser.value(fixtureOption));
    // Every upload (board pictures, moments, photos, head pictures,
    // recordings, log packs) is served back from an address of its own.
    service.keepClientUploads();
    // The secret it shares with the media channel (the relay): course
    // details then carry each user's media token.
    service.setMediaTokenSecret(qgetenv("RTSDK_MEDIA_SECRET"));
    // Tokens that last one entry, counted where the relay checks them.
    service.issueTokensPerEntry(qEnvironmentVariable("RTSDK_TOKEN_ENTRIES"));
    service.setStudentSecret(qEnvironmentVariable(StandInService::kStudentSecretVariable));
    QTextStream out(stdout);
    if (!service.listen(quint16(parser.value(portOption).toUInt()))) {
        QTextStream(stderr) << "cannot listen on port " << parser.value(portOption) << Qt::endl;
        return 1;
    }
    // The addresses in the course need the port: after listening.
    RunCourse course(service, parser.value(fixtureOption));
    course.enrol(firstUid, students);
    if (course.isValid()) {
        QTextStream err(stderr);
        if (parser.isSet(mediaOption) && !course.addPlayerMedia(parser.value(mediaOption), err))
            return 1;
        course.serve();
    }
    QObject::connect(&service, &StandInService::requestReceived, &app,
                     [&out](const QString &path) { out << "request " << path << Qt::endl; });
    out << "listening on " << service.baseUrl() << Qt::endl;
    return app.exec();
}
