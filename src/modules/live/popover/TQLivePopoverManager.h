#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>

class TQBlackRoomControlPanel;
class TQBroadCastMethodService;
class TQLiveBroadCastContext;
class TQLiveBystanderControlPanel;
class TQPopoverInterface;
class TQPopoverRequestData;
class TQStudentControlDialog;
class TQStudentControlPanel;
class TQTeacherControlPanel;

// Opens the popovers of the class page. It owns the four panels, which the
// page sees as "teacherControl", "studentControl", "blackRoomPanel" and
// "bystanderControlPanel", and keeps the student dialog while one is open
// (the dialog deletes itself when closed). The class context owns the
// manager. GUI thread only.
//
// Popover types: 0 the teacher's icon, 1 a student's icon, 5 the bystander
// entry, 7 the black-room entry; 3 (the classroom tools) and every other type
// open nothing.
class TQLivePopoverManager : public QObject
{
    Q_OBJECT

public:
    enum PopoverType { kTeacherIcon = 0, kStudentIcon = 1, kClassroomTool = 3, kBystanders = 5, kBlackRoom = 7 };

    TQLivePopoverManager();
    // Closes the student dialog and deletes the panels.
    ~TQLivePopoverManager() override;

    // Where the panels send the teacher's choices; none is owned. The method
    // service and the context go on to the student dialog.
    void setPopoverInterface(TQPopoverInterface *popoverInterface, TQBroadCastMethodService *methodService,
                             TQLiveBroadCastContext *context);
    // Where the teacher's popover opens (the point of the click).
    void setPopoverPosition(int x, int y);

    // Opens the popover of `type` for `record`, which passes to the panel or
    // the dialog; a record of another kind than the type's, or a type that
    // opens nothing, is deleted. An open popover is shown again with the new
    // record. Always true.
    bool showPopover(int type, int unused, int userId, TQPopoverRequestData *record);

    // The student the open dialog shows when `type` is the student type and
    // the student dialog is the current popover; 0 otherwise.
    int currentStudentDialogUserId(int type) const;
    // The open dialog follows `record` (taken) when it is a student record
    // for the student the dialog shows; otherwise the record is deleted.
    void refreshStudentDialog(int type, int userId, TQPopoverRequestData *record);

    TQTeacherControlPanel *teacherPanel() const { return m_pTeacherPanel; }
    TQStudentControlPanel *studentPanel() const { return m_pStudentPanel; }
    TQBlackRoomControlPanel *blackRoomPanel() const { return m_pBlackRoomPanel; }
    TQLiveBystanderControlPanel *bystanderPanel() const { return m_pBystanderPanel; }
    TQPopoverInterface *popoverInterface() const { return m_pPopoverInterface; }
    // Null when no student dialog is open.
    TQStudentControlDialog *studentDialog() const;
    int currentPopoverType() const { return mCurrentType; }
    QPoint popoverPosition() const { return mPosition; }

public slots:
    void popupWindowDismiss_slot();
    // Closes the student dialog when one is open (it deletes itself).
    void closeStudentDialog();

private:
    TQPopoverInterface *m_pPopoverInterface = nullptr;
    int mCurrentType = -1;
    // Cleared by the dialog's own deletion.
    QPointer<TQStudentControlDialog> m_pStudentDialog;
    // Created in this order.
    TQTeacherControlPanel *const m_pTeacherPanel;
    TQStudentControlPanel *const m_pStudentPanel;
    TQBlackRoomControlPanel *const m_pBlackRoomPanel;
    TQLiveBystanderControlPanel *const m_pBystanderPanel;
    QPoint mPosition;
    TQBroadCastMethodService *m_pMethodService = nullptr;
    TQLiveBroadCastContext *m_pContext = nullptr;
};
