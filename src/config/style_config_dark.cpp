/*
 * Builds the dark palette, fresh on each call: light grey texts on near-black surfaces, with the
 * shared green, amber and red carrying meaning, green also serving as accent and as overlay text.
 */
#include "style_config_dark.h"

StyleConfig StyleConfigDark()
{
    StyleConfig c;
    c.textPrimary = QColor::fromRgba(0xFFE1E1E1);
    c.secondaryColor = QColor::fromRgba(0xFFA3A3A3);
    // The one translucent colour: D0D1D1 at 30 % opacity.
    c.textLight = QColor(0xD0, 0xD1, 0xD1, qRound(0.3 * 255));
    c.successColor = StyleColors::green;
    c.warningColor = StyleColors::amber;
    c.accentColor = StyleColors::green;
    c.errorColor = StyleColors::red;
    c.dividerColor = QColor::fromRgba(0xFF3A3D40);
    c.background = QColor::fromRgba(0xFF1D1D1F);
    c.backgroundCheckInButton = QColor::fromRgba(0xFF565858);
    c.backgroundListItem = QColor::fromRgba(0xFF3A3D40);
    c.backgroundModal = QColor::fromRgba(0xFF3A3D40);
    // Ticket backgrounds stay light grey here, unlike every other dark surface.
    c.backgroundTicket = QColor::fromRgba(0xFFDFE2E3);
    c.backgroundOverlay = QColor::fromRgba(0xFF3A3D40);
    c.textOverlay = StyleColors::green;
    c.textScanner = QColor::fromRgba(0xFFEBEBEB);
    c.dark = true;
    return c;
}
