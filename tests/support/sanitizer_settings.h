#pragma once

#include <QProcessEnvironment>

// A station started by a test with an environment of its own still gets the sanitizer settings
// of the run (suppressions included): under `scripts/test.sh --sanitize` it is a sanitizer build
// too, and without them it would report Qt's own leaks and exit non-zero.
inline void passSanitizerSettings(QProcessEnvironment &env)
{
    for (const char *name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
        if (qEnvironmentVariableIsSet(name))
            env.insert(QString::fromLatin1(name), qEnvironmentVariable(name));
    }
}
