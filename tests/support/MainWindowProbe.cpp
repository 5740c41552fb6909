/*
 * Finds items in the QML page of a main window and acts on them with simulated input. The
 * functions that take a name go through item(), which tries the QObject tree first and the visual
 * tree after it. Clicks, frames and key presses go to the window's quickView(), and toasts are
 * read from the top-level widgets instead. The waits run the event loop, so the application's own
 * handlers may run inside these calls.
 */
#include "MainWindowProbe.h"

#include "TestPictures.h"

#include "TopLevelWidgets.h"

#include "base/dialog/CToast.h"
#include "modules/main/mainWindow.h"

#include <QLabel>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickView>
#include <QScreen>
#include <QPixmap>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Views (GridView, ListView) make their delegates children of their content
// item without being their QObject parent; those are found here.
QQuickItem *findVisualChild(QQuickItem *parent, const QString &name)
{
    const QList<QQuickItem *> children = parent->childItems();
    for (QQuickItem *child : children) {
        // Depth first: a child and everything below it are searched before its next sibling, so
        // with duplicate names the first in that order wins.
        if (child->objectName() == name)
            return child;
        if (QQuickItem *found = findVisualChild(child, name))
            return found;
    }
    return nullptr;
}

} // namespace

namespace MainWindowProbe {

QQuickItem *item(mainWindow *window, const QString &name)
{
    return item(window->quickView()->rootObject(), name);
}

QQuickItem *item(QQuickItem *under, const QString &name)
{
    if (!under)
        return nullptr;
    if (under->objectName() == name)
        return under;
    // The QObject search comes first and covers items declared in QML files. It can return another
    // item than the visual search would when a name occurs twice.
    if (QQuickItem *found = under->findChild<QQuickItem *>(name))
        return found;
    return findVisualChild(under, name);
}

QList<QQuickItem *> visibleItems(QQuickItem *under, const QString &name)
{
    QList<QQuickItem *> found;
    for (QQuickItem *child : under->childItems()) {
        // A hidden item hides its children too, so the whole branch is skipped.
        if (!child->isVisible())
            continue;
        if (child->objectName() == name)
            found << child;
        // The search goes on below a match as well, so nested items of the same name are all
        // listed, the outer one first.
        found << visibleItems(child, name);
    }
    return found;
}

QQuickItem *itemOf(QQuickItem *under, const QString &name, qint64 id)
{
    // The ids are compared as text, so a userID held as a number or as a string matches alike.
    for (QQuickItem *item : visibleItems(under, name))
        if (item->property("userID").toString() == QString::number(id))
            return item;
    return nullptr;
}

QVariant itemProperty(mainWindow *window, const QString &name, const char *property)
{
    QQuickItem *found = item(window, name);
    return found ? found->property(property) : QVariant();
}

QVariant evaluate(mainWindow *window, const QString &script)
{
    // The context of main.qml itself, which knows its ids as well as the
    // view's context properties.
    QObject *root = window->quickView()->rootObject();
    QQmlContext *context = root ? QQmlEngine::contextForObject(root) : nullptr;
    QQmlExpression expression(context ? context : window->quickView()->rootContext(), root, script);
    const QVariant result = expression.evaluate();
    if (expression.hasError())
        qWarning() << expression.error().toString();
    return result;
}

void waitForFrame(mainWindow *window)
{
    // The spy is connected before the update is asked for, so the frame cannot slip by unseen.
    // After two seconds without a frame the caller goes on regardless.
    QSignalSpy frame(window->quickView(), &QQuickWindow::frameSwapped);
    window->quickView()->update();
    frame.wait(2000);
}

bool activate(mainWindow *window)
{
    QQuickView *view = window->quickView();
    if (QGuiApplication::focusWindow() != view)
        view->requestActivate();
    return QTest::qWaitFor([view] { return QGuiApplication::focusWindow() == view; }, 2000);
}

bool click(mainWindow *window, QQuickItem *target)
{
    if (!target || !target->isVisible()) {
        qWarning("MainWindowProbe::click: the item is missing or hidden");
        return false;
    }
    // Lacking the focus is only a warning: the click is sent to the view directly and does not
    // depend on the window system.
    if (!activate(window))
        qWarning("MainWindowProbe::click: the view does not take the focus");
    waitForFrame(window);
    // The centre is worked out after the frame, from the item's current place. An item of 80 by 30
    // gives its own point (40, 15), which is then mapped to the scene coordinates that the mouse
    // event uses.
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(window->quickView(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    return true;
}

bool click(mainWindow *window, const QString &name)
{
    return click(window, item(window, name));
}

void keyClick(mainWindow *window, Qt::Key key)
{
    QTest::keyClick(window->quickView(), key);
}

QString text(mainWindow *window, const QString &name)
{
    QObject *object = item(window, name);
    return object ? object->property("text").toString() : QStringLiteral("<no %1>").arg(name);
}

bool visible(mainWindow *window, const QString &name)
{
    // isVisible() is false when any parent is hidden.
    QQuickItem *found = item(window, name);
    return found && found->isVisible();
}

QStringList toastTexts()
{
    QStringList texts;
    for (CToast *toast : topLevelWidgetsOf<CToast>()) {
        for (QLabel *label : toast->findChildren<QLabel *>())
            texts << label->text();
    }
    return texts;
}

QImage grab(mainWindow *window)
{
    return grabQuickView(window->quickView());
}

} // namespace MainWindowProbe
