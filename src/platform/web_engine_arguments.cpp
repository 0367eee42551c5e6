#include "web_engine_arguments.h"

#include <algorithm>
#include <cstring>

std::vector<char *> withWebEngineSandboxSwitch(int argc, char **argv, bool root)
{
    static char engineArgs[] = "--webEngineArgs";
    static char noSandbox[] = "--no-sandbox";
    std::vector<char *> arguments(argv, argv + argc);
    if (root) {
        // Everything after the marker is the engine's; one given already takes the switch too.
        if (std::none_of(arguments.begin(), arguments.end(), [](const char *a) { return std::strcmp(a, engineArgs) == 0; }))
            arguments.push_back(engineArgs);
        arguments.push_back(noSandbox);
    }
    arguments.push_back(nullptr);
    return arguments;
}
