// The main window's upgrade check, installer download and start, and the
// cache size and removal, against the stand-in service on a real data folder.
#include "BrowserCatcher.h"
#include "MainWindowProbe.h"
#include "ModalAnswerer.h"
#include "ServiceFixtures.h"
#include "StandInService.h"
#include "TestClock.h"
#include "TestLogCapture.h"
#include "TopLevelWidgets.h"

#include "base/dialog/CToast.h"
#include "modules/login/LoginManager.h"
#include "modules/main/mainWindow.h"
#include "platform/http/AppInfo.h"
#include "utils/network/CFileDownloader.h"
#include "utils/storage/FileUtils.h"
#include "utils/storage/KV.h"
#include "utils/TimeUtils.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using MainWindowProbe::toastTexts;

namespace {

// Serves twice: as the request path at the service and, with ".json" appended, as the name of the
// fixture that announce() starts from.
const QString kRemoteConfig = QStringLiteral("biz_mv/edu/config/appRemoteConfig");
// The stored choice belongs to one user, whose id 10001 leads the key. init() removes it, so that
// a version ignored in one row cannot suppress the box in the next.
const QString kIgnoreKey = QStringLiteral("10001key_ignore_version");

// Fills the file with that many bytes. The check macros return from the function they stand in, so
// a failure is recorded but leaves just this helper, and the calling test runs on.
void writeFile(const QString &path, qint64 size)
{
    // QFile creates the file but not its folders, so the folder path has to exist before open().
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The cast to int loses nothing for the sizes used here, which are about ten thousand bytes at
    // most.
    QCOMPARE(file.write(QByteArray(int(size), 'c')), size);
}

// Counts files at any depth, hidden ones included. Folders do not count, so a tree of empty
// folders gives 0, as does a folder that does not exist.
int filesBelow(const QString &folder)
{
    int count = 0;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        ++count;
    }
    return count;
}

} // namespace

// The service and the browser catcher live for the whole run, so what they recorded carries over
// unless cleanup() clears it. Each test that needs a window makes its own.
class TestUpgradeCache : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cacheSizeText_data();
    void cacheSizeText();
    void cacheSizeAndRemoval();
    void upgradeChoice_data();
    void upgradeChoice();
    void installerDownloadedAndStarted();
    void installerFailures_data();
    void installerFailures();

private:
    // The remote configuration announces this upgrade from now on.
    void announce(const QString &currentVersion, const QString &upgradeVersion, const QString &apkUrl = QString());
    mainWindow *openWindow();

    StandInService m_service;
    BrowserCatcher m_browser;
    // Becomes null when the window is deleted. The tests read that as the end of the program, and
    // it keeps cleanup() from closing a window that has already gone.
    QPointer<mainWindow> m_window;
};

void TestUpgradeCache::initTestCase()
{
    // Listening comes first, so that the address handed to the client belongs to a service that
    // answers.
    QVERIFY(m_service.listen());
    ServiceFixtures::pointClientAt(m_service.baseUrl());
}

void TestUpgradeCache::init()
{
    m_service.clearReplies();
    ServiceFixtures::storeSignedInTeacher(m_service.baseUrl());
    KV::remove(kIgnoreKey.toStdString());
}

// The window has to be gone before the rest is cleared: while it lives it can still send requests
// or show a toast, which the next test would then count as its own.
void TestUpgradeCache::cleanup()
{
    if (m_window)
        m_window->close();
    QTRY_VERIFY(m_window.isNull());
    // Toasts are top-level widgets, so closing the window does not remove them, and toastTexts()
    // would still find them in the next test.
    qDeleteAll(topLevelWidgetsOf<CToast>());
    m_browser.opened.clear();
    m_service.clearReplies();
    m_service.clearRequests();
}

// Takes the fixture's configuration and replaces the upgrade fields alone, so the rest of the
// reply stays as the client expects it. It has to run before the window's init(), since the
// configuration is asked for at the start.
void TestUpgradeCache::announce(const QString &currentVersion, const QString &upgradeVersion, const QString &apkUrl)
{
    QJsonObject result = ServiceFixtures::reply(kRemoteConfig + ".json", m_service.baseUrl())
                             .value("returnResult")
                             .toObject();
    QJsonObject upgrade = result.value("upgradeInfo").toObject();
    upgrade["currentVersion"] = currentVersion;
    upgrade["upgradeVersion"] = upgradeVersion;
    // The same in all rows. upgradeChoice() looks for this number in AppInfo to see that the
    // announcement was taken over.
    upgrade["upgradeCode"] = 5110;
    // Replaces the whole object: nothing of the fixture's own content survives. The text and the
    // package size come back joined by a line break in the upgrade box.
    upgrade["upgradeContent"] = QJsonObject{{"apkUrl", apkUrl},
                                            {"content", QStringLiteral("修复了已知问题")},
                                            {"packageSize", QStringLiteral("85.3MB")},
                                            {"title", QStringLiteral("发现新版本")}};
    result["upgradeInfo"] = upgrade;
    m_service.setReply(kRemoteConfig, StandInService::Reply::ok(result));
}

// Does not wait until the window is exposed, because these tests call its methods instead of
// clicking. A test that needs spies on signals sent during the start builds the window itself.
mainWindow *TestUpgradeCache::openWindow()
{
    m_window = new mainWindow();
    m_window->init();
    m_window->show();
    return m_window;
}

void TestUpgradeCache::cacheSizeText_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << qint64(0) << "0.00Kb";
    QTest::newRow("half a KiB") << qint64(512) << "0.50Kb";
    // The unit changes above one MiB, not at it: 1048576 / 1024 gives 1024.00Kb, and one byte more
    // gives 1.00Mb.
    QTest::newRow("exactly one MiB") << qint64(1048576) << "1024.00Kb";
    QTest::newRow("just above one MiB") << qint64(1048577) << "1.00Mb";
    QTest::newRow("2.5 MiB") << qint64(2621440) << "2.50Mb";
    // 12950000 / 1048576 is 12.3501, cut to two decimals.
    QTest::newRow("12.35 MiB") << qint64(12950000) << "12.35Mb";
    // The first factor is 64 bits wide, so the product 5368709120 does not overflow an int. There
    // is no larger unit than Mb: 5368709120 / 1048576 is 5120.
    QTest::newRow("beyond 2 GiB") << qint64(5) * 1024 * 1024 * 1024 << "5120.00Mb";
}

void TestUpgradeCache::cacheSizeText()
{
    QFETCH(qint64, size);
    QFETCH(QString, text);
    QCOMPARE(mainWindow::cacheSizeText(size), text);
}

void TestUpgradeCache::cacheSizeAndRemoval()
{
    // 250 files, 2.5 MiB in all, 50 to a folder in the download and record
    // caches. The removal reports after a folder, once another hundred
    // files are gone.
    for (int i = 0; i < 250; ++i) {
        // Files 0 to 199 go to a0 to a3 by i / 50, and the last 50 to the record cache. All five
        // folders hold 50 files, so the progress texts do not depend on the order in which they
        // are removed.
        const QString folder = i < 200 ? FileUtils::getResourceDir() + QStringLiteral("/a%1").arg(i / 50)
                                       : FileUtils::getRecordCacheDir();
        // The two sizes make the sum exact: 190 * 10486 + 60 * 10485 = 1992340 + 629100 = 2621440
        // bytes, which is 2.50Mb.
        writeFile(folder + QStringLiteral("/f%1").arg(i), i < 190 ? 10486 : 10485);
    }
    // Has to exist before the removal, whose time decides how a later click is answered. The test
    // moves this clock on instead of waiting.
    TestClock clock(currentTimeMillis());
    mainWindow *window = openWindow();
    // Recordings in the making are neither removed nor counted. They are
    // made after the sign-in, which hands on what an earlier run left in
    // "/recording" and uploads "/record" (the worker's own tests have those).
    QSignalSpy signedIn(window, &mainWindow::loginSuccess_signal);
    QTRY_VERIFY(!signedIn.isEmpty());
    const QStringList waiting{FileUtils::getRecordingDir() + QStringLiteral("/7_11_101_1700000000123.mp4"),
                              FileUtils::getRecordingDir() + QStringLiteral("/7_11_101_1700000009999.mp4")};
    for (const QString &path : waiting)
        writeFile(path, 4096);
    // In each row, argument 1 is the text to show and argument 2 is true when the count or removal
    // has ended.
    QSignalSpy sizes(window, &mainWindow::updateCacheSize_signal);
    // -1 stands for "not counted yet", as opposed to 0 for an empty cache.
    QCOMPARE(window->cacheItemCount(), -1);

    window->getCacheSize();
    window->getCacheSize(); // a second call while counting starts nothing more
    QTRY_VERIFY(!sizes.isEmpty() && sizes.last().at(2).toBool());
    QCOMPARE(sizes.last().at(1).toString(), QStringLiteral("2.50Mb"));
    QCOMPARE(window->cacheItemCount(), 250);
    // Two counts running side by side would both report an end, so a single end shows that the
    // second call was ignored.
    int ends = 0;
    for (const QList<QVariant> &row : qAsConst(sizes))
        ends += row.at(2).toBool() ? 1 : 0;
    QCOMPARE(ends, 1);

    // A finished count is kept.
    sizes.clear();
    window->getCacheSize();
    // A signal that must not come cannot be waited for, so the test gives a new count 100 ms in
    // which to show itself.
    QTest::qWait(100);
    QVERIFY(sizes.isEmpty());

    window->removeCache();
    QTRY_VERIFY(!sizes.isEmpty() && sizes.last().at(2).toBool());
    QStringList texts;
    for (const QList<QVariant> &row : qAsConst(sizes))
        texts << row.at(1).toString();
    // Traced by folders: 50 gone, nothing; 100, a report; 150, nothing; 200, a report; 250 is just
    // 50 past the last report, so the closing "..." follows instead of "250/250".
    QCOMPARE(texts, (QStringList{"100/250", "200/250", "..."}));
    QCOMPARE(toastTexts(), QStringList{QStringLiteral("缓存已清除")});
    QCOMPARE(window->cacheItemCount(), 0);
    QCOMPARE(filesBelow(FileUtils::getResourceDir()) + filesBelow(FileUtils::getRecordCacheDir()), 0);
    // A missing file has size 0, so this one comparison shows both that the recording is still
    // there and that it was not cut short.
    for (const QString &path : waiting)
        QCOMPARE(QFileInfo(path).size(), qint64(4096));

    // A second click this soon only repeats the toast; later there is
    // nothing to remove and nothing is said.
    qDeleteAll(topLevelWidgetsOf<CToast>());
    sizes.clear();
    // The steps lie on both sides of the limit: at 59 the toast is repeated, at 59 + 2 = 61 the
    // click counts as a new one and finds an empty cache.
    clock.advance(59);
    window->removeCache();
    QCOMPARE(toastTexts(), QStringList{QStringLiteral("缓存已清除")});
    qDeleteAll(topLevelWidgetsOf<CToast>());
    clock.advance(2);
    window->removeCache();
    QTest::qWait(100);
    QVERIFY(toastTexts().isEmpty());
    QVERIFY(sizes.isEmpty());

    // After a class the cache is counted again.
    window->videoWindowClosed();
    // Closing the class just discards the old count. The new one starts with the next
    // getCacheSize().
    QCOMPARE(window->cacheItemCount(), -1);
    window->getCacheSize();
    QTRY_VERIFY(!sizes.isEmpty() && sizes.last().at(2).toBool());
    // The two waiting recordings still lie on the disk. If they were counted, the text would be
    // 8.00Kb for their 8192 bytes.
    QCOMPARE(sizes.last().at(1).toString(), QStringLiteral("0.00Kb"));
    QCOMPARE(window->cacheItemCount(), 0);
}

void TestUpgradeCache::upgradeChoice_data()
{
    // The newest version announced. Above 5.10.0 it makes an upgrade available.
    QTest::addColumn<QString>("currentVersion");
    // The lowest version still allowed to run. When the program is below it, as 5.10.0 is below
    // 5.11.0, the upgrade is forced; with 5.0.0 it stays optional.
    QTest::addColumn<QString>("upgradeVersion");
    QTest::addColumn<QString>("ignored");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("buttons"); // empty: no box
    QTest::addColumn<bool>("offered");        // the menu's "新版本" entry
    QTest::addColumn<QString>("ignoredAfter");
    QTest::addColumn<bool>("ends");
    QTest::addColumn<bool>("downloads"); // the installer download started

    const QStringList optional{QStringLiteral("前往升级"), QStringLiteral("忽略此版本")};
    const QStringList forced{QStringLiteral("前往升级"), QStringLiteral("退出")};
    const int first = ModalAnswerer::PressFirst;
    const int second = ModalAnswerer::PressSecond;
    const int escape = ModalAnswerer::Escape;
    const int close = ModalAnswerer::Close;
    // The program is 5.10.0.
    QTest::newRow("optional, upgrade") << "5.11.0" << "5.0.0" << "" << first << optional << true << "" << false
                                       << true;
    QTest::newRow("optional, ignored") << "5.11.0" << "5.0.0" << "" << second << optional << true << "5.11.0"
                                       << false << false;
    QTest::newRow("optional, dismissed") << "5.11.0" << "5.0.0" << "" << escape << optional << true << "" << false
                                         << false;
    // The ignored version opens no box, but the menu entry is still offered. The answer column has
    // no effect in rows without a box.
    QTest::newRow("ignored earlier") << "5.11.0" << "5.0.0" << "5.11.0" << second << QStringList() << true
                                     << "5.11.0" << false << false;
    // Ignoring covers the stored version, not later ones: 5.12.0 is above 5.11.0, so the box
    // returns and the new choice replaces the old.
    QTest::newRow("newer than the ignored") << "5.12.0" << "5.0.0" << "5.11.0" << second << optional << true
                                            << "5.12.0" << false << false;
    // Versions compare number by number. As text, "5.10.0" would sort below "5.9.9" and this
    // upgrade would be forced.
    QTest::newRow("ten is above nine") << "5.10.1" << "5.9.9" << "" << second << optional << true << "5.10.1"
                                       << false << false;
    QTest::newRow("up to date") << "5.10.0" << "5.0.0" << "" << second << QStringList() << false << "" << false
                                << false;
    // The reverse case: as text, "5.9.12" would sort above "5.10.0" and be offered as an upgrade.
    QTest::newRow("older announced") << "5.9.12" << "5.0.0" << "" << second << QStringList() << false << ""
                                     << false << false;
    // A forced upgrade is not offered in the menu, since the box leaves no choice to postpone it.
    QTest::newRow("forced, upgrade") << "5.11.0" << "5.11.0" << "" << first << forced << false << "" << false
                                     << true;
    QTest::newRow("forced, quit") << "5.11.0" << "5.11.0" << "" << second << forced << false << "" << true << false;
    // A forced upgrade offers no way to stay on this version.
    QTest::newRow("forced, dismissed") << "5.11.0" << "5.11.0" << "" << escape << forced << false << "" << false
                                       << true;
    QTest::newRow("forced, box closed") << "5.11.0" << "5.11.0" << "" << close << forced << false << "" << false
                                        << true;
}

void TestUpgradeCache::upgradeChoice()
{
    QFETCH(QString, currentVersion);
    QFETCH(QString, upgradeVersion);
    QFETCH(QString, ignored);
    QFETCH(int, answer);
    QFETCH(QStringList, buttons);
    QFETCH(bool, offered);
    QFETCH(QString, ignoredAfter);
    QFETCH(bool, ends);
    QFETCH(bool, downloads);

    if (!ignored.isEmpty())
        KV::set(kIgnoreKey.toStdString(), ignored);
    // An installer that takes its time: the row ends before it arrives. Each
    // row has its own address, so that no row joins the download of another.
    static int row = 0;
    const QString installer = QStringLiteral("files/upgrade/choice%1.run").arg(++row);
    StandInService::Reply slowInstaller = StandInService::Reply::raw("#!/bin/sh\n");
    slowInstaller.delayMs = 3000;
    m_service.setReply(installer, slowInstaller);
    announce(currentVersion, upgradeVersion, m_service.baseUrl() + QLatin1Char('/') + installer);
    // Has to be in place before the window starts: the box is modal and would hold the test inside
    // its wait until something answers it.
    ModalAnswerer answerer(ModalAnswerer::Answer(answer), 50);
    m_window = new mainWindow();
    // The spies are connected between construction and init(), so that no signal of the start is
    // missed. That is why openWindow() is not used here.
    QSignalSpy versions(m_window.data(), &mainWindow::setCurrentVersion_signal);
    QSignalSpy upgrades(m_window.data(), &mainWindow::hasUpgrade_signal);
    QSignalSpy downloading(m_window.data(), &mainWindow::upgradeDownloading_signal);
    m_window->init();
    m_window->show();

    QTRY_COMPARE(versions.size(), 1);
    QCOMPARE(versions.first().at(1).toString(), currentVersion);
    QCOMPARE(versions.first().at(2).toString(), QStringLiteral("5.10.0"));
    // A newer version shows as a box, a menu entry or both: forced rows have just the box, the row
    // ignored earlier just the entry. With neither, the flag has to be false.
    QCOMPARE(versions.first().at(3).toBool(), !buttons.isEmpty() || offered);
    QCOMPARE(AppInfo::getCurrentVersionCode(), 5110);
    if (!buttons.isEmpty())
        QTRY_COMPARE(answerer.boxesSeen(), 1);
    else
        QTest::qWait(200);
    // Checked again after the wait, so that rows without a box have had 200 ms in which one could
    // wrongly appear.
    QCOMPARE(answerer.boxesSeen(), buttons.isEmpty() ? 0 : 1);
    if (!buttons.isEmpty()) {
        QCOMPARE(answerer.lastButtons(), buttons);
        QCOMPARE(answerer.lastTitle(), QStringLiteral("发现新版本"));
        QCOMPARE(answerer.lastText(), QStringLiteral("修复了已知问题\r\n85.3MB"));
    }
    QCOMPARE(upgrades.size(), offered ? 1 : 0);
    QCOMPARE(KV::get(kIgnoreKey.toStdString()), ignoredAfter);
    if (downloads)
        QTRY_COMPARE(m_service.requestsTo(installer).size(), 1);
    else
        QTest::qWait(100);
    // The test for an empty list comes first because first() may not be called on one. Rows
    // without a download may leave the spy empty.
    QCOMPARE(!downloading.isEmpty() && downloading.first().at(0).toBool(), downloads);
    QCOMPARE(m_service.requestsTo(installer).size(), downloads ? 1 : 0);
    if (ends)
        QTRY_VERIFY(m_window.isNull());
    else
        QVERIFY(!m_window.isNull());
}

void TestUpgradeCache::installerDownloadedAndStarted()
{
    // Deleted with its contents at the end of the test, so the marker has to be read before that.
    QTemporaryDir scratch;
    const QString marker = scratch.filePath(QStringLiteral("installer-ran"));
    const QString url = m_service.baseUrl() + QStringLiteral("/files/upgrade/setup.run");
    // The installer is a shell script that writes the path it was started by into the marker,
    // which proves both that it ran and from where.
    m_service.setReply(QStringLiteral("files/upgrade/setup.run"),
                       StandInService::Reply::raw("#!/bin/sh\necho \"$0\" > '" + marker.toUtf8() + "'\n"));
    // A stale copy in the cache is not taken: the installer is fetched again.
    writeFile(FileUtils::getResourceFileFromUrl(url), 10);
    // Announced as optional, so the first button is "前往升级" and pressing it starts the download.
    announce(QStringLiteral("5.11.0"), QStringLiteral("5.0.0"), url);

    TestLogCapture log;
    ModalAnswerer answerer(ModalAnswerer::PressFirst, 50);
    m_window = new mainWindow();
    QSignalSpy blocking(m_window.data(), &mainWindow::upgradeDownloading_signal);
    m_window->init();
    m_window->show();

    // The program ends for the installer, which runs on its own.
    QTRY_VERIFY_WITH_TIMEOUT(m_window.isNull(), 10000);
    // The installer is a process of its own and may still be starting when the window has gone, so
    // the marker gets its own wait.
    QTRY_VERIFY(QFile::exists(marker));
    QFile ran(marker);
    QVERIFY(ran.open(QIODevice::ReadOnly));
    const QString installer = FileUtils::getInstallerPath();
    QCOMPARE(QString::fromUtf8(ran.readAll()).trimmed(), installer);
    QVERIFY(installer.endsWith(QStringLiteral("/upgrade/veltro_lecturer-setup.run")));
    QVERIFY(QFileInfo(installer).isExecutable());
    // The download does not stay in the cache under its address, so a later upgrade cannot pick it
    // up there.
    QVERIFY(CFileDownloader::getDownloadedFile(url).isEmpty());
    // Exactly one request: none would mean that the stale copy was used, two that the installer
    // was fetched twice.
    QCOMPARE(m_service.requestsTo(QStringLiteral("files/upgrade/setup.run")).size(), 1);
    // The spy keeps its rows after the window is deleted. The interface is blocked once when the
    // download starts and released once at its end.
    QCOMPARE(blocking.size(), 2);
    QCOMPARE(blocking.at(0).at(0).toBool(), true);
    QCOMPARE(blocking.at(1).at(0).toBool(), false);
    QVERIFY(log.messages().join('\n').contains(QStringLiteral("start %1 return 1").arg(installer)));
    // The site is the way out of a failed upgrade, so a successful one must not open it.
    QVERIFY(m_browser.opened.isEmpty());
}

void TestUpgradeCache::installerFailures_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("boxes");
    QTest::addColumn<QString>("lastText");
    QTest::addColumn<QStringList>("lastButtons");

    const int first = ModalAnswerer::PressFirst;
    const QStringList ok{QStringLiteral("确定")};
    const QString retryText = QStringLiteral("安装程序执行失败，请重试或前往官网下载安装升级");
    const QStringList retryButtons{QStringLiteral("重试"), QStringLiteral("前往官网")};
    // Without a "#!" line or a program header the system refuses to execute the file, although the
    // download itself succeeds.
    const QByteArray noProgram("this is no program\n");
    // Not found: nothing to start.
    QTest::newRow("not found") << 404 << QByteArray("missing") << first << 1
                               << QStringLiteral("下载安装程序失败，请前往官网下载安装升级") << ok;
    // No program the system can start: retried once, then given up.
    QTest::newRow("cannot start, retried") << 200 << noProgram << first << 2
                                           << QStringLiteral("安装程序执行失败，请前往官网下载安装升级") << ok;
    // The column holds an int, and test data must match the type of its column exactly, so the
    // enum value is converted.
    QTest::newRow("cannot start, to the site") << 200 << noProgram << int(ModalAnswerer::PressSecond) << 1
                                               << retryText << retryButtons;
    // Dismissed, the box leaves as "前往官网" does.
    QTest::newRow("cannot start, dismissed") << 200 << noProgram << int(ModalAnswerer::Escape) << 1 << retryText
                                             << retryButtons;
}

// Runs the download without the upgrade box before it, so that the boxes counted are those of the
// failure. In all rows the window closes and the browser is sent to the site.
void TestUpgradeCache::installerFailures()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(int, answer);
    QFETCH(int, boxes);
    QFETCH(QString, lastText);
    QFETCH(QStringList, lastButtons);

    m_service.setReply(QStringLiteral("files/upgrade/setup.run"), StandInService::Reply::raw(body, status));
    mainWindow *window = openWindow();
    // Lets the start get as far as asking for its configuration before the download is set off by
    // hand.
    QTRY_COMPARE(m_service.requestsTo(kRemoteConfig).size(), 1);
    ModalAnswerer answerer(ModalAnswerer::Answer(answer), 50);
    window->goToDownloadPackage(m_service.baseUrl() + QStringLiteral("/files/upgrade/setup.run"));

    QTRY_VERIFY_WITH_TIMEOUT(m_window.isNull(), 10000);
    // With "重试" the first box leads to a second attempt, whose failure opens the box with "确定"
    // alone, hence 2. The text and buttons compared next are those of the last box.
    QCOMPARE(answerer.boxesSeen(), boxes);
    QCOMPARE(answerer.lastText(), lastText);
    QCOMPARE(answerer.lastButtons(), lastButtons);
    // The service's site offers the installer instead.
    QCOMPARE(m_browser.opened, QList<QUrl>{QUrl(m_service.baseUrl())});
}

// The test class is declared in this source file and not in a header, so the generated meta-object
// code has to be included after it.
QTEST_MAIN(TestUpgradeCache)
#include "tst_upgradecache.moc"
