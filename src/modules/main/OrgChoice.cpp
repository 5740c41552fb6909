/*
 * Stores the organisation choice and emits changed() after the assignments, so that handlers read
 * the new values together.
 */
#include "modules/main/OrgChoice.h"

OrgChoice::OrgChoice(QObject *parent)
    : QObject(parent)
{
}

void OrgChoice::setOrgs(const QJsonArray &orgs, int orgID, int individual)
{
    m_known = true;
    m_orgs = orgs;
    m_orgID = orgID;
    m_individual = individual;
    emit changed();
}

void OrgChoice::setOrgID(int orgID)
{
    m_orgID = orgID;
    emit changed();
}
