/*
 * Tests the login page state against a local fake HTTPS server. Each test first builds a
 * LoginStation, which starts the server, trusts its certificate authority, registers the services
 * and stores the server as the current domain. The test then drives LoginPageState, the domain
 * sheet, the language sheet or the localisation state. It checks what reaches the snackbar, the
 * server, the recording URL opener and the key-value store. Services come from getIt, so they are
 * only valid once the station exists. Asynchronous actions are either awaited with waitTask or
 * polled with QTRY_ macros.
 */
#include "di/locator.h"
#include "fake_server.h"
#include "memory_key_value_store.h"
#include "modules/domain/domain_bottom_field_modal_state.h"
#include "modules/localisation/custom_localisation_state.h"
#include "modules/localisation/language_modal_state.h"
#include "pages/login_page.h"
#include "config/build_config.h"
#include "platform/tls_trust.h"
#include "recording_url_opener.h"
#include "services/local/domain_service.h"
#include "services/local/snackbar_service.h"
#include "services/quorvel/auth_service.h"
#include "services/quorvel/localization_service.h"
#include "test_environment.h"
#include "wait_task.h"

#include <QSignalSpy>
#include <QTest>

namespace {
// Fixture created at the start of each test. Members are built in declaration order, so the server
// exists before the environment and is destroyed after it.
struct LoginStation
{
    LoginStation()
        : env(TestEnvironment::Http::Network)
    {
        // Start the server, trust its CA and set up the locator before any page state exists,
        // because the states built later fetch services through getIt and call this server over
        // TLS.
        server.start();
        // Without trusting the fake server's CA, every TLS request to it would fail and all tests
        // would see network errors.
        addTrustedRootCertificateFile(FakeServer::caPath());
        env.setupLocator();
        // The pages take the server from this key, as unreachableServer shows by overwriting it
        // with another address.
        env.store().setString(QStringLiteral("current_domain"), server.baseUrl());
    }
    FakeServer server;
    TestEnvironment env;
};

using Notice = QPair<QString, SnackbarService::Kind>;
// Turns each recorded snackBarRequested call into a (text, kind) pair, taking argument 0 as the
// message and argument 1 as the kind. An empty spy gives an empty list, so comparisons also assert
// that nothing else was shown.
QList<Notice> notices(const QSignalSpy &spy)
{
    QList<Notice> out;
    for (const QList<QVariant> &call : spy)
        out.append({call.at(0).toString(), call.at(1).value<SnackbarService::Kind>()});
    return out;
}
} // namespace

class TestLoginPage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each row gives the token endpoint's status and body, the code typed before submitting (empty
    // means the code step is never shown), the single expected notice with its kind, and the step
    // the form ends on. Expected texts such as "LOGIN.ERROR_MESSAGE account_locked" are the key
    // followed by the server's error value.
    void failureTable_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<SnackbarService::Kind>("kind");
        QTest::addColumn<LoginPageState::Step>("stepAfter");
        using K = SnackbarService::Kind;
        using S = LoginPageState::Step;
        // The only row that leaves the form on the code step with a neutral notice: 400 with
        // tfa_required and no code yet means "ask for the code".
        QTest::newRow("tfa required, no code") << 400 << QByteArray(R"({"error":"tfa_required"})") << "" << "LOGIN.TFA_REQUIRED" << K::Neutral << S::Code;
        // The same answer after a code was sent means the code was wrong, so it becomes an error,
        // but the form stays on the code step.
        QTest::newRow("tfa required, code given") << 400 << QByteArray(R"({"error":"tfa_required"})") << "123456" << "LOGIN.TFA_INVALID" << K::Error
                                                  << S::Code;
        // tfa_required only counts together with status 400. Under 401 it falls through to the
        // generic message with the raw error value.
        QTest::newRow("tfa_required with another status") << 401 << QByteArray(R"({"error":"tfa_required"})") << "" << "LOGIN.ERROR_MESSAGE tfa_required"
                                                          << K::Error << S::Credentials;
        QTest::newRow("wrong password") << 400 << QByteArray(R"({"error":"invalid_grant"})") << "" << "LOGIN.PASSWORD_INVALID" << K::Error << S::Credentials;
        QTest::newRow("unknown e-mail") << 401 << QByteArray(R"({"error":"unauthorized"})") << "" << "LOGIN.EMAIL_INVALID" << K::Error << S::Credentials;
        QTest::newRow("other error") << 403 << QByteArray(R"({"error":"account_locked"})") << "" << "LOGIN.ERROR_MESSAGE account_locked" << K::Error
                                     << S::Credentials;
        // A missing error member is reported with the word null appended.
        QTest::newRow("no error member") << 400 << QByteArray("{}") << "" << "LOGIN.ERROR_MESSAGE null" << K::Error << S::Credentials;
        // A body that is not JSON and a 200 without tokens both end in the unknown-exception
        // notice.
        QTest::newRow("body is no JSON") << 502 << QByteArray("<html>bad gateway</html>") << "" << "LOGIN.UNKNOWN_EXCEPTION" << K::Error << S::Credentials;
        QTest::newRow("200 without tokens") << 200 << QByteArray("{}") << "" << "LOGIN.UNKNOWN_EXCEPTION" << K::Error << S::Credentials;
    }
    // Runs one row. It stubs the token endpoint, fills credentials, optionally switches to the
    // code step and types the code, then presses login once. The button label must follow the
    // step: SUBMIT on the code step, LOGIN otherwise. The posted body must end with "tfaCode="
    // plus the code, so the field is always sent, empty when no code was typed.
    void failureTable()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, code);
        LoginStation station;
        station.server.on("POST", QStringLiteral("auth/oauth/token"), FakeResponse::json(status, body));
        LoginPageState login;
        login.setEmail(QStringLiteral("staff@quorvel.example"));
        login.setPassword(QStringLiteral("secret"));
        // The code is only typed after showTfa, so the form is on the code step when the code is
        // entered.
        if (!code.isEmpty()) {
            login.showTfa();
            login.setTfaCode(code);
        }
        // Spied after the station exists, so the spy watches the SnackbarService instance that
        // setupLocator registered.
        QSignalSpy spy(&getIt<SnackbarService>(), &SnackbarService::snackBarRequested);
        waitTask(login.onLoginButtonPressed());

        QCOMPARE(spy.size(), 1);
        QTEST(notices(spy).first().first, "notice");
        QTEST(notices(spy).first().second, "kind");
        QTEST(login.step(), "stepAfter");
        QCOMPARE(login.buttonLabelKey(),
                 login.step() == LoginPageState::Step::Code ? QStringLiteral("LOGIN.SUBMIT_BUTTON") : QStringLiteral("LOGIN.LOGIN_BUTTON"));
        QCOMPARE(login.tfaCode(), code); // the code stays in its field
        const QByteArray sent = station.server.lastRequest().body;
        // tfaCode is the last form field (see the full body in twoStepsWithEmptyFieldsAndBack), so
        // with an empty code the body ends in "tfaCode=".
        QVERIFY(sent.endsWith("tfaCode=" + code.toUtf8()));
    }

    // A server address that cannot be reached must give exactly one error notice, the generic key
    // followed by "NoInternet".
    void unreachableServer()
    {
        LoginStation station;
        // Overwritten after the station has stored the fake server, and before the page state is
        // built.
        station.env.store().setString(QStringLiteral("current_domain"), QStringLiteral("https://127.0.0.1:1/"));
        LoginPageState login;
        QSignalSpy spy(&getIt<SnackbarService>(), &SnackbarService::snackBarRequested);
        waitTask(login.onLoginButtonPressed());
        QCOMPARE(notices(spy), (QList<Notice>{{QStringLiteral("LOGIN.ERROR_MESSAGE NoInternet"), SnackbarService::Kind::Error}}));
    }

    // Enter twice (or Enter and a click) while the first sign-in is on its way: one request.
    void secondSubmitWhileSigningInIsIgnored()
    {
        LoginStation station;
        station.server.on("POST", QStringLiteral("auth/oauth/token"), FakeResponse::json(400, R"({"error":"invalid_grant"})"));
        LoginPageState login;
        login.setEmail(QStringLiteral("door@quorvel.example"));
        login.setPassword(QStringLiteral("pw"));
        QSignalSpy spy(&getIt<SnackbarService>(), &SnackbarService::snackBarRequested);
        // Two submits back to back without waiting: the second arrives while the first request is
        // still open.
        login.submit();
        login.submit();
        // QTRY waits for the first answer, which produces the only notice so far.
        QTRY_COMPARE(spy.size(), 1);
        QCOMPARE(station.server.requests().size(), 1);
        // Once the answer is in, the form takes the next attempt.
        login.submit();
        QTRY_COMPARE(spy.size(), 2);
        QCOMPARE(station.server.requests().size(), 2);
    }

    // Two responses are registered for the same path. The test expects the first attempt to get
    // tfa_required and the second to get the tokens, in registration order.
    void twoStepsWithEmptyFieldsAndBack()
    {
        LoginStation station;
        station.server.on("POST", QStringLiteral("auth/oauth/token"), FakeResponse::json(400, R"({"error":"tfa_required"})"));
        station.server.on("POST", QStringLiteral("auth/oauth/token"),
                          FakeResponse::json(200, R"({"access_token":"a","refresh_token":"r","expires_in":36000})"));
        LoginPageState login;
        // The page loads its server from the store asynchronously, so the test polls until it has
        // arrived before submitting.
        QTRY_COMPARE(login.server(), station.server.baseUrl());
        // Nothing is checked on the station: empty inputs go out as they are.
        waitTask(login.onLoginButtonPressed());
        // The body is form-encoded in a fixed order: username, password, scope=app,
        // grant_type=password, tfaCode. Empty values still appear with their names.
        QCOMPARE(station.server.lastRequest().body, QByteArray("username=&password=&scope=app&grant_type=password&tfaCode="));
        QCOMPARE(login.step(), LoginPageState::Step::Code);

        login.setEmail(QStringLiteral("tfa@quorvel.example"));
        login.setPassword(QStringLiteral("pw"));
        login.setTfaCode(QStringLiteral("123456"));
        // Going back keeps the e-mail but clears password and code, returns to the credentials
        // step and loads the server again.
        login.resetLoginForm();
        QCOMPARE(login.step(), LoginPageState::Step::Credentials);
        QCOMPARE(login.email(), QStringLiteral("tfa@quorvel.example"));
        QCOMPARE(login.password(), QString());
        QCOMPARE(login.tfaCode(), QString());
        QTRY_COMPARE(login.server(), station.server.baseUrl());

        // The second submission sends e-mail and password again, with the code.
        login.setPassword(QStringLiteral("pw"));
        // resetLoginForm left the credentials step, so the code step has to be shown again before
        // the code is typed.
        login.showTfa();
        login.setTfaCode(QStringLiteral("123456"));
        // Listening before the successful login lets wait() prove that a 200 with tokens emits an
        // auth event.
        QSignalSpy events(&getIt<AuthService>(), &AuthService::authStream);
        waitTask(login.onLoginButtonPressed());
        QCOMPARE(station.server.lastRequest().body,
                 QByteArray("username=tfa%40quorvel.example&password=pw&scope=app&grant_type=password&tfaCode=123456"));
        QVERIFY(events.wait());
    }

    // Both links go to the system browser; "forgot password" on the server chosen now.
    void linksOpenInTheBrowser()
    {
        LoginStation station;
        // The cast relies on the test environment registering a RecordingUrlOpener as the
        // UrlOpener.
        auto &opener = static_cast<RecordingUrlOpener &>(getIt<UrlOpener>());
        LoginPageState login;
        login.onPwForgottenPressed();
        QTRY_COMPARE(opener.opened.size(), 1);
        // "Forgot password" uses the stored server's base URL with "password/request" appended.
        QCOMPARE(opener.opened.first(), QUrl(station.server.baseUrl() + QStringLiteral("password/request")));

        login.onInfoButtonPressed();
        QCOMPARE(opener.opened.size(), 2);
        // The site's address from the build, joined to the page's path by one slash.
        const QString info = opener.opened.last().toString();
        // section(..., 0, 2) keeps the first three '/'-separated parts, the scheme, the empty part
        // and the host. Only that prefix of the build's website address is checked.
        QVERIFY(info.startsWith(QString::fromUtf8(BuildConfig::websiteUrl).section(QLatin1Char('/'), 0, 2)));
        QVERIFY(info.endsWith(QStringLiteral("/scanner-app/app-info-de/duplikat-von-app-info-de-info/")));
        // Guards against the build address's trailing slash doubling up with the page path.
        QVERIFY(!info.contains(QStringLiteral("//scanner-app")));
    }

    void serverSheet()
    {
        LoginStation station;
        LoginPageState login;
        DomainBottomFieldModalState sheet;
        // When the sheet closes, the login page reloads its domain. That is how the saved value
        // reaches login.server().
        connect(&sheet, &DomainBottomFieldModalState::closing, &login, &LoginPageState::reloadDomain);
        QTRY_COMPARE(sheet.text(), station.server.baseUrl());

        // Leading and trailing spaces are trimmed, http becomes https, the trailing dot is dropped
        // and a slash is appended, which gives the value the next line expects.
        sheet.setText(QStringLiteral(" http://guests.example.org/app. "));
        sheet.saveDomain();
        QCOMPARE(station.env.store().getString(DomainService::storageKey), QStringLiteral("https://guests.example.org/app/"));
        QTRY_COMPARE(login.server(), QStringLiteral("https://guests.example.org/app/"));

        // Too short: nothing stored, the previous server stays.
        sheet.setText(QStringLiteral("a b"));
        sheet.saveDomain();
        QCOMPARE(station.env.store().getString(DomainService::storageKey), QStringLiteral("https://guests.example.org/app/"));

        sheet.setText(QStringLiteral("https://elsewhere.example/"));
        // Reset ignores the typed text and stores productionBaseAddress().
        sheet.resetDomain();
        QCOMPARE(station.env.store().getString(DomainService::storageKey), productionBaseAddress());
        QTRY_COMPARE(login.server(), productionBaseAddress());
    }

    void languageButton()
    {
        LoginStation station;
        LoginPageState login;
        QSignalSpy sheets(&login, &LoginPageState::languageSheetRequested);
        QSignalSpy spy(&getIt<SnackbarService>(), &SnackbarService::snackBarRequested);
        // A 500 from the language list gives the LANGUAGES.COULD_NOT_LOAD notice and opens no
        // sheet.
        station.server.on("GET", QStringLiteral("proxy/api/public/translations/languages"), FakeResponse::json(500, "{}"));
        waitTask(login.onLanguageButtonPressed());
        QCOMPARE(notices(spy), (QList<Notice>{{QStringLiteral("LANGUAGES.COULD_NOT_LOAD"), SnackbarService::Kind::Error}}));
        QCOMPARE(sheets.size(), 0);

        // Removes the failing route, so the next registration is the one answered.
        station.server.clear();
        station.server.on("GET", QStringLiteral("proxy/api/public/translations/languages"),
                          FakeResponse::json(200, R"([{"languageCode":"de"},{"languageCode":"nl"},{"languageCode":"en"},
                                                      {"languageCode":"de-DE-x-lvariant-DU"},{"languageCode":null}])"));
        waitTask(login.onLanguageButtonPressed());
        // The sheet request carries the code list as its first argument.
        QCOMPARE(sheets.size(), 1);

        // Only supported languages, in the server's order; the current one marked.
        getIt<LocalizationService>().setCurrentTable(QStringLiteral("en"), Json::object());
        LanguageModalState modal;
        const QStringList codes = sheets.first().first().toStringList();
        // A language without code keeps its place, as no code.
        QCOMPARE(codes, (QStringList{"de", "nl", "en", "de-DE-x-lvariant-DU", ""}));
        modal.setLanguageCodes(codes);
        const QList<LanguageButtonView> buttons = modal.buttons();
        // Only de and en produce buttons. nl, the private-use variant tag and the empty code are
        // dropped, and the order follows the server's list.
        QCOMPARE(buttons.size(), 2);
        QCOMPARE(buttons[0].name, QStringLiteral("Deutsch"));
        QCOMPARE(buttons[0].current, false);
        QCOMPARE(buttons[1].name, QStringLiteral("English"));
        QCOMPARE(buttons[1].current, true);
    }

    void choosingALanguageLoadsItsTable()
    {
        LoginStation station;
        // One handler answers every request. Targets containing "onlyHeaders" get an empty body,
        // targets ending in "language=fr" get the French table, and everything else gets the
        // German one.
        station.server.onOther([](const RecordedRequest &request) {
            if (request.target.contains(QLatin1String("onlyHeaders")))
                return FakeResponse::json(200, "");
            if (request.target.endsWith(QLatin1String("language=fr")))
                return FakeResponse::json(200, R"({"LOGIN":{"LOGIN_BUTTON":"Se connecter"}})");
            return FakeResponse::json(200, R"({"LOGIN":{"LOGIN_BUTTON":"Anmelden"}})");
        });
        // With nothing stored yet, initialisation loads the German table.
        waitTask(CustomLocalisationState::initialise(getIt<KeyValueStore>(), getIt<LocalizationService>()));
        LocalizationService &l10n = getIt<LocalizationService>();
        QCOMPARE(l10n.translate(QStringLiteral("LOGIN.LOGIN_BUTTON")), QStringLiteral("Anmelden"));

        CustomLocalisationState root;
        LanguageModalState modal;
        QSignalSpy redraw(&l10n, &LocalizationService::tableChanged);
        // Choosing French fetches its table. tableChanged fires once it is installed, and the
        // choice is saved under "locale".
        modal.onPressed(QStringLiteral("fr"));
        QVERIFY(redraw.wait());
        QCOMPARE(l10n.translate(QStringLiteral("LOGIN.LOGIN_BUTTON")), QStringLiteral("Se connecter"));
        QCOMPARE(station.env.store().getString(QStringLiteral("locale")), QStringLiteral("fr"));
        // The root state learns the new locale asynchronously, hence the polling comparison.
        QTRY_COMPARE(root.locale(), QStringLiteral("fr"));

        // Restarted: French again, without asking which languages exist.
        station.server.clear();
        // A restart is simulated by initialising again against the same store, which now holds
        // "fr".
        waitTask(CustomLocalisationState::initialise(getIt<KeyValueStore>(), getIt<LocalizationService>()));
        QCOMPARE(l10n.currentLanguageCode(), QStringLiteral("fr"));
        for (const RecordedRequest &request : station.server.requests())
            QVERIFY(!request.target.contains(QLatin1String("languages")));
    }

    // Rules shown by the rows: a supported remembered language wins and loses its country part
    // ("en_US" gives "en"). An unsupported or unreadable remembered value falls back to "de", not
    // to the device. With nothing remembered, the device language is used if supported, otherwise
    // "de".
    void startLocale_data()
    {
        QTest::addColumn<QString>("remembered");
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("expected");
        QTest::newRow("Austrian German device") << "" << "de_AT" << "de";
        QTest::newRow("Spanish device") << "" << "es_ES" << "de";
        QTest::newRow("British device") << "" << "en_GB" << "en";
        QTest::newRow("remembered French wins") << "fr" << "es_ES" << "fr";
        QTest::newRow("remembered with country") << "en_US" << "de_DE" << "en";
        QTest::newRow("remembered unsupported") << "nl" << "en_GB" << "de";
        QTest::newRow("remembered garbage") << "{\"x\"" << "en_GB" << "de";
    }
    void startLocale()
    {
        QFETCH(QString, remembered);
        QFETCH(QString, device);
        // An empty column means "nothing stored", passed as nullopt rather than as an empty
        // string.
        const std::optional<QString> stored = remembered.isEmpty() ? std::nullopt : std::optional<QString>(remembered);
        QTEST(CustomLocalisationState::startLocale(stored, QLocale(device)).languageCode, "expected");
    }
};

// QTEST_MAIN creates the application and runs every private slot. The .moc include is needed
// because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestLoginPage)
#include "tst_login_page.moc"
