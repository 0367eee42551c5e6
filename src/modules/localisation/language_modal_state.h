#pragma once

#include "services/local/logging_service.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

class LocalizationService;
class NavigationService;
class SnackbarService;

// The language sheet: one button per offered language that the station supports, the current one
// marked.
class LanguageModalState : public QObject, private Loggable
{
    Q_OBJECT
    QML_ELEMENT
    // The offered language codes in the server's order; null or "" for a language without code.
    Q_PROPERTY(QVariantList languageCodes READ languageCodes WRITE setLanguageCodes NOTIFY buttonsChanged)
    // {code, name, current} per shown button.
    Q_PROPERTY(QVariantList buttons READ buttons NOTIFY buttonsChanged)
public:
    explicit LanguageModalState(QObject *parent = nullptr);

    QVariantList languageCodes() const { return _codes; }
    void setLanguageCodes(const QVariantList &codes);
    QVariantList buttons() const;

    Q_INVOKABLE void onPressed(const QString &code);
    // The codes of the languages the server offers, for the sheet; empty (after the error notice)
    // when none could be loaded. The screen that opens the sheet lends its services.
    static QCoro::Task<QVariantList> availableLanguageCodes(LocalizationService &l10n, SnackbarService &snackbar);

Q_SIGNALS:
    void buttonsChanged();

private:
    LocalizationService &_l10n;
    NavigationService &_navigation;
    QVariantList _codes;
};
