#pragma once

#include <QStringList>
#include <optional>

// Asks GStreamer which of these elements it lacks. Qt Multimedia's GStreamer backend builds its
// player from such elements and crashes in the player's constructor when one is missing (a
// machine without gstreamer1.0-plugins-base), so the station asks first. GStreamer is loaded at
// run time, as the backend loads it; nullopt when it cannot be loaded or started at all.
std::optional<QStringList> missingGStreamerElements(const QStringList &elements);
