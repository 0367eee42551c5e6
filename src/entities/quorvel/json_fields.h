#pragma once

#include "base/codecs.h"
#include "base/exceptions.h"

#include <QList>
#include <QString>
#include <optional>

// Reading the server's records with their type rules: an absent key and JSON null both give no
// value; a present value of the wrong JSON type throws TypeError and fails the whole record,
// also for keys the station only checks and does not keep. "integer" is a number written
// without a fraction, "decimal" one written with a fraction (10 is not a decimal, 10.0 is).
class JsonFields
{
public:
    // Throws TypeError unless the value is a JSON object.
    JsonFields(const Json &object, const char *record);

    // Present and not null.
    const Json *value(const char *key) const;

    std::optional<QString> text(const char *key) const;
    std::optional<qint64> integer(const char *key) const;
    std::optional<double> decimal(const char *key) const;
    std::optional<bool> flag(const char *key) const;
    // Type-checked only: a list or an object whose content is not read.
    void checkArray(const char *key) const;
    void checkObject(const char *key) const;
    // Present, not null, and of that kind; anything else fails the record.
    const Json &requiredObject(const char *key) const;
    const Json &requiredArray(const char *key) const;
    // Any JSON value, kept as it is.
    std::optional<Json> any(const char *key) const;

    // A nested record.
    template<typename R>
    std::optional<R> record(const char *key) const
    {
        const Json *v = value(key);
        if (!v)
            return std::nullopt;
        return R::fromJson(*v);
    }

    // A list of records, in array order; absent stays absent (not an empty list). Every
    // element must be an object.
    template<typename R>
    std::optional<QList<R>> list(const char *key) const
    {
        const Json *v = value(key);
        if (!v)
            return std::nullopt;
        if (!v->is_array())
            throw typeError(key, "list", *v);
        QList<R> result;
        for (const Json &element : *v)
            result.append(R::fromJson(element));
        return result;
    }

    TypeError typeError(const char *key, const char *expected, const Json &found) const;

    static const char *typeName(const Json &value);

private:
    const Json &_object;
    const char *_record;
};
