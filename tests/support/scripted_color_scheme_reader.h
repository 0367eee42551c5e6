#pragma once

#include "platform/color_scheme_reader.h"

#include <optional>

// A desktop whose colour scheme the test sets: read() answers with `answer` (no answer when it is
// empty, like a desktop without the setting); report() stands for a change on the desktop.
class ScriptedColorSchemeReader : public ColorSchemeReader
{
    Q_OBJECT
public:
    void read() override
    {
        ++reads;
        if (answer)
            Q_EMIT colorSchemeRead(*answer);
    }
    void report(uint value)
    {
        answer = value;
        Q_EMIT colorSchemeRead(value);
    }

    std::optional<uint> answer;
    int reads = 0;
};
