/*
 * Turns the teacher's chosen time and title into a count-down window. ok makes that window, enters
 * it in the class context, shows it and closes this dialog; cancel closes without making one.
 */
#include "modules/live/exercises/countdown/TQCountDownSettingDialog.h"

#include "modules/live/broadcast/TQBroadCastMethodService.h"
#include "modules/live/broadcast/TQLiveBroadCastActivity.h"
#include "modules/live/broadcast/TQLiveBroadCastContext.h"
#include "modules/live/exercises/countdown/TQCountDownLayout.h"

TQCountDownSettingDialog::TQCountDownSettingDialog(TQBroadCastMethodService *methodService,
                                                   TQLiveBroadCastContext *context)
    : TQClassroomDialog(methodService, context)
{
    init(QStringLiteral("countDownSettingDialog"), QStringLiteral("qrc:///Qml/Panel/CountDownSetting.qml"));
}

TQCountDownSettingDialog::~TQCountDownSettingDialog()
{
    if (TQLiveBroadCastContext *context = liveContext())
        forget(context->m_pCountDownSettingDialog);
}

void TQCountDownSettingDialog::ok(int timeSec, QString title)
{
    auto *layout = new TQCountDownLayout(methodService(), liveContext());
    // Entered before showCountDown, whose signals and window may lead other code to look the
    // count-down up in the context.
    if (TQLiveBroadCastContext *context = liveContext())
        context->m_pCountDownLayout = layout;
    layout->showCountDown(timeSec, title);
    close();
}

void TQCountDownSettingDialog::cancel()
{
    close();
}
