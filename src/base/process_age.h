#pragma once

#include <QtGlobal>
#include <optional>

// How long this process has existed, from the kernel's record of its start (10 ms steps), so the
// time spent loading libraries before main() counts too. Nullopt where /proc cannot tell.
std::optional<qint64> processAgeMs();
