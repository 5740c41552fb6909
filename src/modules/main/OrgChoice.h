#pragma once

#include <QJsonArray>
#include <QObject>

// The organisations the signed-in teacher may work for, whether she may work
// as an individual teacher, and the one chosen (-1: none yet, 0: as an
// individual). Kept here so that the organisation page, made only when first
// needed, shows them whenever they arrived. The main window owns it; QML
// reaches it as theMainWindow.orgChoice.
class OrgChoice : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool known READ known NOTIFY changed)
    Q_PROPERTY(QJsonArray orgs READ orgs NOTIFY changed)
    Q_PROPERTY(int orgID READ orgID NOTIFY changed)
    Q_PROPERTY(int individual READ individual NOTIFY changed)

public:
    explicit OrgChoice(QObject *parent = nullptr);

    // Whether a sign-in told the organisations yet.
    bool known() const { return m_known; }
    QJsonArray orgs() const { return m_orgs; }
    int orgID() const { return m_orgID; }
    int individual() const { return m_individual; }

    void setOrgs(const QJsonArray &orgs, int orgID, int individual);
    void setOrgID(int orgID);

signals:
    void changed();

private:
    bool m_known = false;
    QJsonArray m_orgs;
    int m_orgID = -1;
    int m_individual = 0;
};
