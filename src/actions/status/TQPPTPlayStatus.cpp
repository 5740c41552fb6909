/*
 * Extends the common player record by one last element, the next stop time, for both writing and
 * reading.
 */
#include "actions/status/TQPPTPlayStatus.h"

#include "actions/TQActionFields.h"
#include "actions/TQActionTextWriter.h"
#include "utils/log/CLog.h"
#include "utils/log/SenderLog.h"

TQPPTPlayStatus::TQPPTPlayStatus()
    : TQPlayerStatusAction(165)
{
}

void TQPPTPlayStatus::toString(std::string &out) const
{
    TQActionTextWriter writer(out);
    // The player part fills elements 0-13, so nextStopTime becomes element 14, where the parser
    // looks for it.
    writePlayer(writer);
    writer.add(nextStopTime).close();
}

TQPPTPlayStatus *TQPPTPlayStatus::pptPlayStatusFromString(std::string text)
{
    const TQActionFields fields(text);
    if (fields.size() < 15) {
        SenderLog::writeInScope(CLog::LEVEL_ERROR, QStringLiteral("TQPPTPlayStatus::pptPlayStatusFromString "),
                                QStringLiteral("player records refused as too short"), qint64(text.size()),
                                QStringLiteral("get error length %1").arg(fields.size()));
        return nullptr;
    }
    if (!playerFieldsNumeric(fields))
        return nullptr;
    auto *status = new TQPPTPlayStatus;
    status->readPlayer(fields);
    // Element 14 lies outside the numeric check, so a non-numeric value there does not refuse the
    // record.
    status->nextStopTime = fields.toInt(14);
    return status;
}
