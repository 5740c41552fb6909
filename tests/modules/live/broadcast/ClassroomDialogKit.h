#pragma once

// What the classroom-dialog tests share: clicks and texts on a dialog's own
// panel, clicks on the class's top menu, and the class snapshots a
// SimStudent decoded.

#include "actions/status/TQSessionStatus.h"
#include "modules/live/broadcast/TQLiveBroadCastActivity.h"
#include "modules/live/broadcast/TQLiveBroadCastContext.h"
#include "modules/live/broadcast/tempView.h"
#include "modules/live/exercises/TQClassroomDialog.h"
#include "modules/live/exercises/competitiveanswer/TQContestPresses.h"
#include "utils/TimeUtils.h"

#include <QImage>
#include <QPainter>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWidget>
#include <QtTest>

#include "SimStudent.h"
#include "TestPictures.h"
#include "TestLogCapture.h"
#include "VisibleQuickItem.h"

#include <functional>
#include <memory>
#include <vector>

inline constexpr int kWaitMs = 15000;
inline constexpr int kControlEnvelope = 3;
inline constexpr int kSnapshotCode = 109;

// The named visible item of a dialog's panel, or null.
inline QQuickItem *panelItem(QWidget *dialog, const char *name)
{
    auto *view = dialog ? dialog->findChild<QQuickWidget *>() : nullptr;
    return view ? visibleQuickItem(view->rootObject(), QString::fromUtf8(name)) : nullptr;
}

inline bool clickOn(QWidget *dialog, QQuickItem *item)
{
    if (!item)
        return false;
    QTest::mouseClick(dialog->findChild<QQuickWidget *>(), Qt::LeftButton, Qt::NoModifier, quickItemCentre(item));
    return true;
}

// A click on the named item of a dialog's panel.
inline bool click(QWidget *dialog, const char *name)
{
    return clickOn(dialog, panelItem(dialog, name));
}

inline QString textOf(QWidget *dialog, const char *name)
{
    QQuickItem *item = panelItem(dialog, name);
    return item ? item->property("text").toString() : QStringLiteral("<none>");
}

// A number box's value of the count-down setting.
inline int stepperValue(QWidget *dialog, const char *name)
{
    QQuickItem *item = panelItem(dialog, name);
    return item ? item->property("choosedValue").toInt() : -1;
}

// A click on a named stepper's "-" or "+".
inline bool step(QWidget *dialog, const char *stepper, const char *sign)
{
    return clickOn(dialog, visibleQuickItem(panelItem(dialog, stepper), QString::fromUtf8(sign)));
}

inline void clickMenu(TQLiveBroadCastActivity *window, const char *name)
{
    QQuickView *view = window->quickView();
    QQuickItem *item = visibleQuickItem(view->rootObject(), QString::fromUtf8(name));
    QVERIFY(item);
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, quickItemCentre(item));
}

// Waits until a log line holding `line` was written.
inline bool logged(const TestLogCapture &log, const QString &line)
{
    return QTest::qWaitFor(
        [&] {
            for (const QString &m : log.messages())
                if (m.contains(line))
                    return true;
            return false;
        },
        kWaitMs);
}

// Waits until the interaction really started: one asked for within the
// last one's late window waits for it.
inline bool startedAtLast(const TQClassroomDialog *running)
{
    return QTest::qWaitFor([running] { return running && running->startedAtMillis() != 0; }, kWaitMs);
}

// Waits until a student's touch of the running interaction can follow its
// start: no hand answers a button sooner than its start could reach him.
inline bool touchable(const TQClassroomDialog *running)
{
    if (!startedAtLast(running))
        return false;
    const qint64 from = running->startedAtMillis() + TQContestPresses::kSeeAndPressMs;
    return QTest::qWaitFor([from] { return monotonicMillis() >= from; }, kWaitMs);
}

// The teacher took her time since the last interaction ended (the class's
// touch rule is told so, no real wait): its late touches and tails are
// over, and the next start is not held. Nothing may run.
inline void teacherTookHerTime(TQLiveBroadCastContext *context)
{
    context->m_pContestPresses->skipAheadForTest(TQContestPresses::kTailMs);
}

// The snapshots a student decoded, oldest first.
inline std::vector<std::unique_ptr<TQSessionStatus>> snapshotsOf(const SimStudent &student)
{
    std::vector<std::unique_ptr<TQSessionStatus>> out;
    for (const SimStudent::Envelope &e : student.envelopes())
        for (const QString &fields : SimStudent::records(e.tqMsg, kSnapshotCode))
            if (TQSessionStatus *s = TQSessionStatus::classStatusFromString(fields.toStdString()))
                out.emplace_back(s);
    return out;
}

// True once the student's newest snapshot passes `check`.
inline bool snapshotSeen(const SimStudent &student, const std::function<bool(const TQSessionStatus &)> &check)
{
    return QTest::qWaitFor(
        [&] {
            auto all = snapshotsOf(student);
            return !all.empty() && check(*all.back());
        },
        kWaitMs);
}

// The dialog's panel as it stands now (a grab of the whole dialog shows the
// panel's last rendered frame, which may be older).
inline QImage pictureOf(QWidget *dialog)
{
    auto *view = dialog->findChild<QQuickWidget *>();
    return view ? view->grabFramebuffer() : dialog->grab().toImage();
}

// The class page as the teacher sees it with a dialog over it: the page's
// picture with the dialog's panel drawn where it stands on the screen.
inline QImage pictureOver(TQLiveBroadCastActivity *window, QWidget *dialog)
{
    QQuickView *view = window->quickView();
    QImage page = grabQuickView(view);
    auto *panel = dialog ? dialog->findChild<QQuickWidget *>() : nullptr;
    if (page.isNull() || !panel || !dialog->isVisible())
        return page;
    page = page.convertToFormat(QImage::Format_ARGB32);
    QPainter painter(&page);
    painter.drawImage(panel->mapToGlobal(QPoint(0, 0)) - view->mapToGlobal(QPoint(0, 0)), pictureOf(dialog));
    return page;
}

