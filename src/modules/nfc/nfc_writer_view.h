#pragma once

#include "config/style_config.h"
#include "entities/quorvel/guest/guest_info.h"

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <QString>
#include <optional>

// What the card writer's success panel shows: the guest's e-mail address and the colour of the
// write button, which tells whether a card session is open for this guest.
struct NfcWriterView
{
    Q_GADGET
    QML_VALUE_TYPE(nfcWriterView)
    Q_PROPERTY(QString mailText MEMBER mailText CONSTANT)
    Q_PROPERTY(QColor writeColor MEMBER writeColor CONSTANT)
public:
    // The text shown for a guest without an e-mail address.
    static inline const QString noMail = QStringLiteral("Keine Mail");

    static NfcWriterView build(const std::optional<GuestInfo> &guest, bool writing, const StyleConfig &palette);

    // The address as the server sent it, or noMail.
    QString mailText;
    // accentColor while a session is open, else secondaryColor.
    QColor writeColor;

    bool operator==(const NfcWriterView &) const = default;
};
Q_DECLARE_METATYPE(NfcWriterView)
