#pragma once

#include "entities/settings/check_in_settings_enums.h"

#include <QString>
#include <QStringList>
#include <cstddef>
#include <tuple>
#include <type_traits>
#include <utility>

// The six check-in choices as one record. Readers always get a complete record; a writer that
// changes one field copies the other five from a freshly read record.
//
// The record is declared here once: each choice is a field with its default and a row of
// scannerSettingsChoices below with its stored key; its enumeration, stored texts and
// translation keys are in check_in_settings_enums.h. Reading, writing, logging and the settings
// screen go through the table, so a new choice is a field, a row and an enumeration, plus a row
// on the settings screen if it is shown there.
struct ScannerSettings
{
    CheckinMode checkinMode = CheckinMode::checkIn;
    EscortCheckinMode escortCheckinMode = EscortCheckinMode::explicitGuest;
    CameraCheckinMode cameraCheckinMode = CameraCheckinMode::back;
    CheckinPrintMode checkinPrintMode = CheckinPrintMode::manual;
    PrintMode printMode = PrintMode::normal;
    NotificationMode notificationMode = NotificationMode::enabled;

    // The record used whenever the stored settings are incomplete.
    static const ScannerSettings &defaults()
    {
        static const ScannerSettings record;
        return record;
    }

    bool operator==(const ScannerSettings &) const = default;

    // The stored keys, in the table's order.
    static QStringList storedKeys();
    // The key of one field ("scanner_checkin_mode" for &ScannerSettings::checkinMode).
    template<typename E>
    static QString keyOf(E ScannerSettings::*field);
    // The stored texts in the table's order ("CheckinMode.checkIn", ...).
    QStringList storedTexts() const;
    // The record of the stored texts in the table's order, each read by the part after its first
    // point. Throws StationException "No enum value with that name: ..." for a text that names no
    // value of its enumeration.
    static ScannerSettings fromStoredTexts(const QStringList &texts);
    // Whether `text` names a value of the field stored under `key`.
    static bool readsAs(const QString &key, const QString &text);

    // "ScannerSettings(CheckinMode.checkIn, EscortCheckinMode.explicitGuest, ...)" for log lines.
    QString toString() const { return QStringLiteral("ScannerSettings(%1)").arg(storedTexts().join(QStringLiteral(", "))); }
};

// One row of the table: a field of the record and the key it is stored under.
template<typename E>
struct ScannerSettingsChoice
{
    using Enum = E;
    E ScannerSettings::*field;
    const char *key;
};

// The table, in the order the keys are written and their texts logged. The keys are what
// installed stations hold: never rename them.
inline constexpr std::tuple scannerSettingsChoices{
    ScannerSettingsChoice<CheckinMode>{&ScannerSettings::checkinMode, "scanner_checkin_mode"},
    ScannerSettingsChoice<EscortCheckinMode>{&ScannerSettings::escortCheckinMode, "scanner_escort_checkin_mode"},
    ScannerSettingsChoice<CameraCheckinMode>{&ScannerSettings::cameraCheckinMode, "scanner_camera_checkin_mode"},
    ScannerSettingsChoice<CheckinPrintMode>{&ScannerSettings::checkinPrintMode, "scanner_checkin_print_mode"},
    ScannerSettingsChoice<PrintMode>{&ScannerSettings::printMode, "scanner_print_compatibility_mode"},
    ScannerSettingsChoice<NotificationMode>{&ScannerSettings::notificationMode, "scanner_notification_mode"},
};

inline constexpr std::size_t scannerSettingsChoiceCount = std::tuple_size_v<decltype(scannerSettingsChoices)>;
// Every field has its row: the fields are enumerations of the size of an int.
static_assert(sizeof(ScannerSettings) == scannerSettingsChoiceCount * sizeof(int), "a field of ScannerSettings without a row");

// Calls f(row, position) for every row of the table, in order.
template<typename F>
void forEachScannerSettingsChoice(F &&f)
{
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        (f(std::get<I>(scannerSettingsChoices), I), ...);
    }(std::make_index_sequence<scannerSettingsChoiceCount>());
}

template<typename E>
QString ScannerSettings::keyOf(E ScannerSettings::*field)
{
    QString key;
    forEachScannerSettingsChoice([&](const auto &row, std::size_t) {
        if constexpr (std::is_same_v<typename std::decay_t<decltype(row)>::Enum, E>)
            if (row.field == field)
                key = QString::fromLatin1(row.key);
    });
    return key;
}
