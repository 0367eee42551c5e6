/*
 * Implements the two record readers with one set of type rules. JsonFields looks keys up in a
 * parsed Json object. JsonRecordReader walks a JsonReader over text: its constructor enters the
 * object, then the caller alternates next() with exactly one value call for each key. Both treat
 * an absent key and null alike, and both throw TypeError with a "Record.key: expected X, got Y"
 * message.
 */
#include "json_fields.h"

#include <limits>

JsonFields::JsonFields(const Json &object, const char *record)
    : _object(object)
    , _record(record)
{
    // Checked once here, so the getters can call find on the object.
    if (!object.is_object())
        throw TypeError(QStringLiteral("%1: expected an object, got %2").arg(QLatin1String(record), QLatin1String(typeName(object))));
}

const char *JsonFields::typeName(const Json &value)
{
    // Whole numbers are named "integer" and fractional ones "decimal" to match JsonRecordReader's
    // messages; e.g. 10 gives "integer" and 10.0 gives "decimal". Other types use the library's
    // own name.
    if (value.is_number_integer())
        return "integer";
    if (value.is_number_float())
        return "decimal";
    return value.type_name();
}

TypeError JsonFields::typeError(const char *key, const char *expected, const Json &found) const
{
    return TypeError(QStringLiteral("%1.%2: expected %3, got %4")
                         .arg(QLatin1String(_record), QLatin1String(key), QLatin1String(expected), QLatin1String(typeName(found))));
}

const Json &JsonFields::requiredObject(const char *key) const
{
    const Json *v = value(key);
    // Absent and null are both reported as "got nothing".
    if (!v)
        throw TypeError(QStringLiteral("%1.%2: expected object, got nothing").arg(QLatin1String(_record), QLatin1String(key)));
    if (!v->is_object())
        throw typeError(key, "object", *v);
    return *v;
}

const Json &JsonFields::requiredArray(const char *key) const
{
    const Json *v = value(key);
    if (!v)
        throw TypeError(QStringLiteral("%1.%2: expected list, got nothing").arg(QLatin1String(_record), QLatin1String(key)));
    if (!v->is_array())
        throw typeError(key, "list", *v);
    return *v;
}

const Json *JsonFields::value(const char *key) const
{
    auto it = _object.find(key);
    // Null counts as absent, so every getter returns no value for it.
    if (it == _object.end() || it->is_null())
        return nullptr;
    return &*it;
}

std::optional<QString> JsonFields::text(const char *key) const
{
    const Json *v = value(key);
    if (!v)
        return std::nullopt;
    if (!v->is_string())
        throw typeError(key, "text", *v);
    return QString::fromStdString(v->get<std::string>());
}

std::optional<qint64> JsonFields::integer(const char *key) const
{
    const Json *v = value(key);
    if (!v)
        return std::nullopt;
    // Unsigned values above the qint64 range fail: 9223372036854775807 passes, 9223372036854775808
    // throws.
    if (v->is_number_unsigned()) {
        const auto n = v->get<std::uint64_t>();
        if (n > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max()))
            throw typeError(key, "integer in 64 bits", *v);
        return static_cast<qint64>(n);
    }
    // Any non-integer fails here, including a fraction such as 10.0.
    if (!v->is_number_integer())
        throw typeError(key, "integer", *v);
    return v->get<std::int64_t>();
}

std::optional<double> JsonFields::decimal(const char *key) const
{
    const Json *v = value(key);
    if (!v)
        return std::nullopt;
    // Only a number written with a fraction passes, so 10 fails and 10.0 passes.
    if (!v->is_number_float())
        throw typeError(key, "decimal", *v);
    return v->get<double>();
}

std::optional<bool> JsonFields::flag(const char *key) const
{
    const Json *v = value(key);
    if (!v)
        return std::nullopt;
    if (!v->is_boolean())
        throw typeError(key, "flag", *v);
    return v->get<bool>();
}

void JsonFields::checkArray(const char *key) const
{
    const Json *v = value(key);
    if (v && !v->is_array())
        throw typeError(key, "list", *v);
}

void JsonFields::checkObject(const char *key) const
{
    const Json *v = value(key);
    if (v && !v->is_object())
        throw typeError(key, "object", *v);
}

std::optional<Json> JsonFields::any(const char *key) const
{
    const Json *v = value(key);
    if (!v)
        return std::nullopt;
    return *v;
}

JsonRecordReader::JsonRecordReader(JsonReader &reader, const char *record)
    : _reader(reader)
    , _record(record)
{
    const JsonReader::Kind kind = reader.kind();
    if (kind != JsonReader::Kind::Object)
        throw TypeError(QStringLiteral("%1: expected an object, got %2").arg(QLatin1String(record), QLatin1String(JsonReader::kindName(kind))));
    // Entering the object positions the reader so that next() can walk its keys.
    reader.beginObject();
}

bool JsonRecordReader::isNull()
{
    // Only a null is consumed; any other value stays at the reader for the caller's typed read.
    if (_reader.kind() != JsonReader::Kind::Null)
        return false;
    _reader.null();
    return true;
}

void JsonRecordReader::expect(JsonReader::Kind kind, const char *expected)
{
    const JsonReader::Kind found = _reader.kind();
    // The message uses _key, which found() sets, so the call belongs after next() has returned a
    // key.
    if (found != kind)
        throw TypeError(QStringLiteral("%1.%2: expected %3, got %4")
                            .arg(QLatin1String(_record), QLatin1String(_key.data(), qsizetype(_key.size())), QLatin1String(expected),
                                 QLatin1String(JsonReader::kindName(found))));
}

std::optional<QString> JsonRecordReader::text()
{
    if (isNull())
        return std::nullopt;
    expect(JsonReader::Kind::Text, "text");
    return _reader.text();
}

std::optional<qint64> JsonRecordReader::integer()
{
    if (isNull())
        return std::nullopt;
    expect(JsonReader::Kind::Integer, "integer");
    return _reader.integer();
}

std::optional<bool> JsonRecordReader::flag()
{
    if (isNull())
        return std::nullopt;
    expect(JsonReader::Kind::Flag, "flag");
    return _reader.flag();
}

void JsonRecordReader::checkText()
{
    if (isNull())
        return;
    expect(JsonReader::Kind::Text, "text");
    // skip consumes the checked value so that the following next() sees the next key.
    _reader.skip();
}

void JsonRecordReader::checkInteger()
{
    if (isNull())
        return;
    expect(JsonReader::Kind::Integer, "integer");
    _reader.skip();
}

void JsonRecordReader::checkFlag()
{
    if (isNull())
        return;
    expect(JsonReader::Kind::Flag, "flag");
    _reader.skip();
}

void JsonRecordReader::checkObject()
{
    if (isNull())
        return;
    expect(JsonReader::Kind::Object, "object");
    _reader.skip();
}

void JsonRecordReader::checkArray()
{
    if (isNull())
        return;
    expect(JsonReader::Kind::List, "list");
    _reader.skip();
}

std::optional<Json> JsonRecordReader::any()
{
    if (isNull())
        return std::nullopt;
    // The value is read whole into a Json tree, whatever its kind.
    return _reader.json();
}

void JsonRecordReader::checkDecimal()
{
    if (isNull())
        return;
    // A number written without a fraction fails, as in JsonFields::decimal.
    expect(JsonReader::Kind::Decimal, "decimal");
    _reader.skip();
}
