#pragma once

#include "entities/settings/scanner_settings.h"
#include "services/local/logging_service.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>
#include <qcoro/qcorotask.h>

class ClientCardModel;
class LocalizationService;
class ScannerSettingsService;

// The neutral scanner panel's texts: the check-in and escort modes (read once, shortly after
// creation, so the first frame shows the loading text) and the client card event line, which
// follows ClientCardModel. Both follow a change of language.
class ScannerOverlayDefaultState : public QObject, private Loggable
{
    Q_OBJECT
    QML_ELEMENT
    // The two short mode names joined by "  |  "; each the loading text until the settings are read.
    Q_PROPERTY(QString modesLine READ modesLine NOTIFY textsChanged)
    // Empty while the client card event has no name; else the info text, a blank and the name.
    Q_PROPERTY(QString eventLine READ eventLine NOTIFY textsChanged)
    Q_PROPERTY(bool eventLineShown READ eventLineShown NOTIFY textsChanged)
    Q_PROPERTY(bool settingsRead READ settingsRead NOTIFY textsChanged)
public:
    explicit ScannerOverlayDefaultState(QObject *parent = nullptr);

    QString modesLine() const { return modesLineFor(_settings); }
    QString eventLine() const;
    bool eventLineShown() const { return !eventLine().isEmpty(); }
    bool settingsRead() const { return _settings.has_value(); }

    QString modesLineFor(const std::optional<ScannerSettings> &settings) const;
    QString eventLineFor(const QString &eventName) const;

Q_SIGNALS:
    void textsChanged();

private:
    QCoro::Task<void> loadSettings();

    LocalizationService &_l10n;
    ClientCardModel &_clientCard;
    ScannerSettingsService &_scannerSettings;
    std::optional<ScannerSettings> _settings;
};
