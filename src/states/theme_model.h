#pragma once

#include <QObject>
#include <QString>

// The chosen theme mode; follows the system until the stored choice is loaded.
class ThemeModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString themeMode READ themeMode WRITE setThemeMode NOTIFY themeModeChanged)
public:
    explicit ThemeModel(QObject *parent = nullptr);

    QString themeMode() const { return _themeMode; }
    void setThemeMode(const QString &value);
Q_SIGNALS:
    void themeModeChanged();

private:
    QString _themeMode = QStringLiteral("system");
};
