/*
 * Keeps the machine's processors busy while the object lives, by running endless shell loops as
 * child processes, perProcessor of them for each processor.
 */
#include "BusyProcessors.h"

#include "TiedChild.h"

#include <QThread>

BusyProcessors::BusyProcessors(int perProcessor)
{
    // All started before any is waited for: the load comes at once.
    const int children = perProcessor * QThread::idealThreadCount();
    for (int i = 0; i < children; ++i) {
        m_children.push_back(std::make_unique<QProcess>());
        TiedChild::start(*m_children.back(), QStringLiteral("sh"),
                         {QStringLiteral("-c"), QStringLiteral("while :; do :; done")}, QIODevice::NotOpen);
    }
    for (const auto &child : m_children) {
        if (!child->waitForStarted(10000)) {
            stop();
            return;
        }
    }
}

BusyProcessors::~BusyProcessors()
{
    stop();
}

// Kills all before waiting for any, so they end side by side. The cleared list lets the destructor
// call this again after a failed start.
void BusyProcessors::stop()
{
    for (const auto &child : m_children)
        child->kill();
    for (const auto &child : m_children)
        child->waitForFinished(10000);
    m_children.clear();
}
