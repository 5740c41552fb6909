/*
 * Passes the chosen sign-in time on and closes on request. start() emits startSignIn_signal with
 * the number as given and does not close the dialog itself; dismiss() does.
 */
#include "modules/live/exercises/signin/TQSignInCreateDialog.h"

#include "modules/live/broadcast/TQBroadCastMethodService.h"
#include "modules/live/broadcast/TQLiveBroadCastActivity.h"
#include "modules/live/broadcast/TQLiveBroadCastContext.h"

TQSignInCreateDialog::TQSignInCreateDialog(TQBroadCastMethodService *methodService, TQLiveBroadCastContext *context)
    : TQClassroomDialog(methodService, context)
{
    init(QStringLiteral("signInCreateDialog"), QStringLiteral("qrc:///Qml/Panel/SignInCreatePannel.qml"));
}

TQSignInCreateDialog::~TQSignInCreateDialog()
{
    // The context may be null, and the pointer to forget lives in it.
    if (TQLiveBroadCastContext *context = liveContext())
        forget(context->m_pSignInCreateDialog);
}

void TQSignInCreateDialog::start(int timeInMs)
{
    emit startSignIn_signal(timeInMs);
}

void TQSignInCreateDialog::dismiss()
{
    close();
}
