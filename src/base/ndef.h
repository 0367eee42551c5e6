#pragma once

#include <QByteArray>
#include <QString>

// NFC Data Exchange Format: the one record shape the client card needs.

// An NDEF message of exactly one NFC Forum Text record (well-known type "T"): the language code
// and the text in UTF-8, flagged first and last of its message, as a short record while the
// payload stays below 256 bytes. The language is an ASCII code such as "en" (at most 63 bytes:
// its length shares the status byte with the encoding flag); anything longer is a program error
// (std::invalid_argument).
QByteArray ndefTextMessage(const QString &text, const QByteArray &language = QByteArrayLiteral("en"));
