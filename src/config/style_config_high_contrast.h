#pragma once

#include "config/style_config.h"

// The high-contrast appearance: black on white, every colour that carries meaning darkened until
// text on it and text in it reach 4.5:1. Light, so the Material style stays light.
StyleConfig StyleConfigHighContrast();
StyleExtras StyleExtrasHighContrast();
