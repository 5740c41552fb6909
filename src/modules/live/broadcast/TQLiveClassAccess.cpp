/*
 * Stores the two pointers and asks the method service for the window on each call, so no window
 * pointer is kept here.
 */
#include "modules/live/broadcast/TQLiveClassAccess.h"

#include "modules/live/broadcast/TQBroadCastMethodService.h"

TQLiveClassAccess::TQLiveClassAccess(TQBroadCastMethodService *methodService, TQLiveBroadCastContext *context)
    : mMethodService(methodService)
    , mContext(context)
{
}

TQLiveBroadCastActivity *TQLiveClassAccess::activity() const
{
    return mMethodService ? mMethodService->getActivity() : nullptr;
}
