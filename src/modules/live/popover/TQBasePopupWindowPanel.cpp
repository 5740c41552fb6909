/*
 * Keeps what a popover panel needs between opening and answering: its type, user id, record and
 * interface. showSelf replaces all four before it calls the two virtual hooks, so a subclass
 * already sees the new values there.
 */
#include "modules/live/popover/TQBasePopupWindowPanel.h"

#include "modules/live/popover/TQPopoverInterface.h"
#include "modules/live/popover/TQPopoverRequestData.h"

TQBasePopupWindowPanel::TQBasePopupWindowPanel(int popoverType, TQPopoverRequestData *requestData, int userId,
                                               TQPopoverInterface *popoverInterface)
    : mPopoverType(popoverType)
    , mUserId(userId)
    , m_pRequestData(requestData)
    , m_pPopoverInterface(popoverInterface)
{
}

TQBasePopupWindowPanel::~TQBasePopupWindowPanel()
{
    emit popupWindowDismiss_signal();
    delete m_pRequestData;
}

void TQBasePopupWindowPanel::showSelf(int popoverType, TQPopoverRequestData *record, int userId,
                                      TQPopoverInterface *popoverInterface)
{
    mPopoverType = popoverType;
    mUserId = userId;
    m_pPopoverInterface = popoverInterface;
    adoptRecord(record);
    refreshPanel();
    announceShown();
}

void TQBasePopupWindowPanel::sendResponse(int code, int userId)
{
    // A panel built with a null interface stays silent until showSelf gives it one.
    if (m_pPopoverInterface)
        m_pPopoverInterface->respond(mPopoverType, code, userId);
}

void TQBasePopupWindowPanel::adoptRecord(TQPopoverRequestData *record)
{
    // A subclass may hand back the record already held when it refreshes; without this test that
    // record would be deleted and then kept.
    if (record == m_pRequestData)
        return;
    delete m_pRequestData;
    m_pRequestData = record;
}
