#pragma once

#include "platform/codecs.h"
#include "services/local/logging_service.h"

#include <QObject>
#include <QSet>

// Translation tables from the server and their cache; the key lookup every screen uses.
class LocalizationService : public QObject, private Loggable
{
    Q_OBJECT
public:
    LocalizationService();

    // The current language's text for a dotted key ("SCANNER.DEFAULT_TITLE"); a key the table
    // lacks comes back unchanged, so any text may be passed through.
    QString translate(const QString &key) const;

    // Makes a loaded table the current one (the localisation root does this after loading).
    void setCurrentTable(const QString &languageCode, Json table);
    QString currentLanguageCode() const { return _currentLanguageCode; }

Q_SIGNALS:
    // The current table changed: every text on screen is to be looked up again.
    void tableChanged();

private:
    QString _currentLanguageCode;
    Json _table = Json::object();
    // Each missing key is reported once per table, not on every redraw.
    mutable QSet<QString> _reportedMissing;
};
