#include "utils/pictures/CPictureRoomWait.h"

#include <algorithm>
#include <utility>

// A picture the loader takes fits its budget: the wait for room ends.
static_assert(CPictureLoader::kMaxPictureBytes <= CPictureLoader::kMaxHeldBytes,
              "a picture within the loader's bound fits its budget");

CPictureRoomWait::CPictureRoomWait(std::function<void()> retry)
    : m_retry(std::move(retry))
{
    m_check.setInterval(kCheckMs);
    QObject::connect(&m_check, &QTimer::timeout, [this] { look(); });
}

void CPictureRoomWait::untilRoomFor(qint64 neededBytes)
{
    // Against the room at each look, not what the loader held when the
    // refusal was read: room freed while the refusal was on its way counts.
    m_needed = m_check.isActive() ? std::min(m_needed, neededBytes) : neededBytes;
    m_check.start();
}

bool CPictureRoomWait::hasRoomFor(qint64 neededBytes)
{
    return std::min(neededBytes, CPictureLoader::kMaxHeldBytes)
           <= CPictureLoader::kMaxHeldBytes - CPictureLoader::heldBytes();
}

void CPictureRoomWait::look()
{
    if (!hasRoomFor(m_needed))
        return;
    m_check.stop();
    m_retry();
}

bool CPictureRoomWait::retryAfterTimeOut(const QString &key)
{
    int &timeOuts = m_timeOuts[key];
    if (++timeOuts < kMostTimeOuts)
        return true;
    m_timeOuts.remove(key);
    return false;
}

QString CPictureRoomWait::notice(const QString &picture, CPictureLoader::Outcome outcome)
{
    switch (outcome) {
    case CPictureLoader::Outcome::TooLarge:
        return picture + QStringLiteral("太大，无法显示");
    case CPictureLoader::Outcome::WrongFormat:
        return picture + QStringLiteral("格式不支持，无法显示");
    case CPictureLoader::Outcome::TimedOut:
        return picture + QStringLiteral("打开超时，无法显示");
    case CPictureLoader::Outcome::Unreadable:
        return picture + QStringLiteral("无法打开");
    case CPictureLoader::Outcome::Decoded:
    case CPictureLoader::Outcome::OverBudget:
    case CPictureLoader::Outcome::Unjudged:
        break;
    }
    return QString();
}
