/*
 * Turns the label printer enums and discovered printers into text for settings and log lines. It
 * also derives the model names that a network search asks for from the driver's model and label
 * lists.
 */
#include "label_printer_driver.h"

QString labelPortName(LabelPort value)
{
    // The names are listed in enumerator order, so an enumerator's underlying value indexes its
    // own name.
    static const char *names[] = {"USB", "BLUETOOTH", "NET", "BLE", "FILE"};
    return QString::fromLatin1(names[static_cast<int>(value)]);
}

QString labelPrintModeName(LabelPrintMode value)
{
    static const char *names[] = {"ORIGINAL", "FIT_TO_PAGE", "SCALE", "FIT_TO_PAPER"};
    return QString::fromLatin1(names[static_cast<int>(value)]);
}

QString labelAlignName(LabelAlign value)
{
    static const char *names[] = {"LEFT", "CENTER", "RIGHT"};
    return QString::fromLatin1(names[static_cast<int>(value)]);
}

QString labelOrientationName(LabelOrientation value)
{
    static const char *names[] = {"PORTRAIT", "LANDSCAPE"};
    return QString::fromLatin1(names[static_cast<int>(value)]);
}

QString toString(const NetLabelPrinter &p)
{
    return QStringLiteral("NetPrinter(model: %1, serNo: %2, ip: %3, mac: %4, node: %5, location: %6)")
        .arg(p.modelName, p.serialNumber, p.ipAddress, p.macAddress, p.nodeName, p.location);
}

QString toString(const BluetoothLabelPrinter &p)
{
    return QStringLiteral("BluetoothPrinter(model: %1, mac: %2)").arg(p.modelName, p.macAddress);
}

QStringList LabelPrinterDriver::networkModelNames() const
{
    QStringList names;
    for (const LabelPrinterModel &model : models()) {
        // A model is offered only when it has a network interface and the driver lists at least
        // one label for it; its name is given in hyphen form.
        if (model.network && !labels(model).isEmpty())
            names.append(model.displayName());
    }
    return names;
}
