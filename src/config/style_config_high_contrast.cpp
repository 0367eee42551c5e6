#include "style_config_high_contrast.h"

StyleConfig StyleConfigHighContrast()
{
    StyleConfig c;
    c.textPrimary = QColor::fromRgba(0xFF000000);
    c.secondaryColor = QColor::fromRgba(0xFF404040);
    // Hints stand both on the white page and on the black panels: this grey is the one that
    // reaches 4.5:1 on each.
    c.textLight = QColor::fromRgba(0xFF767676);
    c.successColor = QColor::fromRgba(0xFF006B2D);
    c.warningColor = QColor::fromRgba(0xFF8F4A00);
    c.accentColor = QColor::fromRgba(0xFF006B2D);
    c.errorColor = QColor::fromRgba(0xFFB00020);
    c.dividerColor = QColor::fromRgba(0xFF767676);
    c.background = QColor::fromRgba(0xFFFFFFFF);
    // White, because the inactive check-in buttons label it in textLight.
    c.backgroundCheckInButton = QColor::fromRgba(0xFFFFFFFF);
    c.backgroundListItem = QColor::fromRgba(0xFFF0F0F0);
    c.backgroundModal = QColor::fromRgba(0xFFFFFFFF);
    c.backgroundTicket = QColor::fromRgba(0xFFFFFFFF);
    c.backgroundOverlay = QColor::fromRgba(0xFF000000);
    c.textOverlay = QColor::fromRgba(0xFFFFFFFF);
    c.textScanner = QColor::fromRgba(0xFFFFFFFF);
    c.dark = false;
    return c;
}

StyleExtras StyleExtrasHighContrast()
{
    const StyleConfig c = StyleConfigHighContrast();
    StyleExtras e = StyleExtrasStandard();
    e.noticeError = c.errorColor;
    e.noticeSuccess = c.successColor;
    e.noticeNeutral = c.secondaryColor;
    e.noticeText = QColor(Qt::white);
    e.helpText = c.textPrimary;
    e.checkOutAllFill = c.warningColor;
    // The yellow crown reads on the dark green panels; on white rows it turns dark gold.
    e.crownOnList = QColor::fromRgba(0xFF7A5C00);
    return e;
}
