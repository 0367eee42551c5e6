// The account answers: the list of the user's accounts (each with its agency), and the signed-in
// user with the current account. The first byte picks which.

#include "entities/quorvel/account/account.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray body = fuzz::bytes(data + 1, size - 1);
    fuzz::refusedOrDone([&] {
        const Json answer = decodeJsonBody(body);
        if (data[0] % 2 == 0) {
            // As the account service reads the list.
            if (!answer.is_array())
                throw TypeError(QStringLiteral("accounts: expected list"));
            for (const Json &item : answer)
                Account::fromJson(item).isOfferedOnStation();
        } else {
            UserInfo::fromJson(answer).currentAccount.isOfferedOnStation();
        }
    });
    return 0;
}
