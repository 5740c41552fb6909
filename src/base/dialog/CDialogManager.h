#pragma once

#include "base/dialog/CButtonDialog.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

// The small message windows every part of the program shows. The modal
// functions run the box in a nested event loop and return its answer: 0 for
// the first button (and for the end of a count-down), 1 for the second, and
// CMessageBox::kDismissed (-1) when the box was closed without a button
// (Escape, the window's close button, its parent deleted meanwhile). Each
// caller tests every value it acts on and decides what a dismissal means:
// the safe path (cancel, keep, stay), or, where the box offers no real choice
// (a forced upgrade), the one way on.
//
// The instance side bridges to a QML two-button component: a question waits
// under a tag as a CButtonDialog, and the component's buttons come back
// through dialogButtonClicked. GUI thread only.
class CDialogManager : public QObject
{
    Q_OBJECT

public:
    static int twoButtonDialog(QWidget *parent, const QString &title, const QString &text,
                               const QString &firstButtonText, const QString &secondButtonText,
                               int countDownButton = 0, int countDownSeconds = -1);
    static int oneButtonDialog(QWidget *parent, const QString &title, const QString &text,
                               const QString &buttonText, int countDownSeconds = -1);
    // Shows a one-button box that deletes itself when it ends; returns 0 at once.
    static int showOneButtonDialog(QWidget *parent, const QString &title, const QString &text,
                                   const QString &buttonText, int countDownSeconds = -1);
    // A self-deleting fading toast; nothing when the text is empty or ms is not above 0.
    static int toast(QWidget *parent, const QString &text, int ms = 3000, int position = 0);

    // The process's one instance, made on first use.
    static CDialogManager *instance();

    // `dialog` waits for the button of the question shown under `tag`; the
    // manager deletes it once answered.
    void addButtonDialog(int tag, CButtonDialog *dialog);
    // type: a CustomDialogButtonType. Tells the waiting dialog of the tag
    // which button was pressed and forgets the tag; an unknown tag only logs.
    Q_INVOKABLE void dialogButtonClicked(int type, int dialogTag);

signals:
    // Asks the page to show its two-button component.
    void popupDialog(int buttonCount, int dialogTag, QString content, QString title, QString cancelText,
                     QString confirmText);

private:
    CDialogManager() = default;
    friend struct CDialogManagerHolder;

    // A dialog deleted while it waits leaves a null entry, never a dangling one.
    QMap<int, QPointer<QObject>> mDialogs;
};
