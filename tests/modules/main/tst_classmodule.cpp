// The class code as the program meets it: this program links the start-up
// library alone, as the client does, and loads the class library through
// ClassModule from the file the build made.
#include "modules/main/ClassModule.h"

#include <QApplication>
#include <QFileInfo>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QtTest>

#include <dlfcn.h>

class TestClassModule : public QObject
{
    Q_OBJECT

private slots:
    void missingLibraryIsAReason_data();
    void missingLibraryIsAReason();
    void preloadMapsWithoutLoading();
    void loadsTheClassCodeOnce();
};

namespace {

bool classLibraryMapped()
{
    void *handle = ::dlopen(VELTRO_CLASS_LIBRARY, RTLD_NOW | RTLD_NOLOAD);
    if (handle)
        ::dlclose(handle);
    return handle != nullptr;
}

} // namespace

void TestClassModule::missingLibraryIsAReason_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("no file") << QStringLiteral("/nonexistent/libveltro_class.so");
    // A file that is no library, as a broken installation leaves it.
    QTest::newRow("not a library") << QFINDTESTDATA("tst_classmodule.cpp");
}

void TestClassModule::missingLibraryIsAReason()
{
    QFETCH(QString, path);
    ClassModule::setLibraryPath(path);
    QString error;
    QCOMPARE(ClassModule::load(&error), nullptr);
    QVERIFY(!error.isEmpty());
    QCOMPARE(ClassModule::loaded(), nullptr);
    // Nothing of the class code came in.
    QCOMPARE(::dlsym(RTLD_DEFAULT, ClassModule::kEntryName), nullptr);
    ClassModule::setLibraryPath(QString());
}

// The worker thread maps the file; the class code's entry (its types, its
// module) waits for load() on this thread.
void TestClassModule::preloadMapsWithoutLoading()
{
    QVERIFY(!classLibraryMapped());
    ClassModule::setLibraryPath(QStringLiteral(VELTRO_CLASS_LIBRARY));
    ClassModule::preload();
    QTRY_VERIFY_WITH_TIMEOUT(classLibraryMapped(), 60000);
    QCOMPARE(ClassModule::loaded(), nullptr);
    // A second call while it is mapped or under way changes nothing.
    ClassModule::preload();
    QCOMPARE(ClassModule::loaded(), nullptr);
    ClassModule::setLibraryPath(QString());
}

void TestClassModule::loadsTheClassCodeOnce()
{
    // Not in this program before: the class's QML types are unknown.
    QQmlEngine engine;
    const QByteArray board = "import com.morvane.veltro.controls 1.0\nTQDrawTouchView {}\n";
    QQmlComponent before(&engine);
    before.setData(board, QUrl());
    QVERIFY(before.isError());
    QCOMPARE(ClassModule::loaded(), nullptr);

    ClassModule::setLibraryPath(QStringLiteral(VELTRO_CLASS_LIBRARY));
    QString error;
    ClassModule *module = ClassModule::load(&error);
    QVERIFY2(module, qPrintable(error));
    QCOMPARE(ClassModule::loaded(), module);
    QCOMPARE(ClassModule::load(), module);

    // Loading registered them.
    QQmlEngine after;
    QQmlComponent component(&after);
    component.setData(board, QUrl());
    QVERIFY2(!component.isError(), qPrintable(component.errorString()));
    std::unique_ptr<QObject> item(component.create());
    QVERIFY(item);
    QCOMPARE(item->metaObject()->className(), "TQDrawTouchView");
    ClassModule::setLibraryPath(QString());
}

QTEST_MAIN(TestClassModule)

#include "tst_classmodule.moc"
