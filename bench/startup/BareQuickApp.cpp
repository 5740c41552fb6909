// The reference of bench_startup: the least a Qt Quick program does to show a
// window, one QQuickView with a small scene, linked with Qt Quick alone.
#include <QGuiApplication>
#include <QQuickView>
#include <QUrl>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QQuickView view;
    view.setSource(QUrl(QStringLiteral("qrc:/bare.qml")));
    view.show();
    return app.exec();
}
