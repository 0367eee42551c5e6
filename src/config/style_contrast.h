#pragma once

#include "config/style_config.h"

#include <QList>
#include <QString>
#include <optional>

// How a foreground must stand out from its background (WCAG 2.1 AA): body text 4.5:1; large text
// (24 px, or 18.66 px bold) and the outlines and icons that make out a control 3:1.
enum class ContrastKind { Text, LargeText, Graphic };

double requiredContrast(ContrastKind kind);

// The contrast ratio (1 to 21) of a foreground drawn over an opaque background; a translucent
// foreground counts as the colour it makes there.
double contrastRatio(const QColor &foreground, const QColor &background);

// One appearance as the screens see it: the sixteen and the extras.
struct StyleAppearance
{
    QString name;
    StyleConfig palette;
    StyleExtras extras;
    bool highContrast = false;

    // A colour by its field name in the palette or the extras.
    std::optional<QColor> colour(const QString &field) const;
};

// Light, dark and high contrast.
QList<StyleAppearance> styleAppearances();

// One foreground on one background as some screen draws it, named by the fields the views bind.
struct ContrastPair
{
    const char *where;
    const char *foreground;
    const char *background;
    ContrastKind kind;
    // In light and dark the colours of this pair carry meaning and stay as they are even where
    // they fall short; the high-contrast appearance is what meets the ratio there.
    bool keptInStandard = false;
    // The field the views bind in the high-contrast appearance instead, where it differs.
    const char *highContrastForeground = nullptr;
    // The views draw the foreground at this opacity.
    qreal opacity = 1.0;

    const char *foregroundIn(const StyleAppearance &appearance) const
    {
        return appearance.highContrast && highContrastForeground ? highContrastForeground : foreground;
    }
    // The ratio as drawn in that appearance; nullopt when a field name is unknown.
    std::optional<double> ratioIn(const StyleAppearance &appearance, bool highContrastForm = true) const;
};

// Every text and every control outline on its background, as the views use them.
const QList<ContrastPair> &contrastPairs();
