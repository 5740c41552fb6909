/*
 * Runs message boxes and toasts for callers, and passes the answers of a QML component to waiting
 * question objects. The modal functions go through runModal(), which blocks in a nested event loop
 * and then frees the box; the others return at once and leave deletion to WA_DeleteOnClose. On the
 * instance side, addButtonDialog() must file a question under its tag before dialogButtonClicked()
 * can find it.
 */
#include "base/dialog/CDialogManager.h"

#include "base/dialog/CMessageBox.h"
#include "base/dialog/CToast.h"
#include "utils/log/CLog.h"

#include <QPointer>

namespace {

// The box lives on the heap behind a guard: when its parent window is deleted
// while the box waits (the class window closing, say), the parent takes the box
// with it, and the answer must then be "dismissed", never the first button.
int runModal(CMessageBox *box)
{
    QPointer<CMessageBox> guard(box);
    const int result = box->exec();
    // Tested before the delete, since a box already taken by its parent must not be deleted again.
    if (guard.isNull())
        return CMessageBox::kDismissed;
    delete box;
    return result;
}

} // namespace

int CDialogManager::twoButtonDialog(QWidget *parent, const QString &title, const QString &text,
                                    const QString &firstButtonText, const QString &secondButtonText,
                                    int countDownButton, int countDownSeconds)
{
    return runModal(new CMessageBox(parent, title, text, firstButtonText, secondButtonText, countDownButton,
                                    countDownSeconds));
}

int CDialogManager::oneButtonDialog(QWidget *parent, const QString &title, const QString &text,
                                    const QString &buttonText, int countDownSeconds)
{
    return runModal(new CMessageBox(parent, title, text, buttonText, QString(), 0, countDownSeconds));
}

int CDialogManager::showOneButtonDialog(QWidget *parent, const QString &title, const QString &text,
                                        const QString &buttonText, int countDownSeconds)
{
    auto *box = new CMessageBox(parent, title, text, buttonText, QString(), 0, countDownSeconds);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->show();
    return 0;
}

int CDialogManager::toast(QWidget *parent, const QString &text, int ms, int position)
{
    if (text.isEmpty() || ms <= 0)
        return 0;
    auto *toast = new CToast(parent, text, ms, position);
    toast->setAttribute(Qt::WA_DeleteOnClose);
    toast->show();
    return 0;
}

// The manager's constructor is private; this friend gives Q_GLOBAL_STATIC a type it can construct.
struct CDialogManagerHolder
{
    CDialogManager manager;
};

Q_GLOBAL_STATIC(CDialogManagerHolder, gDialogManager)

CDialogManager *CDialogManager::instance()
{
    return &gDialogManager()->manager;
}

void CDialogManager::addButtonDialog(int tag, CButtonDialog *dialog)
{
    mDialogs.insert(tag, dialog);
}

void CDialogManager::dialogButtonClicked(int type, int dialogTag)
{
    CLog::log(QStringLiteral("type %1,tag %2").arg(type).arg(dialogTag));
    // An unknown tag and a dialog deleted while waiting both give null here, and nothing is
    // emitted.
    if (auto *dialog = qobject_cast<CButtonDialog *>(mDialogs.value(dialogTag))) {
        CLog::log(QStringLiteral("emit buttonClicked"));
        emit dialog->buttonClicked(static_cast<CustomDialogButtonType>(type), dialog->customData());
        mDialogs.remove(dialogTag);
        // Deferred deletion keeps the dialog alive until control is back in the event loop, after
        // the slots it called have returned.
        dialog->deleteLater();
    }
    CLog::log(QStringLiteral("buttonClicked done"));
}
