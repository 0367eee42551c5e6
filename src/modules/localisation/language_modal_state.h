#pragma once

#include "services/local/logging_service.h"

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

class LocalizationService;
class NavigationService;
class SnackbarService;

// One button of the language sheet.
struct LanguageButtonView
{
    Q_GADGET
    QML_VALUE_TYPE(languageButtonView)
    Q_PROPERTY(QString code MEMBER code CONSTANT)
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    Q_PROPERTY(bool current MEMBER current CONSTANT)
public:
    QString code;
    // The language's own name ("Deutsch").
    QString name;
    // The language in use now: its button is marked.
    bool current = false;

    bool operator==(const LanguageButtonView &) const = default;
};
Q_DECLARE_METATYPE(LanguageButtonView)

// The language sheet: one button per offered language that the station supports, the current one
// marked.
class LanguageModalState : public QObject, private Loggable
{
    Q_OBJECT
    QML_ELEMENT
    // The offered language codes in the server's order; "" for a language without code.
    Q_PROPERTY(QStringList languageCodes READ languageCodes WRITE setLanguageCodes NOTIFY buttonsChanged)
    // LanguageButtonView per shown button.
    Q_PROPERTY(QVariantList buttons READ buttonsForView NOTIFY buttonsChanged)
public:
    explicit LanguageModalState(QObject *parent = nullptr);

    QStringList languageCodes() const { return _codes; }
    void setLanguageCodes(const QStringList &codes);
    // The supported languages among the codes, in their order.
    QList<LanguageButtonView> buttons() const;
    QVariantList buttonsForView() const;

    Q_INVOKABLE void onPressed(const QString &code);
    // The codes of the languages the server offers, for the sheet; empty (after the error notice)
    // when none could be loaded. The screen that opens the sheet lends its services.
    static QCoro::Task<QStringList> availableLanguageCodes(LocalizationService &l10n, SnackbarService &snackbar);

Q_SIGNALS:
    void buttonsChanged();

private:
    LocalizationService &_l10n;
    NavigationService &_navigation;
    QStringList _codes;
};
