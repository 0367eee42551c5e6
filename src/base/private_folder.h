#pragma once

#include <QString>

// Makes the folder readable by its owner only (0700), its missing parents as usual; a folder
// made earlier with wider rights is narrowed. For what holds guests' data or keys: the log, a
// name tag waiting for the printer. False when it cannot be made.
bool makePrivateFolder(const QString &path);
