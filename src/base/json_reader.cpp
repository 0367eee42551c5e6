/*
 * Reads JSON by moving one pointer, _at, through a UTF-8 buffer from _begin to _end, validating as
 * it goes instead of building a tree. Each public reader starts with peek(), which skips blanks
 * and fails at the end, then scans its value. Strings and numbers are first measured as spans;
 * only text(), decimal() or json() turn a span into a value. Each open object or list has an entry
 * in _first, bounded by maxDepth, which nextKey() and nextElement() use to demand commas. Every
 * error goes through fail() as a FormatException carrying the byte offset.
 */
#include "json_reader.h"

#include "exceptions.h"

#include <charconv>
#include <limits>

namespace {
// Returns -1 for any character that is not a hexadecimal digit, which hex4 passes on as its
// failure value.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The value of four hexadecimal digits, or -1.
int hex4(const unsigned char *h)
{
    int value = 0;
    for (int i = 0; i < 4; ++i) {
        const int digit = hexValue(char(h[i]));
        if (digit < 0)
            return -1;
        // Each digit adds four bits: "00e9" gives 0xE9. Four digits top out at 0xFFFF, so -1 can
        // only mean a bad digit.
        value = value << 4 | digit;
    }
    return value;
}

bool isContinuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

// Strict UTF-8 as the station's decoder takes it: no overlong forms, no surrogates, nothing
// above U+10FFFF. Returns the length of the sequence at p, or 0 when it is malformed.
int utf8SequenceLength(const unsigned char *p, const unsigned char *end)
{
    const unsigned char c = p[0];
    const auto left = end - p;
    // Lead bytes 0xC0 and 0xC1 are left out because every two-byte form they start is an overlong
    // encoding of ASCII.
    if (c >= 0xC2 && c <= 0xDF)
        return left >= 2 && isContinuation(p[1]) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        if (left < 3 || !isContinuation(p[1]) || !isContinuation(p[2]))
            return 0;
        // After 0xE0, a second byte below 0xA0 would encode a value under U+0800, which already
        // fits in two bytes. After 0xED, one above 0x9F would encode U+D800–U+DFFF, the
        // surrogates.
        if ((c == 0xE0 && p[1] < 0xA0) || (c == 0xED && p[1] > 0x9F))
            return 0;
        return 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        if (left < 4 || !isContinuation(p[1]) || !isContinuation(p[2]) || !isContinuation(p[3]))
            return 0;
        // The same for four bytes: 0xF0 with a second byte below 0x90 is overlong (under U+10000),
        // and 0xF4 with one above 0x8F lies past U+10FFFF.
        if ((c == 0xF0 && p[1] < 0x90) || (c == 0xF4 && p[1] > 0x8F))
            return 0;
        return 4;
    }
    return 0;
}

// Encodes one code point in one to four bytes; unescape passes neither a surrogate nor anything
// above U+10FFFF. Example: U+00E9 becomes 0xC3 0xA9.
void appendUtf8(std::string &out, char32_t code)
{
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}
} // namespace

// _begin stays at the buffer's start, so offsets in error messages count the byte order mark too.
JsonReader::JsonReader(QByteArrayView utf8)
    : _begin(utf8.data())
    , _at(utf8.data())
    , _end(utf8.data() + utf8.size())
{
    // A byte order mark is no part of the text, as for the station's UTF-8 decoder.
    if (_end - _at >= 3 && static_cast<unsigned char>(_at[0]) == 0xEF && static_cast<unsigned char>(_at[1]) == 0xBB
        && static_cast<unsigned char>(_at[2]) == 0xBF)
        _at += 3;
}

void JsonReader::fail(const char *what) const
{
    // Reports _at as the offset, so callers that find a fault inside a string or number first move
    // _at to the offending byte.
    throw FormatException(QStringLiteral("JSON: %1 at byte %2").arg(QLatin1String(what)).arg(_at - _begin));
}

void JsonReader::skipBlanks()
{
    const char *p = _at;
    // Only the four white-space characters JSON allows are skipped; a form feed or non-breaking
    // space stays and is rejected by the next read.
    while (p != _end && (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t'))
        ++p;
    _at = p;
}

char JsonReader::peek()
{
    skipBlanks();
    // Running out of text is an error for every read that needs a value, so a truncated answer
    // fails here rather than yielding a default.
    if (_at == _end)
        fail("unexpected end");
    return *_at;
}

void JsonReader::expect(char c, const char *what)
{
    if (peek() != c)
        fail(what);
    ++_at;
}

void JsonReader::expectWord(const char *word)
{
    const std::string_view w(word);
    // Compares the word only, not what follows it; a stray character after it is left for the next
    // read, which rejects it.
    if (std::size_t(_end - _at) < w.size() || std::string_view(_at, w.size()) != w)
        fail("unexpected character");
    _at += w.size();
}

const char *JsonReader::kindName(Kind kind)
{
    switch (kind) {
    case Kind::Null:
        return "null";
    case Kind::Flag:
        return "boolean";
    case Kind::Integer:
        return "integer";
    case Kind::Decimal:
        return "decimal";
    case Kind::Text:
        return "string";
    case Kind::Object:
        return "object";
    case Kind::List:
        return "array";
    }
    return "value";
}

JsonReader::Kind JsonReader::kind()
{
    switch (peek()) {
    case '{':
        return Kind::Object;
    case '[':
        return Kind::List;
    case '"':
        return Kind::Text;
    // Only the first letter is looked at here; flag() and null() check the whole word.
    case 't':
    case 'f':
        return Kind::Flag;
    case 'n':
        return Kind::Null;
    default: {
        // A number is scanned once to classify it and _at is then put back, so the caller's read
        // scans it again. Any other character fails inside scanNumber. "9223372036854775808" is
        // one past qint64 and so counts as a Decimal.
        const char *start = _at;
        const NumberSpan number = scanNumber();
        _at = start;
        return number.integral && number.fits ? Kind::Integer : Kind::Decimal;
    }
    }
}

void JsonReader::enter()
{
    // Checked before the write, so _first is never indexed past maxDepth; the 65th nested object
    // or list fails.
    if (_depth == maxDepth)
        fail("nesting too deep");
    _first[_depth++] = true;
}

void JsonReader::leave()
{
    --_depth;
}

void JsonReader::beginObject()
{
    expect('{', "expected an object");
    enter();
}

bool JsonReader::nextKey()
{
    const char c = peek();
    bool &first = _first[_depth - 1];
    if (c == '}') {
        ++_at;
        leave();
        return false;
    }
    if (!first) {
        if (c != ',')
            fail("expected ',' or '}'");
        ++_at;
        // A trailing comma fails here: in {"a":1,} the '}' after the comma is not a key.
        if (peek() != '"')
            fail("expected a key");
    } else if (c != '"') {
        fail("expected a key");
    }
    first = false;
    ++_at;
    const StringSpan span = scanString();
    // A plain ASCII key is a view into the input, with no copy. Any other key is decoded into
    // _keyBuffer, which the next key overwrites, hence key() lasts only until the next call.
    if (!span.escaped && span.ascii) {
        _key = std::string_view(span.begin, std::size_t(span.end - span.begin));
    } else {
        _keyBuffer = unescape(span);
        _key = _keyBuffer;
    }
    expect(':', "expected ':'");
    return true;
}

void JsonReader::beginList()
{
    expect('[', "expected a list");
    enter();
}

bool JsonReader::nextElement()
{
    const char c = peek();
    bool &first = _first[_depth - 1];
    if (c == ']') {
        ++_at;
        leave();
        return false;
    }
    if (!first) {
        if (c != ',')
            fail("expected ',' or ']'");
        ++_at;
        // Rejects a trailing comma as in [1,]. A leading one, as in [,1], passes here and fails
        // when the caller reads a value at the comma.
        if (peek() == ']')
            fail("expected a value");
    }
    first = false;
    return true;
}

JsonReader::StringSpan JsonReader::scanString()
{
    // Called after the opening quote.
    StringSpan span{_at, _at, false, true};
    const auto *p = reinterpret_cast<const unsigned char *>(_at);
    const auto *end = reinterpret_cast<const unsigned char *>(_end);
    while (p != end) {
        const unsigned char c = *p;
        if (c == '"') {
            span.end = reinterpret_cast<const char *>(p);
            _at = span.end + 1;
            return span;
        }
        if (c == '\\') {
            span.escaped = true;
            // A backslash as the last byte breaks out to the unterminated-string failure.
            if (++p == end)
                break;
            switch (*p) {
            case '"':
            case '\\':
            case '/':
            case 'b':
            case 'f':
            case 'n':
            case 'r':
            case 't':
                ++p;
                continue;
            case 'u': {
                // p is on the 'u', so five bytes are needed: the 'u' and its four digits.
                const int code = end - p < 5 ? -1 : hex4(p + 1);
                if (code < 0) {
                    _at = reinterpret_cast<const char *>(p);
                    fail("bad \\u escape");
                }
                // Surrogates only as a high and low pair, which is all UTF-8 can hold: checked here,
                // so a string that is passed over is as strict as one that is kept.
                if (code >= 0xDC00 && code <= 0xDFFF) {
                    _at = reinterpret_cast<const char *>(p);
                    fail("lone low surrogate in a string");
                }
                p += 5;
                if (code >= 0xD800 && code <= 0xDBFF) {
                    // The low half must follow at once as six bytes: a backslash, 'u' and four
                    // digits.
                    const int low = end - p < 6 || p[0] != '\\' || p[1] != 'u' ? -1 : hex4(p + 2);
                    if (low < 0xDC00 || low > 0xDFFF) {
                        _at = reinterpret_cast<const char *>(p);
                        fail("high surrogate without its low half");
                    }
                    p += 6;
                }
                continue;
            }
            default:
                _at = reinterpret_cast<const char *>(p);
                fail("bad escape");
            }
        }
        // Raw bytes below 0x20, tab and newline included, must be escaped inside a JSON string.
        if (c < 0x20) {
            _at = reinterpret_cast<const char *>(p);
            fail("control character in a string");
        }
        if (c < 0x80) {
            ++p;
            continue;
        }
        // One non-ASCII byte is enough for textOf to decode with fromUtf8 instead of fromLatin1.
        span.ascii = false;
        const int length = utf8SequenceLength(p, end);
        if (length == 0) {
            _at = reinterpret_cast<const char *>(p);
            fail("invalid UTF-8");
        }
        p += length;
    }
    _at = _end;
    fail("unterminated string");
}

// Relies on scanString having checked the span, so every escape is complete and its hex digits are
// valid; all other bytes are copied as they are.
std::string JsonReader::unescape(const StringSpan &span) const
{
    std::string out;
    out.reserve(std::size_t(span.end - span.begin));
    for (const char *p = span.begin; p != span.end; ++p) {
        if (*p != '\\') {
            out += *p;
            continue;
        }
        ++p;
        switch (*p) {
        case 'b':
            out += '\b';
            break;
        case 'f':
            out += '\f';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        case 'u': {
            auto hex4 = [](const char *h) { return char32_t(hexValue(h[0]) << 12 | hexValue(h[1]) << 8 | hexValue(h[2]) << 4 | hexValue(h[3])); };
            char32_t code = hex4(p + 1);
            p += 4;
            if (code >= 0xDC00 && code <= 0xDFFF)
                throw FormatException(QStringLiteral("JSON: lone low surrogate in a string"));
            if (code >= 0xD800 && code <= 0xDBFF) {
                // p is on the last hex digit of the high half, so the low half needs the next six
                // bytes.
                if (span.end - p < 7 || p[1] != '\\' || p[2] != 'u')
                    throw FormatException(QStringLiteral("JSON: high surrogate without its low half"));
                const char32_t low = hex4(p + 3);
                if (low < 0xDC00 || low > 0xDFFF)
                    throw FormatException(QStringLiteral("JSON: high surrogate without its low half"));
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                p += 6;
            }
            appendUtf8(out, code);
            break;
        }
        default: // '"', '\\', '/'
            out += *p;
        }
    }
    return out;
}

QString JsonReader::textOf(const StringSpan &span) const
{
    if (!span.escaped) {
        const auto size = qsizetype(span.end - span.begin);
        // For pure ASCII, Latin-1 decoding gives the same text with less work than UTF-8 decoding.
        return span.ascii ? QString::fromLatin1(span.begin, size) : QString::fromUtf8(span.begin, size);
    }
    const std::string bytes = unescape(span);
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
}

JsonReader::NumberSpan JsonReader::scanNumber()
{
    // Reads the digits once and works out the value of an integer on the way; whether it fits
    // in 64 bits decides between integer and decimal.
    NumberSpan span{_at, _at, true, true, 0};
    const char *p = _at;
    const bool negative = p != _end && *p == '-';
    if (negative)
        ++p;
    // A digit must come first: "-", "+1" and ".5" all fail.
    if (p == _end || *p < '0' || *p > '9')
        fail("unexpected character");
    // Accumulated negatively, so the most negative value fits too.
    qint64 value = 0;
    constexpr qint64 limit = std::numeric_limits<qint64>::min();
    // A leading zero ends the integer part, so in "012" only "0" is read and "12" is left for the
    // next read to reject.
    if (*p == '0') {
        ++p;
    } else {
        for (; p != _end && *p >= '0' && *p <= '9'; ++p) {
            const int digit = *p - '0';
            // value*10 - digit stays at or above the minimum exactly when value is at least (limit
            // + digit) / 10, since division rounds toward zero. Past that, the number is marked as
            // not fitting, but its remaining digits are still consumed.
            if (value < (limit + digit) / 10)
                span.fits = false;
            else
                value = value * 10 - digit;
        }
    }
    if (p != _end && *p == '.') {
        span.integral = false;
        ++p;
        if (p == _end || *p < '0' || *p > '9')
            fail("digit expected after '.'");
        while (p != _end && *p >= '0' && *p <= '9')
            ++p;
    }
    if (p != _end && (*p == 'e' || *p == 'E')) {
        span.integral = false;
        ++p;
        if (p != _end && (*p == '+' || *p == '-'))
            ++p;
        if (p == _end || *p < '0' || *p > '9')
            fail("digit expected in exponent");
        while (p != _end && *p >= '0' && *p <= '9')
            ++p;
    }
    if (!negative) {
        // The magnitude 9223372036854775808 fits only as a negative, so without a minus it does
        // not fit and is read as a decimal.
        if (value == limit)
            span.fits = false;
        else
            value = -value;
    }
    span.value = value;
    span.end = p;
    _at = p;
    return span;
}

QString JsonReader::text()
{
    expect('"', "expected a string");
    return textOf(scanString());
}

qint64 JsonReader::integer()
{
    peek();
    const NumberSpan number = scanNumber();
    if (!number.integral || !number.fits)
        fail("expected an integer");
    return number.value;
}

double JsonReader::decimal()
{
    peek();
    const NumberSpan number = scanNumber();
    double value = 0;
    const auto [ptr, error] = std::from_chars(number.begin, number.end, value);
    // "1e-400" is out of range, but belowOne finds its magnitude below one, so 0.0 is returned;
    // "-1e-400" gives -0.0, while "1e400" fails.
    if (error == std::errc::result_out_of_range && ptr == number.end && belowOne(number)) {
        // Too small for a double: it rounds to zero, keeping its sign, as in the tree parser. Only
        // numbers too large for a double are refused.
        return *number.begin == '-' ? -0.0 : 0.0;
    }
    if (error != std::errc() || ptr != number.end)
        fail("number out of range");
    return value;
}

bool JsonReader::belowOne(const NumberSpan &number)
{
    // The power of ten of the first significant digit, then the exponent added to it.
    const char *p = number.begin;
    if (*p == '-')
        ++p;
    // Example: "123.4" has three digits before the point, so power is 2. "0.005" starts at -1 and
    // loses one per zero after the point, giving -3.
    qint64 power = 0;
    if (*p == '0') {
        ++p;
        power = -1;
        if (p != number.end && *p == '.') {
            ++p;
            for (; p != number.end && *p == '0'; ++p)
                --power;
        }
    } else {
        for (; p != number.end && *p >= '0' && *p <= '9'; ++p)
            ++power;
        --power;
    }
    while (p != number.end && *p != 'e' && *p != 'E')
        ++p;
    if (p == number.end)
        return power < 0;
    ++p;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    // Far beyond any double's range either way; more digits change nothing.
    constexpr qint64 cap = qint64(1) << 40;
    qint64 exponent = 0;
    // Clamped at cap so a long exponent cannot overflow. For "1e-400", power 0 plus exponent -400
    // is below zero.
    for (; p != number.end; ++p)
        exponent = qMin(exponent * 10 + (*p - '0'), cap);
    return power + (negative ? -exponent : exponent) < 0;
}

bool JsonReader::flag()
{
    if (peek() == 't') {
        expectWord("true");
        return true;
    }
    expectWord("false");
    return false;
}

void JsonReader::null()
{
    peek();
    expectWord("null");
}

// Checks a value as strictly as reading it: strings are scanned fully, and numbers go through
// integer() or decimal(), so a decimal beyond a double's range fails even when skipped. Recursion
// is bounded by enter().
void JsonReader::skip()
{
    switch (kind()) {
    case Kind::Object:
        beginObject();
        while (nextKey())
            skip();
        return;
    case Kind::List:
        beginList();
        while (nextElement())
            skip();
        return;
    case Kind::Text:
        ++_at;
        scanString();
        return;
    case Kind::Flag:
        flag();
        return;
    case Kind::Null:
        null();
        return;
    case Kind::Integer:
        integer();
        return;
    case Kind::Decimal:
        decimal();
        return;
    }
}

Json JsonReader::json()
{
    switch (kind()) {
    case Kind::Object: {
        Json object = Json::object();
        beginObject();
        while (nextKey()) {
            // Copied before the recursive call, which may read keys of its own and overwrite _key
            // or _keyBuffer. A repeated key assigns again, so its last value wins.
            std::string name(_key);
            object[name] = json();
        }
        return object;
    }
    case Kind::List: {
        Json list = Json::array();
        beginList();
        while (nextElement())
            list.push_back(json());
        return list;
    }
    case Kind::Text: {
        ++_at;
        const StringSpan span = scanString();
        return span.escaped ? Json(unescape(span)) : Json(std::string(span.begin, span.end));
    }
    case Kind::Flag:
        return Json(flag());
    case Kind::Null:
        null();
        return Json(nullptr);
    case Kind::Integer:
        return Json(integer());
    case Kind::Decimal: {
        // A whole number beyond 64 signed bits but within unsigned ones stays an integer, as Json
        // reads it.
        const char *start = _at;
        const NumberSpan number = scanNumber();
        // Example: "18446744073709551615" does not fit qint64 but fits uint64 and stays an
        // integer; a negative or fractional number falls through to decimal().
        if (number.integral && *number.begin != '-') {
            std::uint64_t value = 0;
            const auto [ptr, error] = std::from_chars(number.begin, number.end, value);
            if (error == std::errc() && ptr == number.end)
                return Json(value);
        }
        // Puts _at back at the number's start, because decimal() scans it again.
        _at = start;
        return Json(decimal());
    }
    }
    return Json();
}

void JsonReader::end()
{
    // Called after the top-level value; "1 2" or any other text after it fails here.
    skipBlanks();
    if (_at != _end)
        fail("text after the value");
}
