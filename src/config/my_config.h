#pragma once

#include "entities/settings/brother_settings.h"

// Fixed defaults of the station.
struct MyConfig
{
    // Used when no label printer settings are stored: no known model, Bluetooth without an
    // address, fit to paper, auto cut, centred, portrait, paper format "14".
    static BrotherSettings brotherSettings();
};
