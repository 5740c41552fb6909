// The pages behind the left bar's "更多" entry on the real main window, signed
// in against the stand-in service: the menu, the settings page, the upgrade
// page and the about page. Each test saves a picture of what it shows.
#include "BrowserCatcher.h"
#include "MainWindowProbe.h"
#include "ModalAnswerer.h"
#include "ServiceFixtures.h"
#include "StandInService.h"
#include "TestPictures.h"

#include "modules/login/LoginManager.h"
#include "modules/main/mainWindow.h"
#include "platform/http/ApiPaths.h"
#include "utils/storage/FileUtils.h"
#include "utils/storage/GlobalConfig.h"
#include "utils/text/TextMetrics.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickView>
#include <QtTest>

using namespace MainWindowProbe;

namespace {

// The start-up check asks this path for its report; init() makes it fail so that each test
// supplies its own.
const QString kRemoteConfig = QStringLiteral("biz_mv/edu/config/appRemoteConfig");
const QString kRenderTypeKey = QStringLiteral("video_widget_render_type");
// Object names of the entries a test may find. The order here carries no meaning, since
// shownEntries sorts what it finds by position on screen.
const QStringList kMenuEntries{"menuSetting", "menuRoleChange", "menuManagerSystem",
                               "menuAbout",   "menuLogout",     "menuUpgrade"};

// Builds an upgrade report in the shape the window's hasUpgrade_signal carries. The number the
// upgrade page shows as the new version is currentVersion, 5.11.0; upgradeVersion, 5.0.0, does not
// appear in the text upgradePage() expects. An empty title makes the page fall back to "Veltro".
QJsonObject upgradeInfo(const QString &apkUrl, const QString &title)
{
    return QJsonObject{{"currentVersion", "5.11.0"},
                       {"upgradeCode", 2},
                       {"upgradeVersion", "5.0.0"},
                       {"upgradeContent", QJsonObject{{"apkUrl", apkUrl},
                                                      {"content", "课堂更流畅\n修复了若干问题"},
                                                      {"packageSize", "58.6MB"},
                                                      {"title", title}}}};
}

// A file that cannot be opened gives the same empty array as an empty file, so the caller cannot
// tell the two apart.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The match is exact, so a colour still on its way to this blue does not count. A variant that
// holds no colour converts to an invalid QColor and gives false.
bool isBlue(const QVariant &colour)
{
    return colour.value<QColor>() == QColor(QStringLiteral("#3A78E6"));
}

} // namespace

// Drives the real window through clicks and its own signals, then reads the QML items back by
// object name. Qt Test calls init() before and cleanup() after every data row, so a row starts
// with a new window, a stored sign-in and default replies. A test body therefore sets its special
// replies or config values first, calls openSignedIn() next, and only then opens a menu or page.
// The service and the browser catcher live as long as the test object and are emptied between
// rows.
class TestMorePages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void menuEntriesAndUpgradeOffer();
    void menuEntryActs_data();
    void menuEntryActs();
    void settingsCacheRow();
    void settingsSwitchWritesConfig_data();
    void settingsSwitchWritesConfig();
    void settingsMyInfo_data();
    void settingsMyInfo();
    void upgradePage_data();
    void upgradePage();
    void aboutPage_data();
    void aboutPage();

private:
    // Started with the stored teacher: waits until her lists are shown.
    mainWindow *openSignedIn();
    void openMenu();
    // Through the menu, as the teacher opens it.
    void openSettings();
    // Clicks the backdrop near the window's top right corner, outside every box.
    void clickBackdrop();
    void savePicture(const QString &name);

    // Listens from initTestCase() to the end of the run. Its address stays the same, while replies
    // and requests are cleared for each row.
    StandInService m_service;
    BrowserCatcher m_browser;
    // Turns null when the window is destroyed. cleanup() waits for that, and upgradePage() uses it
    // to see that the program closed the window by itself.
    QPointer<mainWindow> m_window;
};

void TestMorePages::initTestCase()
{
    // Set before any window exists, so that text is laid out with the substituted fonts from the
    // first frame.
    installFontSubstitutions();
    // The service must be listening before its address is handed to the client. A failure here
    // makes Qt Test skip all the tests.
    QVERIFY(m_service.listen());
    ServiceFixtures::pointClientAt(m_service.baseUrl());
}

void TestMorePages::init()
{
    // Clearing has to come before the setReply below, or it would drop the failure set there.
    m_service.clearReplies();
    // The pages here get their upgrade and version reports from the test
    // alone, never late from the start-up check.
    m_service.setReply(kRemoteConfig, StandInService::Reply::failure(500, QStringLiteral("busy")));
    // Must be stored before the window is made, because openSignedIn() enters no credentials and
    // relies on this stored teacher.
    ServiceFixtures::storeSignedInTeacher(m_service.baseUrl());
}

// Also runs after a test that failed halfway, which is why shared state is reset here and not at
// the end of each test.
void TestMorePages::cleanup()
{
    // The pointer is null when a test never opened a window or when the window has already gone,
    // as after the failed download in upgradePage().
    if (m_window)
        m_window->close();
    // Destruction may need further turns of the event loop after close(). Waiting keeps the old
    // window from overlapping the next one, and the config values below are written only once it
    // is gone.
    QTRY_VERIFY(m_window.isNull());
    GlobalConfig config;
    // These three settings are the ones settingsSwitchWritesConfig() changes; all go back to off
    // for the next row.
    config.switchAutoRecord(false);
    config.switchNativeRender(false);
    config.setValue(kRenderTypeKey, QStringLiteral("0"));
    m_browser.opened.clear();
    m_service.clearReplies();
    m_service.clearRequests();
}

// Returns null when the window is not ready in time, so callers check the result before they go
// on. The window is still held in m_window then, and cleanup() closes it.
mainWindow *TestMorePages::openSignedIn()
{
    // Has no parent and is not deleted in this class; closing the window is what ends its life.
    m_window = new mainWindow();
    m_window->init();
    m_window->show();
    const bool ready = QTest::qWaitFor([&] {
        // Seven entries in the week repeater show that the signed-in lists have arrived; after
        // sign-out the count is 0. The view must also be exposed, as clicks and grabbed pictures
        // need a window that is really on screen.
        return itemProperty(m_window, "weekRepeater", "count").toInt() == 7 && m_window->quickView()->isExposed();
    });
    return ready ? m_window.data() : nullptr;
}

// Starts from a closed menu, so that a visible panel afterwards is the result of this click. A
// QVERIFY that fails in a helper marks the test as failed but returns only from the helper; the
// calling test runs on.
void TestMorePages::openMenu()
{
    QVERIFY(!visible(m_window, "menuPanel"));
    QVERIFY(click(m_window, "moreEntry"));
    QVERIFY(visible(m_window, "menuPanel"));
}

void TestMorePages::openSettings()
{
    openMenu();
    QVERIFY(click(m_window, "menuSetting"));
    QVERIFY(visible(m_window, "settingPanel"));
}

void TestMorePages::clickBackdrop()
{
    // Lets the latest change be laid out and drawn first, so the click meets the page as it now
    // stands.
    waitForFrame(m_window);
    // The point is in window coordinates: in a view 1000 wide it is (995, 5).
    QTest::mouseClick(m_window->quickView(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(m_window->quickView()->width() - 5, 5));
}

void TestMorePages::savePicture(const QString &name)
{
    // Let switches and focus bars finish their animations first.
    QTest::qWait(300);
    // An empty result means the picture was not saved, and the test then fails with the picture's
    // name as the message.
    QVERIFY2(!saveTestPicture(grab(m_window), name).isEmpty(), qPrintable(name));
}

void TestMorePages::menuEntriesAndUpgradeOffer()
{
    mainWindow *window = openSignedIn();
    QVERIFY(window);
    // No report has come yet, because init() made the start-up request fail.
    QVERIFY(!visible(m_window, "upgradeDot"));

    // Gives the texts of the visible entries from top to bottom. Entries that are missing or
    // hidden are left out, so the result can be compared with the whole menu as a user reads it.
    const auto shownEntries = [this] {
        QList<QQuickItem *> shown;
        for (const QString &name : kMenuEntries) {
            QQuickItem *entry = item(m_window, name);
            if (entry && entry->isVisible())
                shown << entry;
        }
        // Compares the top edges in scene coordinates, which hold whatever parent an entry has.
        // The order is meaningful because the menu is a single column.
        std::sort(shown.begin(), shown.end(), [](QQuickItem *a, QQuickItem *b) {
            return a->mapToScene(QPointF()).y() < b->mapToScene(QPointF()).y();
        });
        QStringList texts;
        for (QQuickItem *entry : shown)
            texts << entry->property("text").toString();
        return texts;
    };

    openMenu();
    QCOMPARE(shownEntries(), (QStringList{"设置", "切换身份", "教务系统", "关于我们", "退出登录"}));
    // The box opens just right of the left bar and ends above its bottom.
    QQuickItem *box = item(m_window, "menuBox");
    QQuickItem *bar = item(m_window, "leftBar");
    // Mapped to the scene so that it can be compared with the bar, whose width serves as its right
    // edge. With a bar 80 wide, the box must start at 80 or more and below 100.
    const QRectF boxRect = box->mapRectToScene(QRectF(0, 0, box->width(), box->height()));
    QVERIFY(boxRect.left() >= bar->width());
    QVERIFY(boxRect.left() < bar->width() + 20);
    QVERIFY(boxRect.bottom() < bar->height());
    savePicture(QStringLiteral("morepages_menu"));
    // Closes the menu again, which the next openMenu() requires.
    clickBackdrop();
    QVERIFY(!visible(m_window, "menuPanel"));

    // Emitted by the test in place of the start-up check. The address is only carried along here;
    // nothing in this test starts a download.
    emit window->hasUpgrade_signal(upgradeInfo(QStringLiteral("http://127.0.0.1:1/setup.bin"), QString()));
    QVERIFY(visible(m_window, "upgradeDot"));
    openMenu();
    // The entry that shows only now is placed by the menu's column at its
    // next layout pass, which a busy machine may not have reached yet.
    QTRY_COMPARE(shownEntries(), (QStringList{"设置", "切换身份", "教务系统", "关于我们", "退出登录", "新版本"}));
    savePicture(QStringLiteral("morepages_menu_upgrade"));
}

// An empty page name means the entry opens no page that this window can show, so only the menu's
// closing and the browser are checked.
void TestMorePages::menuEntryActs_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("page");

    QTest::newRow("settings") << "menuSetting" << "settingPanel";
    QTest::newRow("about") << "menuAbout" << "aboutItem";
    QTest::newRow("new version") << "menuUpgrade" << "upgradeItem";
    QTest::newRow("sign-out") << "menuLogout" << "loginItem";
    QTest::newRow("management system") << "menuManagerSystem" << "";
    // The organisation page is drawn elsewhere; here only the menu closes.
    QTest::newRow("change of role") << "menuRoleChange" << "";
}

void TestMorePages::menuEntryActs()
{
    QFETCH(QString, entry);
    QFETCH(QString, page);

    mainWindow *window = openSignedIn();
    QVERIFY(window);
    // Sent for every row, because the menuUpgrade entry is shown only once an upgrade has been
    // reported.
    emit window->hasUpgrade_signal(upgradeInfo(QStringLiteral("http://127.0.0.1:1/setup.bin"), QString()));
    // The page must be hidden beforehand, or finding it visible later would prove nothing about
    // the click.
    if (!page.isEmpty())
        QVERIFY(!visible(m_window, page));
    openMenu();
    QVERIFY(click(m_window, entry));
    QVERIFY(!visible(m_window, "menuPanel"));
    if (!page.isEmpty())
        QVERIFY(visible(m_window, page));

    // This entry leaves the window for the browser, with exactly one address built on the
    // service's base URL. The other entries must open none.
    if (entry == QLatin1String("menuManagerSystem")) {
        QCOMPARE(m_browser.opened.size(), 1);
        QCOMPARE(m_browser.opened.first().toString(),
                 m_service.baseUrl() + QStringLiteral("/commonweb/edumanagement/veltro/service/"));
    } else {
        QVERIFY(m_browser.opened.isEmpty());
    }
    // Signing out clears the login state, puts the placeholder in the name field and empties the
    // week list from 7 to 0.
    if (entry == QLatin1String("menuLogout")) {
        QVERIFY(!LoginManager::isLogin());
        QCOMPARE(text(m_window, "userName"), QStringLiteral("未登录"));
        QCOMPARE(itemProperty(m_window, "weekRepeater", "count").toInt(), 0);
    }
}

void TestMorePages::settingsCacheRow()
{
    // Three files of 1 KiB in the download cache.
    const QString folder = FileUtils::getResourceDir() + QStringLiteral("/c");
    QVERIFY(QDir().mkpath(folder));
    for (int i = 0; i < 3; ++i) {
        QFile file(folder + QStringLiteral("/f%1").arg(i));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(1024, 'c'));
    }
    mainWindow *window = openSignedIn();
    QVERIFY(window);

    // Opening the page counts the cache; the button waits for the count.
    // The count runs on a thread of its own and may be over by the time the
    // page has shown: then the size is there with the button.
    openSettings();
    if (text(m_window, "cacheButton") == QStringLiteral("计算中"))
        QVERIFY(!isBlue(itemProperty(m_window, "cacheButton", "bgColor")));
    else
        QCOMPARE(text(m_window, "cacheSize"), QStringLiteral("3.00Kb"));
    QTRY_COMPARE(text(m_window, "cacheButton"), QStringLiteral("清除缓存"));
    // 3 files of 1024 bytes make 3072 bytes, and 3072 / 1024 is shown as 3.00Kb.
    QCOMPARE(text(m_window, "cacheSize"), QStringLiteral("3.00Kb"));
    QVERIFY(isBlue(itemProperty(m_window, "cacheButton", "bgColor")));
    savePicture(QStringLiteral("morepages_settings"));

    QVERIFY(click(m_window, "cacheButton"));
    // Clearing may still be going on when the click returns. The checks below do not retry, so
    // they have to follow this wait.
    QTRY_COMPARE(window->cacheItemCount(), 0);
    // A cleared cache shows dots, not a size of zero.
    QCOMPARE(text(m_window, "cacheSize"), QStringLiteral("..."));
    QCOMPARE(text(m_window, "cacheButton"), QStringLiteral("清除缓存"));
    QVERIFY(QDir(folder).entryList(QDir::Files).isEmpty());

    // Inside the box the page stays; outside it closes.
    QVERIFY(click(m_window, "cacheSize"));
    QVERIFY(visible(m_window, "settingPanel"));
    clickBackdrop();
    QVERIFY(!visible(m_window, "settingPanel"));

    // Opened again, the page does not count again before the next class.
    openSettings();
    // Gives a count started by mistake time to replace the dots before they are checked.
    QTest::qWait(100);
    QCOMPARE(text(m_window, "cacheSize"), QStringLiteral("..."));
    QCOMPARE(window->cacheItemCount(), 0);
}

// Each row names the QML row, the config key it writes and the stored value the switch must start
// from. The video switch is tried from both sides.
void TestMorePages::settingsSwitchWritesConfig_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("startOn");

    QTest::newRow("auto record, on") << "autoRecordRow" << "auto_record" << true;
    QTest::newRow("native text, off") << "nativeRenderRow" << "render_native" << false;
    QTest::newRow("slow video, on") << "videoRenderRow" << "video_widget_render_type" << true;
    QTest::newRow("slow video, off") << "videoRenderRow" << "video_widget_render_type" << false;
}

void TestMorePages::settingsSwitchWritesConfig()
{
    QFETCH(QString, row);
    QFETCH(QString, key);
    QFETCH(bool, startOn);

    GlobalConfig config;
    // Written before the window is made, so the switch has to take its first position from the
    // stored value.
    config.setValue(key, startOn ? QStringLiteral("1") : QStringLiteral("0"));
    mainWindow *window = openSignedIn();
    QVERIFY(window);
    openSettings();
    QQuickItem *rowItem = item(m_window, row);
    QVERIFY(rowItem);
    // Searched from the row downwards, because each settings row has a child called "switch".
    QQuickItem *toggle = item(rowItem, QStringLiteral("switch"));
    QVERIFY(toggle);
    // "right" is on and "left" is off.
    QCOMPARE(toggle->state(), startOn ? QStringLiteral("right") : QStringLiteral("left"));

    QVERIFY(click(m_window, toggle));
    QCOMPARE(toggle->state(), startOn ? QStringLiteral("left") : QStringLiteral("right"));
    QCOMPARE(config.getValue(key), startOn ? QStringLiteral("0") : QStringLiteral("1"));
    // Reads the same key through the static accessor as well, so both ways of reading must agree
    // after the click.
    QCOMPARE(GlobalConfig::value(key).toVariant().toInt(), startOn ? 0 : 1);
    // The row for this key starts off, so the click above has just turned it on.
    if (key == QLatin1String("render_native")) {
        // The row's own texts follow at once.
        QVERIFY(config.renderNative());
        for (const char *name : {"label", "tip"}) {
            QQuickItem *text = item(rowItem, name);
            QVERIFY(text);
            QCOMPARE(text->property("renderType").toInt(), int(1 /* Text.NativeRendering */));
        }
    }
    // Second click, back to the start: with startOn true the stored value goes "1", "0", "1". The
    // failed save below relies on this.
    QVERIFY(click(m_window, toggle));
    QCOMPARE(config.getValue(key), startOn ? QStringLiteral("1") : QStringLiteral("0"));
    if (key == QLatin1String("auto_record"))
        QCOMPARE(config.autoRecord(), startOn);
    // No message so far, so the one expected below can only come from the save that fails.
    QVERIFY(toastTexts().isEmpty());

    // A settings file that cannot be replaced (a folder in its place stops
    // root too): the switch goes back to the stored value and says so.
    const QString configPath = FileUtils::getConfigFilePath();
    // Must be read before the file is removed; these bytes are what the test writes back at the
    // end.
    const QByteArray stored = readAll(configPath);
    QVERIFY(QFile::remove(configPath));
    // The child folder keeps the folder at the config path from being empty, so a plain delete of
    // an empty folder cannot clear the way for a save.
    QVERIFY(QDir().mkpath(configPath + QStringLiteral("/blocked")));
    QVERIFY(click(m_window, toggle));
    QCOMPARE(toggle->state(), startOn ? QStringLiteral("right") : QStringLiteral("left"));
    // The path now holds a folder, so this value cannot come from the file; the config must still
    // hold the old value in memory.
    QCOMPARE(config.getValue(key), startOn ? QStringLiteral("1") : QStringLiteral("0"));
    QTRY_COMPARE(toastTexts(), QStringList(QStringLiteral("设置保存失败")));
    // The folder has to go before a file can take its name again. The restored file is flushed and
    // closed when it leaves scope, before cleanup() writes its defaults.
    QVERIFY(QDir(configPath).removeRecursively());
    QFile restored(configPath);
    QVERIFY(restored.open(QIODevice::WriteOnly));
    restored.write(stored);
}

void TestMorePages::settingsMyInfo_data()
{
    QTest::addColumn<QString>("picture");
    QTest::addColumn<bool>("found");
    QTest::newRow("her picture") << "/files/avatar/teacher.png" << true;
    // The picture for none, in place of an empty ring.
    QTest::newRow("a picture the service no longer has") << "/files/avatar/removed.png" << false;
}

void TestMorePages::settingsMyInfo()
{
    QFETCH(QString, picture);
    QFETCH(bool, found);
    QJsonObject signIn = ServiceFixtures::signInResult(m_service.baseUrl());
    // toObject() returns a copy, so the changed account has to be inserted into signIn again.
    QJsonObject account = signIn.value("accountDetails").toObject();
    account.insert("image_file_addr", m_service.baseUrl() + picture);
    signIn.insert("accountDetails", account);
    // Replaces the sign-in reply for this row and must come before openSignedIn(), which starts
    // the sign-in.
    m_service.setReply(ApiPaths::kLoginCheck, StandInService::Reply::ok(signIn));
    mainWindow *window = openSignedIn();
    QVERIFY(window);
    // The picture must really have been asked for. Without this, the row with the missing picture
    // could pass before the fetch had even been tried.
    QTRY_VERIFY(!m_service.requestsTo(picture).isEmpty());
    // Her picture, or the one the settings show for none, on the left bar
    // and in the settings.
    const QImage head = QImage(found ? QStringLiteral(VELTRO_FIXTURE_DIR "/files/avatar/teacher.png")
                                     : QStringLiteral(":/res/defaultUser.png"));
    // A fixture or resource that fails to load gives a null image, and the comparisons below would
    // then mean nothing.
    QVERIFY(!head.isNull());
    // Returns an empty string when the item shows the expected picture, otherwise the reason it
    // does not, for use as the failure message.
    const auto showsHead = [this, &head](const char *name) {
        QQuickItem *image = item(m_window, QLatin1String(name));
        if (!image)
            return QStringLiteral("no %1").arg(QLatin1String(name));
        // Rounds outwards to whole pixels: a span from 10.4 to 40.2 becomes 10 to 41, so no edge
        // of the picture is cut off.
        const QRect area = image->mapRectToScene(QRectF(0, 0, image->width(), image->height())).toAlignedRect();
        QString difference;
        // The picture arrives some time after the item, so a new grab is compared on each try. If
        // time runs out, difference keeps the result of the last try.
        const bool same = QTest::qWaitFor([&] { return (difference = differenceFrom(grab(m_window), area, head)).isEmpty(); });
        return same ? QString() : difference;
    };
    QString difference = showsHead("avatar");
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    openSettings();
    // The settings open on the general page, and the two pages are never shown together.
    QVERIFY(visible(m_window, "generalPage"));
    QVERIFY(!visible(m_window, "minePage"));
    QVERIFY(click(m_window, "tabMine"));
    QVERIFY(visible(m_window, "minePage"));
    QVERIFY(!visible(m_window, "generalPage"));
    QCOMPARE(text(m_window, "infoUserID"), QString::fromLatin1(ServiceFixtures::kTeacherId));
    QCOMPARE(text(m_window, "infoUserName"), QStringLiteral("王老师"));
    QCOMPARE(text(m_window, "infoMobilePhone"), QString::fromLatin1(ServiceFixtures::kTeacherPhone));
    // The address stays the service's own even when the picture is missing; only what is drawn
    // changes.
    QCOMPARE(itemProperty(m_window, "userImage", "img_src").toString(), m_service.baseUrl() + picture);
    difference = showsHead("userImage");
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    savePicture(found ? QStringLiteral("morepages_settings_mine") : QStringLiteral("morepages_settings_mine_missing"));
}

// The second row leaves out both title and address, and so covers the fallback title and the way
// to the website in one run.
void TestMorePages::upgradePage_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("apkUrl");
    QTest::addColumn<QString>("shownTitle");

    QTest::newRow("titled") << "5.11 新功能" << "http://127.0.0.1:1/setup.bin" << "5.11 新功能";
    QTest::newRow("untitled, no address") << "" << "" << "Veltro";
}

void TestMorePages::upgradePage()
{
    QFETCH(QString, title);
    QFETCH(QString, apkUrl);
    QFETCH(QString, shownTitle);

    mainWindow *window = openSignedIn();
    QVERIFY(window);
    // The two signals feed different parts of the page: this one brings the installed version,
    // 5.10.0, and the next the text of the offer.
    emit window->setCurrentVersion_signal(apkUrl, QStringLiteral("5.11.0"), QStringLiteral("5.10.0"), true);
    emit window->hasUpgrade_signal(upgradeInfo(apkUrl, title));
    openMenu();
    QVERIFY(click(m_window, "menuUpgrade"));
    QVERIFY(visible(m_window, "upgradeItem"));

    QCOMPARE(text(m_window, "upgradeTitle"), shownTitle);
    // Put together from the report: the currentVersion line, the content and the packageSize line,
    // with a blank line between them.
    QCOMPARE(text(m_window, "upgradeText"),
             QStringLiteral("新版本:5.11.0\n\n课堂更流畅\n修复了若干问题\n\n安装包大小:58.6MB"));
    QVERIFY(visible(m_window, "currentVersion"));
    QCOMPARE(text(m_window, "currentVersion"), QStringLiteral("当前版本:5.10.0"));
    QCOMPARE(text(m_window, "downloadButton"), QStringLiteral("前往更新"));
    // Searched inside the upgrade page, so a notice of the same name on another page cannot
    // satisfy the check.
    QQuickItem *notice = item(item(m_window, QStringLiteral("upgradeItem")), QStringLiteral("legalNotice"));
    QVERIFY(notice && notice->isVisible());
    // Takes the part of the row's tag before the first comma, so "untitled, no address" gives a
    // picture name ending in "untitled".
    savePicture(QStringLiteral("morepages_upgrade_") + QString::fromLatin1(QTest::currentDataTag()).section(',', 0, 0));

    // Without an address the service's site offers the installer; with one
    // the download blocks the window, fails here and ends the program.
    ModalAnswerer answerer(ModalAnswerer::PressFirst, 50);
    QSignalSpy downloading(window, &mainWindow::upgradeDownloading_signal);
    QVERIFY(click(m_window, "downloadButton"));
    QVERIFY(!visible(m_window, "upgradeItem"));
    if (apkUrl.isEmpty()) {
        QCOMPARE(m_browser.opened, QList<QUrl>{QUrl(m_service.baseUrl())});
        QVERIFY(downloading.isEmpty());
        return;
    }
    QVERIFY(!downloading.isEmpty());
    QCOMPARE(downloading.first().first().toBool(), true);
    // The window is destroyed by the program here, not by cleanup(). From this point the raw
    // window pointer must not be used; the answerer is a separate object and can still be asked
    // for the text it saw.
    QTRY_VERIFY_WITH_TIMEOUT(m_window.isNull(), 10000);
    QCOMPARE(answerer.lastText(), QStringLiteral("下载安装程序失败，请前往官网下载安装升级"));
}

// The blue flag also stands for the underline: only the row with a newer version shows its state
// text as a link.
void TestMorePages::aboutPage_data()
{
    QTest::addColumn<QString>("apkUrl");
    QTest::addColumn<QString>("newVersion");
    QTest::addColumn<bool>("needUpgrade");
    QTest::addColumn<QString>("versionState");
    QTest::addColumn<bool>("blue");

    QTest::newRow("latest") << "" << "5.10.0" << false << "已是最新版本" << false;
    QTest::newRow("newer") << "http://127.0.0.1:1/setup.bin" << "5.11.0" << true << "前往更新5.11.0" << true;
}

void TestMorePages::aboutPage()
{
    QFETCH(QString, apkUrl);
    QFETCH(QString, newVersion);
    QFETCH(bool, needUpgrade);
    QFETCH(QString, versionState);
    QFETCH(bool, blue);

    mainWindow *window = openSignedIn();
    QVERIFY(window);
    // Sent before the page opens, so the page must keep the report and show it when the menu entry
    // is clicked.
    emit window->setCurrentVersion_signal(apkUrl, newVersion, QStringLiteral("5.10.0"), needUpgrade);
    openMenu();
    QVERIFY(click(m_window, "menuAbout"));
    QVERIFY(visible(m_window, "aboutItem"));
    QCOMPARE(text(m_window, "productVersion"), QStringLiteral("Veltro·教师端5.10.0"));
    QCOMPARE(text(m_window, "versionState"), versionState);
    // Compared with the flag instead of just verified, so the "latest" row also proves that the
    // text is not drawn as a link.
    QCOMPARE(isBlue(itemProperty(m_window, "versionState", "color")), blue);
    QCOMPARE(itemProperty(m_window, "versionState", "font").value<QFont>().underline(), blue);
    QCOMPARE(itemProperty(m_window, "logo", "source").toUrl(), QUrl(QStringLiteral("qrc:/res/logo.png")));
    savePicture(QStringLiteral("morepages_about_") + QString::fromLatin1(QTest::currentDataTag()));

    clickBackdrop();
    QVERIFY(!visible(m_window, "aboutItem"));
}

// Supplies main() with an application object and runs the slots. As the Q_OBJECT class is defined
// in a .cpp, its moc output has to be included after it.
QTEST_MAIN(TestMorePages)
#include "tst_morepages.moc"
