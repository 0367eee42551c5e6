#pragma once

#include <QString>

class Database;

// The data a fresh server starts with: users, agencies, events and guests covering
// every case the check-in station handles. README.md lists every code.
namespace SampleData {

// hashIterations: PBKDF2 iterations of the sample passwords and one-time code.
void create(Database &db, int largeEventGuests, int hashIterations);
// Sample event dates are relative to "now": at each start they move on by the time that
// has passed, so the demo event is always running.
void keepDatesCurrent(Database &db);

// The visitor id that data made before ids were random derived from a guest's code: whoever
// knows the code (and this source) can work it out.
QString idDerivedFrom(const QString &code);
bool idFollowsFromCode(const QString &visitorId, const QString &code);

} // namespace SampleData
