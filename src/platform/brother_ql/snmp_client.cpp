/*
 * Sends one SNMPv1 GET for a list of identifiers to one host over UDP and collects the values that
 * come back, all under one deadline that starts when get() is called. resolve() first turns the
 * host into an address: text that already is an address is used as it is, and other text goes
 * through a Qt host lookup bounded by the same deadline. get() then sends the request on a fresh
 * socket and waits on a SignalLatch fired by readyRead. It discards datagrams until one matches
 * the sender, the request id and the community. When the agent refuses the request for one unknown
 * name, that identifier is removed and the rest is asked again.
 */
#include "snmp_client.h"

#include "platform/brother_ql/signal_latch.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkDatagram>
#include <QRandomGenerator>
#include <QUdpSocket>

namespace {
// The host's first IPv4 or IPv6 address; a null address when it has none in time.
QCoro::Task<QHostAddress> resolve(QString host, QDeadlineTimer deadline)
{
    // Text that already is an address needs no lookup and cannot time out.
    QHostAddress literal;
    if (literal.setAddress(host))
        co_return literal;
    // The latch is the lookup's context: once this returns, a late answer goes nowhere.
    SignalLatch finished;
    QHostInfo found;
    QHostInfo::lookupHost(host, &finished, [&finished, &found](const QHostInfo &info) {
        found = info;
        finished.fire();
    });
    // Floored at 1 ms, so the wait always gets a positive length even when the deadline has
    // already run out.
    const auto remaining = std::chrono::milliseconds(std::max<qint64>(1, deadline.remainingTime()));
    const bool answered = co_await finished.wait(remaining);
    if (!answered)
        co_return QHostAddress();
    const QList<QHostAddress> addresses = found.addresses();
    // Only the first address is tried; a lookup with no addresses gives a null address, which
    // get() treats like a timeout.
    co_return addresses.isEmpty() ? QHostAddress() : addresses.first();
}
} // namespace

SnmpClient::SnmpClient(QByteArray community, quint16 port, std::chrono::milliseconds timeout)
    : _community(std::move(community))
    , _port(port)
    , _timeout(timeout)
{
}

QCoro::Task<std::optional<QHash<QString, Snmp::Value>>> SnmpClient::get(QString host, QStringList oids) const
{
    using Result = std::optional<QHash<QString, Snmp::Value>>;
    // One deadline covers the lookup and every repeated request, so a run of refusals cannot
    // stretch the call beyond the timeout.
    const QDeadlineTimer deadline(_timeout);
    const QHostAddress address = co_await resolve(host, deadline);
    if (address.isNull())
        co_return Result();

    QHash<QString, Snmp::Value> values;
    // Each refusal of an unknown name drops one identifier, so this ends.
    while (!oids.isEmpty()) {
        // A socket per request: late answers to an earlier one go nowhere.
        QUdpSocket socket;
        SignalLatch arrived;
        QObject::connect(&socket, &QIODevice::readyRead, &arrived, &SignalLatch::fire);
        // A random positive id, so an answer can be matched to this request and not to an earlier
        // one.
        const auto requestId = qint32(QRandomGenerator::global()->bounded(1, std::numeric_limits<qint32>::max()));
        const QByteArray request = Snmp::encodeGetRequest(_community, requestId, oids);
        // A failed or short write ends the call at once, instead of waiting out the deadline for
        // an answer that cannot come.
        if (socket.writeDatagram(request, address, _port) != request.size())
            co_return Result();

        std::optional<Snmp::Response> answer;
        // Drains every pending datagram before waiting again, because one readyRead may stand for
        // several datagrams, or only for ones that are thrown away.
        while (!answer) {
            while (!answer && socket.hasPendingDatagrams()) {
                const QNetworkDatagram datagram = socket.receiveDatagram(64 * 1024);
                // Only the agent asked, with this request's id, answering this request's names.
                if (!datagram.isValid() || datagram.senderPort() != _port || !datagram.senderAddress().isEqual(address))
                    continue;
                auto response = Snmp::decodeResponse(datagram.data());
                if (!response || response->requestId != requestId || response->community != _community)
                    continue;
                answer = std::move(response);
            }
            if (answer)
                break;
            // Checked only once the queue is empty, so an answer that has already arrived is still
            // used at the deadline.
            if (deadline.hasExpired())
                co_return Result();
            const auto remaining = std::chrono::milliseconds(std::max<qint64>(1, deadline.remainingTime()));
            // The wait's result is not needed: the next pass reads whatever came and checks the
            // deadline again.
            co_await arrived.wait(remaining);
        }

        // errorIndex counts the request's identifiers from 1; with [a, b, c] and index 2, b is
        // dropped and [a, c] is sent again on a new socket. An index outside that range falls
        // through to the general error below.
        if (answer->errorStatus == Snmp::noSuchName && answer->errorIndex >= 1 && answer->errorIndex <= oids.size()) {
            oids.removeAt(answer->errorIndex - 1);
            continue;
        }
        if (answer->errorStatus != 0)
            co_return Result();
        for (const Snmp::VarBind &binding : std::as_const(answer->bindings)) {
            // Keeps only identifiers that were asked for and that carry a value, so extra or empty
            // bindings add nothing.
            if (oids.contains(binding.oid) && binding.value.present())
                values.insert(binding.oid, binding.value);
        }
        break;
    }
    // An empty hash, not nullopt, when the agent refused every identifier.
    co_return values;
}
