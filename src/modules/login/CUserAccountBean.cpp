/*
 * Fills the account record from a JSON object. Two tables pair JSON keys with text and integer
 * members, and the constructor runs each through the matching converter. The 64-bit id and the
 * coin amount fit neither table and are read in the initializer list.
 */
#include "modules/login/CUserAccountBean.h"

#include "utils/CDataHelper.h"
#include "utils/JsonField.h"

#include <QByteArray>
#include <QtMath>

namespace {

// The key "user_id" is read twice: here as text into user_id_str, and in the constructor as a
// number into user_id.
const JsonField<CUserAccountBean, QString> kAccountTextFields[] = {
    {"activity_info", &CUserAccountBean::activity_info},
    {"user_id", &CUserAccountBean::user_id_str},
    {"mobile_phone", &CUserAccountBean::mobile_phone},
    {"balance_info", &CUserAccountBean::balance_info},
    {"info", &CUserAccountBean::info},
    {"invitation_profit_msg", &CUserAccountBean::invitation_profit_msg},
    {"invitation_code_msg", &CUserAccountBean::invitation_code_msg},
    {"invitation_code", &CUserAccountBean::invitation_code},
    {"teaching_profit_msg", &CUserAccountBean::teaching_profit_msg},
    {"time_available_info", &CUserAccountBean::time_available_info},
};

const JsonField<CUserAccountBean, int> kAccountIntFields[] = {
    {"balance", &CUserAccountBean::balance},
    {"cashable_balance", &CUserAccountBean::cashable_balance},
    {"income", &CUserAccountBean::income},
    {"income_of_today", &CUserAccountBean::income_of_today},
    {"locked_amount", &CUserAccountBean::locked_amount},
    {"t_balance", &CUserAccountBean::t_balance},
    {"t_cashable_balance", &CUserAccountBean::t_cashable_balance},
    {"t_withdraw", &CUserAccountBean::t_withdraw},
    {"time_available", &CUserAccountBean::time_available},
    {"wait_to_pay", &CUserAccountBean::wait_to_pay},
    {"withdraw", &CUserAccountBean::withdraw},
    {"l_balance", &CUserAccountBean::l_balance},
};

// Surrounding spaces are dropped, so " 12.5 " gives 12.5, while "abc" gives 0. The finite check is
// needed because toFloat() accepts "nan" and "inf" as numbers.
float floatFromText(const std::string &text)
{
    bool ok = false;
    const float value = QByteArray::fromStdString(text).trimmed().toFloat(&ok);
    return ok && qIsFinite(value) ? value : 0.0f;
}

} // namespace

CUserAccountBean::CUserAccountBean(const QJsonObject &result)
    : user_id(CDataHelper::jsonValueToLongLong(result.value(QStringLiteral("user_id"))))
    , coins_available(floatFromText(CDataHelper::jsonValueToStdString(result.value(QStringLiteral("coins_available")))))
{
    // A new text or integer field needs only a member and a table row.
    readJsonFields(*this, result, kAccountTextFields, CDataHelper::jsonValueToString);
    readJsonFields(*this, result, kAccountIntFields, CDataHelper::jsonValueToInt);
}
