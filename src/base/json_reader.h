#pragma once

#include "base/codecs.h"

#include <QByteArrayView>
#include <QString>
#include <string>
#include <string_view>

// Reads JSON text from front to back, one value at a time, without building a tree: for answers
// of many megabytes (a large event's guest list), where a Json tree of every value costs far more
// than the few fields kept. Strict like parseJson: RFC 8259 syntax, strict UTF-8 in strings, and
// integers (written without fraction or exponent) kept apart from decimals. Any syntax error
// throws FormatException.
//
// Objects and lists are walked with beginObject()/nextKey() and beginList()/nextElement(); after
// each key or element the caller reads or skips exactly one value.
class JsonReader
{
public:
    // What the next value is. An integer literal outside 64 bits counts as a decimal, as in Json.
    enum class Kind { Null, Flag, Integer, Decimal, Text, Object, List };

    explicit JsonReader(QByteArrayView utf8);

    // The kind of the value at the reading position.
    Kind kind();
    // The names JsonFields uses in its messages ("integer", "decimal", "string", ...).
    static const char *kindName(Kind kind);

    // At '{'. Then nextKey() until it returns false (after the closing '}').
    void beginObject();
    bool nextKey();
    // The key nextKey() read; valid until the next call.
    std::string_view key() const { return _key; }
    // At '['. Then nextElement() until it returns false (after the closing ']').
    void beginList();
    bool nextElement();

    // Each reads the value at the reading position, which must be of that kind.
    QString text();
    qint64 integer();
    double decimal();
    bool flag();
    void null();
    // Any value, checked and passed over.
    void skip();
    // Any value as a Json tree, for the few records read from trees.
    Json json();

    // Only white space may follow the value read.
    void end();

private:
    // A string's extent in the text: from after the opening quote to the closing one.
    struct StringSpan
    {
        const char *begin;
        const char *end;
        bool escaped;
        bool ascii;
    };
    struct NumberSpan
    {
        const char *begin;
        const char *end;
        // Written without fraction and exponent.
        bool integral;
        // An integral number within 64 bits, and its value.
        bool fits;
        qint64 value;
    };

    [[noreturn]] void fail(const char *what) const;
    void skipBlanks();
    char peek();
    void expect(char c, const char *what);
    StringSpan scanString();
    NumberSpan scanNumber();
    // Whether the number's magnitude is below one (for a number outside a double's range: too
    // small rather than too large).
    static bool belowOne(const NumberSpan &number);
    // The UTF-8 bytes of a string, escapes resolved.
    std::string unescape(const StringSpan &span) const;
    QString textOf(const StringSpan &span) const;
    void expectWord(const char *word);
    void enter();
    void leave();

    const char *_begin;
    const char *_at;
    const char *_end;
    // Per open object or list: whether the next member is its first.
    static constexpr int maxDepth = maxJsonDepth;
    bool _first[maxDepth];
    int _depth = 0;
    std::string_view _key;
    std::string _keyBuffer;
};
