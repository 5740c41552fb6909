// The local stand-in service as a program: answers the client's requests from
// the fixture folder so that the client can be tried without the real service.
// With --media, the course of the fixture's first schedule also carries what
// every media player needs (a PPT animation, a video material, an audio
// material), served from that folder of generated media.
#include "PlayerMaterials.h"
#include "StandInService.h"

#include "platform/http/ApiPaths.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

namespace {

const char *const kCourseDetail = "biz_mv/edu/v3/courses/getCourseScheduleDetailForLecturer";

// Serves the generated media of `dir` under /files/run/ and adds the player
// materials to the fixture's course detail. False when a file is missing.
bool serveCourseMedia(StandInService &service, const QString &fixtures, const QString &dir, QTextStream &err)
{
    using Reply = StandInService::Reply;
    const struct
    {
        const char *name;
        const char *type;
    } files[] = { { "animation.mp4", "video/mp4" }, { "clip1.mp4", "video/mp4" }, { "clip2.mp4", "video/mp4" },
                  { "listening.wav", "audio/wav" } };
    for (const auto &f : files) {
        QFile file(QDir(dir).filePath(QLatin1String(f.name)));
        if (!file.open(QIODevice::ReadOnly)) {
            err << "no " << file.fileName() << Qt::endl;
            return false;
        }
        service.setReply(QStringLiteral("/files/run/") + QLatin1String(f.name), Reply::raw(file.readAll(), 200, f.type));
    }
    service.setReply(QStringLiteral("/files/run/card.csv"),
                     Reply::raw(PlayerMaterials::cardIndexText(QStringLiteral("/files/run/clip1.mp4"),
                                                               QStringLiteral("/files/run/clip2.mp4"), 3)));

    QFile detail(QDir(fixtures).filePath(QLatin1String(kCourseDetail) + QStringLiteral(".json")));
    if (!detail.open(QIODevice::ReadOnly)) {
        err << "no course detail in " << fixtures << Qt::endl;
        return false;
    }
    QJsonObject reply =
        QJsonDocument::fromJson(StandInService::expandFixture(detail.readAll(), service.baseUrl())).object();
    QJsonObject result = reply.value(QStringLiteral("returnResult")).toObject();
    QJsonArray materials = result.value(QStringLiteral("course_materials")).toArray();
    PlayerMaterials players;
    players.animation = service.baseUrl() + QStringLiteral("/files/run/animation.mp4");
    players.cardIndex = service.baseUrl() + QStringLiteral("/files/run/card.csv");
    players.cardCover = service.baseUrl() + QStringLiteral("/files/course/page3.png");
    players.audio = service.baseUrl() + QStringLiteral("/files/run/listening.wav");
    players.addTo(materials);
    result.insert(QStringLiteral("course_materials"), materials);
    reply.insert(QStringLiteral("returnResult"), result);
    service.setReply(QLatin1Char('/') + QLatin1String(kCourseDetail), Reply::json(reply));
    return true;
}

} // namespace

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
    parser.addOption(portOption);
    parser.addOption(fixtureOption);
    parser.addOption(mediaOption);
    parser.process(app);

    StandInService service;
    service.setFixtureRoot(parser.value(fixtureOption));
    // Every upload (board pictures, moments, photos, head pictures,
    // recordings, log packs) is served back from an address of its own.
    service.keepClientUploads();
    QTextStream out(stdout);
    if (!service.listen(quint16(parser.value(portOption).toUInt()))) {
        QTextStream(stderr) << "cannot listen on port " << parser.value(portOption) << Qt::endl;
        return 1;
    }
    // The addresses in the course need the port: after listening.
    if (parser.isSet(mediaOption)) {
        QTextStream err(stderr);
        if (!serveCourseMedia(service, parser.value(fixtureOption), parser.value(mediaOption), err))
            return 1;
    }
    QObject::connect(&service, &StandInService::requestReceived, &app,
                     [&out](const QString &path) { out << "request " << path << Qt::endl; });
    out << "listening on " << service.baseUrl() << Qt::endl;
    return app.exec();
}
