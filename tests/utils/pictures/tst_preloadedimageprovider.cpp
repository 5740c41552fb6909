#include "utils/pictures/PreloadedImageProvider.h"

#include "QmlScene.h"
#include "TestPictures.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QtTest>

class TestPreloadedImageProvider : public QObject
{
    Q_OBJECT

private slots:
    void givesThePictureAsQtQuickDrawsIt_data();
    void givesThePictureAsQtQuickDrawsIt();
    void showsInAnImage();
    void missingPictureIsAnError();
    void destroyedWhileReading();
};

namespace {

// A view of one Image with `source`, the provider registered as "signin".
std::unique_ptr<QQuickView> viewOf(const QString &source, PreloadedImageProvider *provider)
{
    auto view = std::make_unique<QQuickView>();
    // The engine takes ownership of the provider, so callers pass one made with new and do not
    // delete it.
    view->engine()->addImageProvider(QStringLiteral("signin"), provider);
    // Null stands for a scene that did not load, so callers test the view before they ask for its
    // root object.
    if (!loadQmlScene(*view, QStringLiteral("import QtQuick 2.12\nImage { source: \"%1\" }\n").arg(source).toUtf8()))
        return nullptr;
    return view;
}

} // namespace

void TestPreloadedImageProvider::givesThePictureAsQtQuickDrawsIt_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("preloaded");
    QTest::addColumn<int>("format");

    QTest::newRow("with alpha") << "res/logo.png" << true << int(QImage::Format_ARGB32_Premultiplied);
    QTest::newRow("opaque palette") << "res/login_decorate.png" << true << int(QImage::Format_RGB32);
    QTest::newRow("read when asked") << "res/logo.png" << false << int(QImage::Format_ARGB32_Premultiplied);
}

void TestPreloadedImageProvider::givesThePictureAsQtQuickDrawsIt()
{
    QFETCH(QString, path);
    QFETCH(bool, preloaded);
    QFETCH(int, format);

    PreloadedImageProvider provider(preloaded ? QStringList{path} : QStringList());
    QSize size;
    // An invalid requested size asks for the picture at its own size, which is also reported
    // through the pointer.
    const QImage picture = provider.requestImage(path, &size, QSize());
    const QImage original(QStringLiteral(":/") + path);
    QVERIFY(!original.isNull());
    QCOMPARE(size, original.size());
    QCOMPARE(int(picture.format()), format);
    // Images of different formats do not compare equal, so the original is converted to the
    // expected format first.
    QCOMPARE(picture, original.convertToFormat(QImage::Format(format)));
}

void TestPreloadedImageProvider::showsInAnImage()
{
    const auto view = viewOf(QStringLiteral("image://signin/res/logo.png"),
                             new PreloadedImageProvider({QStringLiteral("res/logo.png")}));
    QVERIFY(view && view->rootObject());
    QCOMPARE(view->rootObject()->property("status").toInt(), 1); // Image.Ready: read at once
    QCOMPARE(view->rootObject()->size(), QSizeF(128, 128));
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));

    // The middle of the mark, drawn as the picture has it.
    const QImage original(QStringLiteral(":/res/logo.png"));
    const QImage shown = grabQuickView(view.get());
    const QPoint middle(64, 64);
    // The pixel must be opaque, or the window's own colour would mix into the grabbed one and the
    // next comparison would not hold.
    QCOMPARE(qAlpha(original.pixel(middle)), 255);
    QCOMPARE(shown.pixelColor(middle), original.pixelColor(middle));
}

void TestPreloadedImageProvider::missingPictureIsAnError()
{
    PreloadedImageProvider provider({QStringLiteral("res/none.png")});
    QVERIFY(provider.requestImage(QStringLiteral("res/none.png"), nullptr, QSize()).isNull());

    // Nothing is read ahead here, so this failure comes from reading when asked, while the direct
    // call above had the missing path in its list.
    const auto view = viewOf(QStringLiteral("image://signin/res/none.png"), new PreloadedImageProvider({}));
    QVERIFY(view && view->rootObject());
    QCOMPARE(view->rootObject()->property("status").toInt(), 3); // Image.Error
}

void TestPreloadedImageProvider::destroyedWhileReading()
{
    // Deleted before anything is asked: the reads still under way are waited
    // for, not left writing into a freed provider.
    const QStringList paths = {QStringLiteral("res/login_decorate.png"), QStringLiteral("res/logo.png")};
    // How far the reads have got when the delete comes varies, so it is repeated.
    for (int i = 0; i < 5; ++i)
        delete new PreloadedImageProvider(paths);
}

QTEST_MAIN(TestPreloadedImageProvider)
#include "tst_preloadedimageprovider.moc"
