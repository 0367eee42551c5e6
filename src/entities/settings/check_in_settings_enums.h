#pragma once

#include "base/exceptions.h"

#include <QList>
#include <QString>
#include <array>
#include <cstddef>

// The six check-in choices. Each value is stored as "<EnumName>.<valueName>" and read back by
// the part after the first point, so the value names below are part of the stored format: do
// not rename or reorder them (the order is also the order of the settings screen's lists).

enum class CheckinMode { checkIn, checkOut, checkInAndOut, autoCheckOut, showDetails, showDetailsInWeb };
enum class EscortCheckinMode { explicitGuest, manualSelection, all, mainGuestOnly };
enum class CameraCheckinMode { back, front, off, hidden };
enum class CheckinPrintMode { manual, autoPrintLabel };
enum class PrintMode { normal, silent, share, brother };
enum class NotificationMode { enabled, disabled };

// Names and translation keys per enumeration, in declaration order.
template<typename E>
struct EnumTraits;

template<>
struct EnumTraits<CheckinMode>
{
    static constexpr const char *typeName = "CheckinMode";
    static constexpr std::array<const char *, 6> names{"checkIn", "checkOut", "checkInAndOut", "autoCheckOut", "showDetails", "showDetailsInWeb"};
    static constexpr std::array<const char *, 6> titles{
        "SETTINGS.CHECKIN_MODE_TITLE.CHECK_IN",        "SETTINGS.CHECKIN_MODE_TITLE.CHECK_OUT",
        "SETTINGS.CHECKIN_MODE_TITLE.CHECK_IN_AND_OUT", "SETTINGS.CHECKIN_MODE_TITLE.AUTO_CHECK_OUT",
        "SETTINGS.CHECKIN_MODE_TITLE.SHOW_DETAILS",    "SETTINGS.CHECKIN_MODE_TITLE.SHOW_WEB_DETAILS"};
    static constexpr std::array<const char *, 6> shortNames{
        "CHECKIN_MODE.CHECK_IN",       "CHECKIN_MODE.CHECK_OUT",       "CHECKIN_MODE.CHECK_IN_OR_OUT",
        "CHECKIN_MODE.AUTO_CHECK_OUT", "CHECKIN_MODE.TICKET_DETAILS", "CHECKIN_MODE.WEB_DETAILS"};
};

template<>
struct EnumTraits<EscortCheckinMode>
{
    static constexpr const char *typeName = "EscortCheckinMode";
    static constexpr std::array<const char *, 4> names{"explicitGuest", "manualSelection", "all", "mainGuestOnly"};
    static constexpr std::array<const char *, 4> titles{
        "SETTINGS.ESCORT_MODE_TITLE.EXPLICIT", "SETTINGS.ESCORT_MODE_TITLE.MANUAL",
        "SETTINGS.ESCORT_MODE_TITLE.ALL", "SETTINGS.ESCORT_MODE_TITLE.MAIN_ONLY"};
    static constexpr std::array<const char *, 4> shortNames{
        "ESCORT_MODE.EXPLICIT", "ESCORT_MODE.MANUAL", "ESCORT_MODE.ALL", "ESCORT_MODE.MAIN_ONLY"};
};

template<>
struct EnumTraits<CameraCheckinMode>
{
    static constexpr const char *typeName = "CameraCheckinMode";
    static constexpr std::array<const char *, 4> names{"back", "front", "off", "hidden"};
    static constexpr std::array<const char *, 4> titles{
        "SETTINGS.CAMERA_MODE.BACK", "SETTINGS.CAMERA_MODE.FRONT", "SETTINGS.CAMERA_MODE.NO_CAMERA",
        "SETTINGS.CAMERA_MODE.HIDDEN"};
};

template<>
struct EnumTraits<CheckinPrintMode>
{
    static constexpr const char *typeName = "CheckinPrintMode";
    static constexpr std::array<const char *, 2> names{"manual", "autoPrintLabel"};
    static constexpr std::array<const char *, 2> titles{
        "SETTINGS.CHECKIN_PRINT_MODE_TITLE.MANUAL", "SETTINGS.CHECKIN_PRINT_MODE_TITLE.AUTO"};
};

template<>
struct EnumTraits<PrintMode>
{
    static constexpr const char *typeName = "PrintMode";
    static constexpr std::array<const char *, 4> names{"normal", "silent", "share", "brother"};
    static constexpr std::array<const char *, 4> titles{
        "SETTINGS.PRINT_MODE_TITLE.NORMAL", "SETTINGS.PRINT_MODE_TITLE.SILENT",
        "SETTINGS.PRINT_MODE_TITLE.SHARE", "SETTINGS.PRINT_MODE_TITLE.BROTHER"};
};

template<>
struct EnumTraits<NotificationMode>
{
    static constexpr const char *typeName = "NotificationMode";
    static constexpr std::array<const char *, 2> names{"enabled", "disabled"};
    static constexpr std::array<const char *, 2> titles{
        "SETTINGS.NOTIFICATION_MODE_TITLE.ENABLED", "SETTINGS.NOTIFICATION_MODE_TITLE.DISABLED"};
};

// Every value in declaration order.
template<typename E>
QList<E> enumValues()
{
    QList<E> values;
    for (std::size_t i = 0; i < EnumTraits<E>::names.size(); ++i)
        values.append(static_cast<E>(i));
    return values;
}

// The value's own name ("checkIn").
template<typename E>
QString enumName(E value)
{
    return QString::fromLatin1(EnumTraits<E>::names.at(static_cast<std::size_t>(value)));
}

// The stored form ("CheckinMode.checkIn").
template<typename E>
QString enumStoredText(E value)
{
    return QString::fromLatin1(EnumTraits<E>::typeName) + QLatin1Char('.') + enumName(value);
}

// The settings screen's translation key of the value.
template<typename E>
QString enumTitleKey(E value)
{
    return QString::fromLatin1(EnumTraits<E>::titles.at(static_cast<std::size_t>(value)));
}

// The scanning overlay's short translation key (check-in and escort modes only).
template<typename E>
QString enumShortNameKey(E value)
{
    return QString::fromLatin1(EnumTraits<E>::shortNames.at(static_cast<std::size_t>(value)));
}

// The value whose name equals the text exactly (case-sensitive). Throws StationException
// "No enum value with that name: \"<text>\"" otherwise; no default is substituted, so a damaged
// setting shows up instead of silently changing what the door does.
template<typename E>
E enumByName(const QString &name)
{
    const auto &names = EnumTraits<E>::names;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (name == QLatin1String(names[i]))
            return static_cast<E>(i);
    throw StationException(QStringLiteral("No enum value with that name: \"%1\"").arg(name));
}

// Reads a stored text by the part after the first point (the whole text when it has none).
template<typename E>
E enumFromStoredText(const QString &stored)
{
    const qsizetype point = stored.indexOf(QLatin1Char('.'));
    return enumByName<E>(point < 0 ? stored : stored.mid(point + 1));
}

// What the desktop offers for the document output route.
struct PrintModeExtension
{
    static QString title(PrintMode mode) { return enumTitleKey(mode); }
    // Normal and silent always; the label printer once one is set up on the network. A stored
    // share value (or a brother one without a usable printer) is still read and used.
    static QList<PrintMode> getSupportedPrintModes(bool labelPrinterReady = false)
    {
        if (labelPrinterReady)
            return {PrintMode::normal, PrintMode::silent, PrintMode::brother};
        return {PrintMode::normal, PrintMode::silent};
    }
};
