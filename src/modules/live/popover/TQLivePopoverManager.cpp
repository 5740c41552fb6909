/*
 * Routes a popover request to the panel or dialog for its type and hands over the record. The
 * interface, services and position are stored first and passed on when a popover opens.
 * mCurrentType tracks the student dialog alone: showPopover sets it, closing or dismissal resets
 * it to -1, and the lookup and refresh methods check it before they touch the dialog. A record
 * passed in is either handed on or deleted here.
 */
#include "modules/live/popover/TQLivePopoverManager.h"

#include "modules/live/popover/TQBlackRoomControlPanel.h"
#include "modules/live/popover/TQLiveBystanderControlPanel.h"
#include "modules/live/popover/TQPopoverRequestBlackRoomData.h"
#include "modules/live/popover/TQPopoverRequestDataStudentIcon.h"
#include "modules/live/popover/TQPopoverRequestDataTeacherIcon.h"
#include "modules/live/popover/TQPopoverRequestLiveBystanderData.h"
#include "modules/live/popover/TQStudentControlDialog.h"
#include "modules/live/popover/TQStudentControlPanel.h"
#include "modules/live/popover/TQTeacherControlPanel.h"
#include "utils/log/CLog.h"

namespace {

// Also false for a null record, so a request without one opens nothing.
template <class Record>
bool is(const TQPopoverRequestData *record)
{
    return dynamic_cast<const Record *>(record) != nullptr;
}

} // namespace

TQLivePopoverManager::TQLivePopoverManager()
    : m_pTeacherPanel(new TQTeacherControlPanel)
    , m_pStudentPanel(new TQStudentControlPanel)
    , m_pBlackRoomPanel(new TQBlackRoomControlPanel)
    , m_pBystanderPanel(new TQLiveBystanderControlPanel)
{
}

TQLivePopoverManager::~TQLivePopoverManager()
{
    // The dialog is closed rather than deleted here, unlike the four panels this class creates in
    // its constructor.
    if (m_pStudentDialog)
        m_pStudentDialog->close();
    m_pStudentDialog = nullptr;
    delete m_pTeacherPanel;
    delete m_pStudentPanel;
    delete m_pBlackRoomPanel;
    delete m_pBystanderPanel;
}

void TQLivePopoverManager::setPopoverInterface(TQPopoverInterface *popoverInterface,
                                               TQBroadCastMethodService *methodService,
                                               TQLiveBroadCastContext *context)
{
    // Panels receive the interface at their next showPopover. The method service and context are
    // given to the student dialog when it is created, so they must be set before the first student
    // icon is opened.
    m_pPopoverInterface = popoverInterface;
    m_pMethodService = methodService;
    m_pContext = context;
}

void TQLivePopoverManager::setPopoverPosition(int x, int y)
{
    // Used by the teacher panel alone, and read when it opens, so it has to be set before
    // showPopover.
    mPosition = QPoint(x, y);
}

// Opens a popover only when the record's kind fits the type, and then the receiver takes the
// record. The result is true in every case, so it does not tell whether anything opened.
bool TQLivePopoverManager::showPopover(int type, int unused, int userId, TQPopoverRequestData *record)
{
    Q_UNUSED(unused)
    switch (type) {
    case kTeacherIcon:
        if (is<TQPopoverRequestDataTeacherIcon>(record)) {
            m_pTeacherPanel->showSelf(type, record, userId, m_pPopoverInterface, mPosition);
            return true;
        }
        break;
    case kStudentIcon:
        // The teacher's client: a student's icon opens his card, not the
        // page's student panel.
        if (is<TQPopoverRequestDataStudentIcon>(record)) {
            // Created on the first student icon and reused for later students while it exists.
            if (!m_pStudentDialog) {
                m_pStudentDialog = new TQStudentControlDialog(m_pMethodService, m_pContext);
                m_pStudentDialog->setWindowModality(Qt::WindowModal);
            }
            mCurrentType = kStudentIcon;
            m_pStudentDialog->showSelf(type, record, userId, m_pPopoverInterface);
            return true;
        }
        break;
    case kBystanders:
        if (is<TQPopoverRequestLiveBystanderData>(record)) {
            m_pBystanderPanel->showSelf(type, record, userId, m_pPopoverInterface);
            return true;
        }
        break;
    case kBlackRoom:
        if (is<TQPopoverRequestBlackRoomData>(record)) {
            m_pBlackRoomPanel->showSelf(type, record, userId, m_pPopoverInterface);
            return true;
        }
        break;
    default:
        break;
    }
    // Reached for an unknown type or a record that does not fit, such as a bystander record sent
    // with kBlackRoom; nobody took it, so it is freed here.
    delete record;
    return true;
}

TQStudentControlDialog *TQLivePopoverManager::studentDialog() const
{
    return m_pStudentDialog.data();
}

int TQLivePopoverManager::currentStudentDialogUserId(int type) const
{
    // 0 stands for no current student dialog. After a dismissal the dialog object may still exist,
    // but the type is -1 and the answer is 0.
    if (type != mCurrentType || type != kStudentIcon || !m_pStudentDialog)
        return 0;
    return m_pStudentDialog->userId();
}

void TQLivePopoverManager::refreshStudentDialog(int type, int userId, TQPopoverRequestData *record)
{
    // The user id must match because the dialog may have moved on: if it shows user 7, a late
    // refresh for user 9 is deleted instead of replacing user 7's data.
    if (type == mCurrentType && type == kStudentIcon && m_pStudentDialog && m_pStudentDialog->userId() == userId
        && is<TQPopoverRequestDataStudentIcon>(record)) {
        m_pStudentDialog->refreshStudentData(record);
        return;
    }
    delete record;
}

void TQLivePopoverManager::closeStudentDialog()
{
    if (!m_pStudentDialog)
        return;
    CLog::log(QStringLiteral("student control dialog closed for the photo"));
    m_pStudentDialog->close();
    // From here refreshes are dropped until showPopover opens a student icon again.
    if (mCurrentType == kStudentIcon)
        mCurrentType = -1;
}

void TQLivePopoverManager::popupWindowDismiss_slot()
{
    CLog::log(QStringLiteral("popup window dismiss"));
    // Only the type is reset; the dialog pointer stays, so the next student icon can reuse the
    // dialog.
    mCurrentType = -1;
}
