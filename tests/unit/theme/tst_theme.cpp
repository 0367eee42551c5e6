/*
 * Checks the theme layer: the fixed colours of the light and dark palettes, the dark text styles,
 * how ThemeModel reads the stored mode and picks a palette from mode and platform brightness, and
 * the ControlRules helpers. Tests that need services build a TestEnvironment and call setupLocator
 * before using getIt. ThemeObserverState turns platform brightness into ThemeModel's platformDark,
 * taking it from the desktop colour-scheme reader or else from the application palette. In system
 * mode it also hides the app for a moment when the brightness changes. AppTheme reads from the
 * same model, so it reflects mode changes made after it is created.
 */
#include "config/style_config_dark.h"
#include "config/style_config_high_contrast.h"
#include "config/style_config_light.h"
#include "di/locator.h"
#include "memory_key_value_store.h"
#include "modules/forms/control_rules.h"
#include "modules/theme/theme_observer_state.h"
#include "scripted_color_scheme_reader.h"
#include "services/local/theme_service.h"
#include "states/theme_model.h"
#include "test_environment.h"
#include "theme/app_theme.h"
#include "wait_task.h"

#include <QGuiApplication>
#include <QPalette>
#include <QSignalSpy>
#include <QTest>

class TestTheme : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void palettes()
    {
        const StyleConfig light = StyleConfigLight();
        const StyleConfig dark = StyleConfigDark();
        // These are exact ARGB values; the leading FF is full alpha, so these colours are opaque.
        QCOMPARE(light.textPrimary.rgba(), 0xFF5A5A5Au);
        QCOMPARE(dark.background.rgba(), 0xFF1D1D1Fu);
        QCOMPARE(dark.textOverlay.rgba(), 0xFF00C853u);
        QCOMPARE(light.backgroundModal.rgba(), 0xFFEBEBEBu);
        QCOMPARE(dark.backgroundTicket.rgba(), 0xFFDFE2E3u);
        // The one translucent colour.
        QCOMPARE(dark.textLight.rgb(), QColor(0xD0, 0xD1, 0xD1).rgb());
        // An alpha of 77 out of 255 is about 30 percent opacity.
        QCOMPARE(dark.textLight.alpha(), 77);
        // Every colour is opaque apart from the dark textLight; meaning colours are equal in both.
        const QMetaObject &meta = StyleConfig::staticMetaObject;
        int colours = 0;
        // The loop starts at propertyOffset, so only the properties StyleConfig itself declares
        // are read. They are read through readOnGadget because StyleConfig is a gadget.
        for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
            const QMetaProperty p = meta.property(i);
            if (p.metaType() != QMetaType::fromType<QColor>())
                continue;
            ++colours;
            const QColor l = p.readOnGadget(&light).value<QColor>();
            const QColor d = p.readOnGadget(&dark).value<QColor>();
            QVERIFY2(l.alpha() == 255, p.name());
            QVERIFY2(d.alpha() == 255 || QByteArray(p.name()) == "textLight", p.name());
        }
        // Adding or removing a colour property changes this count and fails the test, so the
        // opacity checks above cannot silently miss a colour.
        QCOMPARE(colours, 16);
        for (const StyleConfig &c : {light, dark}) {
            QCOMPARE(c.successColor.rgba(), 0xFF00C853u);
            QCOMPARE(c.accentColor.rgba(), 0xFF00C853u);
            QCOMPARE(c.warningColor.rgba(), 0xFFFFA700u);
            QCOMPARE(c.errorColor.rgba(), 0xFFFF0039u);
        }
    }

    void textStyles()
    {
        const ThemeDefinition t = darkTheme();
        QVERIFY(t.dark);
        QCOMPARE(t.fontFamily, QStringLiteral("Roboto Condensed"));
        QCOMPARE(t.headlineLarge.family(), QStringLiteral("Roboto Slab"));
        QCOMPARE(t.headlineLarge.pixelSize(), 32);
        QCOMPARE(t.titleMedium.pixelSize(), 15);
        QCOMPARE(t.titleMedium.weight(), QFont::Bold);
        QCOMPARE(t.labelSmall.pixelSize(), 10);
        QCOMPARE(t.bodyLarge.weight(), QFont::Normal);
        QCOMPARE(t.appBarTitle.pixelSize(), 15);
        // The theme's text and app bar colours come from the dark palette rather than from
        // separate constants.
        QCOMPARE(t.textColor, StyleConfigDark().textPrimary);
        QCOMPARE(t.appBarBackground, StyleConfigDark().background);
    }

    void storedMode_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("mode");
        QTest::newRow("light") << "light" << "light";
        QTest::newRow("dark") << "dark" << "dark";
        QTest::newRow("system") << "system" << "system";
        QTest::newRow("high contrast") << "high_contrast" << "high_contrast";
        // Only the exact lower-case spellings are accepted; any other stored text falls back to
        // system.
        QTest::newRow("high contrast, other spelling") << "highContrast" << "system";
        QTest::newRow("capital D") << "Dark" << "system";
        QTest::newRow("garbage") << "{]" << "system";
        QTest::newRow("missing") << "" << "system";
    }
    void storedMode()
    {
        QFETCH(QString, stored);
        TestEnvironment env;
        // The row with an empty value writes nothing, so the key is absent rather than empty.
        if (!stored.isEmpty())
            env.store().setString(QStringLiteral("theme_mode"), stored);
        // The value is stored before setupLocator, so the model finds it when the locator builds
        // it.
        env.setupLocator();
        QTEST(getIt<ThemeModel>().themeMode(), "mode");
        // Loaded through the setter, which stores the mode again.
        QTEST(env.store().getString(QStringLiteral("theme_mode")).value_or(QString()), "mode");
    }

    void paletteFollowsModeAndPlatform_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("platformDark");
        QTest::addColumn<bool>("dark");
        QTest::newRow("light, dark platform") << "light" << true << false;
        QTest::newRow("dark, light platform") << "dark" << false << true;
        QTest::newRow("system, dark platform") << "system" << true << true;
        QTest::newRow("system, light platform") << "system" << false << false;
    }
    void paletteFollowsModeAndPlatform()
    {
        QFETCH(QString, mode);
        QFETCH(bool, platformDark);
        TestEnvironment env;
        env.setupLocator();
        ThemeModel &model = getIt<ThemeModel>();
        // Both mode and platform brightness are set, but the rows show that brightness only
        // decides the palette in system mode.
        model.setThemeMode(mode);
        model.setPlatformDark(platformDark);
        QFETCH(bool, dark);
        QCOMPARE(model.config(), dark ? StyleConfigDark() : StyleConfigLight());
        // The setter stores the mode it receives.
        QCOMPARE(env.store().getString(QStringLiteral("theme_mode")), mode);
        // A new AppTheme reports the same darkness as the model's palette.
        AppTheme theme;
        QCOMPARE(theme.current().dark, dark);
    }

    // High contrast is its own palette and extras, light for the Material style, and the
    // platform's brightness changes nothing about it.
    void highContrastIgnoresThePlatform()
    {
        TestEnvironment env;
        env.setupLocator();
        ThemeModel &model = getIt<ThemeModel>();
        ThemeObserverState observer;
        model.setThemeMode(QStringLiteral("high_contrast"));
        AppTheme theme;
        for (bool platformDark : {true, false}) {
            // Unlike in system mode, a brightness change here never hides the app.
            observer.didChangePlatformBrightness(platformDark);
            QVERIFY(observer.appShown());
            QCOMPARE(model.config(), StyleConfigHighContrast());
            QVERIFY(model.extras() == StyleExtrasHighContrast());
            QVERIFY(!theme.isDark());
            QVERIFY(theme.highContrast());
            QCOMPARE(theme.current().textColor, QColor(Qt::black));
        }
        // Leaving it brings back the standard extras.
        model.setThemeMode(QStringLiteral("light"));
        // The AppTheme created earlier follows the mode change without being recreated.
        QVERIFY(!theme.highContrast());
        QVERIFY(model.extras() == StyleExtrasStandard());
        QCOMPARE(model.config(), StyleConfigLight());
    }

    void brightnessChangeInSystemModeBlanksForOneSecond()
    {
        TestEnvironment env;
        env.setupLocator();
        ThemeModel &model = getIt<ThemeModel>();
        ThemeObserverState observer;
        // The starting brightness is whatever the environment reports, so the test flips it rather
        // than assuming light or dark.
        const bool start = model.platformDark();
        QVERIFY(observer.appShown());

        observer.didChangePlatformBrightness(!start);
        // In system mode the change hides the app at once and switches the palette immediately.
        QVERIFY(!observer.appShown());
        QCOMPARE(model.config(), !start ? StyleConfigDark() : StyleConfigLight());
        QSignalSpy shown(&observer, &ThemeObserverState::appShownChanged);
        // appShownChanged must fire within three seconds, after which the app is shown again.
        QVERIFY(shown.wait(3000));
        QVERIFY(observer.appShown());

        // With a chosen mode the platform neither hides the app nor changes the palette.
        model.setThemeMode(QStringLiteral("light"));
        // Two changes make the platform pass through both values, and neither of them hides the
        // app.
        observer.didChangePlatformBrightness(start);
        observer.didChangePlatformBrightness(!start);
        QVERIFY(observer.appShown());
        QCOMPARE(model.config(), StyleConfigLight());
    }

    void desktopColorSchemeDecides_data()
    {
        QTest::addColumn<int>("answer"); // -1: the desktop does not answer
        QTest::addColumn<int>("dark");   // -1: as the palette says
        QTest::newRow("prefers dark") << 1 << 1;
        QTest::newRow("prefers light") << 2 << 0;
        QTest::newRow("no preference") << 0 << -1;
        QTest::newRow("unknown value") << 7 << -1;
        QTest::newRow("no answer") << -1 << -1;
    }
    void desktopColorSchemeDecides()
    {
        QFETCH(int, answer);
        QFETCH(int, dark);
        TestEnvironment env;
        env.setupLocator();
        // The cast relies on the test environment registering a ScriptedColorSchemeReader as the
        // ColorSchemeReader.
        auto &desktop = static_cast<ScriptedColorSchemeReader &>(getIt<ColorSchemeReader>());
        if (answer >= 0)
            desktop.answer = static_cast<uint>(answer);
        ThemeObserverState observer;
        // The observer asks the desktop exactly once, when it is constructed.
        QCOMPARE(desktop.reads, 1);
        // An answer of 1 means dark and 2 means light; 0, unknown values and no answer fall back
        // to ThemeObserverState::paletteIsDark.
        QCOMPARE(getIt<ThemeModel>().platformDark(), dark < 0 ? ThemeObserverState::paletteIsDark() : dark == 1);
    }

    // The desktop's later changes count; once it has answered, palette changes no longer do.
    void desktopChangesWinOverThePalette()
    {
        TestEnvironment env;
        env.setupLocator();
        ThemeModel &model = getIt<ThemeModel>();
        auto &desktop = static_cast<ScriptedColorSchemeReader &>(getIt<ColorSchemeReader>());
        // The palette is application-wide, so the original is saved here and restored after the
        // observer is gone.
        const QPalette original = QGuiApplication::palette();
        QPalette darkPalette = original;
        darkPalette.setColor(QPalette::Window, Qt::black);
        darkPalette.setColor(QPalette::WindowText, Qt::white);
        QPalette lightPalette = original;
        lightPalette.setColor(QPalette::Window, Qt::white);
        lightPalette.setColor(QPalette::WindowText, Qt::black);
        QGuiApplication::setPalette(lightPalette);
        {
            ThemeObserverState observer;
            QVERIFY(!model.platformDark());
            QGuiApplication::setPalette(darkPalette);
            // QTRY is needed because the palette change reaches the observer through events rather
            // than at once.
            QTRY_VERIFY(model.platformDark());
            QGuiApplication::setPalette(lightPalette);
            QTRY_VERIFY(!model.platformDark());

            // A desktop report takes effect synchronously and from then on overrides the palette.
            desktop.report(1);
            QVERIFY(model.platformDark());
            QGuiApplication::setPalette(darkPalette);
            QGuiApplication::setPalette(lightPalette);
            // Events are processed so that the palette changes are delivered; platformDark staying
            // true shows they were ignored.
            QCoreApplication::processEvents();
            QVERIFY(model.platformDark());
            desktop.report(2);
            QVERIFY(!model.platformDark());
        }
        QGuiApplication::setPalette(original);
    }

    void portalValues()
    {
        // These match the rows of desktopColorSchemeDecides: 1 means dark, 2 means light and 0
        // gives no value.
        QCOMPARE(ThemeObserverState::darkFromPortalValue(1), std::optional<bool>(true));
        QCOMPARE(ThemeObserverState::darkFromPortalValue(2), std::optional<bool>(false));
        QCOMPARE(ThemeObserverState::darkFromPortalValue(0), std::nullopt);
    }

    void controlRules()
    {
        const QColor palette = StyleConfigLight().textPrimary;
        // colorOr falls back to the palette colour only when the given colour is fully
        // transparent; a colour with alpha 1 is kept.
        QCOMPARE(ControlRules::colorOr(QColor(Qt::transparent), palette), palette);
        QCOMPARE(ControlRules::colorOr(QColor(255, 0, 0, 0), palette), palette); // any fully transparent colour
        QCOMPARE(ControlRules::colorOr(QColor(255, 0, 0, 1), palette), QColor(255, 0, 0, 1));
        QVERIFY(ControlRules::isAcceptableOtp(QStringLiteral("123456")));
        // Empty input is acceptable, six ASCII digits pass, and seven digits or a letter fail.
        QVERIFY(ControlRules::isAcceptableOtp(QString()));
        QVERIFY(!ControlRules::isAcceptableOtp(QStringLiteral("1234567")));
        QVERIFY(!ControlRules::isAcceptableOtp(QStringLiteral("12a")));
        QVERIFY(!ControlRules::isAcceptableOtp(QStringLiteral("١٢٣"))); // digits of another script
    }
};

QTEST_MAIN(TestTheme)
#include "tst_theme.moc"
