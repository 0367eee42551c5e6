#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class LocalizationService;

// The key lookup for QML ("L10n"). A binding that passes `revision` along is evaluated again
// whenever the current table changes: L10n.tr("LOGIN.LOGIN_BUTTON", L10n.revision).
class Translations : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(L10n)
    QML_SINGLETON
    Q_PROPERTY(int revision READ revision NOTIFY revisionChanged)
    Q_PROPERTY(QString languageCode READ languageCode NOTIFY revisionChanged)
public:
    explicit Translations(QObject *parent = nullptr);

    int revision() const { return _revision; }
    QString languageCode() const;
    Q_INVOKABLE QString tr(const QString &key, int revision = 0) const;
    // Help texts: every backslash-n pair becomes a line break.
    Q_INVOKABLE QString trHelp(const QString &key, int revision = 0) const;
    static QString withLineBreaks(QString text);

Q_SIGNALS:
    void revisionChanged();

private:
    LocalizationService &_l10n;
    int _revision = 0;
};
