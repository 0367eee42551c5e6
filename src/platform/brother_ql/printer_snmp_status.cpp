/*
 * Turns SNMP answers, keyed by OID, into a PrinterSnmpStatus and works out from it what would stop
 * a print. fromValues keeps only values of the expected type and cleans their text for the log.
 * errorCode maps the error bit string to one QlError code by priority. summary formats one log
 * line. mediaContradicts reads a width in millimetres from a media name and compares it with the
 * expected width. statusOids and identityOids name the OIDs whose values fromValues reads.
 */
#include "printer_snmp_status.h"

#include "platform/brother_ql/ql_error.h"
#include "platform/label_printer_driver.h"

#include <QRegularExpression>
#include <cmath>

namespace {
// hrPrinterDetectedErrorState: bit 0 is the high bit of the first byte.
enum ErrorBit {
    lowPaper = 0,
    noPaper = 1,
    doorOpen = 4,
    jammed = 5,
    offline = 6,
    serviceRequested = 7,
    inputTrayMissing = 8,
    inputTrayEmpty = 13,
};
// The hrDeviceStatus value for a device that is down; errorCode treats it like a service request.
constexpr int hrDeviceDown = 5;

// Texts from the network end up in the log: one line each, printable, not too long.
QString textOf(const Snmp::Value &value)
{
    // At most 256 bytes are decoded. Non-printable characters, newlines and tabs included, become
    // spaces, and simplified() then trims and collapses the runs, so "a\n\tb " becomes "a b".
    QString text = QString::fromUtf8(value.bytes.left(256));
    for (QChar &c : text) {
        if (!c.isPrint())
            c = QLatin1Char(' ');
    }
    return text.simplified();
}
} // namespace

QStringList PrinterSnmpStatus::statusOids()
{
    return {hrPrinterDetectedErrorStateOid, hrDeviceStatusOid, hrPrinterStatusOid, hrDeviceDescrOid, sysDescrOid, prtInputMediaNameOid};
}

QStringList PrinterSnmpStatus::identityOids()
{
    return {sysDescrOid, hrDeviceDescrOid, sysNameOid, sysLocationOid};
}

PrinterSnmpStatus PrinterSnmpStatus::fromValues(const QHash<QString, Snmp::Value> &values)
{
    PrinterSnmpStatus status;
    auto integer = [&values](const QString &oid) -> std::optional<int> {
        const auto found = values.constFind(oid);
        // A missing value, or one of another type, gives nullopt, which summary shows as "-".
        if (found == values.cend() || found->type != Snmp::ValueType::Integer)
            return std::nullopt;
        return int(found->integer);
    };
    auto text = [&values](const QString &oid) {
        const auto found = values.constFind(oid);
        // A missing or non-string value gives an empty string.
        return found == values.cend() || found->type != Snmp::ValueType::OctetString ? QString() : textOf(*found);
    };
    status.deviceStatus = integer(hrDeviceStatusOid);
    status.printerStatus = integer(hrPrinterStatusOid);
    // Without this value detectedErrorState stays empty, and errorCode then finds every bit clear.
    const auto errors = values.constFind(hrPrinterDetectedErrorStateOid);
    if (errors != values.cend() && errors->type == Snmp::ValueType::OctetString)
        status.detectedErrorState = errors->bytes;
    status.description = text(sysDescrOid);
    status.deviceDescription = text(hrDeviceDescrOid);
    status.name = text(sysNameOid);
    status.location = text(sysLocationOid);
    status.mediaName = text(prtInputMediaNameOid);
    return status;
}

QString PrinterSnmpStatus::errorCode() const
{
    auto bit = [this](int index) {
        const int byte = index / 8;
        // Bit 13 is byte 1 with mask 0x80 >> 5 = 0x04; a bit past the bytes received counts as
        // clear.
        return byte < detectedErrorState.size() && (static_cast<unsigned char>(detectedErrorState.at(byte)) & (0x80 >> (index % 8)));
    };
    // The order says which one a person fixes first.
    if (bit(doorOpen))
        return QlError::coverOpen;
    if (bit(noPaper) || bit(inputTrayEmpty) || bit(inputTrayMissing))
        return QlError::paperEmpty;
    if (bit(jammed))
        return QlError::paperJam;
    if (bit(offline))
        return QlError::offline;
    // Low paper (bit 0) is not tested, so on its own it gives noError.
    if (bit(serviceRequested) || deviceStatus == hrDeviceDown)
        return QlError::systemError;
    return LabelPrintStatus::noError;
}

QString PrinterSnmpStatus::summary() const
{
    auto number = [](const std::optional<int> &value) { return value ? QString::number(*value) : QStringLiteral("-"); };
    // For the model, hrDeviceDescr is preferred and sysDescr is used when it is empty.
    return QStringLiteral("device status %1, printer status %2, error bits %3, media \"%4\", model \"%5\"")
        .arg(number(deviceStatus), number(printerStatus),
             detectedErrorState.isEmpty() ? QStringLiteral("-") : QString::fromLatin1(detectedErrorState.toHex()), mediaName,
             deviceDescription.isEmpty() ? description : deviceDescription);
}

bool PrinterSnmpStatus::mediaContradicts(const QString &mediaName, int widthMm)
{
    // "62mm x 29mm", "62 x 29 mm" and "29mm x 90mm" name the width first; "62mm" alone is endless tape.
    static const QRegularExpression pair(QStringLiteral("(\\d+(?:[.,]\\d+)?)\\s*(?:mm)?\\s*[x\\x{00D7}]\\s*\\d+(?:[.,]\\d+)?\\s*mm"),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression single(QStringLiteral("(\\d+(?:[.,]\\d+)?)\\s*mm"), QRegularExpression::CaseInsensitiveOption);
    // The pair pattern must be tried first: on "62 x 29 mm" the single pattern would capture 29
    // instead of the width 62.
    QRegularExpressionMatch match = pair.match(mediaName);
    if (!match.hasMatch())
        match = single.match(mediaName);
    if (!match.hasMatch())
        return false;
    bool ok = false;
    // A decimal comma is accepted, so "62,5mm" reads as 62.5.
    const double named = match.captured(1).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    // Differences under 1 mm pass: 62.5 against 62 gives false, while 29 against 62 gives true.
    return ok && std::abs(named - widthMm) >= 1.0;
}
