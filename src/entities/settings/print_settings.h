#pragma once

#include "base/codecs.h"
#include "platform/printer.h"

#include <QString>
#include <optional>

// The silent printing choice: which printer, and whether to turn A4 to landscape.
struct PrintSettings
{
    std::optional<Printer> printer;
    bool printLandscape = false;

    bool operator==(const PrintSettings &) const = default;

    // The stored text: {"printer": "<printer JSON as text>" or "null", "printLandscape": bool}.
    QString toJsonText() const;
    // Reads the stored text; a missing or empty text gives no printer and portrait. Throws
    // FormatException or TypeError for a damaged text.
    static PrintSettings fromJsonText(const QString &text);
};
