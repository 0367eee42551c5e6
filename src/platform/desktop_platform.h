#pragma once

#include <QStringList>
#include <functional>

// Registers the desktop implementations of the platform facilities (settings store, credential
// store, HTTP client). Called once by main before setupLocator; tests register doubles instead.
// `labelPrinterAddresses` gives the addresses the label printer driver looks for printers at;
// they live in settings above this layer (main passes configuredLabelPrinterAddresses).
void setupDesktopPlatform(std::function<QStringList()> labelPrinterAddresses = {});

// Names the folder for the sign-in's secrets (FileCredentialStore) instead of the desktop's
// keyring; the kiosk session sets it.
inline constexpr char secretsFolderVariable[] = "QUORVEL_SECRETS_DIR";
