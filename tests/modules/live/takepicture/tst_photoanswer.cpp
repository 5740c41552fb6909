// The photo answer's layout: one student's photo awaited, downloaded from a
// real HTTP server, turned a quarter at a time (each copy made and uploaded
// once) and handed over for pasting; what it asks of the class recorded.
#include "modules/live/exercises/onsitehomework/TQHomeworkImage.h"
#include "modules/live/takepicture/TQTakePictureInterface.h"
#include "modules/live/takepicture/TQTakePictureLayout.h"
#include "utils/pictures/CPictureLoader.h"
#include "utils/storage/FileUtils.h"
#include "StandInService.h"
#include "TestPictures.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QSet>
#include <QtTest>

namespace {

class RecordingPhotoCallbacks : public TQTakePictureInterface
{
public:
    void completeOnTakingPicture(TQHomeworkImage *image) override
    {
        pasted << (image ? QString::fromStdString(image->url) : QStringLiteral("none"));
        if (image)
            pastedSize = image->size;
    }
    void confirmStopTakingPicture(bool hasImage) override { calls << QStringLiteral("stop? %1").arg(hasImage); }
    void uploadPictureImage(int userId, std::string localFile, int turnIndex, int uploadKey) override
    {
        uploads << QString::fromStdString(localFile);
        calls << QStringLiteral("upload %1 %2 %3").arg(userId).arg(turnIndex).arg(uploadKey);
    }
    void showToast(std::string text, int kind, int) override
    {
        calls << QStringLiteral("toast %1 %2").arg(QString::fromStdString(text)).arg(kind);
    }

    QStringList calls;
    QStringList uploads;
    QStringList pasted;
    QSize pastedSize;
};

constexpr int kRequest = 7;

} // namespace

class TestPhotoAnswer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_service.listen());
        // What the layout makes of a photo, however slow the machine: the
        // decoders' time limit is tested with the loader.
        CPictureLoader::setTimeLimitForTesting(10 * 60 * 1000);
    }
    void cleanupTestCase() { CPictureLoader::setTimeLimitForTesting(0); }
    void awaitsOnlyItsStudent();
    void turnsAreMadeOnceAndPastedAfterTheirUpload();
    void failedTurnKeepsThePhoto();

private:
    // The photo of student 20001, served and reported to a started layout.
    QString servePhoto(TQTakePictureLayout &layout, const QString &name, QSize size)
    {
        const QString path = QStringLiteral("/files/photo/%1.jpg").arg(name);
        m_service.setReply(path, StandInService::Reply::raw(photoJpeg(size), 200, "image/jpeg"));
        const QString url = m_service.baseUrl() + path;
        QFile::remove(FileUtils::getResourceFileFromUrl(url));
        layout.pictureUrlReceived(QStringLiteral("20001"), url, QStringLiteral("李明"));
        return url;
    }

    StandInService m_service;
};

void TestPhotoAnswer::awaitsOnlyItsStudent()
{
    TQTakePictureLayout layout;
    RecordingPhotoCallbacks callbacks;
    layout.imageViewSizeChanged(600, 400);
    QSignalSpy shown(&layout, &TQTakePictureLayout::showTakePictureLayout_signal);
    layout.startTakePicture(&callbacks, kRequest, 20001, "李明");
    QCOMPARE(shown.size(), 1);
    QCOMPARE(layout.awaitedIds(), std::vector<int>{kRequest});

    layout.pictureUrlReceived(QStringLiteral("20002"), QStringLiteral("http://h/other.jpg"), QStringLiteral("张华"));
    QVERIFY(layout.pictureUrl().isEmpty());
    // Nothing to turn or paste yet; stopping asks "不等待照片了？".
    layout.onRotate();
    QCOMPARE(callbacks.calls.last(), QStringLiteral("toast 还没有图片可以旋转 301"));
    layout.onCancel();
    QCOMPARE(callbacks.calls.last(), QStringLiteral("stop? 0"));

    QSignalSpy image(&layout, &TQTakePictureLayout::updateTakePictureLayout);
    servePhoto(layout, QStringLiteral("first"), QSize(800, 600));
    QTRY_COMPARE(int(layout.images().size()), 4);
    QCOMPARE(image.size(), 1);
    // Shown at the view's width.
    QCOMPARE(image.at(0).at(0).toInt(), 600);
    QCOMPARE(image.at(0).at(1).toInt(), 450);
    layout.onCancel();
    QCOMPARE(callbacks.calls.last(), QStringLiteral("stop? 1"));
}

void TestPhotoAnswer::turnsAreMadeOnceAndPastedAfterTheirUpload()
{
    TQTakePictureLayout layout;
    RecordingPhotoCallbacks callbacks;
    layout.imageViewSizeChanged(600, 400);
    layout.startTakePicture(&callbacks, kRequest, 20001, "李明");
    const QString url = servePhoto(layout, QStringLiteral("big"), QSize(3000, 4000));
    QTRY_COMPARE(int(layout.images().size()), 4);
    QCOMPARE(layout.images()[0]->size, QSize(3000, 4000));
    // The class's own downloader reports the same photo again: nothing restarts.
    layout.onRotate();
    layout.binaryDownloaded(url);
    // The copy is made from the photo decoded on a worker thread.
    QTRY_COMPARE(layout.turnIndex(), 1);

    // The turned copy: made at a bounded size and uploaded under its key.
    QCOMPARE(callbacks.calls.last(), QStringLiteral("upload 20001 1 %1").arg(1000 + kRequest));
    const QString turned = callbacks.uploads.at(0);
    QCOMPARE(QImageReader(turned).size(), QSize(2048, 1536));
    QVERIFY(!saveTestPicture(QImage(turned).scaledToWidth(400), QStringLiteral("photo_turned_once")).isEmpty());

    // "贴到讲义区" before its upload returned: the photo stays open ...
    layout.onComplete();
    QVERIFY(callbacks.pasted.isEmpty());
    QVERIFY(layout.completePending());
    // ... and the copy is pasted once it has its address.
    const QString turnedUrl = m_service.baseUrl() + QStringLiteral("/files/photo/big-90.jpg");
    layout.pictureTakingUploaded(turned, turnedUrl);
    QCOMPARE(callbacks.pasted, QStringList{turnedUrl});
    QCOMPARE(callbacks.pastedSize, QSize(2048, 1536));
    QVERIFY(!layout.completePending());
    QVERIFY(!FileUtils::getResourceFileFromUrl(turnedUrl).isEmpty());

    // Four turns in all bring the photo back as taken: two more copies, no
    // file for the fourth and no upload of it.
    for (int turn : {2, 3}) {
        layout.onRotate();
        // A click while a copy is being made changes nothing.
        layout.onRotate();
        QTRY_COMPARE(layout.turnIndex(), turn);
    }
    layout.onRotate();
    QCOMPARE(layout.turnIndex(), 0);
    QCOMPARE(callbacks.uploads.size(), 3);
    QCOMPARE(QSet<QString>(callbacks.uploads.begin(), callbacks.uploads.end()).size(), 3);
    // The first turn again reuses its uploaded copy.
    layout.onRotate();
    QCOMPARE(callbacks.uploads.size(), 3);
    layout.onComplete();
    QCOMPARE(callbacks.pasted.last(), turnedUrl);
}

void TestPhotoAnswer::failedTurnKeepsThePhoto()
{
    TQTakePictureLayout layout;
    RecordingPhotoCallbacks callbacks;
    layout.startTakePicture(&callbacks, kRequest, 20001, "李明");
    const QString url = servePhoto(layout, QStringLiteral("spoilt"), QSize(600, 800));
    QTRY_COMPARE(int(layout.images().size()), 4);
    {
        QFile file(QString::fromStdString(layout.images()[0]->localFile));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("not a picture");
    }
    layout.onRotate();
    QTRY_VERIFY(!callbacks.calls.isEmpty());
    QCOMPARE(callbacks.calls.last(), QStringLiteral("toast 系统原因，图片旋转失败 301"));
    QCOMPARE(layout.turnIndex(), 0);
    QVERIFY(callbacks.uploads.isEmpty());
    // The photo as taken can still be pasted.
    layout.onComplete();
    QCOMPARE(callbacks.pasted, QStringList{url});
}

QTEST_MAIN(TestPhotoAnswer)
#include "tst_photoanswer.moc"
