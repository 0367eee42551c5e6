#pragma once

#include <QString>

// The error codes this driver answers a page with (LabelPrintStatus::errorCode); the station
// shows them only in its log.
struct QlError
{
    static inline const QString coverOpen = QStringLiteral("ERROR_COVER_OPEN");
    static inline const QString paperEmpty = QStringLiteral("ERROR_PAPER_EMPTY");
    static inline const QString paperJam = QStringLiteral("ERROR_PAPER_JAM");
    static inline const QString offline = QStringLiteral("ERROR_OFFLINE");
    static inline const QString systemError = QStringLiteral("ERROR_SYSTEM_ERROR");
    // The loaded roll is not the label the settings name.
    static inline const QString wrongLabel = QStringLiteral("ERROR_WRONG_LABEL");
    // The settings name a label the model does not take, or a model this driver does not drive.
    static inline const QString unsupportedMedia = QStringLiteral("ERROR_UNSUPPORTED_MEDIA");
    static inline const QString noAddress = QStringLiteral("ERROR_NO_ADDRESS");
    static inline const QString fileNotSupported = QStringLiteral("ERROR_FILE_NOT_SUPPORTED");
    // Refused, timed out, or the connection broke before the printer took the whole page.
    static inline const QString communication = QStringLiteral("ERROR_COMMUNICATION_ERROR");
};
