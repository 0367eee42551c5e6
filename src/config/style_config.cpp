#include "style_config.h"

StyleExtras StyleExtrasStandard()
{
    StyleExtras e;
    e.noticeError = StyleColors::red;
    e.noticeSuccess = StyleColors::green;
    e.noticeNeutral = QColor::fromRgba(0xFFBDBDBD);
    e.noticeText = QColor(Qt::white);
    e.helpText = QColor::fromRgba(0xFF6D757A);
    // Material orange, not the palette's amber.
    e.checkOutAllFill = QColor::fromRgba(0xFFFF9800);
    e.crownOnOverlay = QColor::fromRgba(0xFFFFEB3B);
    e.crownOnList = QColor::fromRgba(0xFFFFEB3B);
    // The keypad sheets are dark grey in every appearance, so the white keys always read.
    e.keypadSheet = QColor::fromRgba(0xFF323232);
    e.keypadText = QColor(Qt::white);
    e.keypadAccepted = StyleColors::green;
    e.keypadRejected = StyleColors::red;
    return e;
}
