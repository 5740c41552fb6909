#pragma once

#include "actions/control/TQControlLayouts.h"
#include "utils/log/CLog.h"
#include "utils/log/SenderLog.h"

// A student goes on stage (code 111); sent to everybody.
class TQControlStudentOnStage : public TQControlIntRecord<TQControlStudentOnStage, 111>
{
public:
    static TQIntLayout<TQControlAction> textLayout() { return controlTargetLayout(); }

    // Logs the start of the text it is given; null for fewer than 3 elements
    // or a non-numeric element 1-2.
    static TQControlStudentOnStage *studentOnStageFromString(std::string text)
    {
        SenderLog::writeInScope(CLog::LEVEL_LOG, QStringLiteral("TQControlStudentOnStage::studentOnStageFromString "),
                                QStringLiteral("stage records read"), qint64(text.size()),
                                QStringLiteral("get onstage command %1").arg(SenderLog::sample(text)),
                                SenderLog::kTracedPerMinute);
        return parse(text, 1, 2);
    }
};
