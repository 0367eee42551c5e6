#include "account_api_service.h"

#include "di/locator.h"
#include "services/local/auth_token_service.h"

AccountApiService::AccountApiService()
    : ApiService(QStringLiteral("AccountApiService"))
    , _tokens(getIt<AuthTokenService>())
{
}

QCoro::Task<HttpResponse> AccountApiService::get(QString operation, QString path, QByteArray contentType)
{
    const QString url = co_await serverAddress(path);
    const AuthToken token = co_await _tokens.getAuthToken();
    // Built outside the co_await: GCC 12 rejects aggregate initialisers inside it.
    HttpRequest request{"GET", url, bearerHeaders(token.accessToken, contentType), std::nullopt};
    co_return co_await send(operation, std::move(request));
}

QCoro::Task<HttpResponse> AccountApiService::getAccounts()
{
    log(QStringLiteral("getAccounts()"));
    co_return co_await get(QStringLiteral("getAccounts"), QStringLiteral("auth/accounts"), "application/json");
}

QCoro::Task<HttpResponse> AccountApiService::setAccount(QString accountId)
{
    log(QStringLiteral("setAccount(): ") + accountId);
    co_return co_await get(QStringLiteral("setAccount"), QStringLiteral("auth/select/") + pathSegment(accountId),
                           "application/x-www-form-urlencoded");
}

QCoro::Task<HttpResponse> AccountApiService::getCurrentAccount()
{
    log(QStringLiteral("getCurrentAccount()"));
    co_return co_await get(QStringLiteral("getCurrentAccount"), QStringLiteral("proxy/userDetails"), "application/json");
}
