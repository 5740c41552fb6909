/*
 * Writes the permission request with a usable picture address or the word "default", and parses a
 * received one after logging a sample of it. The word is not turned back on reading, so
 * mHeadImageUrl then holds "default" itself.
 */
#include "actions/control/TQControlStudentPermissionInfo.h"

#include "actions/TQActionFields.h"
#include "actions/TQActionTextWriter.h"
#include "utils/log/CLog.h"
#include "utils/log/SenderLog.h"

#include <QString>

TQControlStudentPermissionInfo::TQControlStudentPermissionInfo()
    : TQControlAction(156)
{
}

void TQControlStudentPermissionInfo::toString(std::string &out) const
{
    // Counted in UTF-16 units, not bytes: a lone "é" is two bytes in UTF-8 but has size 1 here, so
    // it is too short.
    const bool tooShort = QString::fromStdString(mHeadImageUrl).size() < 2;
    // The address comes from the service: one that would break the record
    // leaves the student with the default picture rather than no notice.
    const bool unfit = !tooShort && !TQActionTextWriter::isRecordWord(mHeadImageUrl);
    // Too short an address is replaced silently; the error is kept for a longer one that was
    // refused.
    if (unfit)
        CLog::error(QStringLiteral("head picture address refused: it holds a record delimiter"),
                    QStringLiteral("TQControlStudentPermissionInfo::toString "));
    TQActionTextWriter(out).add(-1).add(type).add(targetUserId)
        .add(tooShort || unfit ? std::string("default") : mHeadImageUrl).close();
}

TQControlStudentPermissionInfo *TQControlStudentPermissionInfo::studentPermissionInfoFromString(std::string text)
{
    SenderLog::writeInScope(CLog::LEVEL_LOG, QStringLiteral("TQControlStudentPermissionInfo::studentPermissionInfoFromString "),
                            QStringLiteral("permission records read"), qint64(text.size()),
                            QStringLiteral("student permission %1").arg(SenderLog::sample(text)),
                            SenderLog::kTracedPerMinute);
    const TQActionFields fields(text);
    // Element 3 stays out of the numeric check because it is the address.
    if (fields.size() < 4 || fields.hasNonNumeric(0, 2, "studentPermissionInfoFromString: %d of %s is non numeric"))
        return nullptr;
    auto *info = new TQControlStudentPermissionInfo;
    info->targetUserId = fields.toInt(2);
    info->mHeadImageUrl = fields.text(3);
    return info;
}
