// Walks a newcomer's first start on the real main window against the
// stand-in service and saves a picture of each page on the way: sign-in,
// organisation choice, course list, menu, settings, the upgrade box, the
// upgrade page and the about page. Then the first course of the day opens
// as a live class, with the relay and the simulated students running as
// child processes (as scripts/run starts them), and the class walk's steps
// (classWalkSteps(), one file per area) drive it from its own controls.
//
//   VeltroScreens <output folder>
//
// Meant for a virtual X screen (scripts/screens) with a throwaway data folder.
#include "ChildProgram.h"
#include "ClassWalk.h"
#include "MainWindowProbe.h"
#include "ModalAnswerer.h"
#include "ScreensWalk.h"
#include "ServiceFixtures.h"
#include "StandInService.h"
#include "TestPictures.h"

#include "QmlTypes.h"

#include "common/remoteconfig/UpgradeInfo.h"
#include "modules/live/broadcast/TQLiveBroadCastActivity.h"
#include "modules/live/broadcast/TQLiveBroadCastContext.h"
#include "modules/live/broadcast/tempView.h"
#include "modules/main/mainWindow.h"
#include "platform/http/ApiPaths.h"
#include "utils/storage/GlobalConfig.h"
#include "utils/text/TextMetrics.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QStandardPaths>
#include <QPointer>
#include <QPushButton>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <functional>

using namespace MainWindowProbe;
using namespace ScreensWalk;

namespace {

void savePage(mainWindow *window, const QString &name)
{
    // Let switches, focus bars and pictures settle first.
    QTest::qWait(400);
    save(grab(window), name);
}

UpgradeInfo optionalUpgrade(const QString &baseUrl)
{
    const QJsonObject json{{"currentVersion", "5.11.0"},
                           {"upgradeCode", 5110},
                           {"upgradeVersion", "5.0.0"},
                           {"upgradeContent", QJsonObject{{"apkUrl", baseUrl + "/files/upgrade/setup.run"},
                                                          {"content", "课堂更流畅\n修复了若干问题"},
                                                          {"packageSize", "58.6MB"},
                                                          {"title", "发现新版本"}}}};
    return UpgradeInfo(json);
}

// The card nearest the top of the course list: today's first course.
QQuickItem *firstEnterButton(QQuickItem *under, QQuickItem *best = nullptr)
{
    for (QQuickItem *child : under->childItems()) {
        if (child->objectName() == QLatin1String("enterButton") && child->isVisible()
            && (!best || child->mapToScene(QPointF()).y() < best->mapToScene(QPointF()).y()))
            best = child;
        best = firstEnterButton(child, best);
    }
    return best;
}

// The relay, and the SDK's own configuration file naming it in the data
// folder, before anything here uses the SDK.
bool startRelay(ChildProgram &relay)
{
    relay.start({ QStringLiteral("--port"), QStringLiteral("0") });
    if (!relay.waitForLine(QStringLiteral("listening on 127.0.0.1:"))) {
        std::fprintf(stderr, "the relay did not start\n%s\n", qPrintable(relay.dump()));
        return false;
    }
    const QString address = relay.firstLine(QStringLiteral("listening on")).section(QLatin1Char(' '), -1);
    QFile conf(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
               + QStringLiteral("/rtsdk-relay.conf"));
    if (!conf.open(QIODevice::WriteOnly) || conf.write(address.toUtf8() + '\n') <= 0)
        return false;
    return true;
}

// Opens the first course of the day from the course list as a teacher does
// and runs the class walk's steps on it once it teaches.
void walkLiveClass(mainWindow *window, ChildProgram &relay, ChildProgram &students)
{
    // Boxes of the class start (notices, the speaking mode) are dismissed.
    ModalAnswerer boxes(ModalAnswerer::PressSecond, 300);
    if (!click(window, firstEnterButton(window->quickView()->rootObject()))) {
        fail(QStringLiteral("no course to enter"));
        return;
    }
    ClassWalk walk;
    walk.live = window->liveWindow();
    walk.relay = &relay;
    walk.relayAddress = relay.firstLine(QStringLiteral("listening on")).section(QLatin1Char(' '), -1);
    walk.students = &students;
    walk.boxes = &boxes;
    if (!walk.live || walk.live->courseScheduleID() != ClassWalk::kSchedule) {
        fail(QStringLiteral("the first card did not open class %1").arg(ClassWalk::kSchedule));
        return;
    }
    walk.live->resize(1600, 900);
    if (waitFor([&] { return walk.live && walk.live->context() && walk.live->context()->teachingStarted; },
                "teaching", 30000)) {
        for (const ClassWalkStep &step : classWalkSteps()) {
            if (!walk.live) {
                fail(QStringLiteral("the class closed before %1").arg(QString::fromUtf8(step.name)));
                break;
            }
            std::printf("class walk: %s\n", step.name);
            std::fflush(stdout);
            step.run(walk);
        }
    }
    // "确定退出教室?" is answered "退出".
    boxes.setAnswer(ModalAnswerer::PressFirst);
    if (walk.live)
        walk.live->close();
    waitFor([&] { return walk.live.isNull(); }, "the class to close");
}

// Enters the same course again: the class asks whether to keep its board,
// is answered "保留板书", and comes back with the board as it was left.
void reenterLiveClass(mainWindow *window)
{
    ModalAnswerer boxes(ModalAnswerer::PressFirst, 300);
    QStringList asked;
    QObject::connect(&boxes, &ModalAnswerer::boxSeen,
                     [&asked](const QString &, const QString &text, const QStringList &) { asked << text; });
    if (!waitFor([&] { return window->isVisible() && firstEnterButton(window->quickView()->rootObject()); },
                 "the course list after the class"))
        return;
    click(window, firstEnterButton(window->quickView()->rootObject()));
    QPointer<TQLiveBroadCastActivity> live = window->liveWindow();
    if (!live) {
        fail(QStringLiteral("the course did not open again"));
        return;
    }
    live->resize(1600, 900);
    waitFor([&] { return asked.contains(QStringLiteral("保存这节课之前的板书？")); }, "the keep-board question");
    if (waitFor([&] { return live && live->context() && live->context()->teachingStarted; }, "teaching again", 30000)) {
        QTest::qWait(1500);
        save(grabQuickView(live->quickView()), QStringLiteral("class_reentered"));
    }
    if (live)
        live->close();
    waitFor([&] { return live.isNull(); }, "the class to close again");
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: VeltroScreens <output folder>\n");
        return 2;
    }
    setOutputFolder(QString::fromLocal8Bit(argv[1]));
    installFontSubstitutions();
    registerClassQmlTypes();

    StandInService service;
    if (!service.listen()) {
        std::fprintf(stderr, "the stand-in service did not start\n");
        return 1;
    }
    ServiceFixtures::pointClientAt(service.baseUrl());
    // Every upload is served back from an address of its own, as in
    // scripts/run: a marked or turned picture pasted by its address is that
    // picture.
    service.keepClientUploads();
    serveWalkMedia(service);
    // No camera on a virtual screen: the teacher's tile shows generated
    // pictures, as scripts/run sets it up.
    GlobalConfig config;
    config.setValue(QStringLiteral("force_camera"), QStringLiteral("1"));
    config.setValue(QStringLiteral("camera_input_format"), QStringLiteral("lavfi"));
    config.setValue(QStringLiteral("camera_input_device"), QStringLiteral("testsrc2=size=640x480:rate=30"));
    ChildProgram relay(QStringLiteral(VELTRO_RELAY_BINARY));
    if (!startRelay(relay))
        return 1;
    // The students wait in the class for the teacher, as in scripts/run.
    ChildProgram students(QStringLiteral(VELTRO_SIMCLASS_BINARY));
    students.start({ QStringLiteral("--relay"), relay.firstLine(QStringLiteral("listening on")).section(' ', -1),
                     QStringLiteral("--course"), QString::number(ClassWalk::kCourse), QStringLiteral("--schedule"),
                     QString::number(ClassWalk::kSchedule), QStringLiteral("--students"),
                     QString::number(ClassWalk::kStudents), QStringLiteral("--first-uid"), QString::number(ClassWalk::kFirstStudent) });
    if (!students.waitForLine(QStringLiteral("class ready"), 1, 15000)) {
        std::fprintf(stderr, "the simulated class did not start\n%s\n", qPrintable(students.dump()));
        return 1;
    }

    QPointer<mainWindow> window = new mainWindow();
    window->init();
    window->show();
    waitFor([&] { return window->quickView()->isExposed(); }, "the window");

    // A newcomer: the sign-in page.
    item(window, QStringLiteral("phoneInput"))->setProperty("text", QString::fromLatin1(ServiceFixtures::kTeacherPhone));
    click(window, QStringLiteral("getCodeButton"));
    item(window, QStringLiteral("codeInput"))->setProperty("text", QStringLiteral("123456"));
    savePage(window, QStringLiteral("sign_in"));

    // The fixture teacher belongs to two organisations and chooses one.
    click(window, QStringLiteral("loginButton"));
    if (waitFor([&] { return visible(window, QStringLiteral("roleSelectItem")); }, "the organisation page")) {
        savePage(window, QStringLiteral("organisation"));
        click(window, QStringLiteral("roleEntry_101"));
    }
    waitFor([&] { return itemProperty(window, QStringLiteral("weekRepeater"), "count").toInt() == 7; }, "the course list");
    savePage(window, QStringLiteral("main_window"));

    click(window, QStringLiteral("moreEntry"));
    savePage(window, QStringLiteral("menu"));
    click(window, QStringLiteral("menuSetting"));
    waitFor([&] { return text(window, QStringLiteral("cacheButton")) == QStringLiteral("清除缓存"); }, "the cache size");
    savePage(window, QStringLiteral("settings"));
    item(window, QStringLiteral("settingPanel"))->setVisible(false);

    // An optional upgrade: its box, answered with "忽略此版本".
    QTimer boxWatch;
    boxWatch.setInterval(100);
    QObject::connect(&boxWatch, &QTimer::timeout, [&] {
        QWidget *box = QApplication::activeModalWidget();
        if (!box)
            return;
        boxWatch.stop();
        QTest::qWait(300);
        save(box->grab().toImage(), QStringLiteral("upgrade_box"));
        if (auto *second = box->findChild<QPushButton *>(QStringLiteral("secondButton")))
            second->click();
    });
    boxWatch.start();
    UpgradeInfo upgrade = optionalUpgrade(service.baseUrl());
    window->handleUpgradeInfo_slot(&upgrade);
    boxWatch.stop();

    click(window, QStringLiteral("moreEntry"));
    click(window, QStringLiteral("menuUpgrade"));
    savePage(window, QStringLiteral("upgrade_page"));
    item(window, QStringLiteral("upgradeItem"))->setVisible(false);
    click(window, QStringLiteral("moreEntry"));
    click(window, QStringLiteral("menuAbout"));
    savePage(window, QStringLiteral("about"));
    item(window, QStringLiteral("aboutItem"))->setVisible(false);

    walkLiveClass(window, relay, students);
    reenterLiveClass(window);

    window->close();
    waitFor([&] { return window.isNull(); }, "the window to close");
    return failures() == 0 ? 0 : 1;
}
