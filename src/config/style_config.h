#pragma once

#include <QColor>
#include <QObject>

// The sixteen named colours every screen takes its colours from. Each read of the palette in
// force gives a fresh value (StyleConfigLight(), StyleConfigDark() or
// StyleConfigHighContrast()).
struct StyleConfig
{
    Q_GADGET
    Q_PROPERTY(QColor textPrimary MEMBER textPrimary CONSTANT)
    Q_PROPERTY(QColor secondaryColor MEMBER secondaryColor CONSTANT)
    Q_PROPERTY(QColor textLight MEMBER textLight CONSTANT)
    Q_PROPERTY(QColor successColor MEMBER successColor CONSTANT)
    Q_PROPERTY(QColor warningColor MEMBER warningColor CONSTANT)
    Q_PROPERTY(QColor accentColor MEMBER accentColor CONSTANT)
    Q_PROPERTY(QColor errorColor MEMBER errorColor CONSTANT)
    Q_PROPERTY(QColor dividerColor MEMBER dividerColor CONSTANT)
    Q_PROPERTY(QColor background MEMBER background CONSTANT)
    Q_PROPERTY(QColor backgroundCheckInButton MEMBER backgroundCheckInButton CONSTANT)
    Q_PROPERTY(QColor backgroundListItem MEMBER backgroundListItem CONSTANT)
    Q_PROPERTY(QColor backgroundModal MEMBER backgroundModal CONSTANT)
    Q_PROPERTY(QColor backgroundTicket MEMBER backgroundTicket CONSTANT)
    Q_PROPERTY(QColor backgroundOverlay MEMBER backgroundOverlay CONSTANT)
    Q_PROPERTY(QColor textOverlay MEMBER textOverlay CONSTANT)
    Q_PROPERTY(QColor textScanner MEMBER textScanner CONSTANT)
    Q_PROPERTY(bool dark MEMBER dark CONSTANT)
public:
    QColor textPrimary;
    QColor secondaryColor;
    QColor textLight;
    QColor successColor;
    QColor warningColor;
    QColor accentColor;
    QColor errorColor;
    QColor dividerColor;
    QColor background;
    QColor backgroundCheckInButton;
    QColor backgroundListItem;
    QColor backgroundModal;
    QColor backgroundTicket;
    QColor backgroundOverlay;
    QColor textOverlay;
    QColor textScanner;
    // Which form this is; the Material style follows it.
    bool dark = false;

    bool operator==(const StyleConfig &) const = default;
};
Q_DECLARE_METATYPE(StyleConfig)

// Colours the screens name besides the sixteen: notices, help texts, the "check out all" button,
// the VIP crown and the kiosk's keypads. The same in light and dark; only the high-contrast form
// replaces them.
struct StyleExtras
{
    Q_GADGET
    Q_PROPERTY(QColor noticeError MEMBER noticeError CONSTANT)
    Q_PROPERTY(QColor noticeSuccess MEMBER noticeSuccess CONSTANT)
    Q_PROPERTY(QColor noticeNeutral MEMBER noticeNeutral CONSTANT)
    Q_PROPERTY(QColor noticeText MEMBER noticeText CONSTANT)
    Q_PROPERTY(QColor helpText MEMBER helpText CONSTANT)
    Q_PROPERTY(QColor checkOutAllFill MEMBER checkOutAllFill CONSTANT)
    Q_PROPERTY(QColor crownOnOverlay MEMBER crownOnOverlay CONSTANT)
    Q_PROPERTY(QColor crownOnList MEMBER crownOnList CONSTANT)
    Q_PROPERTY(QColor keypadSheet MEMBER keypadSheet CONSTANT)
    Q_PROPERTY(QColor keypadText MEMBER keypadText CONSTANT)
    Q_PROPERTY(QColor keypadAccepted MEMBER keypadAccepted CONSTANT)
    Q_PROPERTY(QColor keypadRejected MEMBER keypadRejected CONSTANT)
public:
    QColor noticeError;
    QColor noticeSuccess;
    QColor noticeNeutral;
    QColor noticeText;
    QColor helpText;
    QColor checkOutAllFill;
    QColor crownOnOverlay;
    QColor crownOnList;
    QColor keypadSheet;
    QColor keypadText;
    QColor keypadAccepted;
    QColor keypadRejected;

    bool operator==(const StyleExtras &) const = default;
};
Q_DECLARE_METATYPE(StyleExtras)

// Notes and seat details on the result panels are quieter than the name.
namespace StyleOpacity {
inline constexpr qreal quietText = 0.8;
} // namespace StyleOpacity

// The colours that carry meaning in both forms.
namespace StyleColors {
inline const QColor green = QColor::fromRgba(0xFF00C853);
inline const QColor amber = QColor::fromRgba(0xFFFFA700);
inline const QColor red = QColor::fromRgba(0xFFFF0039);
} // namespace StyleColors

// The extras of light and dark.
StyleExtras StyleExtrasStandard();
