/*
 * Builds the light palette, fresh on each call: grey texts on white and light grey surfaces, the
 * shared green, amber and red for meaning, white text on the slate overlay.
 */
#include "style_config_light.h"

StyleConfig StyleConfigLight()
{
    StyleConfig c;
    c.textPrimary = QColor::fromRgba(0xFF5A5A5A);
    c.secondaryColor = QColor::fromRgba(0xFF828282);
    c.textLight = QColor::fromRgba(0xFFBEBEBE);
    c.successColor = StyleColors::green;
    c.warningColor = StyleColors::amber;
    c.accentColor = StyleColors::green;
    c.errorColor = StyleColors::red;
    c.dividerColor = QColor::fromRgba(0xFFD0D1D1);
    c.background = QColor::fromRgba(0xFFFFFFFF);
    c.backgroundCheckInButton = QColor::fromRgba(0xFFF2F2F2);
    c.backgroundListItem = QColor::fromRgba(0xFFDFE2E3);
    c.backgroundModal = QColor::fromRgba(0xFFEBEBEB);
    c.backgroundTicket = QColor::fromRgba(0xFFFFFFFF);
    c.backgroundOverlay = QColor::fromRgba(0xFF6D757A);
    // White on the overlay, whereas the dark palette writes overlay text in green.
    c.textOverlay = QColor::fromRgba(0xFFFFFFFF);
    c.textScanner = QColor::fromRgba(0xFFFFFFFF);
    c.dark = false;
    return c;
}
