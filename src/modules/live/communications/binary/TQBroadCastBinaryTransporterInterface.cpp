/*
 * Passes each outgoing partition on to the real-time manager; the two sends differ only in the
 * manager method they end in. Without a manager both return false, otherwise the manager's own
 * result comes back unchanged.
 */
#include "modules/live/communications/binary/TQBroadCastBinaryTransporterInterface.h"

#include "modules/live/communications/TQRealTimeManager.h"

TQBroadCastBinaryTransporterInterface::TQBroadCastBinaryTransporterInterface(TQRealTimeManager *manager)
    : mRealTimeManager(manager)
{
}

bool TQBroadCastBinaryTransporterInterface::sendPartition(const std::string &partitionJson, const QByteArray *raw,
                                                          int receiptID)
{
    return mRealTimeManager && mRealTimeManager->sendBinaryPartition(partitionJson, raw, receiptID);
}

bool TQBroadCastBinaryTransporterInterface::sendFramePartition(const std::string &partitionJson,
                                                               const QByteArray *raw, int receiptID)
{
    return mRealTimeManager && mRealTimeManager->sendFramePartition(partitionJson, raw, receiptID);
}
