/*
 * Offers free type checks over a Json tree, with the same message shape as JsonFields: an absent
 * key and null both give no value, and a wrong type throws TypeError "record.key: expected X, got
 * Y". Type names come straight from the value's type_name, without the integer and decimal split
 * that JsonFields makes. The required getters fail on absent or null as well.
 */
#include "record_checks.h"

#include "platform/exceptions.h"

namespace RecordChecks {
namespace {
const Json *member(const Json &object, const char *key)
{
    auto it = object.find(key);
    // Null counts as absent for every check.
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

[[noreturn]] void fail(const char *record, const char *key, const char *expected, const Json *got)
{
    // A null pointer, meaning the key was absent or null, is reported as "nothing".
    throw TypeError(QStringLiteral("%1.%2: expected %3, got %4")
                        .arg(QLatin1String(record), QLatin1String(key), QLatin1String(expected),
                             QLatin1String(got ? got->type_name() : "nothing")));
}
} // namespace

void requireObject(const Json &value, const char *record)
{
    if (!value.is_object())
        throw TypeError(QStringLiteral("%1: expected an object, got %2").arg(QLatin1String(record), QLatin1String(value.type_name())));
}

std::optional<QString> optText(const Json &object, const char *record, const char *key)
{
    const Json *value = member(object, key);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        fail(record, key, "text", value);
    return QString::fromStdString(value->get<std::string>());
}

std::optional<qint64> optInt(const Json &object, const char *record, const char *key)
{
    const Json *value = member(object, key);
    if (!value)
        return std::nullopt;
    // Any integer-typed value passes; fail never returns, so control never falls off the end.
    if (value->is_number_integer())
        return value->get<qint64>();
    fail(record, key, "integer", value);
}

std::optional<bool> optBool(const Json &object, const char *record, const char *key)
{
    const Json *value = member(object, key);
    if (!value)
        return std::nullopt;
    if (!value->is_boolean())
        fail(record, key, "boolean", value);
    return value->get<bool>();
}

void optObject(const Json &object, const char *record, const char *key)
{
    const Json *value = member(object, key);
    if (value && !value->is_object())
        fail(record, key, "object", value);
}

const Json &requiredObject(const Json &object, const char *record, const char *key)
{
    const Json *value = member(object, key);
    // Absent, null and wrongly typed values all throw, so the dereference below only runs on an
    // object.
    if (!value || !value->is_object())
        fail(record, key, "object", value);
    return *value;
}

const Json &requiredArray(const Json &object, const char *record, const char *key)
{
    const Json *value = member(object, key);
    // Same rule as requiredObject, for a list.
    if (!value || !value->is_array())
        fail(record, key, "list", value);
    return *value;
}
} // namespace RecordChecks
