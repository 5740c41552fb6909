// The camera preview item: the placeholder it starts with, camera frames
// copied as they come (only the first 30 logged, a hidden student tile shown
// by its first frame), profile pictures from the resource cache or
// downloaded once from a real HTTP server on 127.0.0.1 (a square of the
// current picture's width), a picture that does not decode, and what the
// board reads of it.

#include "modules/live/videoprocess/TQPreviewView.h"

#include "utils/storage/FileUtils.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QtTest>

#include "StandInService.h"
#include "TestLogCapture.h"
#include "TestPictures.h"

namespace {

// Puts `bytes` into the download cache under `url`.
void cache(const QString &url, const QByteArray &bytes)
{
    const QString path = FileUtils::getResourceFileFromUrl(url);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

} // namespace

class TestPreviewView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void startsWithThePlaceholder();
    void framesAreCopied();
    void cachedPictureIsASquareOfTheWidth_data();
    void cachedPictureIsASquareOfTheWidth();
    void undecodablePictureShowsNothing();
    void downloadedOnceForTwoAsks();
    void failedDownloadKeepsThePicture();

private:
    StandInService m_server;
};

void TestPreviewView::initTestCase()
{
    QVERIFY(m_server.listen());
}

void TestPreviewView::startsWithThePlaceholder()
{
    TQPreviewView view;
    QCOMPARE(view.currentPicture().size(), QSize(120, 120));
    QVERIFY(!view.isFullScreen());
    view.setFullScreen(true);
    QVERIFY(view.isFullScreen());
}

void TestPreviewView::framesAreCopied()
{
    TQPreviewView view;
    view.setVisible(false);
    TestLogCapture log;
    for (int i = 0; i < 35; ++i) {
        QImage frame(240, 240, QImage::Format_RGB888);
        frame.fill(QColor(i, 100, 200));
        view.deliverVideoFrame(frame);
        // The frame's pixels go when the call returns; the item kept its own.
        frame.fill(Qt::black);
        QCOMPARE(view.currentPicture().pixelColor(10, 10), QColor(i, 100, 200));
    }
    QVERIFY(view.isVisible());
    QCOMPARE(log.messages().filter("deliverVideoFrame width=240 height=240").size(), 30);
    QCOMPARE(view.deliveredFrames(), 30);
}

void TestPreviewView::cachedPictureIsASquareOfTheWidth_data()
{
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<QSize>("shown");
    QTest::newRow("after the placeholder") << QSize() << QSize(120, 120);
    QTest::newRow("after a full-screen frame") << QSize(640, 480) << QSize(640, 640);
}

void TestPreviewView::cachedPictureIsASquareOfTheWidth()
{
    QFETCH(QSize, frame);
    QFETCH(QSize, shown);
    const QString url = QStringLiteral("http://img.example/head-%1.png").arg(frame.width());
    cache(url, solidPng(QSize(90, 30), Qt::red));
    TQPreviewView view;
    if (frame.isValid()) {
        QImage image(frame, QImage::Format_RGB888);
        image.fill(Qt::blue);
        view.deliverVideoFrame(image);
    }
    view.showImageFromUrl(url);
    // Decoded on a worker thread.
    QTRY_COMPARE(view.currentPicture().pixelColor(shown.width() - 1, shown.height() - 1), QColor(Qt::red));
    QCOMPARE(view.currentPicture().size(), shown);
    view.showDefaultImage();
    QCOMPARE(view.currentPicture().size(), QSize(120, 120));
}

void TestPreviewView::undecodablePictureShowsNothing()
{
    const QString url = QStringLiteral("http://img.example/broken.png");
    cache(url, QByteArray("not a picture"));
    TQPreviewView view;
    view.showImageFromUrl(url);
    QTRY_VERIFY(view.currentPicture().isNull());
    // A camera frame still shows afterwards.
    QImage frame(240, 240, QImage::Format_RGB888);
    frame.fill(Qt::green);
    view.deliverVideoFrame(frame);
    QCOMPARE(view.currentPicture().size(), QSize(240, 240));
}

void TestPreviewView::downloadedOnceForTwoAsks()
{
    m_server.clearRequests();
    m_server.setReply(QStringLiteral("/heads/own.png"),
                      StandInService::Reply::raw(solidPng(QSize(60, 60), Qt::yellow), 200, "image/png"));
    const QString url = m_server.baseUrl() + QStringLiteral("/heads/own.png");
    TQPreviewView first;
    TQPreviewView second;
    first.showImageFromUrl(url);
    second.showImageFromUrl(url);
    QTRY_COMPARE(first.currentPicture().pixelColor(5, 5), QColor(Qt::yellow));
    QTRY_COMPARE(second.currentPicture().pixelColor(5, 5), QColor(Qt::yellow));
    QCOMPARE(m_server.requestsTo(QStringLiteral("/heads/own.png")).size(), 1);
    QCOMPARE(first.currentPicture().size(), QSize(120, 120));
}

void TestPreviewView::failedDownloadKeepsThePicture()
{
    m_server.setReply(QStringLiteral("/heads/gone.png"), StandInService::Reply::raw("gone", 404));
    TQPreviewView view;
    QImage frame(240, 240, QImage::Format_RGB888);
    frame.fill(Qt::green);
    view.deliverVideoFrame(frame);
    m_server.clearRequests();
    view.showImageFromUrl(m_server.baseUrl() + QStringLiteral("/heads/gone.png"));
    QVERIFY(m_server.waitForRequests(1));
    // The failure's answer arrives after the request: nothing changes then.
    QTest::qWait(200);
    QCOMPARE(view.currentPicture().pixelColor(5, 5), QColor(Qt::green));
}

QTEST_MAIN(TestPreviewView)
#include "tst_previewview.moc"
