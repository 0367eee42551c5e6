#pragma once

// Registers the desktop implementations of the platform facilities (settings store, credential
// store, HTTP client). Called once by main before setupLocator; tests register doubles instead.
void setupDesktopPlatform();
