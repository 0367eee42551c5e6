#pragma once

#include "platform/codecs.h"

#include <QString>
#include <optional>

// Type checks for reading server records: an absent key or JSON null leaves a field empty; a value
// of another kind fails the whole record with a TypeError naming record and key.
namespace RecordChecks {
void requireObject(const Json &value, const char *record);
std::optional<QString> optText(const Json &object, const char *record, const char *key);
std::optional<qint64> optInt(const Json &object, const char *record, const char *key);
std::optional<bool> optBool(const Json &object, const char *record, const char *key);
// Checked for "object or null" and otherwise dropped.
void optObject(const Json &object, const char *record, const char *key);
// Present, not null, and an object.
const Json &requiredObject(const Json &object, const char *record, const char *key);
const Json &requiredArray(const Json &object, const char *record, const char *key);
} // namespace RecordChecks
