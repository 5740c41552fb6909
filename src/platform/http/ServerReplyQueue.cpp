#include "platform/http/ServerReplyQueue.h"

#include <QCoreApplication>
#include <QFutureInterface>
#include <QFutureWatcher>
#include <QThreadPool>
#include <QThreadStorage>

#include <deque>
#include <mutex>
#include <optional>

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

// What the parse threads run, and what they hand back, crosses under a
// std::mutex, which ThreadSanitizer sees: the pool's and the future's own
// locks it does not, and a job made on one thread and freed on another, or
// a reply made there and read here, would look unguarded.
struct ParseJobs
{
    // Freed as the process's statics go, after the parse threads ended
    // (their end is seen by ThreadSanitizer only through the lock they last
    // held).
    ~ParseJobs()
    {
        std::lock_guard<std::mutex> lock(mutex);
        waiting.clear();
    }

    std::mutex mutex;
    std::deque<std::function<void()>> waiting; // under mutex
};

ParseJobs &parseJobs()
{
    static ParseJobs instance;
    return instance;
}

// Runs `job` on a parse thread; it is freed there too.
void startOnParseThreads(std::function<void()> job)
{
    ParseJobs &jobs = parseJobs();
    {
        std::lock_guard<std::mutex> lock(jobs.mutex);
        jobs.waiting.push_back(std::move(job));
    }
    // One start a job: the pool carries nothing but the turn to take one.
    parseThreads().start([] {
        ParseJobs &jobs = parseJobs();
        std::function<void()> next;
        {
            std::lock_guard<std::mutex> lock(jobs.mutex);
            next = std::move(jobs.waiting.front());
            jobs.waiting.pop_front();
        }
        next();
    });
}

// A parse's result, from its thread to the queue's.
struct ParseResult
{
    std::mutex mutex;
    std::optional<ServerReply> reply; // under mutex
};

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

    auto result = std::make_shared<ParseResult>();
    auto *watcher = new QFutureWatcher<void>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, entry, result, done = std::move(done)] {
        // Once only, whatever event loop runs next (maybe one inside this
        // entry's own callback).
        watcher->disconnect(this);
        watcher->deleteLater();
        std::shared_ptr<ServerReply> reply;
        {
            std::lock_guard<std::mutex> lock(result->mutex);
            if (result->reply)
                reply = std::make_shared<ServerReply>(std::move(*result->reply));
        }
        if (!reply)
            reply = std::make_shared<ServerReply>(ServerReply::fromBody(QByteArray())); // a parse error
        entry->run = [done, reply]() mutable {
            done(*reply);
            // Freeing a tree of a hundred thousand values takes as long as a
            // good part of its parse: done by a worker too, when the
            // callbacks kept nothing of it.
            startOnParseThreads([dropped = std::move(reply)] {});
        };
        entry->ready = true;
        runReady();
    });
    QFutureInterface<void> future;
    future.reportStarted();
    watcher->setFuture(future.future());
    startOnParseThreads([future, result, body]() mutable {
        ServerReply parsed = ServerReply::fromBody(body);
        {
            std::lock_guard<std::mutex> lock(result->mutex);
            result->reply = std::move(parsed);
        }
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
            startOnParseThreads([dropped = std::move(run)] {});
    }
}
