#pragma once

// The few real services a service-level target drives, with in-memory doubles below them: the
// HTTPS client answers every request at once with the answer the target set from its input.

#include "di/locator.h"
#include "memory_credential_store.h"
#include "memory_key_value_store.h"
#include "platform/http_client.h"
#include "services/local/auth_token_service.h"
#include "services/local/domain_service.h"
#include "services/local/logging_service.h"
#include "services/local/snackbar_service.h"
#include "services/quorvel/check_in_api_service.h"
#include "services/quorvel/check_in_service.h"
#include "services/quorvel/client_card_event_source.h"
#include "services/quorvel/localization_service.h"

namespace fuzz {

class AnsweringHttpClient : public HttpClient
{
public:
    QCoro::Task<HttpResponse> send(HttpRequest) override { co_return answer; }
    void cancelAll() override {}
    HttpResponse answer;
};

class FixedClientCardEvent : public ClientCardEventSource
{
public:
    QString clientCardEventId() const override { return QStringLiteral("evt-fuzz"); }
};

// Registers the services behind CheckInService once. The logging service is never initialised,
// so log lines are dropped instead of filling a file at every run.
inline AnsweringHttpClient &startStation()
{
    static AnsweringHttpClient *http = [] {
        Locator &locator = Locator::instance();
        locator.registerSingleton(std::make_unique<LoggingService>(QStringLiteral("/dev/null")));
        locator.registerSingleton<KeyValueStore>(std::make_unique<MemoryKeyValueStore>());
        locator.registerSingleton<CredentialStore>(std::make_unique<MemoryCredentialStore>());
        auto client = std::make_unique<AnsweringHttpClient>();
        AnsweringHttpClient *raw = client.get();
        locator.registerSingleton<HttpClient>(std::move(client));
        locator.registerSingleton<ClientCardEventSource>(std::make_unique<FixedClientCardEvent>());
        locator.registerLazySingleton<DomainService>();
        locator.registerLazySingleton<SnackbarService>();
        locator.registerLazySingleton<LocalizationService>();
        locator.registerLazySingleton<AuthTokenService>();
        locator.registerLazySingleton<CheckInApiService>();
        locator.registerLazySingleton<CheckInService>();
        return raw;
    }();
    return *http;
}

// Only what plain services need to log: Loggable looks the logging service up.
inline void startLogging()
{
    Locator &locator = Locator::instance();
    if (!locator.isRegistered<LoggingService>())
        locator.registerSingleton(std::make_unique<LoggingService>(QStringLiteral("/dev/null")));
    if (!locator.isRegistered<KeyValueStore>())
        locator.registerSingleton<KeyValueStore>(std::make_unique<MemoryKeyValueStore>());
}

} // namespace fuzz
