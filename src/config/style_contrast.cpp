/*
 * Measures how well the station's colour pairs stand out in each appearance. contrastRatio blends
 * a possibly translucent foreground onto its background and divides the two WCAG relative
 * luminances, each plus 0.05. StyleAppearance::colour finds a colour by its property name through
 * Qt's gadget meta-object, in the palette first and then in the extras, so the pairs in
 * contrastPairs can name colours as plain strings. ContrastPair::ratioIn resolves a pair's names
 * in one appearance, applies the pair's opacity and passes both colours to contrastRatio;
 * requiredContrast gives the minimum a pair's kind must reach, and styleAppearances lists the
 * three forms.
 */
#include "style_contrast.h"

#include "config/style_config_dark.h"
#include "config/style_config_high_contrast.h"
#include "config/style_config_light.h"

#include <QMetaProperty>
#include <cmath>

namespace {
// Turns one sRGB channel in 0..1 into linear light: a straight line up to 0.04045, the 2.4 power
// curve above it. Example: 0.5 gives (0.555 / 1.055) ^ 2.4, about 0.214.
double channel(double c)
{
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// Weights the linear channels by how bright each looks to the eye, green most; white gives 1 and
// black 0.
double luminance(const QColor &c)
{
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// Gives nullopt when the gadget has no property of that name or the property is not a QColor, so
// asking for "dark" yields nothing rather than a converted bool.
template<typename Gadget>
std::optional<QColor> field(const Gadget &gadget, const QByteArray &name)
{
    const QMetaObject &meta = Gadget::staticMetaObject;
    const int index = meta.indexOfProperty(name.constData());
    if (index < 0 || meta.property(index).metaType() != QMetaType::fromType<QColor>())
        return std::nullopt;
    return meta.property(index).readOnGadget(&gadget).template value<QColor>();
}
} // namespace

// Text needs 4.5:1; LargeText, Graphic and any other kind need 3:1.
double requiredContrast(ContrastKind kind)
{
    return kind == ContrastKind::Text ? 4.5 : 3.0;
}

// The foreground is blended onto the background by its alpha first, since a translucent text shows
// partly what lies under it. Ratios run from 1 for equal colours to 21 for black on white: (1 +
// 0.05) / (0 + 0.05).
double contrastRatio(const QColor &foreground, const QColor &background)
{
    const double a = foreground.alphaF();
    const QColor shown = QColor::fromRgbF(foreground.redF() * a + background.redF() * (1 - a),
                                          foreground.greenF() * a + background.greenF() * (1 - a),
                                          foreground.blueF() * a + background.blueF() * (1 - a));
    const double l1 = luminance(shown);
    const double l2 = luminance(background);
    // Lighter over darker, so two opaque colours give the same ratio whichever is the foreground.
    return (std::max(l1, l2) + 0.05) / (std::min(l1, l2) + 0.05);
}

// The name is converted to Latin-1 to match property names; a name found in neither the palette
// nor the extras gives nullopt.
std::optional<QColor> StyleAppearance::colour(const QString &name) const
{
    const QByteArray key = name.toLatin1();
    if (auto c = field(palette, key))
        return c;
    return field(extras, key);
}

std::optional<double> ContrastPair::ratioIn(const StyleAppearance &appearance, bool highContrastForm) const
{
    // In the high-contrast form the foreground name comes from foregroundIn(appearance), which may
    // differ from the pair's own; the background name is the same in every form.
    const char *fgName = highContrastForm ? foregroundIn(appearance) : foreground;
    std::optional<QColor> fg = appearance.colour(QString::fromLatin1(fgName));
    const std::optional<QColor> bg = appearance.colour(QString::fromLatin1(background));
    if (!fg || !bg)
        return std::nullopt;
    // Opacity multiplies the alpha the colour already has. Example: textScanner on successColor at
    // quietText 0.8 in light is white at alpha 0.8, so the green is compared against 80 % white
    // over 20 % green.
    fg->setAlphaF(fg->alphaF() * opacity);
    return contrastRatio(*fg, *bg);
}

QList<StyleAppearance> styleAppearances()
{
    // Light and dark share the standard extras; only the high-contrast entry gets its own extras
    // and true as its last member.
    return {{QStringLiteral("light"), StyleConfigLight(), StyleExtrasStandard(), false},
            {QStringLiteral("dark"), StyleConfigDark(), StyleExtrasStandard(), false},
            {QStringLiteral("high contrast"), StyleConfigHighContrast(), StyleExtrasHighContrast(), true}};
}

// Built once, on the first call, and returned by reference. Each entry gives a description, a
// foreground and a background as property names of StyleConfig or StyleExtras, and the kind that
// sets its minimum; some add a flag, another foreground name (nullptr for none) and an opacity.
const QList<ContrastPair> &contrastPairs()
{
    using K = ContrastKind;
    // Kept: green, amber and red fills and texts, the grey secondary texts and neutral buttons,
    // the light hints of the scanning screens, the notices' and help texts' fixed colours.
    static const QList<ContrastPair> pairs{
        // Pages, top bars, lists and sheets.
        {"page text and titles", "textPrimary", "background", K::Text},
        {"secondary page texts (list subtitles, hints of the label printer and accounts)", "secondaryColor", "background", K::Text, true},
        {"guest rows and person cards", "textPrimary", "backgroundListItem", K::Text},
        {"subtitles on guest rows and person cards", "secondaryColor", "backgroundListItem", K::Text, true},
        {"sheets and dialogues", "textPrimary", "backgroundModal", K::Text},
        {"secondary texts of the person sheet", "secondaryColor", "backgroundModal", K::Text, true},
        {"server dialogue's cancel button", "textPrimary", "backgroundCheckInButton", K::Text},
        {"settings switches and the kiosk's print note", "textPrimary", "background", K::Text},
        // Green, amber and red texts.
        {"section headings", "accentColor", "background", K::LargeText, true},
        {"section subtitles, fields, selectors, chosen menu rows", "accentColor", "background", K::Text, true},
        {"\"checked in\" heading and check-in word of the person sheet", "accentColor", "backgroundModal", K::Text, true},
        {"\"checked out\" heading", "warningColor", "background", K::Text, true},
        {"check-out word of the person sheet", "warningColor", "backgroundModal", K::Text, true},
        {"check-in selection button", "accentColor", "backgroundCheckInButton", K::Text, true},
        {"check-out selection button", "warningColor", "backgroundCheckInButton", K::Text, true},
        {"label printer's address error", "errorColor", "background", K::Text, true},
        {"found label printers", "accentColor", "backgroundListItem", K::Text, true},
        // Filled buttons.
        {"green buttons (sign in, check in all, chosen language)", "background", "accentColor", K::Text, true},
        {"grey buttons (server, print chooser, languages)", "background", "secondaryColor", K::Text, true},
        {"check out all", "background", "checkOutAllFill", K::Text, true},
        {"inactive selection buttons and signature submit", "textLight", "backgroundCheckInButton", K::Text, true},
        // Scanning screens.
        {"field and hint of the scanning screens", "textLight", "background", K::Text, true},
        {"panel headline", "textOverlay", "backgroundOverlay", K::LargeText},
        {"panel modes, event line, agreement description", "textLight", "backgroundOverlay", K::Text, true},
        {"waiting kiosk card, neutral result panel", "textScanner", "backgroundOverlay", K::Text},
        {"success panels and badge", "textScanner", "successColor", K::Text, true},
        {"notes and seat details on success panels", "textScanner", "successColor", K::Text, true, nullptr, StyleOpacity::quietText},
        {"notes and seat details on a neutral panel", "textScanner", "backgroundOverlay", K::Text, true, nullptr, StyleOpacity::quietText},
        {"failure panels", "textScanner", "errorColor", K::Text, true},
        {"success panel's button", "successColor", "textScanner", K::Text, true},
        {"neutral panel's button", "backgroundOverlay", "textScanner", K::Text},
        {"failure panel's details button", "errorColor", "textScanner", K::Text, true},
        {"more tickets on a success panel", "textPrimary", "successColor", K::Graphic, true, "textScanner"},
        {"more tickets on a neutral panel", "textPrimary", "backgroundOverlay", K::Graphic, true, "textScanner"},
        {"crown on a success panel", "crownOnOverlay", "successColor", K::Graphic, true},
        {"crown on guest rows", "crownOnList", "backgroundListItem", K::Graphic, true},
        {"crown on plain guest rows", "crownOnList", "background", K::Graphic, true},
        // Tickets: a ticket's own colour comes from the server; high contrast labels it in black.
        {"ticket tags", "accentColor", "backgroundTicket", K::Text, true, "textPrimary"},
        // Notices, help and keypads.
        {"error notice", "noticeText", "noticeError", K::Text, true},
        {"success notice", "noticeText", "noticeSuccess", K::Text, true},
        {"neutral notice", "noticeText", "noticeNeutral", K::Text, true},
        {"help texts", "helpText", "backgroundModal", K::Text, true},
        {"keypad keys and titles", "keypadText", "keypadSheet", K::Text},
        {"keypad display after a good PIN", "keypadAccepted", "keypadSheet", K::LargeText},
        {"keypad display after a wrong PIN", "keypadRejected", "keypadSheet", K::LargeText},
        // Outlines and icons that make out a control.
        {"button and drop-down outlines, help buttons", "secondaryColor", "background", K::Graphic},
        {"field, selector and chosen-card outlines, green icons", "accentColor", "background", K::Graphic, true},
        {"chosen person card outline", "accentColor", "backgroundListItem", K::Graphic, true},
        {"empty check boxes and info buttons on person cards", "textPrimary", "backgroundListItem", K::Graphic},
        {"tick of a ticked check box", "background", "accentColor", K::Graphic, true},
        {"scanner field outline, navigation bar and settings icons", "textLight", "background", K::Graphic, true},
        {"icons and marks on page, switch outlines in high contrast", "textPrimary", "background", K::Graphic},
        {"help and close icons on grey buttons", "background", "secondaryColor", K::Graphic},
    };
    // A name matching no property makes ratioIn give nullopt for that pair instead of a ratio.
    return pairs;
}
