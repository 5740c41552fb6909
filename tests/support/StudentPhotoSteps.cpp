/*
 * Plays both sides of a photo request: the student's by sending a picture action, the teacher's by
 * simulated mouse clicks on the class window. Each step polls with the event loop running until
 * its item shows, then clicks the item's centre. A wait that runs out ends the step with null or
 * false, and askForPhoto() chains the steps from tile to card to photo panel.
 */
#include "StudentPhotoSteps.h"

#include "SimStudent.h"
#include "VisibleQuickItem.h"

#include "actions/drawing/TQDrawActionDrawImage.h"
#include "modules/live/broadcast/TQLiveBroadCastActivity.h"
#include "modules/live/broadcast/TQLiveBroadCastContext.h"
#include "modules/live/broadcast/tempView.h"
#include "modules/live/popover/TQLivePopoverManager.h"
#include "modules/live/popover/TQStudentControlDialog.h"

#include <QPointer>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWidget>
#include <QSignalSpy>
#include <QtTest>

void sendPhotoNotice(SimStudent &student, qint64 uid, const QString &url)
{
    TQDrawActionDrawImage image;
    image.width = 900;
    image.height = 1200;
    image.ownerUserId = int(uid);
    image.url = url.toStdString();
    std::string text;
    image.toString(text);
    student.sendEnvelope(QString::fromStdString(text), 0);
}

namespace {

// Searches breadth first through childItems(), the visual tree, because findChild() follows
// QObject parents instead.
QQuickItem *shownTile(QQuickView *view, int userId)
{
    QList<QQuickItem *> todo{view->rootObject()};
    while (!todo.isEmpty()) {
        QQuickItem *item = todo.takeFirst();
        if (item->objectName() == QLatin1String("studentVideo") && item->isVisible()
            && item->property("userID").toInt() == userId)
            return item;
        todo << item->childItems();
    }
    return nullptr;
}

} // namespace

QQuickItem *studentTile(QQuickView *view, int userId, int timeoutMs)
{
    QQuickItem *tile = nullptr;
    if (!QTest::qWaitFor([&] { return (tile = shownTile(view, userId)) != nullptr; }, timeoutMs))
        return nullptr;
    return tile;
}

bool clickStudentTile(QQuickView *view, int userId, int timeoutMs)
{
    if (!studentTile(view, userId, timeoutMs))
        return false;
    // Lets a frame render first, so that pending layout is applied before the click position is
    // taken; after 2 s without one it goes on anyway.
    QSignalSpy frame(view, &QQuickWindow::afterRendering);
    view->update();
    frame.wait(2000);
    // Looked up again because the list may have replaced the tile while events ran.
    QQuickItem *tile = shownTile(view, userId);
    if (!tile)
        return false;
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, quickItemCentre(tile));
    return true;
}

bool clickShown(QQuickView *view, const QString &name, int timeoutMs)
{
    QQuickItem *item = nullptr;
    if (!QTest::qWaitFor([&] { return (item = visibleQuickItem(view->rootObject(), name)) != nullptr; }, timeoutMs))
        return false;
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, quickItemCentre(item));
    return true;
}

// The timeout applies to each of three waits, so with 10000 ms a call can take about 32 s, frame
// wait included.
TQTakePictureLayout *askForPhoto(TQLiveBroadCastActivity *window, int userId, int timeoutMs)
{
    if (!clickStudentTile(window->quickView(), userId, timeoutMs))
        return nullptr;
    // A QPointer, since the card may be deleted while events run.
    QPointer<TQStudentControlDialog> card = window->context()->m_pPopoverManager->studentDialog();
    if (!card || !QTest::qWaitFor([&] { return card && card->isVisible(); }, timeoutMs))
        return nullptr;
    auto *cardPanel = card->findChild<QQuickWidget *>();
    QQuickItem *takePhoto = cardPanel->rootObject()->findChild<QQuickItem *>(QStringLiteral("takePhoto"));
    if (!takePhoto)
        return nullptr;
    // The card closes itself as the photo panel opens.
    QTest::mouseClick(cardPanel, Qt::LeftButton, Qt::NoModifier, quickItemCentre(takePhoto));
    QQuickItem *panel = window->quickView()->rootObject()->findChild<QQuickItem *>(QStringLiteral("takePictureLayout"));
    // Waits for the card's destruction, not just its hiding. The panel is looked up once, so if it
    // doesn't exist by then, this runs to the timeout.
    if (!QTest::qWaitFor([&] { return card.isNull() && panel && panel->isVisible(); }, timeoutMs))
        return nullptr;
    return window->context()->m_pRunningTakePicture;
}
