/*
 * Stores a question's fixed value and its replaceable custom data.
 */
#include "base/dialog/CButtonDialog.h"

CButtonDialog::CButtonDialog(int value, const QString &customData)
    : mValue(value)
    , mCustomData(customData)
{
}
