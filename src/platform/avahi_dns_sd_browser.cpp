#include "avahi_dns_sd_browser.h"

#include "base/exceptions.h"
#include "platform/brother_ql/signal_latch.h"

#include <QDBusArgument>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDeadlineTimer>
#include <QHash>
#include <QSet>
#include <algorithm>

namespace {
const QString service = QStringLiteral("org.freedesktop.Avahi");
const QString serverInterface = QStringLiteral("org.freedesktop.Avahi.Server");
const QString browserInterface = QStringLiteral("org.freedesktop.Avahi.ServiceBrowser");
// AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC: every interface, IPv4 and IPv6.
constexpr int anyInterface = -1;
constexpr int anyProtocol = -1;
// No more than this many services are resolved in one search.
constexpr qsizetype maxServices = 64;

int remainingMs(const QDeadlineTimer &deadline)
{
    return int(std::max<qint64>(1, deadline.remainingTime()));
}

// One service a browser reported, as ResolveService takes it.
struct Item
{
    int interface = 0;
    int protocol = 0;
    QString name;
    QString type;
    QString domain;
    bool operator==(const Item &) const = default;
};

// What the browsers report. Signals are taken from every browser object on the bus, because
// Avahi may send the first ones before ServiceBrowserNew's answer names the object; the ones of
// other objects are left out at the end.
class BrowseSignals : public QObject
{
    Q_OBJECT
public:
    explicit BrowseSignals(SignalLatch &latch)
        : _latch(latch)
    {
    }

    QHash<QString, QList<Item>> items;
    QSet<QString> done;
    QHash<QString, QString> failures;

public Q_SLOTS:
    void itemNew(const QDBusMessage &message)
    {
        const auto item = itemOf(message);
        if (item && !items.value(message.path()).contains(*item) && items.value(message.path()).size() < maxServices)
            items[message.path()].append(*item);
    }
    void itemRemove(const QDBusMessage &message)
    {
        const auto item = itemOf(message);
        if (item && items.contains(message.path()))
            items[message.path()].removeAll(*item);
    }
    void allForNow(const QDBusMessage &message)
    {
        done.insert(message.path());
        _latch.fire();
    }
    void failure(const QDBusMessage &message)
    {
        const QList<QVariant> args = message.arguments();
        failures.insert(message.path(), args.isEmpty() ? QString() : args.first().toString().left(200));
        done.insert(message.path());
        _latch.fire();
    }

private:
    static std::optional<Item> itemOf(const QDBusMessage &message)
    {
        // (i interface, i protocol, s name, s type, s domain, u flags)
        const QList<QVariant> args = message.arguments();
        if (args.size() < 5)
            return std::nullopt;
        return Item{args.at(0).toInt(), args.at(1).toInt(), args.at(2).toString(), args.at(3).toString(), args.at(4).toString()};
    }

    SignalLatch &_latch;
};

// A name from the network as it may reach a log line or the screen.
QString bounded(const QVariant &value, qsizetype length)
{
    QString text = value.toString().left(length);
    text.removeIf([](QChar c) { return c.category() == QChar::Other_Control; });
    return text;
}

QString errorText(const QDBusMessage &reply)
{
    return reply.errorName() + QStringLiteral(": ") + reply.errorMessage().left(200);
}

// Waits, the event loop running, until the call is answered; its own timeout bounds the wait.
QCoro::Task<QDBusMessage> answerOf(QDBusPendingCall pending, SignalLatch &latch)
{
    QDBusPendingCallWatcher watcher(pending);
    QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &latch, &SignalLatch::fire);
    while (!watcher.isFinished())
        co_await latch.wait(std::chrono::minutes(1));
    co_return watcher.reply();
}
} // namespace

AvahiDnsSdBrowser::AvahiDnsSdBrowser(QDBusConnection bus)
    : _bus(std::move(bus))
    , _log(QStringLiteral("AvahiDnsSdBrowser"))
{
}

QCoro::Task<QList<DnsSdService>> AvahiDnsSdBrowser::browse(QStringList types, std::chrono::milliseconds deadline)
{
    QDBusConnection bus = _bus;
    if (!bus.isConnected())
        throw StationException(QStringLiteral("no system bus (%1)").arg(bus.lastError().message().left(200)));
    const QDeadlineTimer until(deadline);
    SignalLatch latch;
    BrowseSignals reported(latch);
    for (const auto &[name, slot] : {std::pair{"ItemNew", SLOT(itemNew(QDBusMessage))}, std::pair{"ItemRemove", SLOT(itemRemove(QDBusMessage))},
                                     std::pair{"AllForNow", SLOT(allForNow(QDBusMessage))}, std::pair{"Failure", SLOT(failure(QDBusMessage))}})
        bus.connect(service, QString(), browserInterface, QLatin1String(name), &reported, slot);

    QStringList browsers;
    QString failure;
    for (const QString &type : std::as_const(types)) {
        QDBusMessage call = QDBusMessage::createMethodCall(service, QStringLiteral("/"), serverInterface, QStringLiteral("ServiceBrowserNew"));
        call << anyInterface << anyProtocol << type << QString() << 0u;
        QDBusPendingCall pending = bus.asyncCall(call, remainingMs(until));
        const QDBusMessage reply = co_await answerOf(pending, latch);
        if (reply.type() == QDBusMessage::ErrorMessage || reply.arguments().isEmpty()) {
            failure = errorText(reply);
            break;
        }
        browsers.append(qvariant_cast<QDBusObjectPath>(reply.arguments().first()).path());
    }
    // Whatever was asked so far is told to stop, however the search ends.
    const auto freeBrowsers = [&] {
        for (const QString &path : std::as_const(browsers))
            bus.asyncCall(QDBusMessage::createMethodCall(service, path, browserInterface, QStringLiteral("Free")));
    };
    if (!failure.isEmpty()) {
        freeBrowsers();
        throw StationException(QStringLiteral("no service browser from Avahi (%1)").arg(failure));
    }

    auto allDone = [&] { return std::all_of(browsers.begin(), browsers.end(), [&](const QString &path) { return reported.done.contains(path); }); };
    while (!allDone() && !until.hasExpired())
        co_await latch.wait(std::chrono::milliseconds(remainingMs(until)));
    freeBrowsers();
    for (const QString &path : std::as_const(browsers)) {
        if (reported.failures.contains(path))
            _log.error(QStringLiteral("browse(): a service browser failed: ") + reported.failures.value(path));
    }
    if (!allDone())
        _log.info(QStringLiteral("browse(): Avahi had not listed all services within %1 ms; going on with those it had").arg(deadline.count()));

    QList<Item> items;
    for (const QString &path : std::as_const(browsers)) {
        for (const Item &item : reported.items.value(path))
            if (!items.contains(item) && items.size() < maxServices)
                items.append(item);
    }
    // Resolved all at once; a host that does not answer costs what is left of the deadline, but
    // never less than a quarter of it.
    const QDeadlineTimer resolveUntil(std::max<qint64>(until.remainingTime(), deadline.count() / 4));
    QList<QDBusPendingCall> resolving;
    for (const Item &item : std::as_const(items)) {
        QDBusMessage call = QDBusMessage::createMethodCall(service, QStringLiteral("/"), serverInterface, QStringLiteral("ResolveService"));
        call << item.interface << item.protocol << item.name << item.type << item.domain << anyProtocol << 0u;
        resolving.append(bus.asyncCall(call, remainingMs(resolveUntil)));
    }
    QList<DnsSdService> found;
    int unresolved = 0;
    QString lastError;
    for (const QDBusPendingCall &pending : std::as_const(resolving)) {
        const QDBusMessage reply = co_await answerOf(pending, latch);
        // (i interface, i protocol, s name, s type, s domain, s host, i aprotocol, s address, q port, aay txt, u flags)
        const QList<QVariant> args = reply.arguments();
        if (reply.type() == QDBusMessage::ErrorMessage || args.size() < 10) {
            ++unresolved;
            lastError = errorText(reply);
            continue;
        }
        found.append(DnsSdService{bounded(args.at(2), 255), bounded(args.at(3), 255), bounded(args.at(5), 255), bounded(args.at(7), 64),
                                  quint16(args.at(8).toUInt()), qdbus_cast<QList<QByteArray>>(args.at(9))});
    }
    if (unresolved > 0)
        _log.info(QStringLiteral("browse(): %1 of %2 services not resolved (%3)").arg(unresolved).arg(items.size()).arg(lastError));
    co_return found;
}

#include "avahi_dns_sd_browser.moc"
