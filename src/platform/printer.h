#pragma once

#include "base/codecs.h"

#include <QString>
#include <optional>

// A printer as the system print service lists it. `url` identifies it to the system (the CUPS
// queue on the desktop); `name` is what people see and falls back to the url.
struct Printer
{
    QString url;
    QString name;
    std::optional<QString> model;
    std::optional<QString> location;
    std::optional<QString> comment;
    bool isDefault = false;
    bool available = true;

    // Two printers are the same printer when name and url are both equal: a queue that was
    // renamed in the system counts as a different printer.
    bool isSamePrinter(const Printer &other) const { return name == other.name && url == other.url; }
    bool operator==(const Printer &) const = default;

    // {"url", "name", "model", "location", "comment", "default", "available"}, absent texts null.
    Json toJson() const;
    // Lenient reading: "name" falls back to "url", "default" to false, "available" to true.
    // Throws TypeError when the value is not an object.
    static Printer fromJson(const Json &json);
    QString toString() const;
};
