#pragma once

#include "modules/live/popover/TQBasePopupWindowPanel.h"

#include <QJsonObject>
#include <QPoint>

// The teacher's own popover ("teacherControl"), opened by her icon at the
// point she clicked. Filled when shown; the popover manager owns it.
class TQTeacherControlPanel : public TQBasePopupWindowPanel
{
    Q_OBJECT

public:
    TQTeacherControlPanel();

    // The base's showSelf, the panel placed at `anchor`.
    void showSelf(int popoverType, TQPopoverRequestData *record, int userId, TQPopoverInterface *popoverInterface,
                  QPoint anchor);
    QPoint anchor() const { return mAnchor; }

signals:
    void showTeacherControlPanel_signal(int x, int y, QJsonObject jsonConfig);
    void setOnstageSwitchChecked_signal(bool isChecked);
    void setVoiceSwitchChecked_signal(bool isChecked);

protected:
    void refreshPanel() override;
    void announceShown() override;

private:
    QPoint mAnchor;
};
