// The download progress dialog against the local stand-in: whatever the
// addresses of a list do (arrive, fail, are empty, are cached already), the
// dialog closes and signals its key exactly once.
#include "StandInService.h"
#include "TestLogCapture.h"
#include "TestPictures.h"

#include "utils/widgets/CFileDownloadProgressDialog.h"
#include "utils/network/CFileDownloader.h"
#include "utils/text/TextMetrics.h"

#include <QLabel>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// What one dialog signalled and how its bar moved.
class DialogWatch : public QObject
{
public:
    // Build the watch after the dialog and before the first download call. A list that is entirely
    // cached signals inside downloadUrls(), and a later connection would miss it. Declared after
    // the dialog, the watch is also destroyed first, so its captured dialog pointer stays valid.
    explicit DialogWatch(CFileDownloadProgressDialog *dialog)
    {
        connect(dialog, &CFileDownloadProgressDialog::filedownloader_downloaded_signal, this,
                [this, dialog](const QString &key) {
                    signalled << key;
                    // Sampled inside the slot, because a later check could not tell whether the
                    // dialog was hidden before or after it signalled.
                    visibleAtSignal << dialog->isVisible();
                });
        // valueChanged fires on a change of value, so setting the same value twice leaves one
        // entry in bar.
        connect(dialog->findChild<QProgressBar *>(), &QProgressBar::valueChanged, this,
                [this](int value) { bar << value; });
    }

    QStringList signalled;
    QList<bool> visibleAtSignal;
    QList<int> bar;
};

} // namespace

class TestDownloadDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void layout();
    void listAlwaysCloses_data();
    void listAlwaysCloses();
    void cachedListNeedsNoRequest();
    void singleFailureCloses();
    void secondListIsRefusedWhilePending();
    void progressShares_data();
    void progressShares();

private:
    QString url(const QString &name) const { return m_service.baseUrl() + QStringLiteral("/files/") + name; }

    StandInService m_service;
};

void TestDownloadDialog::initTestCase()
{
    installFontSubstitutions();
    QVERIFY(m_service.listen());
    CFileDownloader::setTransferTimeout(5000);
}

void TestDownloadDialog::init()
{
    // init() runs before each data row as well as each test, so request counts start from zero and
    // a delayed reply set by one test does not reach the next.
    m_service.clearRequests();
    m_service.clearReplies();
}

void TestDownloadDialog::layout()
{
    // Sizes in layout units (the width of one CJK character at 9 points).
    const int u = layoutUnit().width();
    CFileDownloadProgressDialog dialog;
    auto *bar = dialog.findChild<QProgressBar *>();
    auto *title = dialog.findChild<QLabel *>();
    // The widths add up to a centred bar: 2u + 16u + 2u = 20u. With u = 12 the dialog is 240 wide
    // and the bar covers x 24 to 215.
    QCOMPARE(dialog.width(), 20 * u);
    QCOMPARE(bar->width(), 16 * u);
    QCOMPARE(bar->x(), 2 * u);
    // The bar sits one unit below the vertical centre, which leaves room for the title at the top.
    QCOMPARE(bar->y(), (dialog.height() - bar->height()) / 2 + u);
    QCOMPARE(title->pos(), QPoint(u / 2, 0));
    // One unit less than the dialog: half a unit of margin on each side of the title.
    QCOMPARE(title->width(), dialog.width() - u);
    QVERIFY(dialog.windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(!dialog.isVisible());

    title->setText(QStringLiteral("正在下载课件"));
    bar->setValue(40);
    saveTestPicture(dialog.grab().toImage(), QStringLiteral("download_dialog"));
}

void TestDownloadDialog::listAlwaysCloses_data()
{
    // "ok" is served, "missing" answers 404, "" is no address at all.
    QTest::addColumn<QStringList>("names");
    // The good address comes last, so the list has to carry on past a failure and an empty entry
    // to reach it.
    QTest::newRow("failing, empty, good") << QStringList{"missing.bin", "", "hello.txt"};
    QTest::newRow("empty, failing") << QStringList{"", "missing.bin"};
    QTest::newRow("good, empty, failing") << QStringList{"hello.txt", "", "missing.bin"};
    // One entry that is empty, unlike the next row, whose list has no entries and so no download
    // that could finish.
    QTest::newRow("only empty") << QStringList{""};
    QTest::newRow("no address") << QStringList{};
}

void TestDownloadDialog::listAlwaysCloses()
{
    QFETCH(QStringList, names);
    // The row's tag goes into the query so that rows do not share addresses. Otherwise hello.txt
    // fetched by one row would already be cached for the next, and
    // secondListIsRefusedWhilePending, which expects the plain address to be absent, would find
    // it.
    QStringList urls;
    for (const QString &name : names)
        urls << (name.isEmpty() ? QString() : url(name) + QStringLiteral("?row=") + QTest::currentDataTag());
    CFileDownloadProgressDialog dialog;
    DialogWatch watch(&dialog);

    dialog.downloadUrls(urls, QStringLiteral("materials-7"), QStringLiteral("正在下载课件"));
    QTRY_COMPARE(watch.signalled, QStringList{"materials-7"});
    QCOMPARE(watch.visibleAtSignal, QList<bool>{false});
    QVERIFY(!dialog.isVisible());
    // Both sides are booleans: for missing.bin and "" the cached path is empty and the name
    // differs (true, true); for hello.txt it is false, false.
    for (int i = 0; i < names.size(); ++i)
        QCOMPARE(CFileDownloader::getDownloadedFile(urls[i]).isEmpty(), names[i] != QLatin1String("hello.txt"));
    // The event loop keeps running for another 100 ms, so a second signal from a late reply would
    // be counted.
    QTest::qWait(100);
    QCOMPARE(watch.signalled.size(), 1);

    // It can be used again.
    dialog.downloadUrls({QString()}, QStringLiteral("again"), QString());
    QTRY_COMPARE(watch.signalled, QStringList({"materials-7", "again"}));
}

void TestDownloadDialog::cachedListNeedsNoRequest()
{
    QTemporaryDir dir;
    const QString local = dir.filePath(QStringLiteral("page.txt"));
    QFile file(local);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("page");
    file.close();
    // Three addresses, one local file: copyLocalFileToResourceUrl() puts it in the cache under
    // each of them.
    const QStringList urls{url("c1.png"), url("c2.png"), url("c3.png")};
    for (const QString &u : urls)
        QVERIFY(CFileDownloader::copyLocalFileToResourceUrl(local, u));
    CFileDownloadProgressDialog dialog;
    DialogWatch watch(&dialog);

    dialog.downloadUrls(urls, QStringLiteral("cached"), QString());
    // All there already: done before the call returns, without the network.
    QCOMPARE(watch.signalled, QStringList{"cached"});
    // One step per finished file, rounded down: 100 / 3 = 33, 200 / 3 = 66, 300 / 3 = 100.
    QCOMPARE(watch.bar, QList<int>({33, 66, 100}));
    QVERIFY(!dialog.isVisible());
    QCOMPARE(m_service.requests().size(), 0);
}

void TestDownloadDialog::singleFailureCloses()
{
    CFileDownloadProgressDialog dialog;
    DialogWatch watch(&dialog);
    const QString missing = url(QStringLiteral("installer-missing.bin"));
    // No key is passed here; the address itself comes back as the key.
    dialog.downloadUrl(missing, QStringLiteral("正在下载安装包"));
    // Holds without waiting, since no reply can be handled until the event loop runs in the next
    // line.
    QVERIFY(dialog.isVisible());
    QTRY_COMPARE(watch.signalled, QStringList{missing});
    QVERIFY(!dialog.isVisible());
    // A failed file counts as finished too, so the bar still ends full.
    QCOMPARE(watch.bar.last(), 100);
}

void TestDownloadDialog::secondListIsRefusedWhilePending()
{
    StandInService::Reply slow = StandInService::Reply::raw("slow file");
    // Keeps the first list pending while the second call is made straight after it.
    slow.delayMs = 300;
    m_service.setReply(QStringLiteral("/files/slow.txt"), slow);
    CFileDownloadProgressDialog dialog;
    DialogWatch watch(&dialog);
    TestLogCapture log;

    dialog.downloadUrls({url("slow.txt")}, QStringLiteral("first"), QString());
    dialog.downloadUrls({url("hello.txt")}, QStringLiteral("second"), QString());
    // The refusal is logged during the call itself, so the log capture has to exist before the
    // downloads start.
    QVERIFY(log.messages().filter(QStringLiteral("last file urls uncompleted")).size() == 1);
    // The whole list is compared, so a "second" key signalled by then would fail here.
    QTRY_COMPARE(watch.signalled, QStringList{"first"});
    QVERIFY(CFileDownloader::getDownloadedFile(url("hello.txt")).isEmpty());
}

void TestDownloadDialog::progressShares_data()
{
    QTest::addColumn<qlonglong>("received");
    QTest::addColumn<qlonglong>("total");
    QTest::addColumn<int>("bar");
    // 50 * 100 / 200 = 25.
    QTest::newRow("a quarter") << 50LL << 200LL << 25;
    // No share can be worked out from a total of zero or less; -1 is the value of a reset bar and
    // means the slot left it alone.
    QTest::newRow("size unknown") << 50LL << 0LL << -1;
    QTest::newRow("size negative") << 50LL << -1LL << -1;
    // Both counts exceed the 32-bit maximum of 2147483647, so narrowing either to int would spoil
    // the 75.
    QTest::newRow("beyond 2 GiB") << 3000000000LL << 4000000000LL << 75;
}

void TestDownloadDialog::progressShares()
{
    QFETCH(qlonglong, received);
    QFETCH(qlonglong, total);
    QFETCH(int, bar);
    CFileDownloadProgressDialog dialog;
    auto *progress = dialog.findChild<QProgressBar *>();
    // reset() puts the value one below the minimum, here -1, which a real share of 0 to 100 cannot
    // be mistaken for.
    progress->reset();
    dialog.filedownloader_download_progress_slot(received, total);
    QCOMPARE(progress->value(), bar);
}

QTEST_MAIN(TestDownloadDialog)
#include "tst_downloaddialog.moc"
