/*
 * Keeps the theme model's platform-dark flag in step with the desktop and, in system mode, hides
 * the application briefly on each change. The constructor seeds the flag from the palette, then
 * asks the colour-scheme reader for its value. Once the reader has answered, its value decides and
 * later palette-change events are ignored. Both paths meet in didChangePlatformBrightness, which
 * drops repeats, stores the flag and, in system mode, sets appShown to false and back to true
 * after showDelayMs.
 */
#include "theme_observer_state.h"

#include "di/locator.h"
#include "platform/color_scheme_reader.h"
#include "states/theme_model.h"

#include <QGuiApplication>
#include <QMetaEnum>
#include <QPalette>
#include <QPointer>
#include <QTimer>

ThemeObserverState::ThemeObserverState(QObject *parent)
    : QObject(parent)
    , Loggable(QStringLiteral("ThemeObserver"))
    , _model(getIt<ThemeModel>())
    , _colorScheme(getIt<ColorSchemeReader>())
{
    log(QStringLiteral("initState()"));
    if (qGuiApp) {
        // The model is seeded before the reader answers, so it has a value from the start; a
        // reader answer that agrees with it is then a repeat and changes nothing.
        _model.setPlatformDark(paletteIsDark());
        qGuiApp->installEventFilter(this);
        connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            log(QStringLiteral("didChangeAppLifecycleState(): new state: ")
                + QString::fromLatin1(QMetaEnum::fromType<Qt::ApplicationState>().valueToKey(state)));
        });
    }
    // Once the desktop answers, its setting decides and palette changes no longer count.
    connect(&_colorScheme, &ColorSchemeReader::colorSchemeRead, this, [this](uint value) {
        _portalAnswers = true;
        onPortalValue(value);
    });
    _colorScheme.read();
}

ThemeObserverState::~ThemeObserverState()
{
    log(QStringLiteral("dispose()"));
    if (qGuiApp)
        qGuiApp->removeEventFilter(this);
}

void ThemeObserverState::build()
{
    log(QStringLiteral("build()"));
}

std::optional<bool> ThemeObserverState::darkFromPortalValue(uint value)
{
    if (value == 1)
        return true;
    if (value == 2)
        return false;
    return std::nullopt;
}

bool ThemeObserverState::paletteIsDark()
{
    const QPalette palette = QGuiApplication::palette();
    // Dark when the window background is darker than its text, for example a window lightness of
    // 30 against a text lightness of 220.
    return palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness();
}

void ThemeObserverState::onPortalValue(uint value)
{
    const std::optional<bool> dark = darkFromPortalValue(value);
    // A reader value other than 1 or 2 falls back to the palette, so a value of 0 with a dark
    // palette still gives dark.
    didChangePlatformBrightness(dark.value_or(paletteIsDark()));
}

bool ThemeObserverState::eventFilter(QObject *watched, QEvent *event)
{
    // Only the application's own palette changes count, and only until the reader has answered
    // once.
    if (watched == qGuiApp && event->type() == QEvent::ApplicationPaletteChange && !_portalAnswers)
        didChangePlatformBrightness(paletteIsDark());
    return QObject::eventFilter(watched, event);
}

void ThemeObserverState::didChangePlatformBrightness(bool dark)
{
    if (dark == _model.platformDark())
        return;
    log(QStringLiteral("didChangePlatformBrightness()"));
    log(QStringLiteral("didChangePlatformBrightness(): plattform brightness: ") + (dark ? QStringLiteral("Brightness.dark")
                                                                                        : QStringLiteral("Brightness.light")));
    _model.setPlatformDark(dark);
    // In any mode other than system, the flag is stored but appShown stays as it is.
    if (_model.mode() != ThemeMode::system)
        return;
    _appShown = false;
    Q_EMIT appShownChanged();
    showAppWithDelay();
}

void ThemeObserverState::showAppWithDelay()
{
    log(QStringLiteral("showAppWithDelay()"));
    QTimer::singleShot(showDelayMs, this, [this] {
        _appShown = true;
        Q_EMIT appShownChanged();
    });
}
