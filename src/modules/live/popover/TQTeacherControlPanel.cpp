#include "modules/live/popover/TQTeacherControlPanel.h"

#include "modules/live/popover/TQPopoverRequestDataTeacherIcon.h"

TQTeacherControlPanel::TQTeacherControlPanel()
    : TQBasePopupWindowPanel(0, nullptr, 0, nullptr)
{
}

void TQTeacherControlPanel::showSelf(int popoverType, TQPopoverRequestData *record, int userId,
                                     TQPopoverInterface *popoverInterface, QPoint anchor)
{
    mAnchor = anchor;
    TQBasePopupWindowPanel::showSelf(popoverType, record, userId, popoverInterface);
}

void TQTeacherControlPanel::refreshPanel()
{
    if (const auto *teacher = dynamic_cast<const TQPopoverRequestDataTeacherIcon *>(m_pRequestData)) {
        emit setOnstageSwitchChecked_signal(teacher->isTeacherOnStage);
        emit setVoiceSwitchChecked_signal(teacher->isTeacherMuted);
    }
}

void TQTeacherControlPanel::announceShown()
{
    // The camera settings the panel offers come with the panel's controls.
    emit showTeacherControlPanel_signal(mAnchor.x(), mAnchor.y(), QJsonObject());
}
