/*
 * Publishes the bystanders of the current panel's record as JSON. An outside refresh calls the
 * static refreshData directly and showSelf reaches it through refreshPanel, so the list is built
 * in one place for both.
 */
#include "modules/live/popover/TQLiveBystanderControlPanel.h"

#include "modules/live/bean/CParticipantBean.h"
#include "modules/live/popover/TQPopoverRequestLiveBystanderData.h"
#include "utils/log/CLog.h"

#include <QJsonArray>

TQLiveBystanderControlPanel *TQLiveBystanderControlPanel::s_current = nullptr;

TQLiveBystanderControlPanel::TQLiveBystanderControlPanel()
    : TQBasePopupWindowPanel(0, nullptr, 0, nullptr)
{
    s_current = this;
}

TQLiveBystanderControlPanel::~TQLiveBystanderControlPanel()
{
    // Clears the entry only if it is still this panel's, so a newer panel stays registered.
    if (s_current == this)
        s_current = nullptr;
}

void TQLiveBystanderControlPanel::refreshData(TQPopoverRequestData *record)
{
    TQLiveBystanderControlPanel *panel = s_current;
    // A null record leaves the held one and the page's list untouched; deleting null does nothing.
    if (!panel || !record) {
        delete record;
        return;
    }
    panel->adoptRecord(record);
    const auto *listed = dynamic_cast<const TQPopoverRequestLiveBystanderData *>(record);
    // A record of another kind is still adopted, but counts as 0 people and publishes an empty
    // list.
    const int count = listed ? int(listed->participants.size()) : 0;
    CLog::printf("TQLiveBystanderControlPanel::refreshData bystanderSize=%d", count);
    QJsonArray bystanders;
    if (listed) {
        for (const CParticipantBean *p : listed->participants) {
            QJsonObject entry = p->toJson();
            // These two names are added on top of the participant's own JSON; insert overwrites a
            // value already stored under the same key.
            entry.insert(QStringLiteral("nickName"), QString::fromStdString(p->userBriefInfo.userNickName));
            entry.insert(QStringLiteral("remarkName"), QString::fromStdString(p->remarkName));
            bystanders.append(entry);
        }
    }
    emit panel->updateBystanders(QJsonObject{{QStringLiteral("bystanders"), bystanders}});
}

void TQLiveBystanderControlPanel::refreshPanel()
{
    refreshData(m_pRequestData);
}

void TQLiveBystanderControlPanel::announceShown()
{
    emit showBystanderPanel_signal();
}
