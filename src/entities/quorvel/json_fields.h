#pragma once

#include "base/codecs.h"
#include "base/exceptions.h"
#include "base/json_reader.h"

#include <QList>
#include <QString>
#include <array>
#include <optional>
#include <string_view>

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

// Reading one record straight from JSON text (JsonReader), with the rules of JsonFields: absent
// and null give no value, a present value of the wrong kind throws TypeError with the same
// message, also for keys that are only checked; keys the record does not know are passed over.
// For records read by the tens of thousands, where a Json tree per record costs most of the time.
class JsonRecordReader
{
public:
    // Throws TypeError unless the value at the reader is an object, and enters it.
    JsonRecordReader(JsonReader &reader, const char *record);

    // The next member's position in keys (its value is read next, by one of the calls below);
    // nothing after the last member. Members whose key is not in keys are skipped. Records list
    // their keys in the order the server sends them: each lookup tries the key after the last
    // one first.
    template<std::size_t N>
    std::optional<int> next(const std::array<std::string_view, N> &keys)
    {
        for (;;) {
            if (!_reader.nextKey())
                return std::nullopt;
            const std::string_view name = _reader.key();
            const int guess = _last + 1 < int(N) ? _last + 1 : 0;
            if (keys[std::size_t(guess)] == name)
                return found(guess, keys[std::size_t(guess)]);
            for (std::size_t i = 0; i < N; ++i)
                if (keys[i] == name)
                    return found(int(i), keys[i]);
            _reader.skip();
        }
    }

    std::optional<QString> text();
    std::optional<qint64> integer();
    std::optional<bool> flag();
    // Checked only, nothing kept or copied.
    void checkText();
    void checkInteger();
    void checkFlag();
    void checkObject();
    void checkArray();

    // A nested record read from the text by R::read(JsonReader &).
    template<typename R>
    std::optional<R> record()
    {
        if (isNull())
            return std::nullopt;
        return R::read(_reader);
    }

    // A list of records read from the text by R::read; absent stays absent.
    template<typename R>
    std::optional<QList<R>> list()
    {
        if (isNull())
            return std::nullopt;
        expect(JsonReader::Kind::List, "list");
        QList<R> result;
        _reader.beginList();
        while (_reader.nextElement())
            result.append(R::read(_reader));
        return result;
    }

    // Any value, kept as it is.
    std::optional<Json> any();
    void checkDecimal();

    // After a key: the value is null (and read) or, when not, of the kind (or TypeError).
    bool isNull();
    void expect(JsonReader::Kind kind, const char *expected);

private:
    int found(int index, std::string_view key)
    {
        _last = index;
        _key = key;
        return index;
    }
    JsonReader &_reader;
    const char *_record;
    std::string_view _key;
    int _last = -1;
};

// A record defined for reading text (R::read) met inside an answer read as a tree (a guest's
// escorts and tickets in the scan lookup): written back to text and read the same way, so the
// record's rules are written once. These records are small.
template<typename R>
R readFromTree(const Json &json)
{
    const std::string text = json.dump();
    JsonReader reader(QByteArrayView(text.data(), qsizetype(text.size())));
    return R::read(reader);
}
