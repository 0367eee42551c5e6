/*
 * Parses the person marker of a scanned text into an ExplicitGuest.
 */
#include "scanner_input_service.h"

#include "base/exceptions.h"

#include <QRegularExpression>

ScannerInputService::ScannerInputService()
    : Loggable(QStringLiteral("ScannerInputService"))
{
}

std::optional<ExplicitGuest> ScannerInputService::extractExplicitGuest(const QString &qrData) const
{
    log(QStringLiteral("extractExplicitGuest(): input: ") + logValue(qrData));
    if (qrData.contains(mainMarker))
        return ExplicitGuest{false, std::nullopt};
    const qsizetype escortAt = qrData.indexOf(escortMarker);
    if (escortAt < 0)
        return std::nullopt;

    const QString rest = qrData.mid(escortAt + escortMarker.size());
    static const QRegularExpression integer(QStringLiteral("\\A[+-]?[0-9]+\\z"));
    bool ok = false;
    // The regex requires the whole rest to be the number, so "+12" gives 12. For "12a" or an empty
    // rest the regex fails. For a number beyond the 64-bit range the regex matches but ok stays
    // false. All three throw.
    const qint64 number = integer.match(rest).hasMatch() ? rest.toLongLong(&ok) : 0;
    if (!ok)
        throw FormatException(QStringLiteral("Invalid radix-10 number: \"%1\"").arg(rest));
    return ExplicitGuest{true, number};
}
