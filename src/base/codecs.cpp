#include "codecs.h"

#include "exceptions.h"

#include <QStringDecoder>

QString decodeUtf8Strict(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throw FormatException(QStringLiteral("Invalid UTF-8 in %1 bytes").arg(bytes.size()));
    return text;
}

namespace {
struct TooDeep
{
};
} // namespace

Json parseJson(const QString &text)
{
    // The parser takes a NUL character for the end of the text and passes over whatever follows;
    // JSON has none, neither between values nor (unescaped) in a string.
    if (const qsizetype nul = text.indexOf(QChar(0)); nul >= 0)
        throw FormatException(QStringLiteral("JSON: NUL character at character %1").arg(nul));
    // The parser itself is iterative; the limit is checked as each object or list opens, before
    // a deep tree exists.
    const Json::parser_callback_t limitDepth = [](int depth, Json::parse_event_t event, Json &) {
        if ((event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start)
            && depth >= maxJsonDepth)
            throw TooDeep();
        return true;
    };
    try {
        return Json::parse(text.toStdString(), limitDepth);
    } catch (const TooDeep &) {
        throw FormatException(QStringLiteral("JSON nested deeper than %1 levels").arg(maxJsonDepth));
    } catch (const Json::exception &e) {
        // Not only syntax errors: a number beyond a double is an out_of_range error.
        throw FormatException(QString::fromUtf8(e.what()));
    }
}

Json decodeJsonBody(const QByteArray &bytes)
{
    return parseJson(decodeUtf8Strict(bytes));
}

QString jsonToText(const Json &value)
{
    return QString::fromStdString(value.dump());
}
