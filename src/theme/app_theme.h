#pragma once

#include "config/style_config.h"

#include <QFont>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class ThemeModel;

// One theme definition (light or dark), built from the palette in force: the typefaces, sizes
// and weights of every text style, all in textPrimary.
struct ThemeDefinition
{
    Q_GADGET
    Q_PROPERTY(bool dark MEMBER dark CONSTANT)
    Q_PROPERTY(StyleConfig palette MEMBER palette CONSTANT)
    Q_PROPERTY(QString fontFamily MEMBER fontFamily CONSTANT)
    Q_PROPERTY(QColor textColor MEMBER textColor CONSTANT)
    Q_PROPERTY(QColor appBarBackground MEMBER appBarBackground CONSTANT)
    Q_PROPERTY(QFont appBarTitle MEMBER appBarTitle CONSTANT)
    Q_PROPERTY(QFont headlineLarge MEMBER headlineLarge CONSTANT)
    Q_PROPERTY(QFont headlineMedium MEMBER headlineMedium CONSTANT)
    Q_PROPERTY(QFont headlineSmall MEMBER headlineSmall CONSTANT)
    Q_PROPERTY(QFont titleLarge MEMBER titleLarge CONSTANT)
    Q_PROPERTY(QFont titleMedium MEMBER titleMedium CONSTANT)
    Q_PROPERTY(QFont titleSmall MEMBER titleSmall CONSTANT)
    Q_PROPERTY(QFont labelLarge MEMBER labelLarge CONSTANT)
    Q_PROPERTY(QFont labelMedium MEMBER labelMedium CONSTANT)
    Q_PROPERTY(QFont labelSmall MEMBER labelSmall CONSTANT)
    Q_PROPERTY(QFont bodyLarge MEMBER bodyLarge CONSTANT)
    Q_PROPERTY(QFont bodyMedium MEMBER bodyMedium CONSTANT)
    Q_PROPERTY(QFont bodySmall MEMBER bodySmall CONSTANT)
    Q_PROPERTY(QFont sectionTitle MEMBER sectionTitle CONSTANT)
public:
    static inline const QString baseFamily = QStringLiteral("Roboto Condensed");
    static inline const QString headlineFamily = QStringLiteral("Roboto Slab");
    static inline const QString sectionFamily = QStringLiteral("Roboto Serif");

    bool dark = false;
    StyleConfig palette;
    QString fontFamily = baseFamily;
    QColor textColor;
    QColor appBarBackground;
    QFont appBarTitle;
    QFont headlineLarge, headlineMedium, headlineSmall;
    QFont titleLarge, titleMedium, titleSmall;
    QFont labelLarge, labelMedium, labelSmall;
    QFont bodyLarge, bodyMedium, bodySmall;
    QFont sectionTitle;

    static ThemeDefinition build(const StyleConfig &palette, bool dark);
};

ThemeDefinition lightTheme();
ThemeDefinition darkTheme();

// The themes for QML ("Theme"): both definitions, the one in force (by ThemeModel's mode and the
// platform's brightness), its palette and extras, and whether it is the high-contrast one.
class AppTheme : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Theme)
    QML_SINGLETON
    Q_PROPERTY(ThemeDefinition light READ light CONSTANT)
    Q_PROPERTY(ThemeDefinition dark READ dark CONSTANT)
    Q_PROPERTY(ThemeDefinition current READ current NOTIFY changed)
    Q_PROPERTY(StyleConfig palette READ palette NOTIFY changed)
    Q_PROPERTY(StyleExtras extras READ extras NOTIFY changed)
    Q_PROPERTY(bool isDark READ isDark NOTIFY changed)
    Q_PROPERTY(bool highContrast READ highContrast NOTIFY changed)
public:
    explicit AppTheme(QObject *parent = nullptr);

    ThemeDefinition light() const { return lightTheme(); }
    ThemeDefinition dark() const { return darkTheme(); }
    ThemeDefinition current() const;
    StyleConfig palette() const;
    StyleExtras extras() const;
    bool isDark() const;
    bool highContrast() const;

Q_SIGNALS:
    void changed();

private:
    ThemeModel &_model;
};

// Registers the bundled Roboto Serif faces; Roboto, Roboto Condensed and Roboto Slab come from the
// system. False when a bundled face could not be loaded.
bool loadBundledFonts();
