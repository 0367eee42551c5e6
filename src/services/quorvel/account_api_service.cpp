/*
 * Sends the three account GET requests through the authorised path of ApiService, which is why the
 * constructor asks for the sign-in to be sent. Each call logs its operation and returns the
 * server's answer untouched.
 */
#include "account_api_service.h"

AccountApiService::AccountApiService()
    : ApiService(QStringLiteral("AccountApiService"), SignIn::Sent)
{
}

QCoro::Task<HttpResponse> AccountApiService::get(QString operation, QString path, QByteArray contentType)
{
    // Built outside the co_await: GCC 12 mishandles such temporaries inside it.
    AuthorisedRequest request = AuthorisedRequest::get(std::move(contentType));
    co_return co_await sendAuthorised(std::move(operation), std::move(path), std::move(request));
}

QCoro::Task<HttpResponse> AccountApiService::getAccounts()
{
    log(QStringLiteral("getAccounts()"));
    co_return co_await get(QStringLiteral("getAccounts"), QStringLiteral("auth/accounts"), "application/json");
}

QCoro::Task<HttpResponse> AccountApiService::setAccount(QString accountId)
{
    log(QStringLiteral("setAccount(): ") + logValue(accountId));
    // The id goes through pathSegment, so an id containing "/" or "?" stays one segment instead of
    // changing the path or starting a query.
    co_return co_await get(QStringLiteral("setAccount"), QStringLiteral("auth/select/") + pathSegment(accountId),
                           "application/x-www-form-urlencoded");
}

QCoro::Task<HttpResponse> AccountApiService::getCurrentAccount()
{
    log(QStringLiteral("getCurrentAccount()"));
    co_return co_await get(QStringLiteral("getCurrentAccount"), QStringLiteral("proxy/userDetails"), "application/json");
}
