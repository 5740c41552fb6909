/*
 * Keeps the signed-in account in memory and mirrors it to the key-value store and the user table.
 * Signing in, signing out and loading at startup all go through replaceRecord(), which swaps the
 * record under a lock and passes the id and token to the request layer. The text getters copy
 * their field under the same lock. The store holds the account JSON from which loadCurrentUser()
 * rebuilds the record, and the table marks the main user.
 */
#include "modules/login/LoginManager.h"

#include "platform/http/AppInfo.h"
#include "utils/log/CLog.h"
#include "utils/storage/CSqliteHelper.h"
#include "utils/storage/KV.h"
#include "utils/TimeUtils.h"

#include <memory>
#include <mutex>

namespace {

// The request layer reads the user id and token from its worker thread while
// the GUI thread may replace the record, hence the lock around the pointer.
struct CurrentUser
{
    std::mutex mutex;
    std::unique_ptr<AccountEntity> record;
};

CurrentUser &current()
{
    // A function-local static is built on first use, and C++ guarantees that this happens once
    // even with several threads.
    static CurrentUser instance;
    return instance;
}

// The one place the current user changes; the request layer gets the id and
// token it sends from here on.
void replaceRecord(std::unique_ptr<AccountEntity> record)
{
    CurrentUser &user = current();
    // Declared outside the locked block, so the old record is destroyed only after the lock is
    // released.
    std::unique_ptr<AccountEntity> previous;
    {
        std::lock_guard<std::mutex> lock(user.mutex);
        previous = std::move(user.record);
        user.record = std::move(record);
        // Done while still locked, so two replacements cannot leave the request layer with the id
        // and token of the record that lost.
        if (user.record)
            AppInfo::setUser(user.record->accountDetails.user_id, user.record->tokenStatus.token);
        else
            AppInfo::setUser(QString(), QString());
    }
}

// A field of the current record, or "" when there is none.
template <typename Read>
QString readField(Read read)
{
    // The result is a QString of its own, so it stays valid when the record is replaced
    // afterwards.
    CurrentUser &user = current();
    std::lock_guard<std::mutex> lock(user.mutex);
    return user.record ? read(*user.record) : QString();
}

// Missing or non-decimal text reads as 0: " 42 " gives 42, "4x" gives 0.
qint64 readDecimal(const char *key)
{
    bool ok = false;
    const qint64 number = KV::get(key).trimmed().toLongLong(&ok, 10);
    return ok ? number : 0;
}

QString loginTagFor(const char *function)
{
    return QStringLiteral("%1 ").arg(QLatin1String(function));
}

} // namespace

void LoginManager::saveLoginInfo(const QJsonObject &account)
{
    auto record = std::make_unique<AccountEntity>(account);
    // Copied before the move below, which leaves `record` null.
    const UserEntity user = record->accountDetails;
    const QString token = record->tokenStatus.token;
    replaceRecord(std::move(record));

    // Clears the mark on all rows first, so the row written next is the only main user.
    CSqliteHelper::executeQuery(QStringLiteral("update tq_user_infos set isMainUser=0;"));
    // A row without a user id would only collect strangers; such a reply is
    // refused before it gets here, but never store one.
    const bool stored = !user.user_id.isEmpty()
                        && CSqliteHelper::executeQuery(
                               QStringLiteral("replace into tq_user_infos (userID, token, mobilePhone, nickName, "
                                              "imageFile, isMainUser, updateTime) values(?, ?, ?, ?, ?, 1, ?);"),
                               {user.user_id, token, user.mobile_phone, user.user_nick_name, user.image_file_addr,
                                currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))})
                               >= 0;
    if (!stored)
        CLog::error(QStringLiteral("save login info failed"), loginTagFor("LoginManager::saveLoginInfo"));

    // Stored even if the table write failed; loadCurrentUser() reads this entry and not the table.
    KV::setJsonValue(kAccountEntityKey, account);
}

void LoginManager::cleanLoginInfo()
{
    // The rows stay in the table and lose only their main-user mark.
    replaceRecord(nullptr);
    if (CSqliteHelper::executeQuery(QStringLiteral("update tq_user_infos set isMainUser=0;")) < 0)
        CLog::error(QStringLiteral("clean login info failed"), loginTagFor("LoginManager::cleanLoginInfo"));
    KV::remove(kAccountEntityKey);
}

void LoginManager::loadCurrentUser()
{
    const QJsonObject stored = KV::getJsonValue(kAccountEntityKey).toObject();
    // With nothing stored this still creates a record, built from an empty object, so a record
    // being present does not mean somebody is signed in.
    replaceRecord(std::make_unique<AccountEntity>(stored));
}

QString LoginManager::getUserID()
{
    return readField([](const AccountEntity &a) { return a.accountDetails.user_id; });
}

QString LoginManager::getToken()
{
    return readField([](const AccountEntity &a) { return a.tokenStatus.token; });
}

QString LoginManager::getNickName()
{
    return readField([](const AccountEntity &a) { return a.accountDetails.user_nick_name; });
}

QString LoginManager::getImageFile()
{
    return readField([](const AccountEntity &a) { return a.accountDetails.image_file_addr; });
}

QString LoginManager::getMobilePhone()
{
    return readField([](const AccountEntity &a) { return a.accountDetails.mobile_phone; });
}

const AccountEntity *LoginManager::getCurrentUser()
{
    CurrentUser &user = current();
    std::lock_guard<std::mutex> lock(user.mutex);
    return user.record.get();
}

bool LoginManager::isCurrentUser(const QString &userID)
{
    CurrentUser &user = current();
    std::lock_guard<std::mutex> lock(user.mutex);
    // Without a record the answer is false, even for an empty id.
    return user.record && user.record->accountDetails.user_id == userID;
}

bool LoginManager::isLogin()
{
    // Goes by the token, not by the presence of a record.
    return !getToken().isEmpty();
}

void LoginManager::setLastLoginErrorTime(qint64 seconds)
{
    KV::set(kLastLoginErrorKey, QString::number(seconds));
}

qint64 LoginManager::getLastLoginErrorTime()
{
    return readDecimal(kLastLoginErrorKey);
}

void LoginManager::setLoginErrorCount(int count)
{
    KV::set(kLoginErrorCountKey, QString::number(count));
}

qint64 LoginManager::getLoginErrorCount()
{
    return readDecimal(kLoginErrorCountKey);
}
