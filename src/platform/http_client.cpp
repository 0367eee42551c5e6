#include "http_client.h"

namespace {
bool sameName(const QByteArray &a, const QByteArray &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QByteArray firstHeader(const HttpHeaders &headers, const QByteArray &name)
{
    for (const auto &[key, value] : headers)
        if (sameName(key, name))
            return value;
    return {};
}

void addCharset(HttpHeaders &headers)
{
    for (auto &[key, value] : headers) {
        if (sameName(key, "content-type") && !value.toLower().contains("charset="))
            value += "; charset=utf-8";
    }
}
} // namespace

qint64 answerCap(AnswerPurpose purpose)
{
    // Each three to four times the largest honest answer: a party of 3,000 escorts with a ticket
    // each is about 2.2 MB as a lookup, 9 MB as name tags and 11 MB as tickets (A4 pages); a
    // large event's 20,000 guests are about 16 MB as a search.
    constexpr qint64 MiB = 1LL << 20;
    switch (purpose) {
    case AnswerPurpose::record:
        return 8 * MiB;
    case AnswerPurpose::guestSearch:
        return 64 * MiB;
    case AnswerPurpose::labelPdf:
        return 32 * MiB;
    case AnswerPurpose::ticketPdf:
        return 48 * MiB;
    }
    return 8 * MiB;
}

HttpRequest HttpRequest::withText(QByteArray method, QString url, HttpHeaders headers, const QString &text)
{
    addCharset(headers);
    return HttpRequest{std::move(method), std::move(url), std::move(headers), text.toUtf8()};
}

HttpRequest HttpRequest::withForm(QString url, HttpHeaders headers, const QList<std::pair<QString, QString>> &fields)
{
    if (firstHeader(headers, "content-type").isEmpty())
        headers.append(std::pair<QByteArray, QByteArray>("Content-Type", "application/x-www-form-urlencoded"));
    addCharset(headers);
    return HttpRequest{"POST", std::move(url), std::move(headers), encodeFormFields(fields)};
}

QByteArray HttpRequest::header(const QByteArray &name) const
{
    return firstHeader(headers, name);
}

QByteArray HttpResponse::header(const QByteArray &name) const
{
    return firstHeader(headers, name);
}

QString HttpResponse::headersText() const
{
    QStringList parts;
    for (const auto &[key, value] : headers)
        parts << QString::fromLatin1(key) + QStringLiteral(": ") + QString::fromLatin1(value);
    return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
}

QByteArray encodeFormFields(const QList<std::pair<QString, QString>> &fields)
{
    // application/x-www-form-urlencoded: unreserved bytes stay, a blank becomes '+', the rest %XX.
    auto encode = [](const QString &text) {
        return text.toUtf8().toPercentEncoding(QByteArray("* ")).replace(' ', '+');
    };
    QByteArray out;
    for (const auto &[name, value] : fields) {
        if (!out.isEmpty())
            out += '&';
        out += encode(name) + '=' + encode(value);
    }
    return out;
}
