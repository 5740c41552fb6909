// Quits the real program while its picture loader has page decodes queued and
// running (the decodes handed to it by the veltroquitdecoding plugin loaded
// into it, 5 ms before the quit): every quit ends normally, without a crash
// or a sanitizer's report. A fault that comes once in some quits needs many
// to show: VELTRO_QUITS sets how many (a loop outside CI); CI runs a dozen.
#include "ProgramQuits.h"
#include "StandInService.h"
#include "TestPictures.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestQuitWhileDecoding : public QObject
{
    Q_OBJECT

private slots:
    void quitsWithDecodesQueuedNeverCrash();
};

void TestQuitWhileDecoding::quitsWithDecodesQueuedNeverCrash()
{
    QVERIFY(QFile::exists(qEnvironmentVariable("VELTRO_APP_BINARY")));
    // What the program asks the service goes here, never further.
    StandInService service;
    QVERIFY(service.listen());
    // A course page as a scanner makes it: a tenth of a second or more to
    // decode, so that most of the eight wait when the program quits.
    QTemporaryDir pictures;
    QVERIFY(pictures.isValid());
    const QString page = pictures.filePath(QStringLiteral("page.jpg"));
    {
        QFile file(page);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write(photoJpeg(QSize(4000, 3000))) > 0);
    }

    ProgramQuits::Probe probe;
    probe.readyLine = QStringLiteral("quitdecoding: queued 8");
    probe.environment = [&page](int) {
        return QStringList{QStringLiteral("QT_PLUGIN_PATH=") + qEnvironmentVariable("VELTRO_TEST_PLUGIN_PATH"),
                           QStringLiteral("QT_QPA_GENERIC_PLUGINS=veltroquitdecoding:") + page};
    };
    const int quits = ProgramQuits::count(probe);
    const QString failure = ProgramQuits::run(probe, quits, service.baseUrl());
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    qInfo("%d quits with page decodes queued, each a clean end", quits);
}

QTEST_MAIN(TestQuitWhileDecoding)
#include "tst_quitwhiledecoding.moc"
