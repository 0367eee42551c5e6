#pragma once

class Database;

// The data a fresh server starts with: users, agencies, events and guests covering
// every case the check-in station handles. README.md lists every code.
namespace SampleData {

void create(Database &db, int largeEventGuests);
// Sample event dates are relative to "now": at each start they move on by the time that
// has passed, so the demo event is always running.
void keepDatesCurrent(Database &db);

} // namespace SampleData
