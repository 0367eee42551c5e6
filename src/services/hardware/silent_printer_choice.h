#pragma once

#include "entities/settings/print_settings.h"

// The printer chosen for printing without a dialogue, as the print service uses it: read before
// each silent print, dropped when the system no longer lists it, replaced by the printer picker.
// The silent print state model holds it for the screens.
class SilentPrinterChoice
{
public:
    virtual ~SilentPrinterChoice() = default;
    virtual const PrintSettings &settings() const = 0;
    // Stores the settings (not waited for).
    virtual void setSettings(PrintSettings settings) = 0;
    // Drops the printer from memory only.
    virtual void forgetPrinter() = 0;
};
