#pragma once

#include "modules/live/draws/TQBroadCastDrawDataSourceInterface.h"

#include <QByteArray>
#include <QFile>
#include <QObject>
#include <QString>

#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

class TQBinaryPartition;
class TQBinaryTransporterInterface;

// Images over the data channel. Sending cuts a cached file or a frame into
// slices of 28,000 bytes that travel raw beside their partition record; file
// transfers are paced, frames go at once. Receiving collects a sender's
// partitions by URL and index on the text path (Base64 bodies) and on the raw
// path, checks the 4-hex MD5 tag of the last slice, and then hands a frame
// (use type 1) to the student list.
//
// Received data is not trusted: a set whose tag does not match, or whose
// body does not decode, is thrown away and may be sent again. Files (use
// type 0) are refused: nothing in the class asks a student for one, and a
// student must not fill the teacher's disk. Incomplete sets time out; each
// sender may hold a few sets and bytes of its own (its own oldest set gives
// way), and all senders together a bounded number, so that one sender can
// neither hold gigabytes nor push out another's sets. GUI thread only.
//
// Ownership: partitions handed in belong to the manager from the call on.
class TQBinaryTransporterManager : public QObject,
                                   public TQBroadCastDrawDataSourceInterface::BinaryTransporterManager
{
    Q_OBJECT

public:
    static constexpr int kSliceBytes = 28000;
    // A batch leaves only when more than this has passed since the last one.
    static constexpr qint64 kBatchGapMs = 500;
    static constexpr int kImmediateBatch = 15;
    static constexpr int kNormalBatch = 5;
    // An incomplete set is dropped this long after its first partition came.
    static constexpr qint64 kPendingSetTimeoutMs = 30000;
    // Incomplete sets and their bytes one sender may hold, both paths
    // together; the sender's own oldest set gives way.
    static constexpr int kMaxSetsPerSender = 4;
    static constexpr qint64 kMaxBytesPerSender = 8 * 1024 * 1024;
    // Incomplete sets and bytes of all senders together; past them a new set
    // is refused (nobody else's is dropped for it).
    static constexpr int kMaxPendingSets = 64;
    static constexpr qint64 kMaxPendingBytes = 64 * 1024 * 1024;
    // Completed transfers remembered to drop late duplicates of them.
    static constexpr int kCompletedUrlMemory = 256;

    explicit TQBinaryTransporterManager(QObject *parent = nullptr);
    ~TQBinaryTransporterManager() override;

    // Not owned. Also forgets what was queued and what was sent.
    void setTransporterInterface(TQBinaryTransporterInterface *transporter);

    // True for a URL shorter than 2 characters, or one whose transfer was
    // handed to the channel whole.
    bool isUrlTransported(const std::string &url) override;
    // Queues the cached file of `url` (immediate: sent before the normal
    // queue) and sends what is due. A URL queued or sent already is ignored
    // unless `resend` is set.
    void sendImageFileForUrl(const std::string &url, int format, int receiptID, bool immediate,
                             bool resend) override;
    // Sends a camera or screen frame at once, to everybody.
    void sendImageData(const QByteArray &bytes);
    // One batch: up to 15 immediate partitions, else up to 5 normal ones.
    void sendPendingPartitions();

    // A partition whose slice is Base64 in its body.
    void receivePartitions(TQBinaryPartition *partition);
    // A partition whose slice came as the message's raw bytes.
    void receiveRawBinaryPartitions(TQBinaryPartition *partition);

    // The slices of `bytes`, every one with the tag of the last; null when
    // there are no bytes. The caller owns the list and its partitions.
    static std::vector<TQBinaryPartition *> *sliceRawData(const QByteArray &bytes, const std::string &url,
                                                          int useageType, int format, int receiptID);

    // What is held, for the owner's checks.
    int queuedPartitionCount() const { return int(immediateQueue.size() + normalQueue.size()); }
    int pendingSetCount() const { return int(textInbox.pendingSets.size() + rawInbox.pendingSets.size()); }
    int pendingPartitionCount() const;
    // Bytes held in incomplete sets: of one sender, or (empty id) of all.
    qint64 pendingBytes(const std::string &fromId = std::string()) const;
    int completedUrlCount() const { return int(completedUrls.size()); }

signals:
    // A joined frame of use type 1; whoever receives it owns the array.
    void dispatchBinaryData(QString fromId, int useType, QByteArray *rawDataArray);

private:
    // One sender's partitions of one URL, by index.
    struct PendingSet
    {
        int total = 0;
        int useageType = 0;
        std::string tag;
        qint64 firstMs = 0;
        qint64 bytes = 0;
        std::map<int, TQBinaryPartition *> partitions;
    };
    using SetKey = std::pair<std::string, std::string>; // (sender, url)

    // What one receive path collects.
    struct Inbox
    {
        bool raw = false;
        std::map<SetKey, PendingSet> pendingSets;
    };

    // Stops at a partition the channel does not take; it goes first next time.
    void sendPartitionBatch(std::vector<TQBinaryPartition *> &queue, int n);
    // Reads the bytes of a queued file's partition as it goes; false (every
    // partition of its file dropped from `queue`) when the file no longer
    // gives them.
    bool readSlice(std::vector<TQBinaryPartition *> &queue, TQBinaryPartition *partition);
    void forgetQueued(std::vector<TQBinaryPartition *> &queue);

    void receive(Inbox &inbox, TQBinaryPartition *partition);
    // Why `partition` cannot join `inbox`, or "" when it can.
    QString refusalOf(const Inbox &inbox, const TQBinaryPartition &partition) const;
    // Makes room in `inbox` for `bytes` more of the set `key` (dropping its
    // sender's own oldest other sets); why it cannot, or "".
    QString roomFor(const Inbox &inbox, const SetKey &key, qint64 bytes);
    void merge(Inbox &inbox, const SetKey &key);
    // The slices of a complete set in index order, or false when one is
    // missing or its body does not decode.
    static bool sliceBytes(const Inbox &inbox, const PendingSet &set, std::vector<QByteArray> *slices);
    void dropSet(Inbox &inbox, std::map<SetKey, PendingSet>::iterator it);
    void dropStaleSets(qint64 now);
    void rememberCompleted(const std::string &url);
    bool isCompleted(const std::string &url) const;

    std::vector<TQBinaryPartition *> immediateQueue; // owned
    std::vector<TQBinaryPartition *> normalQueue;    // owned
    // URLs whose transfer was handed to the channel whole.
    std::map<std::string, bool> sentUrls;
    // URLs sliced into a queue and not yet handed over whole.
    std::set<std::string> queuedUrls;
    // Where a queued file's partition finds its bytes: a file is read a
    // slice at a time as its partitions go, never whole at once (the file
    // stays open: one put in its place meanwhile is another file).
    struct FileSlice
    {
        std::shared_ptr<QFile> file;
        qint64 offset = 0;
        int length = 0;
    };
    std::map<const TQBinaryPartition *, FileSlice> unreadSlices;
    qint64 lastBatchMs = 0;
    // The last batch stopped at a partition the channel did not take.
    bool waitingForChannel = false;
    TQBinaryTransporterInterface *transporterInterface = nullptr; // not owned

    Inbox textInbox;
    Inbox rawInbox{true, {}};
    // Recently completed URLs, newest last.
    std::list<std::string> completedUrls;
};
