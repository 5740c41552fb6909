#pragma once

#include <QProcess>

#include <memory>
#include <vector>

// A loaded machine: every processor kept busy by child processes of the
// test's own, `perProcessor` of them each, so that the test's threads get
// only their share of turns (as beside another program that takes every
// processor). The children spin without a system call, are tied to the test
// (TiedChild: they end with it however it ends) and end when this goes.
// Lives on the test's main thread.
class BusyProcessors
{
public:
    explicit BusyProcessors(int perProcessor = 2);
    ~BusyProcessors();
    BusyProcessors(const BusyProcessors &) = delete;
    BusyProcessors &operator=(const BusyProcessors &) = delete;

    // How many spin; 0 when none could be started.
    int count() const { return int(m_children.size()); }

private:
    // Ends every child and waits for it.
    void stop();

    std::vector<std::unique_ptr<QProcess>> m_children;
};
