/*
 * Tests the DNS-SD part of the network label printer search. DnsSdTxt::parse turns raw TXT entries
 * into bounded, lower-cased attributes and a printer model. AvahiDnsSdBrowser fails or stops at
 * its deadline when Avahi is missing or silent. NetworkLabelPrinterDriver merges announced
 * printers with the one at the typed address. The Avahi tests run on a private bus or daemon from
 * PrivateAvahi and are skipped when that cannot start. Identity of the typed printer comes from a
 * LoopbackSnmpAgent filled in by nameAsQl820, so it is listed with that model and node name.
 */
#include "base/exceptions.h"
#include "collecting_log_sink.h"
#include "loopback_label_printer.h"
#include "loopback_snmp_agent.h"
#include "platform/avahi_dns_sd_browser.h"
#include "platform/brother_ql/network_label_printer_driver.h"
#include "platform/brother_ql/printer_snmp_status.h"
#include "platform/dns_sd_txt.h"
#include "private_avahi.h"
#include "wait_task.h"

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QTest>

using namespace std::chrono_literals;

namespace {
// The attributes as "key=value" in key order, joined by '|'.
QString attributesText(const DnsSdTxt &txt)
{
    // A QMap-style iteration from cbegin to cend gives the keys in order, so the expected strings
    // in readsTxtRecords_data are stable. An empty record joins to an empty string, as the "empty
    // record" row expects.
    QStringList parts;
    for (auto it = txt.attributes.cbegin(); it != txt.attributes.cend(); ++it)
        parts.append(it.key() + QLatin1Char('=') + it.value());
    return parts.join(QLatin1Char('|'));
}

QString printerText(const NetLabelPrinter &printer)
{
    return printer.modelName + QLatin1Char(' ') + printer.ipAddress + QLatin1Char(' ') + printer.nodeName;
}

QStringList printerTexts(const QList<NetLabelPrinter> &printers)
{
    QStringList texts;
    for (const NetLabelPrinter &printer : printers)
        texts.append(printerText(printer));
    return texts;
}

// The loopback printer's agent names it as a QL-820NWB.
void nameAsQl820(LoopbackSnmpAgent &agent)
{
    // hrDeviceDescr carries the model text and sysName the node name that the expected lists show
    // for the typed printer.
    agent.values = {{PrinterSnmpStatus::hrDeviceDescrOid, LoopbackSnmpAgent::text("Brother QL-820NWB")},
                    {PrinterSnmpStatus::sysNameOid, LoopbackSnmpAgent::text("BRW0080927AFBCE")}};
}

// Sends the driver's SNMP queries to the agent's port. Every other option keeps its default.
NetworkLabelPrinterOptions optionsFor(const LoopbackSnmpAgent &agent)
{
    NetworkLabelPrinterOptions options;
    options.snmpPort = agent.port();
    return options;
}
} // namespace

// An Avahi server that hands out service browsers and then says nothing: no services, no "all
// for now".
class SilentAvahiServer : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Avahi.Server")
public Q_SLOTS:
    // Counts each browser requested and returns a distinct object path for it, so the test can
    // check that one browser is made per service type. Nothing is ever emitted on those paths, so
    // the client never hears "all for now".
    QDBusObjectPath ServiceBrowserNew(int, int, const QString &, const QString &, uint)
    {
        ++browsers;
        return QDBusObjectPath(QStringLiteral("/Client1/ServiceBrowser%1").arg(browsers));
    }

public:
    // Read by browseEndsAtTheDeadline after browse has returned.
    int browsers = 0;
};

class TestDnsSd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // TXT records as printers write them, and as nobody should: what is read, and the model the
    // search matches against.
    void readsTxtRecords_data()
    {
        QTest::addColumn<QList<QByteArray>>("entries");
        QTest::addColumn<QString>("attributes");
        QTest::addColumn<QString>("model");
        // Keys come out lower-cased (usb_MFG becomes usb_mfg) and sorted. The model is taken from
        // product with its parentheses removed, in preference to ty.
        QTest::newRow("a QL printer's record")
            << QList<QByteArray>{"txtvers=1", "qtotal=1", "pdl=application/octet-stream", "ty=Brother QL-820NWB", "product=(QL-820NWB)",
                                 "usb_MFG=Brother", "usb_MDL=QL-820NWB"}
            << "pdl=application/octet-stream|product=(QL-820NWB)|qtotal=1|txtvers=1|ty=Brother QL-820NWB|usb_mdl=QL-820NWB|usb_mfg=Brother"
            << "QL-820NWB";
        QTest::newRow("only ty") << QList<QByteArray>{"ty=Brother QL-1110NWB"} << "ty=Brother QL-1110NWB" << "Brother QL-1110NWB";
        // ty comes first in the list and usb_MDL still gives the model, so precedence does not
        // depend on entry order.
        QTest::newRow("usb_MDL before ty") << QList<QByteArray>{"ty=Brother QL-710W", "usb_MDL=QL-710W"} << "ty=Brother QL-710W|usb_mdl=QL-710W"
                                           << "QL-710W";
        QTest::newRow("product without parentheses") << QList<QByteArray>{"product=QL-810W"} << "product=QL-810W" << "QL-810W";
        // An empty "()" product does not end the search; the model falls through to ty.
        QTest::newRow("empty product: the next key") << QList<QByteArray>{"product=()", "ty=Brother QL-720NW"} << "product=()|ty=Brother QL-720NW"
                                                     << "Brother QL-720NW";
        // An entry without "=" becomes a lower-cased key with an empty value.
        QTest::newRow("no '=': a flag") << QList<QByteArray>{"Color", "ty=A"} << "color=|ty=A" << "A";
        QTest::newRow("empty key skipped") << QList<QByteArray>{"=QL-820NWB", "", "ty=A"} << "ty=A" << "A";
        // Keys compare without regard to case. Of TY, ty and Ty only the first is kept, with its
        // value.
        QTest::newRow("duplicate keys: the first counts, whatever the case") << QList<QByteArray>{"TY=first", "ty=second", "Ty"} << "ty=first"
                                                                              << "first";
        // Only the first "=" separates key from value.
        QTest::newRow("a value with '=' in it") << QList<QByteArray>{"ty=a=b"} << "ty=a=b" << "a=b";
        // Values are cut to 255 characters rather than rejected, even from 100000 bytes.
        QTest::newRow("huge value cut") << QList<QByteArray>{"ty=" + QByteArray(100000, 'A')} << "ty=" + QString(255, QLatin1Char('A'))
                                        << QString(255, QLatin1Char('A'));
        // A 300-character key drops its entry instead of being cut, and later entries still count.
        QTest::newRow("huge key skipped") << QList<QByteArray>{QByteArray(300, 'k') + "=v", "ty=A"} << "ty=A" << "A";
        // 254 ASCII characters plus a four-byte UTF-8 sequence would pass the 255 limit. The whole
        // character is dropped, leaving 254, and no partial sequence remains.
        QTest::newRow("no half character at the cut")
            << QList<QByteArray>{"ty=" + QByteArray(254, 'a') + "\xf0\x9f\x98\x80"} << "ty=" + QString(254, QLatin1Char('a'))
            << QString(254, QLatin1Char('a'));
        // Invalid UTF-8 becomes U+FFFD instead of dropping the entry.
        QTest::newRow("not UTF-8") << QList<QByteArray>{"ty=Brother \xff QL-820NWB"} << QStringLiteral("ty=Brother \uFFFD QL-820NWB")
                                   << QStringLiteral("Brother \uFFFD QL-820NWB");
        // Newline, escape, tab and the three-byte sequence in "note" are removed from the values,
        // so the model reads as if they were never there.
        QTest::newRow("control characters dropped") << QList<QByteArray>{"ty=QL-8\n20\x1b" "NWB\t", "note=a\xe2\x80\x8b" "b"}
                                                    << QStringLiteral("note=ab|ty=QL-820NWB") << "QL-820NWB";
        // Keys must be printable ASCII. A non-ASCII character or a tab in the key drops that
        // entry.
        QTest::newRow("key outside printable ASCII skipped") << QList<QByteArray>{"t\xc3\xbf=x", "t\ty=x", "ty=A"} << "ty=A" << "A";
        QTest::newRow("empty record") << QList<QByteArray>{} << "" << "";
        QList<QByteArray> many;
        QStringList firstOnes;
        // 1000 distinct keys, of which only the first DnsSdTxt::maxEntries are expected. Numbering
        // from 1000 keeps every key four digits long, so string order equals numeric order and the
        // sorted join matches entry order. With no ty or product the model is empty.
        for (int i = 0; i < 1000; ++i) {
            many.append("k" + QByteArray::number(i + 1000) + "=v");
            if (i < DnsSdTxt::maxEntries)
                firstOnes.append(QStringLiteral("k%1=v").arg(i + 1000));
        }
        QTest::newRow("many entries: the first ones read") << many << firstOnes.join(QLatin1Char('|')) << "";
    }
    void readsTxtRecords()
    {
        QFETCH(QList<QByteArray>, entries);
        QFETCH(QString, attributes);
        QFETCH(QString, model);
        const DnsSdTxt txt = DnsSdTxt::parse(entries);
        QCOMPARE(attributesText(txt), attributes);
        QCOMPARE(txt.printerModel(), model);
    }

    // Without Avahi the search finds what the typed address answers, says once why there is no
    // more, and does not wait for it.
    void withoutAvahi_data()
    {
        // false gives the browser a connection name that was never connected. true starts a bus on
        // which no Avahi service is registered.
        QTest::addColumn<bool>("bus");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no system bus") << false << "no system bus";
        QTest::newRow("a bus without Avahi") << true << "org.freedesktop.DBus.Error.ServiceUnknown";
    }
    void withoutAvahi()
    {
        QFETCH(bool, bus);
        QFETCH(QString, reason);
        PrivateAvahi avahi;
        // Nothing is ever connected under "nowhere", so the browser sees a disconnected
        // connection.
        QString connection = QStringLiteral("nowhere");
        if (bus) {
            const QString failed = avahi.startBus();
            if (!failed.isEmpty())
                QSKIP(qPrintable(failed));
            connection = QStringLiteral("without-avahi");
            QVERIFY(QDBusConnection::connectToBus(avahi.busAddress(), connection).isConnected());
        }
        // Releases the named connection however the test leaves after this point, including failed
        // checks.
        const auto disconnect = qScopeGuard([&] { QDBusConnection::disconnectFromBus(connection); });

        AvahiDnsSdBrowser browser{QDBusConnection(connection)};
        QString failure;
        try {
            // browse must throw a StationException rather than return anything, even an empty
            // list. The 2 s deadline bounds the wait.
            waitTask(browser.browse({QStringLiteral("_pdl-datastream._tcp")}, 2s));
            QFAIL("browsing without Avahi gave an answer");
        } catch (const StationException &e) {
            QVERIFY2(e.message().contains(reason), qPrintable(e.message()));
            // Kept so the driver's log line can be checked to end with the same bounded text.
            failure = exceptionText(e);
        }

        CollectingSink log;
        LoopbackLabelPrinter printer;
        LoopbackSnmpAgent agent;
        nameAsQl820(agent);
        const QString address = printer.address();
        // The driver's own browser uses the same connection, so announcements fail the same way
        // while the typed address still answers over SNMP.
        NetworkLabelPrinterDriver driver([address] { return QStringList{address}; }, optionsFor(agent),
                                         std::make_unique<AvahiDnsSdBrowser>(QDBusConnection(connection)));
        const QList<NetLabelPrinter> found = waitTask(driver.netPrinters({QStringLiteral("QL-820NWB"), QStringLiteral("QL-1110NWB")}));
        // Only the typed printer is listed, and only once, although two models were asked for.
        QCOMPARE(printerTexts(found), QStringList{QStringLiteral("QL-820NWB %1 BRW0080927AFBCE").arg(address)});
        const QStringList why = log.lines.filter(QStringLiteral("no printers from the network's announcements"));
        // Exactly one log line about the missing announcements for the whole search.
        QCOMPARE(why.size(), 1);
        // The reason as every outside text reaches the log: bounded.
        QVERIFY2(why.first().endsWith(failure), qPrintable(why.first()));
    }

    // A daemon that never says it has listed all it knows costs the deadline, no more.
    void browseEndsAtTheDeadline()
    {
        // Only a bus is needed, because the SilentAvahiServer object below takes the daemon's
        // service name.
        PrivateAvahi avahi;
        if (const QString failed = avahi.startBus(); !failed.isEmpty())
            QSKIP(qPrintable(failed));
        // Two connections are used. One owns the Avahi name and serves SilentAvahiServer, and the
        // other is the browser's client, so calls really cross the bus.
        QDBusConnection serverBus = QDBusConnection::connectToBus(avahi.busAddress(), QStringLiteral("silent-avahi"));
        QDBusConnection clientBus = QDBusConnection::connectToBus(avahi.busAddress(), QStringLiteral("silent-avahi-client"));
        const auto disconnect = qScopeGuard([] {
            QDBusConnection::disconnectFromBus(QStringLiteral("silent-avahi"));
            QDBusConnection::disconnectFromBus(QStringLiteral("silent-avahi-client"));
        });
        SilentAvahiServer server;
        QVERIFY(serverBus.registerObject(QStringLiteral("/"), &server, QDBusConnection::ExportAllSlots));
        // Owning org.freedesktop.Avahi routes the browser's ServiceBrowserNew calls to the object
        // at "/".
        QVERIFY(serverBus.registerService(QStringLiteral("org.freedesktop.Avahi")));

        CollectingSink log;
        AvahiDnsSdBrowser browser(clientBus);
        // Two types with a 300 ms deadline. browse must return at all, with nothing found, after
        // making one browser per type.
        const QList<DnsSdService> found = waitTask(browser.browse({QStringLiteral("_pdl-datastream._tcp"), QStringLiteral("_printer._tcp")}, 300ms));
        QVERIFY(found.isEmpty());
        QCOMPARE(server.browsers, 2);
        // One log line for the whole browse, not one per type.
        QCOMPARE(log.lines.filter(QStringLiteral("had not listed all services within 300 ms")).size(), 1);
    }

    // Printers that announce themselves through a real Avahi daemon join the one at the typed
    // address: each printer once however often it announces itself, only the models asked for,
    // the raw port as announced.
    void findsAnnouncedPrinters()
    {
        PrivateAvahi avahi;
        // Needs a real daemon that publishes over mDNS; skipped where one cannot be started.
        if (const QString failed = avahi.startDaemon(); !failed.isEmpty())
            QSKIP(qPrintable(failed));
        LoopbackLabelPrinter printer;
        LoopbackSnmpAgent agent;
        nameAsQl820(agent);
        const QString pdl = QStringLiteral("_pdl-datastream._tcp");
        const QString lpd = QStringLiteral("_printer._tcp");
        struct Announcement
        {
            QString name, type;
            quint16 port;
            QStringList txt;
            QString host, address;
        };
        // Seven publications across five hosts. brw-a and brw-b each announce over both types and
        // must appear once. brw-c has only _printer._tcp on 515 and must appear at the default raw
        // port with no suffix. The HL model was not asked for. brw-e announces 9101, so its
        // address keeps ":9101". brw-a uses the typed printer's port, so it merges with the
        // printer found at the typed address.
        const QList<Announcement> announcements{
            // The printer at the typed address, over both types.
            {"Brother QL-820NWB", pdl, printer.port(), {"ty=Brother QL-820NWB", "product=(QL-820NWB)"}, "brw-a.local", "127.0.0.1"},
            {"Brother QL-820NWB", lpd, 515, {"ty=Brother QL-820NWB", "product=(QL-820NWB)"}, "brw-a.local", "127.0.0.1"},
            {"Brother QL-1110NWB", pdl, 9100, {"txtvers=1", "product=(QL-1110NWB)", "usb_MDL=QL-1110NWB"}, "brw-b.local", "127.0.0.2"},
            {"Brother QL-1110NWB", lpd, 515, {"txtvers=1", "product=(QL-1110NWB)"}, "brw-b.local", "127.0.0.2"},
            // Raw printing not announced: the usual raw port.
            {"Etikett Einlass", lpd, 515, {"ty=Brother QL-710W"}, "brw-c.local", "127.0.0.3"},
            {"Brother HL-L2350DW series", pdl, 9100, {"ty=Brother HL-L2350DW series", "product=(Brother HL-L2350DW series)"}, "brw-d.local",
             "127.0.0.4"},
            {"QL at 9101", pdl, 9101, {"usb_MDL=QL-820NWB"}, "brw-e.local", "127.0.0.5"},
        };
        for (const Announcement &a : announcements)
            avahi.publish(a.name, a.type, a.port, a.txt, a.host, a.address);
        // Waits until the daemon reports every publication registered. A non-empty text gives the
        // reason it did not.
        const QString failed = avahi.waitUntilPublished();
        QVERIFY2(failed.isEmpty(), qPrintable(failed));

        QDBusConnection bus = QDBusConnection::connectToBus(avahi.busAddress(), QStringLiteral("avahi-test"));
        const auto disconnect = qScopeGuard([] { QDBusConnection::disconnectFromBus(QStringLiteral("avahi-test")); });
        const QString address = printer.address();
        NetworkLabelPrinterDriver driver([address] { return QStringList{address}; }, optionsFor(agent), std::make_unique<AvahiDnsSdBrowser>(bus));
        // Every network model the driver knows. This includes QL-710W, which brw-c needs in order
        // to appear.
        const QStringList asked = driver.networkModelNames();
        // Up to five searches, stopping once four printers are found. If fewer are found after
        // five attempts, the comparison below fails.
        QList<NetLabelPrinter> found;
        // mDNS answers may take a moment after publishing; the search is repeated until all came.
        for (int attempt = 0; attempt < 5 && found.size() < 4; ++attempt)
            found = waitTask(driver.netPrinters(asked));

        // The typed printer must come first. The rest are compared after sorting, since the order
        // of announcements is not fixed.
        QStringList texts = printerTexts(found);
        QCOMPARE(texts.value(0), QStringLiteral("QL-820NWB %1 BRW0080927AFBCE").arg(address));
        texts.sort();
        // Announced hosts appear without ".local". Only brw-e keeps a port, because 9101 is not
        // the default raw port.
        QCOMPARE(texts, (QStringList{QStringLiteral("QL-1110NWB 127.0.0.2 brw-b"), QStringLiteral("QL-710W 127.0.0.3 brw-c"),
                                     QStringLiteral("QL-820NWB %1 BRW0080927AFBCE").arg(address), QStringLiteral("QL-820NWB 127.0.0.5:9101 brw-e")}));
    }
};

QTEST_MAIN(TestDnsSd)
#include "tst_dns_sd.moc"
