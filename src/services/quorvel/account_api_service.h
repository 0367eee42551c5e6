#pragma once

#include "services/quorvel/api_service.h"

// The account requests to the server; each returns the raw answer.
class AccountApiService : private ApiService
{
public:
    AccountApiService();

    // GET "auth/accounts".
    QCoro::Task<HttpResponse> getAccounts();
    // GET "auth/select/" + id; the server remembers the account for the signed-in user.
    QCoro::Task<HttpResponse> setAccount(QString accountId);
    // GET "proxy/userDetails".
    QCoro::Task<HttpResponse> getCurrentAccount();

private:
    QCoro::Task<HttpResponse> get(QString operation, QString path, QByteArray contentType);
};
