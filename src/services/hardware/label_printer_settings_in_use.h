#pragma once

#include "entities/settings/brother_settings.h"

#include <optional>

// The label printer settings a print uses; the label printer state model holds them.
class LabelPrinterSettingsInUse
{
public:
    virtual ~LabelPrinterSettingsInUse() = default;
    // Empty until the stored settings were read (or when they could not be read).
    virtual const std::optional<BrotherSettings> &settings() const = 0;
};
