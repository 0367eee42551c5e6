#pragma once

// What the benchmarks that drive the real check-in page share: waiting with the event loop
// running, and a label printer on the loopback network set up as the station's printer.
#include "di/configured_label_printer_addresses.h"
#include "di/locator.h"
#include "loopback_label_printer.h"
#include "loopback_snmp_agent.h"
#include "platform/brother_ql/network_label_printer_driver.h"
#include "states/brother_model.h"

#include <QEventLoop>
#include <QTimer>
#include <functional>
#include <memory>

// Lets the event loop run until `done` holds or `ms` have passed; the loop sleeps between
// events, so the station gets the cores.
inline bool waitUntil(const std::function<bool()> &done, int ms)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    poll.start();
    loop.exec();
    return done();
}

// Makes `printer` (its SNMP agent `agent`, ready with 62 mm media) the station's label printer:
// a QL-820NWB on the network with 62 x 29 mm die-cut labels. Call after the registry is set up.
inline void useLoopbackLabelPrinter(const LoopbackLabelPrinter &printer, LoopbackSnmpAgent &agent)
{
    agent.values = LoopbackSnmpAgent::printerState(QByteArray::fromHex("0000"), "62mm");
    NetworkLabelPrinterOptions options;
    options.snmpPort = agent.port();
    Locator::instance().replaceWith<LabelPrinterDriver>(std::make_unique<NetworkLabelPrinterDriver>(configuredLabelPrinterAddresses, options));
    BrotherSettings settings;
    for (const LabelPrinterModel &model : NetworkLabelPrinterDriver({}).models())
        if (model.name == QStringLiteral("QL_820NWB"))
            settings.model = model;
    settings.connectionTyp = LabelPort::NET;
    settings.printerAddress = printer.address();
    settings.paperFormatId = QStringLiteral("15"); // 62 x 29 mm
    getIt<BrotherModel>().setSettings(settings);
}
