#pragma once

#include "modules/live/popover/TQBasePopupWindowPanel.h"

// The student popover of the page ("studentControl"). In the teacher's
// client a student's icon opens the student dialog instead, so the page
// never shows it. The popover manager owns it.
class TQStudentControlPanel : public TQBasePopupWindowPanel
{
    Q_OBJECT

public:
    TQStudentControlPanel();

signals:
    void showStudentControlPanel_signal();

protected:
    void announceShown() override;
};
