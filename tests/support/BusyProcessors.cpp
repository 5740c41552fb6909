#include "BusyProcessors.h"

#include "TiedChild.h"

#include <QThread>

BusyProcessors::BusyProcessors(int perProcessor)
{
    const int children = perProcessor * QThread::idealThreadCount();
    for (int i = 0; i < children; ++i) {
        auto child = std::make_unique<QProcess>();
        TiedChild::start(*child, QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("while :; do :; done")},
                         QIODevice::NotOpen);
        if (!child->waitForStarted(10000))
            break;
        m_children.push_back(std::move(child));
    }
}

BusyProcessors::~BusyProcessors()
{
    for (const auto &child : m_children)
        child->kill();
    for (const auto &child : m_children)
        child->waitForFinished(10000);
}
