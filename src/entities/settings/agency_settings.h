#pragma once

#include <QString>

// The stored choice of account and agency; empty texts when none.
struct AgencySettings
{
    QString accountId;
    QString agencyName;
};
