#pragma once

#include "platform/http/ServerReply.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>

#include <deque>
#include <functional>
#include <memory>

// Parses the bodies of finished replies and hands the results back on the
// thread that asked, in the order the replies finished. A body over
// kInlineBytes is parsed on a worker thread, so that a reply of megabytes
// never holds the thread of its request (mostly the GUI thread); whatever
// finishes after it waits for it, so callbacks keep their order. One queue
// per thread, made on first use and deleted with its thread.
class ServerReplyQueue : public QObject
{
    Q_OBJECT

public:
    // Bodies up to this size parse in a few milliseconds, on the spot.
    static constexpr int kInlineBytes = 256 * 1024;
    // Workers parsing at once: a flood of huge replies queues here.
    static constexpr int kThreads = 2;

    using Parsed = std::function<void(const ServerReply &)>;

    static ServerReplyQueue &ofCurrentThread();

    // `done` gets the parsed reply after every earlier entry has run, and
    // not at all when `receiver` is gone by then.
    void parse(const QByteArray &body, QObject *receiver, Parsed done);
    // `done` runs after every earlier entry (at once when none waits).
    void post(QObject *receiver, std::function<void()> done);

    // Entries waiting (tests).
    int pending() const { return int(m_entries.size()); }

private:
    struct Entry
    {
        QPointer<QObject> receiver;
        std::function<void()> run;
        bool ready = false;
    };

    ServerReplyQueue() = default;
    void runReady();

    std::deque<std::shared_ptr<Entry>> m_entries;
};
