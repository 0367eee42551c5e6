#pragma once

#include "platform/brother_ql/snmp.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

// What a networked printer says about itself over SNMP (Host Resources and Printer MIB), and
// what that means for printing a label now.
struct PrinterSnmpStatus
{
    static inline const QString sysDescrOid = QStringLiteral("1.3.6.1.2.1.1.1.0");
    static inline const QString sysNameOid = QStringLiteral("1.3.6.1.2.1.1.5.0");
    static inline const QString sysLocationOid = QStringLiteral("1.3.6.1.2.1.1.6.0");
    static inline const QString hrDeviceDescrOid = QStringLiteral("1.3.6.1.2.1.25.3.2.1.3.1");
    static inline const QString hrDeviceStatusOid = QStringLiteral("1.3.6.1.2.1.25.3.2.1.5.1");
    static inline const QString hrPrinterStatusOid = QStringLiteral("1.3.6.1.2.1.25.3.5.1.1.1");
    static inline const QString hrPrinterDetectedErrorStateOid = QStringLiteral("1.3.6.1.2.1.25.3.5.1.2.1");
    static inline const QString prtInputMediaNameOid = QStringLiteral("1.3.6.1.2.1.43.8.2.1.12.1.1");

    // Asked before every page.
    static QStringList statusOids();
    // Asked when looking for printers.
    static QStringList identityOids();

    std::optional<int> deviceStatus;  // hrDeviceStatus: 2 running, 3 warning, 5 down, ...
    std::optional<int> printerStatus; // hrPrinterStatus: 3 idle, 4 printing, 5 warmup, ...
    QByteArray detectedErrorState;    // hrPrinterDetectedErrorState bits, first bit the high bit
    QString description;              // sysDescr
    QString deviceDescription;        // hrDeviceDescr
    QString name;                     // sysName
    QString location;                 // sysLocation
    QString mediaName;                // prtInputMediaName of the first input

    static PrinterSnmpStatus fromValues(const QHash<QString, Snmp::Value> &values);

    // The named error that stops a print, or LabelPrintStatus::noError.
    QString errorCode() const;
    // One line for the log.
    QString summary() const;

    // True when the loaded media's name names a width in millimetres, and it is not `widthMm`.
    // A name without a width in millimetres says nothing either way.
    static bool mediaContradicts(const QString &mediaName, int widthMm);
};
