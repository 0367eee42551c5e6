// The server's token answer (sign-in and refresh). Whatever is accepted must survive being
// stored: the expiry goes to the settings as milliseconds and is read back from them.

#include "entities/quorvel/auth/auth_token.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QDateTime issued = QDateTime::fromMSecsSinceEpoch(1700000000000);
    fuzz::refusedOrDone([&] {
        const AuthToken token = AuthToken::fromTokenAnswer(fuzz::bytes(data, size), issued);
        fuzz::check(token.expirationDate.isValid(), "accepted token answer without a valid expiry", QString::number(token.expiresIn));
        fuzz::check(QDateTime::fromMSecsSinceEpoch(token.expirationDate.toMSecsSinceEpoch()) == token.expirationDate,
                    "expiry changes when stored", QString::number(token.expiresIn));
    });
    return 0;
}
