// Receiving: collecting a sender's partitions, checking and joining them.
#include "modules/live/communications/binary/TQBinaryTransporterManager.h"

#include "modules/live/communications/binary/TQBinaryPartition.h"
#include "utils/log/CLog.h"
#include "utils/log/SenderLog.h"
#include "utils/TimeUtils.h"
#include "utils/text/OutsideText.h"

#include <QMetaMethod>

#include <algorithm>

namespace {

// Shared tag for the log lines written while partitions are collected, so refusals, drops and
// timeouts can be found together.
const QString kReceiveTag = QStringLiteral("TQBinaryTransporterManager::receivePartitions ");

// The student a partition came from, as the log counts him.
qint64 senderNumber(const std::string &fromId)
{
    // An id that is not a number converts to 0, so all such senders are counted together in the
    // log.
    return QString::fromStdString(fromId).toLongLong();
}

// Size for the log only. It adds up both forms a slice can have, whereas the limits in receive
// count just the form the inbox collects.
qint64 partitionSize(const TQBinaryPartition &partition)
{
    return qint64(partition.raw.size()) + qint64(partition.partitionBody.size());
}

} // namespace

// Takes ownership of the partition: receive either stores it in a set or deletes it, so the caller
// must not touch it afterwards. A null partition is ignored.
void TQBinaryTransporterManager::receivePartitions(TQBinaryPartition *partition)
{
    if (!partition)
        return;
    SenderLog::write(CLog::LEVEL_LOG, QString(), senderNumber(partition->fromId), QStringLiteral("partitions received"),
                     partitionSize(*partition),
                     QStringLiteral("TQBinaryTransporterManager:receivePartitions url=%1 index=%2 total=%3")
                         .arg(SenderLog::sample(partition->serverURL))
                         .arg(partition->partitionIndex)
                         .arg(partition->partitionTotal),
                     SenderLog::kTracedPerMinute);
    receive(textInbox, partition);
}

// Same path and same ownership as receivePartitions, but the slice is taken from the raw bytes
// instead of the Base64 text, and the sets are kept apart in their own inbox.
void TQBinaryTransporterManager::receiveRawBinaryPartitions(TQBinaryPartition *partition)
{
    if (partition)
        receive(rawInbox, partition);
}

// Counts the partitions held, not those expected: a set with 3 of its 5 partitions adds 3.
int TQBinaryTransporterManager::pendingPartitionCount() const
{
    int count = 0;
    for (const Inbox *inbox : {&textInbox, &rawInbox}) {
        for (const auto &entry : inbox->pendingSets)
            count += int(entry.second.partitions.size());
    }
    return count;
}

// An empty id adds up the sets of all senders, which is how roomFor tests the overall limit.
// Base64 slices count with their encoded length, as they are stored.
qint64 TQBinaryTransporterManager::pendingBytes(const std::string &fromId) const
{
    qint64 bytes = 0;
    for (const Inbox *inbox : {&textInbox, &rawInbox}) {
        for (const auto &entry : inbox->pendingSets) {
            if (fromId.empty() || entry.first.first == fromId)
                bytes += entry.second.bytes;
        }
    }
    return bytes;
}

void TQBinaryTransporterManager::receive(Inbox &inbox, TQBinaryPartition *partition)
{
    const qint64 now = currentTimeMillis();
    // Expired sets go first, so that they neither make this partition look like a repeat nor take
    // up room it needs.
    dropStaleSets(now);

    // Sender and url together name a set, so two senders transferring the same url never mix their
    // slices.
    const SetKey key(partition->fromId, partition->serverURL);
    auto it = inbox.pendingSets.find(key);
    // Tested before refusalOf, so a repeat within an unfinished set goes without an error in the
    // log. Once the set is merged it is no longer found here, and a late repeat is refused as
    // already complete.
    if (it != inbox.pendingSets.end() && it->second.partitions.count(partition->partitionIndex)) {
        delete partition; // a copy of one already here
        return;
    }
    const QString refusal = refusalOf(inbox, *partition);
    if (!refusal.isEmpty()) {
        SenderLog::write(CLog::LEVEL_ERROR, kReceiveTag, senderNumber(partition->fromId), QStringLiteral("partitions refused"),
                         partitionSize(*partition),
                         QStringLiteral("refused partition url=%1 index=%2 total=%3 from=%4: %5")
                             .arg(SenderLog::sample(partition->serverURL))
                             .arg(partition->partitionIndex)
                             .arg(partition->partitionTotal)
                             .arg(QString::fromStdString(partition->fromId), refusal));
        delete partition;
        return;
    }
    // What the set holds of it: the slice, raw or as Base64 text.
    const qint64 bytes = inbox.raw ? partition->raw.size() : qint64(partition->partitionBody.size());
    // This call can drop older sets of the same sender, and may do so even when it then refuses
    // the partition because of an overall limit.
    const QString noRoom = roomFor(inbox, key, bytes);
    if (!noRoom.isEmpty()) {
        SenderLog::write(CLog::LEVEL_ERROR, kReceiveTag, senderNumber(partition->fromId),
                         QStringLiteral("partitions refused for room"), partitionSize(*partition),
                         QStringLiteral("refused partition url=%1 index=%2 from=%3: %4")
                             .arg(SenderLog::sample(partition->serverURL))
                             .arg(partition->partitionIndex)
                             .arg(QString::fromStdString(partition->fromId), noRoom));
        delete partition;
        return;
    }
    // Looked up again because roomFor can erase sets from this map. It skips the set under this
    // key, so one begun earlier is still there.
    it = inbox.pendingSets.find(key);
    if (it == inbox.pendingSets.end()) {
        // Whichever partition arrives first, not necessarily index 0, fixes the total, use type
        // and tag that refusalOf holds the later ones to. The start time is set once, so further
        // partitions do not extend the timeout.
        PendingSet set;
        set.total = partition->partitionTotal;
        set.useageType = partition->useageType;
        set.tag = partition->partitionMD;
        set.firstMs = now;
        it = inbox.pendingSets.emplace(key, std::move(set)).first;
    }
    it->second.bytes += bytes;
    it->second.partitions[partition->partitionIndex] = partition;
    // Stored indexes are distinct and lie between 0 and total - 1, so an equal count means none is
    // missing: with total 3, arrivals 2, 0, 1 merge on the third. The merge deletes the partition,
    // so nothing may use it after this.
    if (int(it->second.partitions.size()) == it->second.total)
        merge(inbox, key);
}

// Returns the reason for refusing a partition, or an empty string to accept it. It changes
// nothing; receive does the logging and deleting.
QString TQBinaryTransporterManager::refusalOf(const Inbox &inbox, const TQBinaryPartition &p) const
{
    if (p.serverURL.size() < 2)
        return QStringLiteral("no url");
    if (p.partitionTotal < 1 || p.partitionTotal > TQBinaryPartition::kMaxTotal)
        return QStringLiteral("total out of range");
    // A total of 3 allows indexes 0 to 2. The completeness test in receive relies on this, since a
    // stray index would count as one of the expected slices.
    if (p.partitionIndex < 0 || p.partitionIndex >= p.partitionTotal)
        return QStringLiteral("index outside the total");
    if (p.useageType == 0)
        return QStringLiteral("a file; nothing in the class asks for one");
    if (p.useageType != 1)
        return QStringLiteral("unknown use type");
    if (inbox.raw ? p.raw.isEmpty() : p.partitionBody.empty())
        return QStringLiteral("no slice");
    // Goes by url alone, so a finished transfer also blocks the same url from another sender or
    // through the other inbox, as long as it is remembered.
    if (isCompleted(p.serverURL))
        return QStringLiteral("transfer already complete");

    const auto it = inbox.pendingSets.find(SetKey(p.fromId, p.serverURL));
    if (it != inbox.pendingSets.end()) {
        const PendingSet &set = it->second;
        // The set is complete when its count reaches the first total and is checked against the
        // first tag, so a partition that disagrees is turned away and the set stays as it was.
        if (set.total != p.partitionTotal)
            return QStringLiteral("a second total for the url");
        if (set.useageType != p.useageType || set.tag != p.partitionMD)
            return QStringLiteral("use type or tag differs within the transfer");
        return QString();
    }
    // A transfer that could never fit what one sender may hold is refused at
    // its first partition rather than collected in vain.
    if (qint64(p.partitionTotal) * kSliceBytes > kMaxBytesPerSender)
        return QStringLiteral("a transfer of %1 slices is too large").arg(p.partitionTotal);
    return QString();
}

// Makes room in two stages: the sender's own limits are met by dropping its older sets, the
// overall limits only by refusing. An empty result means the partition may be stored.
QString TQBinaryTransporterManager::roomFor(const Inbox &inbox, const SetKey &key, qint64 bytes)
{
    const std::string &sender = key.first;
    const bool newSet = inbox.pendingSets.count(key) == 0;
    // The sender's sets, oldest first, without the one being added to.
    const auto sendersOldest = [&]() {
        Inbox *oldestInbox = nullptr;
        std::map<SetKey, PendingSet>::iterator oldest;
        for (Inbox *candidate : {&textInbox, &rawInbox}) {
            for (auto at = candidate->pendingSets.begin(); at != candidate->pendingSets.end(); ++at) {
                // Only the set under this key in this inbox is spared. A set with the same key in
                // the other inbox is a separate transfer and can be dropped.
                if (at->first.first != sender || (candidate == &inbox && at->first == key))
                    continue;
                // The iterator has no value until the first match; testing oldestInbox first keeps
                // it from being read before then.
                if (!oldestInbox || at->second.firstMs < oldest->second.firstMs) {
                    oldestInbox = candidate;
                    oldest = at;
                }
            }
        }
        return std::make_pair(oldestInbox, oldest);
    };
    int senderSets = 0;
    for (const Inbox *each : {&textInbox, &rawInbox}) {
        for (const auto &entry : each->pendingSets)
            senderSets += entry.first.first == sender ? 1 : 0;
    }
    // The sender's own oldest sets give way, never another sender's.
    while ((newSet && senderSets >= kMaxSetsPerSender) || pendingBytes(sender) + bytes > kMaxBytesPerSender) {
        const auto oldest = sendersOldest();
        // Nothing is left to drop, so this slice, with what its own set already holds, is over the
        // limit by itself.
        if (!oldest.first)
            return QStringLiteral("over the %1 bytes a sender may hold").arg(kMaxBytesPerSender);
        SenderLog::write(CLog::LEVEL_ERROR, kReceiveTag, senderNumber(sender),
                         QStringLiteral("sets dropped for room"), oldest.second->second.bytes,
                         QStringLiteral("sender %1 holds too much, dropped its set of %2")
                             .arg(QString::fromStdString(sender), SenderLog::sample(oldest.second->first.second)));
        dropSet(*oldest.first, oldest.second);
        --senderSets;
    }
    // The overall limits come after the sender's own drops, so the room just made counts.
    if (newSet && pendingSetCount() >= kMaxPendingSets)
        return QStringLiteral("%1 incomplete sets held").arg(pendingSetCount());
    if (pendingBytes() + bytes > kMaxPendingBytes)
        return QStringLiteral("%1 bytes held").arg(pendingBytes());
    return QString();
}

// Walks the indexes from 0 up, so the slices come out in joining order however they arrived. On
// false the list may be partly filled and must not be used.
bool TQBinaryTransporterManager::sliceBytes(const Inbox &inbox, const PendingSet &set,
                                            std::vector<QByteArray> *slices)
{
    slices->reserve(size_t(set.total));
    for (int index = 0; index < set.total; ++index) {
        const auto it = set.partitions.find(index);
        if (it == set.partitions.end())
            return false;
        if (inbox.raw) {
            slices->push_back(it->second->raw);
            continue;
        }
        // Decoding is strict: one invalid character fails the slice, and with it the whole set,
        // instead of being skipped.
        auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromStdString(it->second->partitionBody),
                                                      QByteArray::AbortOnBase64DecodingErrors);
        if (decoded.decodingStatus != QByteArray::Base64DecodingStatus::Ok || decoded.decoded.isEmpty())
            return false;
        slices->push_back(decoded.decoded);
    }
    return true;
}

// The key must name a full set in this inbox, as receive ensures, because the lookup is not
// checked. The use type is copied and the url read from the key, since both are needed after the
// set is gone.
void TQBinaryTransporterManager::merge(Inbox &inbox, const SetKey &key)
{
    const auto it = inbox.pendingSets.find(key);
    const PendingSet &set = it->second;
    const int useageType = set.useageType;
    const std::string &url = key.second;

    std::vector<QByteArray> slices;
    QString fault;
    QString rawDataMd5;
    if (!sliceBytes(inbox, set, &slices)) {
        fault = QStringLiteral("a slice does not decode");
    } else {
        // The tag is compared with the last slice only: the hex md5 of that slice must end in the
        // tag's four characters, in any letter case. A digest ending in 9f3a matches the tag 9F3A.
        rawDataMd5 = md5Hex(slices.back());
        if (set.tag.size() != 4 || !rawDataMd5.endsWith(QString::fromStdString(set.tag), Qt::CaseInsensitive))
            fault = QStringLiteral("md5 check error");
    }
    if (!fault.isEmpty()) {
        // Thrown away with its keys, so that a resend is taken.
        CLog::printf("TQBinaryTransporterManager md5 check error useType=%d,url=%s,md5=%s rawDataMd5=%s (%s)",
                     useageType, OutsideText::quoted(url).toUtf8().constData(),
                     OutsideText::quoted(set.tag).toUtf8().constData(), rawDataMd5.toUtf8().constData(),
                     fault.toUtf8().constData());
        dropSet(inbox, it);
        return;
    }

    QByteArray joined;
    int size = 0;
    for (const QByteArray &slice : slices)
        size += slice.size();
    joined.reserve(size);
    for (const QByteArray &slice : slices)
        joined += slice;
    // Must be read before dropSet frees the partitions. Any partition would do, because the sender
    // is part of the key.
    const QString fromId = QString::fromStdString(set.partitions.rbegin()->second->fromId);
    rememberCompleted(url);
    // The set goes before anyone hears of it, so that a listener may feed
    // the manager again.
    dropSet(inbox, it);

    // Only frames are collected (use type 1). Nobody would free an array
    // that nobody receives.
    if (useageType == 1 && isSignalConnected(QMetaMethod::fromSignal(&TQBinaryTransporterManager::dispatchBinaryData)))
        emit dispatchBinaryData(fromId, 1, new QByteArray(joined));
}

// The map holds plain pointers, so the partitions are deleted before the entry is erased. The
// iterator must belong to this inbox and is invalid afterwards.
void TQBinaryTransporterManager::dropSet(Inbox &inbox, std::map<SetKey, PendingSet>::iterator it)
{
    for (auto &slice : it->second.partitions)
        delete slice.second;
    inbox.pendingSets.erase(it);
}

void TQBinaryTransporterManager::dropStaleSets(qint64 now)
{
    for (Inbox *inbox : {&textInbox, &rawInbox}) {
        for (auto it = inbox->pendingSets.begin(); it != inbox->pendingSets.end();) {
            // Taken before the drop, because erasing from a map invalidates the iterator of the
            // erased entry but not its neighbours.
            const auto next = std::next(it);
            if (now - it->second.firstMs > kPendingSetTimeoutMs) {
                CLog::error(QStringLiteral("incomplete set of %1 timed out with %2 of %3")
                                .arg(OutsideText::quoted(it->first.second))
                                .arg(it->second.partitions.size())
                                .arg(it->second.total),
                            kReceiveTag);
                dropSet(*inbox, it);
            }
            it = next;
        }
    }
}

// Keeps the newest kCompletedUrlMemory urls. One pushed out is no longer refused as complete and
// could be collected again.
void TQBinaryTransporterManager::rememberCompleted(const std::string &url)
{
    completedUrls.push_back(url);
    while (int(completedUrls.size()) > kCompletedUrlMemory)
        completedUrls.pop_front();
}

bool TQBinaryTransporterManager::isCompleted(const std::string &url) const
{
    return std::find(completedUrls.rbegin(), completedUrls.rend(), url) != completedUrls.rend();
}
