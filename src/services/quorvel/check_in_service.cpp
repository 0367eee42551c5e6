/*
 * Turns the check-in API's raw answers into guest data, party lists and label paths, and refuses
 * requests that would move nobody before they are sent. A scan goes through getGuestInfoFromQrData
 * to a GuestInfo, and getGuestList flattens that into the main guest followed by the escorts. The
 * builders sort this list into persons to check in and persons to check out. The public check-in
 * operations make sure the lists move somebody, then share checkInOutList, which posts them and
 * reads the label path or the server's error. Every answer is first scanned for the invalid-token
 * marker and then decoded as a JSON object.
 */
#include "check_in_service.h"

#include "di/locator.h"
#include "entities/quorvel/json_fields.h"
#include "base/codecs.h"
#include "base/exceptions.h"
#include "services/quorvel/check_in_api_service.h"
#include "services/quorvel/client_card_event_source.h"
#include "services/quorvel/localization_service.h"

#include <QDateTime>
#include <limits>

namespace {
// Searched as raw bytes in any answer body, whatever its status code or format.
const QByteArray invalidTokenMarker = "invalid_token";

// The answer as a JSON object. A body that is not one fails with the decoding error.
Json decodeObject(const QByteArray &body)
{
    // Arrays, texts and numbers are refused as well, so callers can look up keys without checking
    // the type again.
    Json json = decodeJsonBody(body);
    if (!json.is_object())
        throw FormatException(QStringLiteral("Expected a JSON object, got %1").arg(QLatin1String(JsonFields::typeName(json))));
    return json;
}

// A JSON value as the server's error fields are shown in logs and keys: texts bare, the
// rest as JSON, absent as "null".
QString valueText(const Json &object, const char *key)
{
    // For example {"errorNumber": 12} gives "12" and {"error": "x"} gives "x". A missing or null
    // key gives "null", so a key built from it reads SCANNER.ERROR.null.
    auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return QStringLiteral("null");
    if (it->is_string())
        return QString::fromStdString(it->get<std::string>());
    return jsonToText(*it);
}

QString guestsText(const QList<CheckInOutGuest> &guests)
{
    Json list = Json::array();
    for (const CheckInOutGuest &guest : guests)
        list.push_back(guest.toJson());
    // A party of thousands makes a long list: its start says enough.
    return logValue(jsonToText(list), loggedHeadBytes);
}

CheckInOutGuest requestGuest(qsizetype position)
{
    // Position 0 of a GuestList is always the main guest and the escorts follow, so position 3
    // becomes escort(2).
    return position == 0 ? CheckInOutGuest::main() : CheckInOutGuest::escort(position - 1);
}

// Every direction except checkOut checks in, and every direction except checkIn checks out, so
// both passes both tests.
bool checksIn(CheckDirection direction)
{
    return direction != CheckDirection::checkOut;
}

bool checksOut(CheckDirection direction)
{
    return direction != CheckDirection::checkIn;
}

// Whom of the persons in scope the builders look at.
enum class Persons { everybody, selected };

// Walks the persons in scope in order and puts each one into at most one list. For example,
// direction both without force on [main out, escort in] gives checkin [main] and checkout
// [escort(0)]. With force, a person who is already in is listed for check-in again, and the else
// branch keeps them off the check-out list.
CheckInOutList sortParty(const GuestList &guestList, const CheckInOptions &options, Persons persons)
{
    CheckInOutList lists;
    // With mainGuestOnly only position 0 is looked at; qMin makes an empty guest list give a count
    // of 0 instead of reading a missing element.
    const qsizetype count = options.scope == GuestScope::mainGuestOnly ? qMin<qsizetype>(1, guestList.size()) : guestList.size();
    for (qsizetype i = 0; i < count; ++i) {
        if (persons == Persons::selected && !guestList[i].selected)
            continue;
        const bool checkedIn = guestList[i].checkedIn;
        if (checksIn(options.direction) && (!checkedIn || options.force))
            lists.checkinGuests.append(requestGuest(i));
        else if (checkedIn && checksOut(options.direction))
            lists.checkoutGuests.append(requestGuest(i));
    }
    return lists;
}

// True when the lists move somebody the way asked; otherwise a request would change nobody.
bool movesAnybody(const CheckInOutList &lists, CheckDirection direction)
{
    switch (direction) {
    case CheckDirection::checkIn:
        return lists.canCheckIn();
    case CheckDirection::checkOut:
        return lists.canCheckOut();
    case CheckDirection::both:
        return lists.canCheckInOrOut();
    }
    // Reached only for a value outside the three enumerators, which is treated as moving nobody.
    return false;
}
} // namespace

CheckInService::CheckInService()
    : Loggable(QStringLiteral("CheckInService"))
    , _api(getIt<CheckInApiService>())
    , _clientCard(getIt<ClientCardEventSource>())
    , _localization(getIt<LocalizationService>())
{
}

QString CheckInService::translate(const QString &key) const
{
    return _localization.translate(key);
}

void CheckInService::failOnInvalidToken(const HttpResponse &response, const QString &errorLine) const
{
    // Looked for in the raw text, before decoding: an expired sign-in may answer with any page.
    if (!response.body.contains(invalidTokenMarker))
        return;
    // An empty errorLine logs nothing; checkInOutList and checkinTicket pass none, so for them the
    // exception is the only trace.
    if (!errorLine.isEmpty())
        logError(errorLine);
    throw StationException(translate(QStringLiteral("SCANNER.ERROR.INVALID_TOKEN")));
}

void CheckInService::logResponse(const QString &operation, const HttpResponse &response) const
{
    log(operation + QStringLiteral("(): Response: %1 %2").arg(response.statusCode).arg(bodyForLog(response.body)));
}

QCoro::Task<GuestInfo> CheckInService::getGuestInfoFromQrData(QString qrData)
{
    log(QStringLiteral("getGuestInfoFromQrData(): ") + logValue(qrData));
    // The event id is read from the client card source each time a scan is resolved.
    const HttpResponse response = co_await _api.requestVisitorInfoFromQrData(qrData, _clientCard.clientCardEventId());
    logResponse(QStringLiteral("getGuestInfoFromQrData"), response);

    // The token check comes before decoding, so an expired sign-in gives the token message even
    // when the body is not JSON at all.
    failOnInvalidToken(response, QStringLiteral("getGuestInfoFromQrData(): Error: Invalid Token."));
    const Json answer = decodeObject(response.body);
    // Non-200 answers must also be JSON objects: a body of any other kind throws the decoding
    // error before the status is looked at.
    if (response.statusCode == 200) {
        GuestInfo guest = GuestInfo::fromJson(answer);
        log(QStringLiteral("getGuestInfoFromQrData(): ") + guest.toFormattedString());
        co_return guest;
    }
    logError(QStringLiteral("getGuestInfoFromQrData(): Error: Getting guestInfo unsuccessfull."));
    // The server's error number picks the translation key; for example errorNumber 7 gives
    // SCANNER.ERROR.7.
    throw StationException(translate(QStringLiteral("SCANNER.ERROR.") + valueText(answer, "errorNumber")));
}

QString CheckInService::formatDate(std::optional<qint64> millisecondsSinceEpoch)
{
    // An absent date gives empty text. Otherwise the local date is shown as dd.MM.yyyy, so 0 ms
    // shows 01.01.1970 in time zones at or east of UTC.
    if (!millisecondsSinceEpoch)
        return {};
    return QDateTime::fromMSecsSinceEpoch(*millisecondsSinceEpoch).toLocalTime().toString(QStringLiteral("dd.MM.yyyy"));
}

namespace {
bool escortCheckedIn(const EscortInfo &escort)
{
    // A person counts as in only when checkedIn is true and checkedOut is not. Absent flags count
    // as false, so someone who has left stays out even though checkedIn is still true.
    return escort.checkedIn.value_or(false) && !escort.checkedOut.value_or(false);
}
} // namespace

bool CheckInService::isEscortCheckedIn(const EscortInfo &escort) const
{
    // The same rule as escortCheckedIn, plus one log line per call; getGuestList sends only the
    // first escorts through here.
    const bool result = escortCheckedIn(escort);
    log(QStringLiteral("isEscortCheckedIn(): number: %1, checkedIn: %2, checkedOut: %3 -> %4")
            .arg(escort.number ? QString::number(*escort.number) : QStringLiteral("null"),
                 escort.checkedIn ? boolText(*escort.checkedIn) : QStringLiteral("null"),
                 escort.checkedOut ? boolText(*escort.checkedOut) : QStringLiteral("null"), boolText(result)));
    return result;
}

GuestList CheckInService::getGuestList(const GuestInfo &guest) const
{
    log(QStringLiteral("getGuestList(): ") + logValue(guest.email.value_or(QString())));

    QString language;
    // The language is optional, but when present it must be a JSON text. Any other type aborts the
    // whole list with a TypeError, and the same language is then given to every person in the
    // party.
    if (guest.calucatedLanguage) {
        if (!guest.calucatedLanguage->is_string())
            throw TypeError(QStringLiteral("GuestInfo.calucatedLanguage: expected text, got %1")
                                .arg(QLatin1String(JsonFields::typeName(*guest.calucatedLanguage))));
        language = QString::fromStdString(guest.calucatedLanguage->get<std::string>());
    }

    GuestList list;
    GuestListElement main;
    main.name = guest.displayName();
    main.email = guest.email.value_or(QString());
    main.company = guest.company.value_or(QString());
    main.position = guest.position.value_or(QString());
    main.age = guest.age ? QString::number(*guest.age) : QString();
    main.birthday = formatDate(guest.birthday);
    main.language = language;
    // The main guest uses the same in-and-not-out rule as the escorts.
    main.checkedIn = guest.mainGuestCheckedIn.value_or(false) && !guest.mainGuestCheckedOut.value_or(false);
    main.presenceCount = guest.mainGuestPresentDates ? int(guest.mainGuestPresentDates->size()) : 0;
    main.presentDates = guest.mainGuestPresentDates;
    main.tickets = guest.allTickets();
    // The seat shown is the chair of the first ticket; a person without tickets keeps the default
    // seat.
    if (!main.tickets.isEmpty())
        main.seat = main.tickets.first().chair;
    list.append(main);

    // A party of thousands would write a line per escort on every scan.
    int escortIndex = 0;
    int unlistedCheckedIn = 0;
    // Escorts are appended in the order the server sent them, so list positions match
    // requestGuest's numbering with the main guest at 0.
    for (const EscortInfo &escort : guest.escortPersons.value_or(QList<EscortInfo>())) {
        GuestListElement element;
        element.name = escort.fullName();
        if (escort.birthday) {
            if (!escort.birthday->is_number_integer())
                throw TypeError(QStringLiteral("EscortInfo.birthday: expected integer, got %1")
                                    .arg(QLatin1String(JsonFields::typeName(*escort.birthday))));
            element.birthday = formatDate(escort.birthday->get<qint64>());
        }
        element.language = language;
        // The first escortsLoggedOneByOne escorts go through the logging check; the rest are only
        // counted. For example, with a limit of N and N+2 escorts there are N single lines, then
        // one summary line naming 2 more.
        if (escortIndex++ < escortsLoggedOneByOne) {
            element.checkedIn = isEscortCheckedIn(escort);
        } else {
            element.checkedIn = escortCheckedIn(escort);
            unlistedCheckedIn += element.checkedIn ? 1 : 0;
        }
        element.isEscort = true;
        if (escort.number) {
            // Numbered from one on the station; the last integer has no successor.
            if (*escort.number == std::numeric_limits<qint64>::max())
                throw FormatException(QStringLiteral("EscortInfo.number: out of range: %1").arg(*escort.number));
            // A number of 0 is shown as 1; the check above keeps the addition from overflowing.
            element.escortNumber = *escort.number + 1;
        }
        element.presenceCount = escort.presentDates ? int(escort.presentDates->size()) : 0;
        element.presentDates = escort.presentDates;
        element.tickets = escort.allTickets();
        if (!element.tickets.isEmpty())
            element.seat = element.tickets.first().chair;
        list.append(element);
    }
    // A summary is written only when some escorts were past the per-line limit.
    if (escortIndex > escortsLoggedOneByOne)
        log(QStringLiteral("isEscortCheckedIn(): %1 more escorts, %2 of them checked in")
                .arg(escortIndex - escortsLoggedOneByOne)
                .arg(unlistedCheckedIn));
    return list;
}

CheckInOutList CheckInService::buildCheckInAndOutLists(const GuestList &guestList, CheckInOptions options) const
{
    // Looks at every person in scope, selected or not.
    const CheckInOutList lists = sortParty(guestList, options, Persons::everybody);
    log(QStringLiteral("buildCheckInAndOutLists(): checkinGuests: ") + guestsText(lists.checkinGuests)
        + QStringLiteral(", checkoutGuests: ") + guestsText(lists.checkoutGuests));
    return lists;
}

CheckInOutList CheckInService::buildSelectedLists(const GuestList &guestList, CheckInOptions options) const
{
    const CheckInOutList lists = sortParty(guestList, options, Persons::selected);
    // Each selected-persons operation names its own list in the log.
    if (options.direction == CheckDirection::checkOut)
        log(QStringLiteral("buildSelectedCheckOutLists(): checkoutGuests: ") + guestsText(lists.checkoutGuests));
    else if (options.direction == CheckDirection::both)
        log(QStringLiteral("buildSelectedLists(): checkinGuests: ") + guestsText(lists.checkinGuests) + QStringLiteral(", checkoutGuests: ")
            + guestsText(lists.checkoutGuests));
    else if (options.force)
        log(QStringLiteral("buildSelectedAutoCheckOutLists(): checkinGuests: ") + guestsText(lists.checkinGuests));
    else
        log(QStringLiteral("buildSelectedCheckInLists(): checkinGuests: ") + guestsText(lists.checkinGuests));
    return lists;
}

QCoro::Task<QString> CheckInService::checkInGuests(GuestList guestList, CheckInOptions options, QString visitorId, AgreementResults agreements,
                                                   std::optional<QString> checkinId)
{
    const bool checkIn = checksIn(options.direction);
    const bool checkOut = checksOut(options.direction);
    log(QStringLiteral("checkInGuests(): checkIn: %1, checkOut: %2, mainOnly: %3, visitorId: %4")
            .arg(boolText(checkIn), boolText(checkOut), boolText(options.scope == GuestScope::mainGuestOnly), logValue(visitorId)));
    const CheckInOutList lists = buildCheckInAndOutLists(guestList, options);
    // The refusal text follows the direction; for example both gives "Gast ist bereits ein oder
    // ausgecheckt." and checkOut alone gives "Gast ist bereits ausgecheckt.".
    if (!movesAnybody(lists, options.direction)) {
        QString message = QStringLiteral("Gast ist bereits ");
        if (checkIn)
            message += QStringLiteral("ein");
        if (checkIn && checkOut)
            message += QStringLiteral(" oder ");
        if (checkOut)
            message += QStringLiteral("aus");
        message += QStringLiteral("gecheckt.");
        throw StationException(message);
    }
    co_return co_await checkInOutList(lists, visitorId, CheckOutMode::listed, agreements, checkinId);
}

QCoro::Task<QString> CheckInService::autoCheckOut(GuestList guestList, GuestScope scope, QString visitorId, AgreementResults agreements,
                                                  std::optional<QString> checkinId)
{
    log(QStringLiteral("autoCheckOut(): mainOnly: %1, visitorId: %2").arg(boolText(scope == GuestScope::mainGuestOnly), logValue(visitorId)));
    // With check-in direction and force, every person in scope is put on the check-in list
    // whatever their state, and the request asks the server for automatic check-out.
    const CheckInOptions options{.direction = CheckDirection::checkIn, .scope = scope, .force = true};
    const CheckInOutList lists = buildCheckInAndOutLists(guestList, options);
    if (!movesAnybody(lists, options.direction))
        throw StationException(translate(QStringLiteral("SCANNER.ERROR.GUEST_ALREADY_CHECKED_IN")));
    co_return co_await checkInOutList(lists, visitorId, CheckOutMode::automatic, agreements, checkinId);
}

QCoro::Task<QString> CheckInService::checkInOutSelected(SelectedAction action, GuestList guestList, QString visitorId,
                                                        AgreementResults agreements, std::optional<QString> checkinId)
{
    // Shared by the three selected-person operations: SelectedAction supplies the log name, the
    // options, the check-out mode and the translation key used when nobody would move.
    log(action.operation + QStringLiteral("(): ") + logValue(visitorId));
    const CheckInOutList lists = buildSelectedLists(guestList, action.options);
    if (!movesAnybody(lists, action.options.direction))
        throw StationException(translate(action.refusalKey));
    co_return co_await checkInOutList(lists, visitorId, action.checkOut, agreements, checkinId);
}

QCoro::Task<QString> CheckInService::checkInSelectedGuests(GuestList guestList, QString visitorId, AgreementResults agreements,
                                                           std::optional<QString> checkinId)
{
    return checkInOutSelected({.operation = QStringLiteral("checkInSelectedGuests"),
                               .options = {.direction = CheckDirection::checkIn},
                               .checkOut = CheckOutMode::listed,
                               .refusalKey = QStringLiteral("SCANNER.ERROR.SELECTED_GUEST_ALREADY_CHECKED_IN")},
                              std::move(guestList), std::move(visitorId), std::move(agreements), std::move(checkinId));
}

QCoro::Task<QString> CheckInService::checkOutSelectedGuests(GuestList guestList, QString visitorId, AgreementResults agreements,
                                                            std::optional<QString> checkinId)
{
    return checkInOutSelected({.operation = QStringLiteral("checkOutSelectedGuests"),
                               .options = {.direction = CheckDirection::checkOut},
                               .checkOut = CheckOutMode::listed,
                               .refusalKey = QStringLiteral("SCANNER.ERROR.SELECTED_GUEST_ALREADY_CHECKED_OUT")},
                              std::move(guestList), std::move(visitorId), std::move(agreements), std::move(checkinId));
}

QCoro::Task<QString> CheckInService::autoCheckOutSelectedGuests(GuestList guestList, QString visitorId, AgreementResults agreements,
                                                                std::optional<QString> checkinId)
{
    // Every selected person goes in again, whatever its state.
    return checkInOutSelected({.operation = QStringLiteral("autoCheckOutSelectedGuests"),
                               .options = {.direction = CheckDirection::checkIn, .force = true},
                               .checkOut = CheckOutMode::automatic,
                               .refusalKey = QStringLiteral("SCANNER.ERROR.NO_SELECTION")},
                              std::move(guestList), std::move(visitorId), std::move(agreements), std::move(checkinId));
}

QCoro::Task<QString> CheckInService::checkInOutList(CheckInOutList list, QString visitorId, CheckOutMode checkOut,
                                                    AgreementResults agreements, std::optional<QString> checkinId)
{
    // Only CheckOutMode::automatic sets autoCheckout in the request body.
    const bool autoCheckout = checkOut == CheckOutMode::automatic;
    QStringList agreementTexts;
    // Absent agreements log as empty text, but they are still sent as null, not as an empty list.
    for (const AgreementResult &agreement : agreements.value_or(QList<AgreementResult>()))
        agreementTexts.append(agreement.toLogText());
    log(QStringLiteral("checkInOutList(): checkin: %1, checkout: %2, visitorId: %3, autoCheckout: %4, agreements: %5")
            .arg(list.checkinGuests.size())
            .arg(list.checkoutGuests.size())
            .arg(logValue(visitorId), boolText(autoCheckout), logValue(agreementTexts.join(QStringLiteral(", ")), loggedHeadBytes)));

    const HttpResponse response = co_await _api.checkInOutVisitor(visitorId, list, autoCheckout, agreements, checkinId);
    logResponse(QStringLiteral("checkInOutList"), response);

    failOnInvalidToken(response);
    const Json answer = decodeObject(response.body);
    const JsonFields fields(answer, "CheckInOutResponse");
    if (response.statusCode == 200) {
        const Json *labelAsset = fields.value("labelAsset");
        // A 200 without labelAsset means there is no label and gives an empty path; a labelAsset
        // without defaultImagePath is a TypeError instead.
        if (!labelAsset)
            co_return QString();
        const JsonFields label(*labelAsset, "CheckInOutResponse.labelAsset");
        const std::optional<QString> path = label.text("defaultImagePath");
        if (!path)
            throw TypeError(QStringLiteral("CheckInOutResponse.labelAsset.defaultImagePath: expected text, got nothing"));
        co_return *path;
    }
    logError(QStringLiteral("checkInOutList(): Error: CheckInOut was unsuccessfull"));
    logError(QStringLiteral("checkInOutList(): Error: ") + logValue(valueText(answer, "error")));
    logError(QStringLiteral("checkInOutList(): Typ: ") + logValue(valueText(answer, "errorType")));
    logError(QStringLiteral("checkInOutList(): Message: ") + logValue(valueText(answer, "errorMessage")));
    // The server's errorMessage is used as a translation key. Without it, the failure is a
    // TypeError rather than a StationException.
    const std::optional<QString> message = fields.text("errorMessage");
    if (!message)
        throw TypeError(QStringLiteral("CheckInOutResponse.errorMessage: expected text, got nothing"));
    throw StationException(translate(*message));
}

QCoro::Task<TicketCheckinResponse> CheckInService::checkinTicket(QString visitorId, QString ticketId)
{
    log(QStringLiteral("checkinTicket()"));
    const HttpResponse response = co_await _api.checkInTicket(visitorId, ticketId);
    logResponse(QStringLiteral("checkinTicket"), response);

    failOnInvalidToken(response);
    // Deliberately broad: any mention of "error" (also inside a label text) refuses the ticket.
    if (response.body.contains("error"))
        throw StationException(QStringLiteral("Ticket could not be checked in."));
    // Only answers free of "error" reach decoding, so the raw-text refusal above wins over the
    // status code.
    const Json answer = decodeObject(response.body);
    if (response.statusCode == 200) {
        try {
            // Conversion failures from fromJson become a fixed station message; the decoding
            // errors thrown above are not caught here.
            co_return TicketCheckinResponse::fromJson(answer);
        } catch (const QuorvelError &e) {
            logError(QStringLiteral("checkInOutList(): Conversion Error: mapping res onto TicketCheckinResponse was unsuccessfull."));
            logError(QStringLiteral("checkInOutList(): Error: ") + logValue(e.text()));
            throw StationException(QStringLiteral("Error: Ticket konnte nicht ausgewertet werden."));
        }
    }
    logError(QStringLiteral("checkInOutList(): Error: CheckInOut was unsuccessfull"));
    logError(QStringLiteral("checkInOutList(): Typ: ") + logValue(valueText(answer, "errorType")));
    logError(QStringLiteral("checkInOutList(): Message: ") + logValue(valueText(answer, "errorMessage")));
    // An answer without "error" in it carries no message; say plainly that the ticket was refused
    // rather than showing a blank failure.
    const std::optional<QString> message = JsonFields(answer, "TicketCheckinResponse").text("errorMessage");
    throw StationException(message && !message->isEmpty() ? *message : QStringLiteral("Ticket could not be checked in."));
}
