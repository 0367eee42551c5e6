#pragma once

#include <vector>

// The command line the application is made with. Chromium's sandbox refuses to start as root;
// for that case alone (a kiosk machine set up that way, the CI) the web engine runs without it,
// switched off by the engine's own argument after "--webEngineArgs". Never through the
// environment, which every program the station opens (the browser, the print dialogue's helpers)
// would inherit. The result ends with a null pointer; its strings are argv's or static.
std::vector<char *> withWebEngineSandboxSwitch(int argc, char **argv, bool root);
