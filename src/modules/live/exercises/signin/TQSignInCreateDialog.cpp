#include "modules/live/exercises/signin/TQSignInCreateDialog.h"

#include "modules/live/broadcast/TQBroadCastMethodService.h"
#include "modules/live/broadcast/TQLiveBroadCastActivity.h"
#include "modules/live/broadcast/TQLiveBroadCastContext.h"

TQSignInCreateDialog::TQSignInCreateDialog(TQBroadCastMethodService *methodService, TQLiveBroadCastContext *context)
    : CCommonDialog(methodService ? methodService->getActivity() : nullptr)
    , TQLiveClassAccess(methodService, context)
{
    setAttribute(Qt::WA_DeleteOnClose);
    init(QStringLiteral("signInCreateDialog"), QStringLiteral("qrc:///Qml/Panel/SignInCreatePannel.qml"));
}

TQSignInCreateDialog::~TQSignInCreateDialog()
{
    if (TQLiveBroadCastContext *context = liveContext(); context && context->m_pSignInCreateDialog == this)
        context->m_pSignInCreateDialog = nullptr;
}

void TQSignInCreateDialog::start(int timeInMs)
{
    emit startSignIn_signal(timeInMs);
}

void TQSignInCreateDialog::dismiss()
{
    close();
}
