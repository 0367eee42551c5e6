#pragma once

#include <QString>

// What a hand-held scanner may type around a code, and how long a code may be. One rule for
// every text a scanning screen submits, typed into its field or routed there.
namespace ScannerText {

// The longest code a scanning screen accepts; a longer one is refused with a notice.
inline constexpr qsizetype maxLength = 2000;
// Room for what clean() removes (an identifier, suffix characters) beyond maxLength: the scanner
// field and the key router keep at most this much.
inline constexpr qsizetype maxRawLength = maxLength + 16;

// The rule, in this order:
// 1. every ASCII control character is removed wherever it stands (U+0000 to U+001F and U+007F:
//    the GS between GS1 fields, RS, EOT, CR, LF, TAB, ...);
// 2. then one leading AIM symbology identifier is removed: "]" followed by one ASCII letter and
//    one digit ("]Q1" QR, "]C0" Code 128, "]d2" GS1 DataMatrix, ...).
// Nothing else changes: no trimming of blanks, no change of letter case, no other characters.
// A code of the station's own (ticket addresses, visitor codes, "T:" value cards) never starts
// with "]" and holds no control characters, so it passes unchanged.
QString clean(const QString &raw);

} // namespace ScannerText
