/*
 * Helpers behind the server's HTTP answers: building responses and serialising them to wire bytes,
 * shaping error bodies that handlers throw as HttpError, typed reads from a parsed JSON request
 * body, and fast text output for large answers. The opt* readers share one rule through member():
 * an absent or null key gives the fallback, and a wrong type throws a 400. JsonWriter keeps only
 * two flags, m_first and m_afterKey, and every value or opening bracket first calls separate(),
 * which uses them to decide whether a comma goes before it.
 */
#include "http_types.h"

#include <QDateTime>

#include <charconv>

// The first matching header wins, and an absent header returns an empty array, so callers cannot
// tell absent from present-but-empty.
QByteArray HttpRequest::header(const QByteArray &name) const
{
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return {};
}

HttpResponse HttpResponse::json(const Json &value, int status)
{
    HttpResponse r;
    r.status = status;
    r.contentType = "application/json";
    r.body = QByteArray::fromStdString(value.dump());
    return r;
}

HttpResponse HttpResponse::pdf(const QByteArray &bytes, const QString &fileName)
{
    HttpResponse r;
    r.contentType = "application/pdf";
    r.body = bytes;
    // The status is left at its default of 200.
    r.headers.append({"Content-Disposition", "inline; filename=\"" + fileName.toUtf8() + "\""});
    return r;
}

HttpResponse HttpResponse::html(const QString &page, int status)
{
    HttpResponse r;
    r.status = status;
    r.contentType = "text/html; charset=utf-8";
    r.body = page.toUtf8();
    return r;
}

namespace {
const char *reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 409: return "Conflict";
    case 413: return "Payload Too Large";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    // Codes without a name still get a phrase: 201 gives "OK", 422 gives "Client Error" and 503
    // gives "Server Error".
    default: return status < 300 ? "OK" : status < 500 ? "Client Error" : "Server Error";
    }
}
} // namespace

QByteArray HttpResponse::toBytes(bool close) const
{
    QByteArray out;
    out.reserve(body.size() + 256);
    // Cache-Control: no-store goes on every answer, and the handler's own headers follow the fixed
    // ones.
    out += "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
    out += "Content-Type: " + contentType + "\r\n";
    out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    out += "Cache-Control: no-store\r\n";
    if (close)
        out += "Connection: close\r\n";
    for (const auto &h : headers)
        out += h.first + ": " + h.second + "\r\n";
    out += "\r\n";
    out += body;
    return out;
}

HttpError apiError(int status, const char *error, const char *errorType, const QString &errorMessage)
{
    Json body;
    body["error"] = error;
    body["errorType"] = errorType;
    body["errorMessage"] = toStd(errorMessage);
    body["status"] = status;
    return HttpError(status, body);
}

HttpError badRequest(const QString &description)
{
    // The message is a translation key the station can show; the details are for people
    // reading the answer.
    HttpError e = apiError(400, "bad_request", "BAD_REQUEST", QStringLiteral("SCANNER.ERROR.400"));
    e.body["error_description"] = toStd(description);
    return e;
}

const Json *member(const Json &object, const char *key)
{
    if (!object.is_object())
        return nullptr;
    auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

QString optText(const Json &object, const char *key, const QString &fallback)
{
    const Json *v = member(object, key);
    if (!v)
        return fallback;
    if (!v->is_string())
        throw badRequest(QStringLiteral("\"%1\" must be a text").arg(QLatin1String(key)));
    return fromStd(v->get<std::string>());
}

bool optFlag(const Json &object, const char *key, bool fallback)
{
    const Json *v = member(object, key);
    if (!v)
        return fallback;
    if (!v->is_boolean())
        throw badRequest(QStringLiteral("\"%1\" must be true or false").arg(QLatin1String(key)));
    return v->get<bool>();
}

std::optional<qint64> optInteger(const Json &object, const char *key)
{
    const Json *v = member(object, key);
    if (!v)
        return std::nullopt;
    // A number with a fraction or exponent, such as 1.0, is not an integer here and is refused.
    if (!v->is_number_integer())
        throw badRequest(QStringLiteral("\"%1\" must be an integer").arg(QLatin1String(key)));
    return v->get<qint64>();
}

Json parseJsonObject(const QByteArray &body)
{
    // Parsing without exceptions yields a discarded value on a syntax error; an empty body also
    // ends here as "not valid JSON".
    Json parsed = Json::parse(body.constBegin(), body.constEnd(), nullptr, false);
    if (parsed.is_discarded())
        throw badRequest(QStringLiteral("The body is not valid JSON"));
    if (!parsed.is_object())
        throw badRequest(QStringLiteral("The body must be a JSON object"));
    return parsed;
}

QString fromStd(const std::string &s)
{
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

std::string toStd(const QString &s)
{
    return s.toStdString();
}

Json textOrNull(const QString &s)
{
    // Only a null QString becomes JSON null; an empty but non-null text stays "", unlike
    // JsonWriter::textOrNullIfEmpty.
    if (s.isNull())
        return nullptr;
    return toStd(s);
}

std::string isoDateUtc(qint64 ms)
{
    // By hand for the years 1970 to 9999: a search answer holds two dates per guest, and
    // QDateTime's formatting was a good part of its time.
    constexpr qint64 msPerDay = 86400000;
    constexpr qint64 year10000 = 253402300800000;
    // Negative times fall back to QDateTime, which also keeps the % below non-negative on the fast
    // path; the upper bound keeps the year within four digits.
    if (ms < 0 || ms >= year10000)
        return toStd(QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs));
    // Days since 1970 to a civil date (the inverse of Howard Hinnant's days_from_civil).
    const qint64 z = ms / msPerDay + 719468;
    const qint64 era = z / 146097;
    const qint64 dayOfEra = z - era * 146097;
    const qint64 yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const qint64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const qint64 mp = (5 * dayOfYear + 2) / 153;
    const qint64 day = dayOfYear - (153 * mp + 2) / 5 + 1;
    const qint64 month = mp < 10 ? mp + 3 : mp - 9;
    const qint64 year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    const qint64 inDay = ms % msPerDay;
    std::string text = "0000-00-00T00:00:00.000Z";
    // Fills exactly width digits from the right into the template, so leading zeros come from the
    // template: month 1 becomes "01".
    auto put = [&text](std::size_t at, qint64 value, int width) {
        for (int i = width - 1; i >= 0; --i, value /= 10)
            text[at + std::size_t(i)] = char('0' + value % 10);
    };
    put(0, year, 4);
    put(5, month, 2);
    put(8, day, 2);
    put(11, inDay / 3600000, 2);
    put(14, inDay / 60000 % 60, 2);
    put(17, inDay / 1000 % 60, 2);
    put(20, inDay % 1000, 3);
    return text;
}

HttpResponse HttpResponse::jsonText(const std::string &text, int status)
{
    HttpResponse r;
    r.status = status;
    r.contentType = "application/json";
    r.body = QByteArray(text.data(), qsizetype(text.size()));
    return r;
}

void JsonWriter::separate()
{
    // A value straight after its key needs no comma. Otherwise a comma comes before every item but
    // the first: key("a"), value(1), key("b"), value(2) in a new object writes {"a":1,"b":2}.
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    if (!m_first)
        m_out += ',';
    m_first = false;
}

void JsonWriter::beginObject()
{
    separate();
    m_out += '{';
    m_first = true;
}

void JsonWriter::endObject()
{
    m_out += '}';
    // A closed container counts as a member of its parent, so the next sibling gets a comma.
    m_first = false;
}

void JsonWriter::beginArray()
{
    separate();
    m_out += '[';
    m_first = true;
}

void JsonWriter::endArray()
{
    m_out += ']';
    m_first = false;
}

JsonWriter &JsonWriter::key(std::string_view name)
{
    separate();
    // Keys are the records' own field names: plain ASCII that needs no escape.
    m_out += '"';
    m_out += name;
    m_out += "\":";
    m_afterKey = true;
    return *this;
}

void JsonWriter::string(std::string_view text)
{
    static const char hex[] = "0123456789abcdef";
    m_out += '"';
    const char *const begin = text.data();
    const char *const end = begin + text.size();
    const char *plain = begin;
    for (const char *p = begin; p != end; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        // Bytes of 0x80 and above are copied unchanged, so UTF-8 passes through as is; runs of
        // plain bytes are appended in one piece.
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        m_out.append(plain, std::size_t(p - plain));
        plain = p + 1;
        switch (c) {
        case '"': m_out += "\\\""; break;
        case '\\': m_out += "\\\\"; break;
        case '\b': m_out += "\\b"; break;
        case '\t': m_out += "\\t"; break;
        case '\n': m_out += "\\n"; break;
        case '\f': m_out += "\\f"; break;
        case '\r': m_out += "\\r"; break;
        default: {
            const char escape[] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 0xF]};
            m_out.append(escape, sizeof escape);
        }
        }
    }
    m_out.append(plain, std::size_t(end - plain));
    m_out += '"';
}

void JsonWriter::value(std::string_view text)
{
    separate();
    string(text);
}

void JsonWriter::value(const QString &text)
{
    separate();
    // Most texts are plain ASCII without anything to escape: copied across directly, without
    // the detour through a UTF-8 copy.
    const char16_t *const begin = reinterpret_cast<const char16_t *>(text.constData());
    const char16_t *const end = begin + text.size();
    for (const char16_t *p = begin; p != end; ++p) {
        // The >= 0x80 test also catches surrogate halves, so only pure ASCII reaches the fast copy
        // below.
        if (*p < 0x20 || *p >= 0x80 || *p == u'"' || *p == u'\\') {
            const QByteArray utf8 = text.toUtf8();
            string(std::string_view(utf8.constData(), std::size_t(utf8.size())));
            return;
        }
    }
    const std::size_t at = m_out.size();
    // Two extra bytes for the quotes; each UTF-16 unit is below 0x80 here and becomes one byte.
    m_out.resize(at + std::size_t(text.size()) + 2);
    char *out = m_out.data() + at;
    *out++ = '"';
    for (const char16_t *p = begin; p != end; ++p)
        *out++ = char(*p);
    *out = '"';
}

void JsonWriter::value(qint64 number)
{
    separate();
    // 24 bytes hold the longest 64-bit value, "-9223372036854775808" at 20 characters.
    char digits[24];
    const auto written = std::to_chars(digits, digits + sizeof digits, number);
    m_out.append(digits, std::size_t(written.ptr - digits));
}

void JsonWriter::value(bool flag)
{
    separate();
    m_out += flag ? "true" : "false";
}

void JsonWriter::value(double number)
{
    separate();
    // Goes through Json's own formatting so that doubles are written byte for byte as dump()
    // writes them.
    m_out += Json(number).dump();
}

void JsonWriter::null()
{
    separate();
    m_out += "null";
}

void JsonWriter::nullOr(const std::optional<qint64> &number)
{
    if (number)
        value(*number);
    else
        null();
}

void JsonWriter::textOrNullIfEmpty(const QString &text)
{
    if (text.isEmpty())
        null();
    else
        value(text);
}
