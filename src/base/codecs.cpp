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

Json parseJson(const QString &text)
{
    try {
        return Json::parse(text.toStdString());
    } catch (const Json::parse_error &e) {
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
