// Slicing, sending and pacing; receiving is in TQBinaryTransporterManagerReceive.cpp.
#include "modules/live/communications/binary/TQBinaryTransporterManager.h"

#include "modules/live/communications/binary/TQBinaryPartition.h"
#include "modules/live/communications/binary/TQBinaryTransporterInterface.h"
#include "modules/login/LoginManager.h"
#include "utils/network/CFileDownloader.h"
#include "utils/log/CLog.h"
#include "utils/TimeUtils.h"

#include <QFile>

#include <algorithm>

// Cuts images into slices and hands them to the transporter interface. A cached file becomes a row
// of partitions in one of two queues, and their bytes are read from disk only as they leave. Each
// call of sendPendingPartitions sends at most one batch, so it has to be called repeatedly until
// the queues are empty. Frames skip the queues and the pacing. The sets of queued and sent URLs
// keep a file from being sent twice unless a resend is asked for.
TQBinaryTransporterManager::TQBinaryTransporterManager(QObject *parent)
    : QObject(parent)
{
}

TQBinaryTransporterManager::~TQBinaryTransporterManager()
{
    for (auto *queue : {&immediateQueue, &normalQueue})
        forgetQueued(*queue);
    // The sets hold plain pointers, so clearing the maps alone would not free the slices still
    // waiting for the rest of their transfer.
    for (Inbox *inbox : {&textInbox, &rawInbox}) {
        for (auto &entry : inbox->pendingSets) {
            for (auto &slice : entry.second.partitions)
                delete slice.second;
        }
    }
}

void TQBinaryTransporterManager::setTransporterInterface(TQBinaryTransporterInterface *transporter)
{
    transporterInterface = transporter;
    // What the former channel took says nothing about the new one, so the sent and queued URLs are
    // cleared with the queues and a file can be sent again. A null interface is allowed: queued
    // partitions then wait, and frames are dropped.
    for (auto *queue : {&immediateQueue, &normalQueue})
        forgetQueued(*queue);
    sentUrls.clear();
    queuedUrls.clear();
}

bool TQBinaryTransporterManager::isUrlTransported(const std::string &url)
{
    // A URL that is only queued still gives false; it counts from the moment its last partition is
    // taken.
    return url.size() < 2 || sentUrls.count(url) > 0;
}

std::vector<TQBinaryPartition *> *TQBinaryTransporterManager::sliceRawData(const QByteArray &bytes,
                                                                           const std::string &url, int useageType,
                                                                           int format, int receiptID)
{
    const int size = bytes.size();
    // Rounds up: 56,000 bytes make 2 slices, 60,000 make 3 with 4,000 bytes in the last, and 0
    // bytes make none.
    const int total = size / kSliceBytes + (size % kSliceBytes ? 1 : 0);
    if (total < 1)
        return nullptr;
    auto *partitions = new std::vector<TQBinaryPartition *>;
    partitions->reserve(size_t(total));
    for (int offset = 0, index = 0; offset < size; offset += kSliceBytes, ++index) {
        auto *partition = new TQBinaryPartition(url, std::string(), index, total, format, receiptID, useageType);
        partition->raw = bytes.mid(offset, kSliceBytes);
        partitions->push_back(partition);
    }
    // The tag comes from the last slice, so the partitions are built first and tagged in a second
    // pass.
    const QString md5 = md5Hex(partitions->back()->raw);
    if (md5.size() < 5) {
        CLog::log(QStringLiteral("TQBinaryTransporterManager sliceRawData md5 less than 5"));
        for (TQBinaryPartition *partition : *partitions)
            delete partition;
        delete partitions;
        return nullptr;
    }
    const std::string tag = md5.right(4).toStdString();
    for (TQBinaryPartition *partition : *partitions)
        partition->partitionMD = tag;
    return partitions;
}

void TQBinaryTransporterManager::sendImageFileForUrl(const std::string &url, int format, int receiptID,
                                                     bool immediate, bool resend)
{
    const QString tag = QStringLiteral("TQBinaryTransporterManager::sendImageFileForUrl ");
    if (url.size() < 2) {
        CLog::error(QStringLiteral("error url ,length<2"), tag);
        return;
    }
    if (!resend && (sentUrls.count(url) || queuedUrls.count(url)))
        return;
    const QString fileUrl = QString::fromStdString(url);
    const QString local = CFileDownloader::getDownloadedFile(fileUrl);
    if (local.isEmpty()) {
        CLog::error(QStringLiteral("url %1, local file is not exists").arg(fileUrl), tag);
        return;
    }
    auto file = std::make_shared<QFile>(local);
    if (!file->open(QIODevice::ReadOnly)) {
        CLog::error(QStringLiteral("open file %1 failed").arg(local), tag);
        return;
    }
    // Only the last slice now, for the tag every partition carries; the
    // others as they go (a page turn reads no file whole).
    const qint64 size = file->size();
    // Subtracting 1 keeps a file of exact multiples from ending in an empty slice: 56,000 bytes
    // give offset 28,000 and a full last slice, where 60,000 give offset 56,000 and 4,000 bytes.
    const qint64 lastOffset = size > 0 ? (size - 1) / kSliceBytes * kSliceBytes : 0;
    const QByteArray last = size > 0 && file->seek(lastOffset) ? file->read(size - lastOffset) : QByteArray();
    if (last.isEmpty() || last.size() != size - lastOffset) {
        CLog::error(QStringLiteral("file %1 data null").arg(local), tag);
        return;
    }
    // These bytes fit in one slice, so the list holds exactly one partition, marked index 0 of 1.
    // Its real place in the file is written in below.
    std::vector<TQBinaryPartition *> *partitions = sliceRawData(last, url, 0, format, receiptID);
    if (!partitions)
        return;
    const int total = int(lastOffset / kSliceBytes) + 1;
    TQBinaryPartition *lastPartition = partitions->front();
    lastPartition->partitionIndex = total - 1;
    lastPartition->partitionTotal = total;
    queuedUrls.insert(url);
    std::vector<TQBinaryPartition *> &queue = immediate ? immediateQueue : normalQueue;
    // The slices before the last are queued without bytes; a file of one slice adds none here.
    // unreadSlices is keyed by the partition's address, so an entry must go before its partition
    // is deleted. The entries share one open file, which closes when the last of them is gone.
    for (int index = 0; index + 1 < total; ++index) {
        auto *partition = new TQBinaryPartition(url, lastPartition->partitionMD, index, total, format, receiptID, 0);
        unreadSlices[partition] = FileSlice{file, qint64(index) * kSliceBytes, kSliceBytes};
        queue.push_back(partition);
    }
    // The last slice must be queued last, because sendPartitionBatch takes its hand-over as the
    // end of the transfer. It has no unreadSlices entry, its bytes being read already.
    queue.push_back(lastPartition);
    // Frees the list only; the queue now owns the partition.
    delete partitions;
    CLog::log(QStringLiteral("TQBinaryTransporterManager mArrayOfDataImmediateSend count:%1").arg(immediateQueue.size()));
    sendPendingPartitions();
}

void TQBinaryTransporterManager::sendImageData(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return;
    // The time in milliseconds gives successive frames different keys, so that their slices are
    // not collected as one transfer.
    const std::string url =
        QStringLiteral("user/image/%1/%2").arg(LoginManager::getUserID()).arg(currentTimeMillis()).toStdString();
    std::vector<TQBinaryPartition *> *partitions = sliceRawData(bytes, url, 1, 1, -1);
    if (!partitions)
        return;
    for (TQBinaryPartition *partition : *partitions) {
        // A lost frame is not sent again: the next one replaces it.
        if (transporterInterface)
            transporterInterface->sendFramePartition(partition->toJson(), &partition->raw, partition->receiptID);
        delete partition;
    }
    delete partitions;
}

void TQBinaryTransporterManager::sendPendingPartitions()
{
    // The status tick also ends the wait of sets nobody completes.
    dropStaleSets(currentTimeMillis());
    // At exactly 500 ms the batch still waits. lastBatchMs starts at 0, so the first batch goes at
    // once.
    if (currentTimeMillis() - lastBatchMs <= kBatchGapMs)
        return;
    // One queue per call: normal partitions wait until no immediate one is left. A full batch is
    // at most 15 x 28,000 = 420,000 bytes, or 140,000 from the normal queue.
    if (!immediateQueue.empty())
        sendPartitionBatch(immediateQueue, kImmediateBatch);
    else if (!normalQueue.empty())
        sendPartitionBatch(normalQueue, kNormalBatch);
}

void TQBinaryTransporterManager::sendPartitionBatch(std::vector<TQBinaryPartition *> &queue, int n)
{
    if (queue.empty())
        return;
    // Set before anything is handed over, so a batch the channel refuses also waits out the gap
    // before the next try.
    lastBatchMs = currentTimeMillis();
    for (int sent = 0; sent < n && !queue.empty(); ++sent) {
        TQBinaryPartition *partition = queue.front();
        // After false the partition is already deleted and must not be touched. The dropped file
        // uses up one of the batch's `n` turns.
        if (!readSlice(queue, partition))
            continue;
        const bool handedOver = transporterInterface
            && transporterInterface->sendPartition(partition->toJson(), &partition->raw, partition->receiptID);
        if (!handedOver) {
            // The channel cannot carry it now (not joined, or gone): it stays
            // first in line and goes at a later batch.
            if (!waitingForChannel)
                CLog::error(QStringLiteral("partition %1 of %2 not taken, waiting for the channel")
                                .arg(partition->partitionIndex)
                                .arg(QString::fromStdString(partition->serverURL)),
                            QStringLiteral("TQBinaryTransporterManager::sendPartitionBatch "));
            // Keeps the error to one log line per wait instead of one per batch.
            waitingForChannel = true;
            return;
        }
        if (waitingForChannel)
            CLog::log(QStringLiteral("the channel takes partitions again"),
                      QStringLiteral("TQBinaryTransporterManager::sendPartitionBatch "));
        waitingForChannel = false;
        queue.erase(queue.begin());
        // Slices leave in index order, so once index 2 of 3 is taken, 0 and 1 have gone before it.
        if (partition->partitionIndex == partition->partitionTotal - 1) {
            sentUrls[partition->serverURL] = true;
            queuedUrls.erase(partition->serverURL);
        }
        delete partition;
    }
}

bool TQBinaryTransporterManager::readSlice(std::vector<TQBinaryPartition *> &queue, TQBinaryPartition *partition)
{
    const auto unread = unreadSlices.find(partition);
    // No entry means the bytes are in memory: a file's last slice, or one read for an earlier
    // batch that the channel refused.
    if (unread == unreadSlices.end())
        return true;
    QFile &file = *unread->second.file;
    if (file.seek(unread->second.offset)) {
        partition->raw = file.read(unread->second.length);
        // A shorter read counts as a failure, since every slice but the last must be full.
        if (partition->raw.size() == unread->second.length) {
            unreadSlices.erase(unread);
            return true;
        }
    }
    // Cut short where it lies: what is left of it cannot be sent whole.
    const std::string url = partition->serverURL;
    CLog::error(QStringLiteral("file %1 no longer reads at %2, not sent")
                    .arg(file.fileName())
                    .arg(unread->second.offset),
                QStringLiteral("TQBinaryTransporterManager::sendPartitionBatch "));
    // Compares with a copy of the URL, because `partition` itself is among those deleted. The
    // file's last slice goes too, so the URL is not marked as sent by this transfer.
    for (auto it = queue.begin(); it != queue.end();) {
        if ((*it)->serverURL == url) {
            unreadSlices.erase(*it);
            delete *it;
            it = queue.erase(it);
        } else {
            ++it;
        }
    }
    // Lets a later request queue the file afresh without `resend`.
    queuedUrls.erase(url);
    return false;
}

// Leaves queuedUrls alone; a caller that goes on using the manager has to clear it, as
// setTransporterInterface does.
void TQBinaryTransporterManager::forgetQueued(std::vector<TQBinaryPartition *> &queue)
{
    for (TQBinaryPartition *partition : queue) {
        unreadSlices.erase(partition);
        delete partition;
    }
    queue.clear();
}
