/*
 * Declares the dark palette builder; each call returns a fresh StyleConfig.
 */
#pragma once

#include "config/style_config.h"

StyleConfig StyleConfigDark();
