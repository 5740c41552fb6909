#pragma once

#include <QByteArray>

#include <string>

// Where the binary transporter hands its partitions: one message-channel
// message each, the partition's JSON with its slice as raw bytes.
class TQBinaryTransporterInterface
{
public:
    // True when the message channel took the partition for a channel that
    // has joined; false when it did not (nothing was sent), so it is sent
    // again later. The caller keeps `raw`.
    virtual bool sendPartition(const std::string &partitionJson, const QByteArray *raw, int receiptID) = 0;
    // The same for a partition of a picture frame, which a channel that falls
    // behind may drop for newer frames.
    virtual bool sendFramePartition(const std::string &partitionJson, const QByteArray *raw, int receiptID)
    {
        return sendPartition(partitionJson, raw, receiptID);
    }
    virtual ~TQBinaryTransporterInterface() = default;
};
