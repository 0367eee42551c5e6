#pragma once

#include "services/local/logging_service.h"

#include <QObject>
#include <optional>
#include <QtQml/qqmlregistration.h>

class ColorSchemeReader;
class ThemeModel;

// Watches the desktop's light/dark preference and the application's lifecycle. The preference
// comes from the desktop's colour-scheme setting where the desktop answers, else from the
// application palette. In system mode a change hides the application for one second and builds it
// afresh with the new palette.
class ThemeObserverState : public QObject, private Loggable
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool appShown READ appShown NOTIFY appShownChanged)
public:
    static constexpr int showDelayMs = 1000;

    explicit ThemeObserverState(QObject *parent = nullptr);
    ~ThemeObserverState() override;

    bool appShown() const { return _appShown; }
    Q_INVOKABLE void build();

    // A new platform brightness (true: dark). Repeats of the known value are ignored.
    void didChangePlatformBrightness(bool dark);

    // 1: prefer dark, 2: prefer light, anything else: no preference (the palette decides).
    static std::optional<bool> darkFromPortalValue(uint value);
    static bool paletteIsDark();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

Q_SIGNALS:
    void appShownChanged();

private:
    void onPortalValue(uint value);
    void showAppWithDelay();

    ThemeModel &_model;
    ColorSchemeReader &_colorScheme;
    bool _appShown = true;
    bool _portalAnswers = false;
};
