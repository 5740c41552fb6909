#include "modules/live/popover/TQBasePopupWindowPanel.h"

#include "modules/live/popover/TQPopoverInterface.h"
#include "modules/live/popover/TQPopoverRequestData.h"
#include "modules/live/popover/TQPopoverResponseData.h"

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
    if (record != m_pRequestData) {
        delete m_pRequestData;
        m_pRequestData = record;
    }
    refreshPanel();
    announceShown();
}

void TQBasePopupWindowPanel::sendResponse(int code, int userId)
{
    if (!m_pPopoverInterface)
        return;
    TQPopoverResponseData response;
    response.popoverType = mPopoverType;
    response.responseCode = code;
    response.userId = userId;
    m_pPopoverInterface->responseFromPopover(&response, mPopoverType);
}
