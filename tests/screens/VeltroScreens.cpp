// Walks a newcomer's first start on the real main window against the
// stand-in service and saves a picture of each page on the way: sign-in,
// organisation choice, course list, menu, settings, the upgrade box, the
// upgrade page and the about page. Then the first course of the day opens
// as a live class, with the relay and the simulated students running as
// child processes (as scripts/run starts them): their tiles, a student's
// strokes on the board once given the pen, and their chat in the assistant.
//
//   VeltroScreens <output folder>
//
// Meant for a virtual X screen (scripts/screens) with a throwaway data folder.
#include "ChildProgram.h"
#include "MainWindowProbe.h"
#include "ModalAnswerer.h"
#include "ServiceFixtures.h"
#include "StandInService.h"
#include "TestPictures.h"

#include "QmlTypes.h"

#include "common/remoteconfig/UpgradeInfo.h"
#include "modules/live/TeachingAssistant/TQTeachingAssistant.h"
#include "modules/live/broadcast/TQBroadCastMethodService.h"
#include "modules/live/broadcast/TQLiveBroadCastActivity.h"
#include "modules/live/broadcast/TQLiveBroadCastContext.h"
#include "modules/live/broadcast/tempView.h"
#include "modules/live/draws/TQDrawManager.h"
#include "modules/live/userlist/TQUserListManager.h"
#include "modules/main/mainWindow.h"
#include "utils/GlobalConfig.h"
#include "utils/TextMetrics.h"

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

namespace {

// The fixture's first course of the day and the students its detail lists.
constexpr int kClassStudents = 3;
constexpr int kFirstStudent = 20001;
constexpr int kSchedule = 30001;

QString g_out;
int g_failures = 0;

bool waitFor(const std::function<bool()> &done, const char *what, int timeoutMs = 15000)
{
    if (QTest::qWaitFor(done, timeoutMs))
        return true;
    std::fprintf(stderr, "timed out waiting for %s\n", what);
    ++g_failures;
    return false;
}

void save(const QImage &picture, const QString &name)
{
    const QString path = g_out + QLatin1Char('/') + name + QStringLiteral(".png");
    if (picture.isNull() || !picture.save(path)) {
        std::fprintf(stderr, "could not save %s\n", qPrintable(path));
        ++g_failures;
        return;
    }
    std::printf("saved %s\n", qPrintable(path));
}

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

// A left click in the middle of an item of the class page.
void clickIn(QQuickView *view, QQuickItem *target)
{
    if (!target || !target->isVisible()) {
        std::fprintf(stderr, "nothing to click on the class page\n");
        ++g_failures;
        return;
    }
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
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
// and saves the class once the students came in, one of them drew with the
// pen and they chatted.
void saveLiveClass(mainWindow *window, ChildProgram &students)
{
    // Boxes of the class start (notices, the speaking mode) are dismissed.
    ModalAnswerer boxes(ModalAnswerer::PressSecond, 300);
    if (!click(window, firstEnterButton(window->quickView()->rootObject()))) {
        ++g_failures;
        return;
    }
    QPointer<TQLiveBroadCastActivity> live = window->liveWindow();
    if (!live || live->courseScheduleID() != kSchedule) {
        std::fprintf(stderr, "the first card did not open class %d\n", kSchedule);
        ++g_failures;
        return;
    }
    live->resize(1600, 900);
    int chats = 0;
    QObject::connect(live->getTeachingAssistant(), &TQTeachingAssistant::addPublicMessage_signal,
                     [&chats] { ++chats; });
    if (waitFor([&] { return live->context() && live->context()->teachingStarted; }, "teaching", 30000)) {
        waitFor([&] { return live->userListManager()->getRemoteUserCount() == kClassStudents; }, "the students' tiles");
        // The class has no control of its own for the pen yet (the student
        // card is not shown): the window's service object decides it.
        TQBroadCastMethodService service(live, live->context());
        service.assignWritingRight(kFirstStudent);
        waitFor([&] { return students.count(QStringLiteral("student %1 drew").arg(kFirstStudent)) == 1; },
                "the student's strokes");
        waitFor([&] { return chats >= kClassStudents; }, "the students' chat");
        clickIn(live->quickView(), item(live->quickView()->rootObject(), QStringLiteral("tab_1")));
        waitFor([&] { return live->drawManager() && live->drawManager()->queuedActionCount() == 0; },
                "the board to draw the strokes");
        QTest::qWait(1500);
        save(grabQuickView(live->quickView()), QStringLiteral("live_class"));
    }
    if (live)
        live->close();
    waitFor([&] { return live.isNull(); }, "the class to close");
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: VeltroScreens <output folder>\n");
        return 2;
    }
    g_out = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    QDir().mkpath(g_out);
    installFontSubstitutions();
    registerQmlTypes();

    StandInService service;
    if (!service.listen()) {
        std::fprintf(stderr, "the stand-in service did not start\n");
        return 1;
    }
    ServiceFixtures::pointClientAt(service.baseUrl());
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
                     QStringLiteral("--schedule"), QString::number(kSchedule), QStringLiteral("--students"),
                     QString::number(kClassStudents), QStringLiteral("--first-uid"), QString::number(kFirstStudent) });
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

    saveLiveClass(window, students);

    window->close();
    waitFor([&] { return window.isNull(); }, "the window to close");
    return g_failures == 0 ? 0 : 1;
}
