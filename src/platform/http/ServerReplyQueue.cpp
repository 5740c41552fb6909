#include "platform/http/ServerReplyQueue.h"

#include <QCoreApplication>
#include <QFutureInterface>
#include <QFutureWatcher>
#include <QThreadPool>
#include <QThreadStorage>

namespace {

void waitForParsesAtQuit();

QThreadPool &parseThreads()
{
    static QThreadPool *threads = [] {
        auto *pool = new QThreadPool;
        pool->setMaxThreadCount(ServerReplyQueue::kThreads);
        // Never destroyed: the parses and the replies freed here end while
        // the application object goes, not as the process's statics go.
        qAddPostRoutine(waitForParsesAtQuit);
        return pool;
    }();
    return *threads;
}

void waitForParsesAtQuit()
{
    parseThreads().waitForDone();
}

} // namespace

ServerReplyQueue &ServerReplyQueue::ofCurrentThread()
{
    // Deleted when its thread ends; the watchers of unfinished parses go
    // with it and their results reach nobody.
    static QThreadStorage<ServerReplyQueue *> queues;
    if (!queues.hasLocalData())
        queues.setLocalData(new ServerReplyQueue);
    return *queues.localData();
}

void ServerReplyQueue::post(QObject *receiver, std::function<void()> done)
{
    if (m_entries.empty()) {
        done();
        return;
    }
    auto entry = std::make_shared<Entry>();
    entry->receiver = receiver;
    entry->run = std::move(done);
    entry->ready = true;
    m_entries.push_back(std::move(entry));
    // Only ready entries wait when a callback that spins an event loop runs:
    // they go from that loop rather than after it.
    if (m_entries.front()->ready)
        QMetaObject::invokeMethod(this, &ServerReplyQueue::runReady, Qt::QueuedConnection);
}

void ServerReplyQueue::parse(const QByteArray &body, QObject *receiver, Parsed done)
{
    if (body.size() <= kInlineBytes) {
        const ServerReply reply = ServerReply::fromBody(body);
        post(receiver, [done = std::move(done), reply] { done(reply); });
        return;
    }
    auto entry = std::make_shared<Entry>();
    entry->receiver = receiver;
    m_entries.push_back(entry);

    auto *watcher = new QFutureWatcher<ServerReply>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, entry, done = std::move(done)] {
        // Once only: the empty future set below says "finished" again, from
        // whatever event loop runs next, maybe one inside this entry's own
        // callback.
        watcher->disconnect(this);
        auto reply = std::make_shared<ServerReply>(watcher->future().resultCount() > 0
                                                       ? watcher->result()
                                                       : ServerReply::fromBody(QByteArray())); // a parse error
        // The future lets go of its copy here, so that the reply's tree is
        // freed by the worker below.
        watcher->setFuture(QFuture<ServerReply>());
        watcher->deleteLater();
        entry->run = [done, reply]() mutable {
            done(*reply);
            // Freeing a tree of a hundred thousand values takes as long as a
            // good part of its parse: done by a worker too, when the
            // callbacks kept nothing of it.
            parseThreads().start([dropped = std::move(reply)] {});
        };
        entry->ready = true;
        runReady();
    });
    QFutureInterface<ServerReply> future;
    future.reportStarted();
    watcher->setFuture(future.future());
    parseThreads().start([future, body]() mutable {
        future.reportResult(ServerReply::fromBody(body));
        future.reportFinished();
    });
}

void ServerReplyQueue::runReady()
{
    // An entry leaves the queue before it runs: a callback that spins an
    // event loop (a message box) lets the next ones run in order meanwhile.
    while (!m_entries.empty() && m_entries.front()->ready) {
        const std::shared_ptr<Entry> entry = m_entries.front();
        m_entries.pop_front();
        // What runs is owned here until it returns, whatever happens to the
        // entry meanwhile.
        std::function<void()> run = std::move(entry->run);
        if (entry->receiver)
            run();
        else if (run)
            // What it holds (a large reply) is freed off this thread too.
            parseThreads().start([dropped = std::move(run)] {});
    }
}
