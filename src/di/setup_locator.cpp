/*
 * Fills the process-wide Locator in three groups: services as lazy entries built at their first
 * lookup, shared state models as finished instances, and aliases that hand one concrete instance
 * out under a narrower interface. It also answers the label printer driver's address query from
 * the label printer settings in use. setupLocator must run only once, because newEntry throws
 * std::logic_error when a type is registered a second time. configuredLabelPrinterAddresses
 * depends on setupLocator having run, since it resolves through one of the aliases registered
 * here.
 */
#include "di/locator.h"
#include "di/configured_label_printer_addresses.h"

#include "services/firebase/device_registration_api_service.h"
#include "services/firebase/firebase_service.h"
#include "services/hardware/brother_service.h"
#include "services/hardware/feedback_service.h"
#include "services/hardware/label_printer_settings_in_use.h"
#include "services/hardware/nfc_service.h"
#include "services/hardware/print_service.h"
#include "services/local/auth_token_service.h"
#include "services/local/domain_service.h"
#include "services/local/kiosk_service.h"
#include "services/local/logging_service.h"
#include "services/local/navigation_service.h"
#include "services/local/pdf_service.h"
#include "services/local/permission_service.h"
#include "services/local/scanner_input_service.h"
#include "services/local/scanner_service.h"
#include "services/local/snackbar_service.h"
#include "services/local/theme_service.h"
#include "services/quorvel/account_api_service.h"
#include "services/quorvel/account_service.h"
#include "services/quorvel/auth_api_service.h"
#include "services/quorvel/auth_service.h"
#include "services/quorvel/check_in_api_service.h"
#include "services/quorvel/check_in_service.h"
#include "services/quorvel/client_card_event_source.h"
#include "services/quorvel/event_service.h"
#include "services/quorvel/guest_service.h"
#include "services/quorvel/localization_service.h"
#include "services/quorvel/name_tag_service.h"
#include "services/quorvel/ticket_service.h"
#include "services/settings/agency_settings_service.h"
#include "services/settings/brother_settings_service.h"
#include "services/settings/client_card_settings_service.h"
#include "services/settings/keyboard_scanner_settings_service.h"
#include "services/settings/print_settings_service.h"
#include "services/settings/scanner_settings_service.h"
#include "states/agency_model.h"
#include "states/brother_model.h"
#include "states/client_card_model.h"
#include "states/kiosk_model.h"
#include "states/router_model.h"
#include "states/search_model.h"
#include "states/silent_print_model.h"
#include "states/theme_model.h"

void setupLocator()
{
    Locator &locator = Locator::instance();

    // Services: created at their first lookup.
    locator.registerLazySingleton<LoggingService>([] { return std::make_unique<LoggingService>(QString()); });
    // The order of the lazy entries does not decide when services are built. Each one is created
    // at its first lookup, and Locator::reset destroys instances in the order they were actually
    // created, newest first.
    locator.registerLazySingleton<ThemeService>();
    locator.registerLazySingleton<AuthService>();
    locator.registerLazySingleton<AuthApiService>();
    locator.registerLazySingleton<AuthTokenService>();
    locator.registerLazySingleton<CheckInApiService>();
    locator.registerLazySingleton<CheckInService>();
    // registerAs only records the alias, so it may come before or after CheckInService. A lookup
    // of GuestLookup creates the CheckInService instance if needed and casts it, so both types
    // share that one instance.
    locator.registerAs<GuestLookup, CheckInService>();
    locator.registerLazySingleton<DomainService>();
    locator.registerLazySingleton<EventService>();
    locator.registerLazySingleton<GuestService>();
    locator.registerLazySingleton<PrintService>();
    // Code that asks for DocumentPrinter gets the same PrintService instance that a lookup of
    // PrintService returns.
    locator.registerAs<DocumentPrinter, PrintService>();
    locator.registerLazySingleton<ScannerInputService>();
    locator.registerLazySingleton<ScannerSettingsService>();
    locator.registerLazySingleton<KeyboardScannerSettingsService>();
    locator.registerLazySingleton<SnackbarService>();
    locator.registerLazySingleton<NavigationService>();
    locator.registerLazySingleton<ScannerService>();
    // The ScanSubmitter alias follows the same rule: it resolves to the single ScannerService
    // instance, created at whichever of the two lookups comes first.
    locator.registerAs<ScanSubmitter, ScannerService>();
    locator.registerLazySingleton<NameTagService>();
    locator.registerLazySingleton<AccountApiService>();
    locator.registerLazySingleton<TicketService>();
    locator.registerLazySingleton<FeedbackService>();
    locator.registerLazySingleton<DeviceRegistrationApiService>();
    locator.registerLazySingleton<FirebaseService>();
    locator.registerLazySingleton<AccountService>();
    locator.registerLazySingleton<LocalizationService>();
    locator.registerLazySingleton<KioskService>();
    locator.registerLazySingleton<BrotherSettingsService>();
    locator.registerLazySingleton<PrintSettingsService>();
    locator.registerLazySingleton<AgencySettingsService>();
    locator.registerLazySingleton<ClientCardSettingsService>();
    locator.registerLazySingleton<NfcService>();
    locator.registerLazySingleton<BrotherService>();
    locator.registerLazySingleton<PdfService>();
    locator.registerLazySingleton<PermissionService>();

    // Shared state models: created now; those that mirror saved settings start loading them
    // without being waited for.
    locator.registerSingleton(std::make_unique<ThemeModel>());
    // Each model is constructed right here and pushed onto the creation order. Among the models, a
    // reset therefore destroys KioskModel first and ThemeModel last.
    locator.registerSingleton(std::make_unique<SearchModel>());
    locator.registerSingleton(std::make_unique<RouterModel>());
    locator.registerSingleton(std::make_unique<BrotherModel>());
    locator.registerSingleton(std::make_unique<AgencyModel>());
    // ClientCardModel is registered before its ClientCardEventSource alias below, but the order of
    // the two would not matter.
    locator.registerSingleton(std::make_unique<ClientCardModel>());
    // The guest lookup reads the client card event through its own narrow interface.
    locator.registerAs<ClientCardEventSource, ClientCardModel>();
    locator.registerSingleton(std::make_unique<SilentPrintModel>());
    locator.registerSingleton(std::make_unique<KioskModel>());

    // What services use of the state models, each under a narrow interface of its own.
    locator.registerAs<RouteState, RouterModel>();
    // The models already exist, so these aliases resolve to the eager instances at once. isCreated
    // on any of them follows the alias to the model and returns true.
    locator.registerAs<SilentPrinterChoice, SilentPrintModel>();
    // configuredLabelPrinterAddresses below reaches BrotherModel through this alias.
    locator.registerAs<LabelPrinterSettingsInUse, BrotherModel>();
    locator.registerAs<KioskLockSource, KioskModel>();
}

// Resolves BrotherModel through the LabelPrinterSettingsInUse alias. getIt throws std::logic_error
// if setupLocator has not run, because the type is then not registered.
QStringList configuredLabelPrinterAddresses()
{
    const auto &settings = getIt<LabelPrinterSettingsInUse>().settings();
    // There are two optionals here: the settings, unset until read, and the address within them.
    // If either is missing the result is an empty list, not a list holding an empty address.
    return settings && settings->printerAddress ? QStringList{*settings->printerAddress} : QStringList();
}
