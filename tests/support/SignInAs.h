#pragma once

#include "modules/login/LoginManager.h"

#include <QJsonObject>
#include <QString>

// Signs the test program in as the teacher `userId` (token "t", nick "T"):
// the real-time layer takes its own id, and its login id, from there.
inline void signInAs(long userId)
{
    LoginManager::saveLoginInfo(QJsonObject{
        {"tokenStatus", QJsonObject{{"token", "t"}}},
        {"accountDetails", QJsonObject{{"user_id", QString::number(userId)}, {"user_nick_name", "T"}}}});
}
