#pragma once

#include "entities/checkin/check_in_records.h"
#include "entities/quorvel/agreement/agreement.h"
#include "services/quorvel/api_service.h"

#include <QList>
#include <optional>

// The check-in requests to the server. Each returns the whole answer; reading it is the
// caller's job. Nothing is retried and nothing has a time limit of its own.
class CheckInApiService : public ApiService
{
public:
    CheckInApiService();

    // Resolves a scanned text (or a visitor id) into a guest; the text goes as Base64 of its
    // UTF-8 bytes, exactly as scanned.
    QCoro::Task<HttpResponse> requestVisitorInfoFromQrData(QString qrData, QString eventId);
    // Checks the listed persons in and out. No agreements are sent as null, not as [].
    QCoro::Task<HttpResponse> checkInOutVisitor(QString visitorId, CheckInOutList list, bool autoCheckout,
                                                std::optional<QList<AgreementResult>> agreements,
                                                std::optional<QString> checkinId);
    // Uses a value card's ticket once more.
    QCoro::Task<HttpResponse> checkInTicket(QString visitorId, QString ticketId);

    // The JSON bodies, as sent (key order matters to the server's logs and to our tests).
    static Json visitorInfoBody(const QString &qrData, const QString &eventId);
    static Json checkInOutBody(const CheckInOutList &list, bool autoCheckout, const std::optional<QList<AgreementResult>> &agreements,
                               const std::optional<QString> &checkinId, qint64 checkinDateMs);

private:
    QCoro::Task<HttpResponse> post(QString operation, QString path, Json body, QString bodyForLog);
};
