/*
 * Test fixture for a station that is already signed in and talks HTTPS to an in-process fake
 * server. Constructing CheckinStation starts the server, points the environment at it, sets up the
 * locator and saves a token valid for an hour. After that, services make their requests as a
 * signed-in station. answer() scripts POST replies on the paths built by lookupTarget and
 * checkInOutTarget. partyJson builds guest records for those replies, and summarizeCheckIn reduces
 * a recorded check-in body to one comparable line.
 */
#pragma once

#include "di/locator.h"
#include "fake_server.h"
#include "memory_key_value_store.h"
#include "base/codecs.h"
#include "services/local/auth_token_service.h"
#include "fixtures.h"
#include "test_environment.h"
#include "wait_task.h"

#include <QTest>

// A station talking HTTPS to the in-process fake server, signed in with a known token.
struct CheckinStation
{
    static inline const QString accessToken = QStringLiteral("tok-door-1");

    TestEnvironment env{TestEnvironment::Http::Network};
    FakeServer server;

    CheckinStation()
    {
        // If the fake server cannot start, qFatal ends the whole test process instead of failing
        // one test.
        if (!env.useServer(server))
            qFatal("fake server did not start");
        env.setupLocator();
        AuthToken token;
        token.accessToken = accessToken;
        token.refreshToken = QStringLiteral("refresh-1");
        token.expiresIn = 3600;
        // The expiry date matches expiresIn: 3600 seconds from now.
        token.expirationDate = QDateTime::currentDateTimeUtc().addSecs(3600);
        waitTask(getIt<AuthTokenService>().saveAuthToken(token));
    }

    void answer(const QString &target, int status, const QByteArray &body)
    {
        // Only POST is scripted here, with the body sent as a JSON response of the given status.
        server.on("POST", target, FakeResponse::json(status, body));
    }
};

inline const QString lookupTarget = QStringLiteral("apiExtern/events/visitors/checkinInfos");
inline QString checkInOutTarget(const QString &visitorId)
{
    // For example, "v-1" gives "apiExtern/events/visitors/v-1/checkInOut".
    return QStringLiteral("apiExtern/events/visitors/") + visitorId + QStringLiteral("/checkInOut");
}

// A guest record for a party: the main guest's state and one entry per escort.
inline QByteArray partyJson(bool mainIn, const QList<bool> &escortsIn, const QByteArray &extra = {})
{
    Json guest = Json::object();
    guest["checkinId"] = "ci-1";
    guest["visitorId"] = "v-1";
    guest["firstName"] = "Lena";
    guest["email"] = "lena@example.invalid";
    // The count includes the main guest plus each escort: escortsIn {true, false} gives 3.
    guest["visitorCount"] = 1 + escortsIn.size();
    guest["mainGuestCheckedIn"] = mainIn;
    guest["mainGuestCheckedOut"] = false;
    guest["ticket"] = Json::object({{"id", "t-main"}});
    guest["escortPersons"] = Json::array();
    for (qsizetype i = 0; i < escortsIn.size(); ++i)
        guest["escortPersons"].push_back(Json::object({{"number", i}, {"checkedIn", escortsIn[i]}, {"checkedOut", false}}));
    if (!extra.isEmpty()) {
        // Top-level keys of extra replace or add fields after the defaults, e.g.
        // {"firstName":"Max"} renames the guest.
        const Json overrides = decodeJsonBody(extra);
        for (const auto &[key, value] : overrides.items())
            guest[key] = value;
    }
    return QByteArray::fromStdString(guest.dump());
}

// "in=m,e1 out=e0 auto=false agreements=null" from a recorded check-in body.
inline QString summarizeCheckIn(const QByteArray &body)
{
    const Json json = decodeJsonBody(body);
    const auto persons = [](const Json &list) {
        QStringList names;
        for (const Json &p : list)
            names.append(p["mainGuest"].get<bool>() ? QStringLiteral("m") : QStringLiteral("e%1").arg(p["escortPersonNumber"].get<qint64>()));
        return names.join(QLatin1Char(','));
    };
    return QStringLiteral("in=%1 out=%2 auto=%3")
        .arg(persons(json["checkinGuests"]), persons(json["checkoutGuests"]), json["autoCheckout"].get<bool>() ? QStringLiteral("true") : QStringLiteral("false"));
}
