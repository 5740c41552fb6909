/*
 * Installs a Qt message handler for the life of an object and stores each message and its type at
 * the same index of two lists. The static handler reaches the object through g_active, so one
 * capture is active at a time. The handler takes g_activeMutex before m_mutex; the readers and
 * clear() take only m_mutex.
 */
#include "TestLogCapture.h"

#include "UnsharedCopy.h"

#include "utils/log/CLog.h"

#include <QFile>

namespace {
// Lines come from any thread (SDK callbacks log too): the active capture is
// only read and cleared under this lock, so none writes into one being
// destroyed.
std::mutex g_activeMutex;
TestLogCapture *g_active = nullptr;
}

TestLogCapture::TestLogCapture()
{
    {
        std::lock_guard<std::mutex> lock(g_activeMutex);
        g_active = this;
    }
    // Installed after g_active is set, so the first message already finds its capture.
    m_previous = qInstallMessageHandler(&TestLogCapture::handler);
}

TestLogCapture::~TestLogCapture()
{
    qInstallMessageHandler(m_previous);
    // A handler call still running either finishes its append before this lock is gained, or finds
    // null afterwards.
    std::lock_guard<std::mutex> lock(g_activeMutex);
    g_active = nullptr;
}

void TestLogCapture::handler(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    std::lock_guard<std::mutex> activeLock(g_activeMutex);
    if (!g_active)
        return;
    std::lock_guard<std::mutex> lock(g_active->m_mutex);
    g_active->m_messages.append(message);
    g_active->m_types.append(type);
}

QStringList TestLogCapture::messages() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return unsharedCopy(m_messages);
}

QList<QtMsgType> TestLogCapture::types() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return unsharedCopy(m_types);
}

void TestLogCapture::clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_messages.clear();
    m_types.clear();
}

QString TestLogCapture::currentLogFileText()
{
    QFile file(CLog::currentLogPath());
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}
