// The server's answers to the three check-in requests, through the real check-in service: the
// guest lookup (then the party's guest list and the request lists built from it), the check-in
// or check-out of persons (the label to print), and a value card's ticket. The first byte picks
// the request and the status code; the rest is the body.

#include "fuzz_station.h"
#include "fuzz_support.h"

namespace {
GuestList partyOfTwo()
{
    GuestListElement main;
    GuestListElement escort;
    escort.isEscort = true;
    escort.checkedIn = true;
    return {main, escort};
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    fuzz::AnsweringHttpClient &http = fuzz::startStation();
    static const int statuses[] = {200, 400, 404, 500};
    http.answer = HttpResponse{statuses[(data[0] / 3) % 4], {{"content-type", "application/json"}}, QByteArray(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1))};
    CheckInService &service = getIt<CheckInService>();
    switch (data[0] % 3) {
    case 0:
        fuzz::refusedOrDone([&] {
            const GuestInfo guest = fuzz::finished(service.getGuestInfoFromQrData(QStringLiteral("QV-FUZZ-0001")));
            const GuestList list = service.getGuestList(guest);
            for (CheckDirection direction : {CheckDirection::checkIn, CheckDirection::checkOut, CheckDirection::both})
                service.buildCheckInAndOutLists(list, CheckInOptions{.direction = direction});
        });
        break;
    case 1:
        fuzz::refusedOrDone([&] {
            fuzz::finished(service.checkInGuests(partyOfTwo(), CheckInOptions{.direction = CheckDirection::both}, QStringLiteral("v-1"),
                                                 std::nullopt, QStringLiteral("ci-1")));
        });
        break;
    default:
        fuzz::refusedOrDone([&] { fuzz::finished(service.checkinTicket(QStringLiteral("v-1"), QStringLiteral("t-1"))); });
    }
    return 0;
}
