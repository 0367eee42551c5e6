/*
 * Sends the request that withdraws a push device token, through the shared API service's
 * authorised path, and hands back the server's raw response.
 */
#include "device_registration_api_service.h"

#include "base/codecs.h"

DeviceRegistrationApiService::DeviceRegistrationApiService()
    : ApiService(QStringLiteral("DeviceRegistrationApiService"), SignIn::Sent)
{
}

QCoro::Task<HttpResponse> DeviceRegistrationApiService::sendDeviceUnregistrationRequest(QString deviceToken)
{
    log(QStringLiteral("sendDeviceUnregistrationRequest(): "));
    // The token goes only into the request body; the log line above names the call and nothing
    // else.
    const Json body = Json{{"token", deviceToken.toStdString()}};
    AuthorisedRequest request = AuthorisedRequest::json("DELETE", jsonToText(body));
    co_return co_await sendAuthorised(QStringLiteral("sendDeviceUnregistrationRequest"), QStringLiteral("push/firebase/devices"),
                                      std::move(request));
}
