#include "device_registration_api_service.h"

#include "di/locator.h"
#include "base/codecs.h"
#include "services/local/auth_token_service.h"

DeviceRegistrationApiService::DeviceRegistrationApiService()
    : ApiService(QStringLiteral("DeviceRegistrationApiService"))
    , _tokens(getIt<AuthTokenService>())
{
}

QCoro::Task<HttpResponse> DeviceRegistrationApiService::sendDeviceUnregistrationRequest(QString deviceToken)
{
    log(QStringLiteral("sendDeviceUnregistrationRequest(): "));
    const QString url = co_await serverAddress(QStringLiteral("push/firebase/devices"));
    const AuthToken token = co_await _tokens.getAuthToken();
    const Json body = Json{{"token", deviceToken.toStdString()}};
    co_return co_await send(QStringLiteral("sendDeviceUnregistrationRequest"),
                            HttpRequest::withText("DELETE", url, bearerHeaders(token.accessToken), jsonToText(body)));
}
