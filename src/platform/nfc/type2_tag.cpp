/*
 * Decides whether a contactless card can hold an NDEF message, and writes one to it, through a
 * CardChannel. Free helpers turn the reader's ATR and the tag's GET_VERSION answer into a card
 * name and a memory model, and static helpers build, size and parse the TLV bytes. inspect()
 * resets the tag's state, sorts the card by ATR, reads UID and version, checks pages 0 to 3 and,
 * for known models, the configuration. It leaves _writable, _problem, _refusal, _dataAreaBytes and
 * _pendingCc for writeNdef(). writeNdef() relies on that state, so a tag that was never inspected
 * is refused as "not inspected".
 */
#include "type2_tag.h"

#include "base/exceptions.h"

#include <algorithm>

namespace {
constexpr quint16 cardNameClassic1k = 0x0001;
constexpr quint16 cardNameClassic4k = 0x0002;
constexpr quint16 cardNameMini = 0x0026;
constexpr quint16 cardNameUltralight = 0x0003;

// A page is four bytes; one READ BINARY returns four pages, i.e. 16 bytes. The data area starts at
// page 4 and the capability container is page 3.
constexpr int pageSize = 4;
constexpr int pagesPerRead = 4;
constexpr int firstDataPage = 4;
constexpr int ccPage = 3;

constexpr quint8 ndefTlvTag = 0x03;
constexpr quint8 terminatorTlvTag = 0xFE;
constexpr quint8 nullTlvTag = 0x00;
constexpr quint8 ccMagic = 0xE1;
constexpr quint8 ccVersion = 0x10;
constexpr quint8 ccReadWrite = 0x00;

// Upper-case hex with spaces between bytes, e.g. bytes 0x3b 0x8f give "3B 8F".
QString hex(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

// Splits a status word into its two bytes, e.g. 0x6a82 gives "6A 82".
QString statusText(quint16 status)
{
    return QStringLiteral("%1 %2").arg(status >> 8, 2, 16, QLatin1Char('0')).arg(status & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
}

quint8 byteAt(const QByteArray &bytes, int index)
{
    return quint8(bytes.at(index));
}

// Each value is narrowed to one char and appended in order.
QByteArray apdu(std::initializer_list<quint8> bytes)
{
    QByteArray result;
    for (quint8 b : bytes)
        result.append(char(b));
    return result;
}

// READ BINARY of four pages from this one.
QByteArray readCommand(int page)
{
    // E.g. page 4 gives FF B0 00 04 10, asking for 16 bytes.
    return apdu({0xFF, 0xB0, 0x00, quint8(page), quint8(pagesPerRead * pageSize)});
}

// The length of the TLV header for a message of this size: tag and one length byte, or tag, 0xFF
// and two length bytes from 255 bytes on.
int tlvHeaderSize(int messageSize)
{
    // E.g. a 254-byte message takes 2 header bytes and a 255-byte one takes 4, the same split that
    // ndefTlv() uses.
    return messageSize < 0xFF ? 2 : 4;
}
} // namespace

// Skips the interface bytes to reach the historical bytes. Then it requires the category byte, an
// application identifier of at least 8 bytes and the RID at historical bytes 3 to 7.
std::optional<StorageCardAtr> parseStorageCardAtr(const QByteArray &atr)
{
    if (atr.size() < 2 || byteAt(atr, 0) != 0x3B)
        return std::nullopt;
    const int historicalCount = byteAt(atr, 1) & 0x0F;
    // Interface bytes: each TD names which of TA, TB, TC, TD follow it.
    int present = byteAt(atr, 1) >> 4;
    int pos = 2;
    // Trace for 3B 8F 80 01 …: T0 gives 15 historical bytes and only TD1. TD1 (0x80) announces
    // only TD2. TD2 (0x01) announces nothing, so the historical bytes start at index 4.
    for (;;) {
        pos += ((present & 1) ? 1 : 0) + ((present & 2) ? 1 : 0) + ((present & 4) ? 1 : 0);
        if (!(present & 8))
            break;
        if (pos >= atr.size())
            return std::nullopt;
        present = byteAt(atr, pos) >> 4;
        ++pos;
    }
    // An ATR shorter than its announced historical bytes is rejected rather than read past its
    // end.
    if (pos + historicalCount > atr.size())
        return std::nullopt;
    const QByteArray historical = atr.mid(pos, historicalCount);
    // Category 0x80, then the application identifier (tag 0x4F): the PC/SC workgroup's RID, the
    // standard, the card name, four bytes reserved.
    static const QByteArray pcscRid = QByteArray::fromHex("A000000306");
    // At least 11 historical bytes, so the indices 8 to 10 read below exist.
    if (historical.size() < 11 || byteAt(historical, 0) != 0x80 || byteAt(historical, 1) != 0x4F)
        return std::nullopt;
    const int length = byteAt(historical, 2);
    // The identifier length must cover the RID (5 bytes), the standard and the two card name
    // bytes.
    if (length < 8 || 3 + length > historical.size() || historical.mid(3, 5) != pcscRid)
        return std::nullopt;
    // The standard is historical byte 8. The card name is bytes 9 and 10, high byte first, e.g. 00
    // 03 gives 0x0003.
    return StorageCardAtr{byteAt(historical, 8), quint16(byteAt(historical, 9) << 8 | byteAt(historical, 10))};
}

// Only the first two bytes, the product type (byte 2) and the storage size (byte 6) decide the
// result. Any other combination gives none, and inspect() then goes by the capability container
// alone.
std::optional<Type2Model> type2ModelForVersion(const QByteArray &version)
{
    // Fixed header, vendor (0x04: NXP), product type, subtype, major, minor, storage size, protocol.
    if (version.size() < 8 || byteAt(version, 0) != 0x00 || byteAt(version, 1) != 0x04)
        return std::nullopt;
    const quint8 productType = byteAt(version, 2);
    const quint8 storageSize = byteAt(version, 6);
    if (productType == 0x04) {
        switch (storageSize) {
        case 0x0F:
            return Type2Model{QStringLiteral("NTAG213"), 144, 0x28, 0x29};
        case 0x11:
            return Type2Model{QStringLiteral("NTAG215"), 496, 0x82, 0x83};
        case 0x13:
            return Type2Model{QStringLiteral("NTAG216"), 872, 0xE2, 0xE3};
        default:
            return std::nullopt;
        }
    }
    if (productType == 0x03) {
        switch (storageSize) {
        case 0x0B:
            // MF0UL11: no dynamic lock bytes.
            return Type2Model{QStringLiteral("MIFARE Ultralight EV1 (48 bytes)"), 48, -1, 0x10};
        case 0x0E:
            return Type2Model{QStringLiteral("MIFARE Ultralight EV1 (128 bytes)"), 128, 0x24, 0x25};
        default:
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// The channel is held by reference and must outlive the tag.
Type2Tag::Type2Tag(CardChannel &channel, Log log)
    : _channel(channel)
    , _log(std::move(log))
{
    if (!_log)
        _log = [](LogLevel level, const QString &message) { sinkLog(level, logTag, message); };
}

// E.g. a writable 48-byte data area gives capacityFor(48) = 45.
int Type2Tag::ndefCapacity() const
{
    return _writable ? capacityFor(_dataAreaBytes) : 0;
}

QString Type2Tag::description() const
{
    // The UID is shown without separators, unlike hex().
    return _uid.isEmpty() ? _kind : _kind + QLatin1Char(' ') + QString::fromLatin1(_uid.toHex().toUpper());
}

// Clearing _pendingCc keeps a refused blank card from ever getting a capability container. A
// refusal after an earlier success, as in readConfiguration(), also withdraws writability.
void Type2Tag::refuse(NfcCardProblem problem, const QString &reason)
{
    _writable = false;
    _problem = problem;
    _refusal = reason;
    _pendingCc.clear();
}

// Everything is reset first, so inspecting the same tag again never keeps an earlier verdict.
void Type2Tag::inspect()
{
    _writable = false;
    _problem = NfcCardProblem::None;
    _refusal.clear();
    _pendingCc.clear();
    _model.reset();
    _uid.clear();
    _dataAreaBytes = 0;

    const QByteArray atr = _channel.atr();
    const std::optional<StorageCardAtr> storage = parseStorageCardAtr(atr);
    if (!storage) {
        _kind = QStringLiteral("unknown card");
        refuse(NfcCardProblem::NotSupported,
               QStringLiteral("not supported: not a contactless storage card (ATR %1); only NFC Forum Type 2 tags "
                              "(NTAG213/215/216, MIFARE Ultralight) are")
                   .arg(hex(atr)));
        _log(LogLevel::Info, QStringLiteral("inspect(): ") + description() + QStringLiteral(": ") + _refusal);
        return;
    }
    // The UID is still read, so the log line names the card.
    if (storage->cardName == cardNameClassic1k || storage->cardName == cardNameClassic4k || storage->cardName == cardNameMini) {
        _kind = QStringLiteral("MIFARE Classic");
        readUid();
        refuse(NfcCardProblem::NotSupported,
               QStringLiteral("not supported: MIFARE Classic cards hold no NFC Forum Type 2 tag; use NTAG213/215/216 "
                              "or MIFARE Ultralight cards"));
        _log(LogLevel::Info, QStringLiteral("inspect(): ") + description() + QStringLiteral(": ") + _refusal);
        return;
    }
    if (storage->cardName != cardNameUltralight) {
        _kind = QStringLiteral("storage card %1").arg(storage->cardName, 4, 16, QLatin1Char('0'));
        readUid();
        refuse(NfcCardProblem::NotSupported,
               QStringLiteral("not supported: only NFC Forum Type 2 tags (NTAG213/215/216, MIFARE Ultralight) are"));
        _log(LogLevel::Info, QStringLiteral("inspect(): ") + description() + QStringLiteral(": ") + _refusal);
        return;
    }

    // This family name stays when GET_VERSION yields no model.
    _kind = QStringLiteral("MIFARE Ultralight family");
    readUid();
    readVersion();
    if (_model)
        _kind = _model->name;

    // Pages 0 to 3: UID, static lock bytes (page 2, bytes 2 and 3), capability container.
    const QByteArray head = readPages(0);
    // Bytes 10 and 11 of the 16 read, i.e. bytes 2 and 3 of page 2.
    const quint8 lock0 = byteAt(head, 2 * pageSize + 2);
    const quint8 lock1 = byteAt(head, 2 * pageSize + 3);
    const QByteArray cc = head.mid(ccPage * pageSize, pageSize);

    // Bits 0-2 of the first lock byte only freeze other lock bits; the rest lock pages 3 to 15.
    if ((lock0 & 0xF8) != 0 || lock1 != 0) {
        refuse(NfcCardProblem::Locked, QStringLiteral("locked (static lock bytes %1)").arg(hex(head.mid(2 * pageSize + 2, 2))));
    } else if (cc == QByteArray(pageSize, '\0')) {
        if (_model) {
            _dataAreaBytes = _model->dataAreaBytes;
            // The size byte is the data area divided by 8, e.g. 496 / 8 = 62.
            _pendingCc = apdu({ccMagic, ccVersion, quint8(_dataAreaBytes / 8), ccReadWrite});
            _writable = true;
        } else {
            // Its bits cannot be cleared again: a container for the wrong size would spoil the card.
            refuse(NfcCardProblem::NotSupported,
                   QStringLiteral("blank capability container on a card of unknown size (no GET_VERSION answer); "
                                  "left unformatted"));
        }
    } else if (byteAt(cc, 0) != ccMagic || (byteAt(cc, 1) >> 4) != (ccVersion >> 4) || byteAt(cc, 2) == 0
               || (_model && byteAt(cc, 2) * 8 > _model->dataAreaBytes)) {
        refuse(NfcCardProblem::NotSupported, QStringLiteral("capability container %1 is not one for NDEF on this card").arg(hex(cc)));
    } else if (byteAt(cc, 3) != ccReadWrite) {
        refuse(NfcCardProblem::Locked, QStringLiteral("read-only (capability container %1)").arg(hex(cc)));
    } else {
        // For a chip without a model this size is taken from the container alone, e.g. 0x12 gives
        // 144 bytes.
        _dataAreaBytes = byteAt(cc, 2) * 8;
        _writable = true;
    }

    // Only a known model gives the page numbers of the dynamic lock bytes and CFG0.
    if (_writable && _model)
        readConfiguration();

    if (_writable)
        _log(LogLevel::Info, QStringLiteral("inspect(): %1: NDEF writable, room for %2 bytes%3")
                      .arg(description())
                      .arg(ndefCapacity())
                      .arg(_pendingCc.isEmpty() ? QString() : QStringLiteral(" (blank, formatted on the first write)")));
    else
        _log(LogLevel::Info, QStringLiteral("inspect(): ") + description() + QStringLiteral(": not writable: ") + _refusal);
}

// One 16-byte read from the first page covers CFG0 too. AUTH0 is byte (cfg0Page − first) × 4 + 3,
// e.g. 7 when CFG0 follows the lock page, and 3 when there is no lock page.
void Type2Tag::readConfiguration()
{
    // The dynamic lock bytes (where the chip has them) and CFG0 in one read.
    const int first = _model->dynamicLockPage >= 0 ? _model->dynamicLockPage : _model->cfg0Page;
    const std::optional<QByteArray> config = tryReadPages(first);
    if (!config) {
        // Only a read protection that starts at or below the configuration hides it; whatever it
        // covers cannot be written without the password either.
        refuse(NfcCardProblem::PasswordProtected, QStringLiteral("password protected (configuration page %1 cannot be read)").arg(first));
        return;
    }
    // E.g. a 144-byte area ends at page 4 + 36 − 1 = 39, so an AUTH0 of 39 or lower protects part
    // of it.
    const int lastDataPage = firstDataPage + _dataAreaBytes / pageSize - 1;
    const int auth0 = byteAt(*config, (_model->cfg0Page - first) * pageSize + 3);
    // Only the first two lock bytes decide; the third appears in the log text alone.
    if (_model->dynamicLockPage >= 0 && (byteAt(*config, 0) != 0 || byteAt(*config, 1) != 0))
        refuse(NfcCardProblem::Locked, QStringLiteral("locked (dynamic lock bytes %1)").arg(hex(config->left(3))));
    else if (auth0 <= lastDataPage)
        refuse(NfcCardProblem::PasswordProtected, QStringLiteral("password protected from page %1 on").arg(auth0));
}

// GET DATA. On failure _uid stays empty and description() shows the kind alone.
void Type2Tag::readUid()
{
    const CardResponse response = _channel.transmit(apdu({0xFF, 0xCA, 0x00, 0x00, 0x00}));
    if (response.ok())
        _uid = response.data;
}

// A usable answer needs 11 bytes: the two response bytes, the status, then the 8 version bytes.
// Any other answer leaves _model empty.
void Type2Tag::readVersion()
{
    // The reader's transparent exchange (InCommunicateThru of the ACR122U's controller) with
    // GET_VERSION; answered as D5 43, the controller's status, the tag's eight bytes.
    const CardResponse response = _channel.transmit(apdu({0xFF, 0x00, 0x00, 0x00, 0x03, 0xD4, 0x42, 0x60}));
    if (response.ok() && response.data.size() >= 11 && byteAt(response.data, 0) == 0xD5 && byteAt(response.data, 1) == 0x43
        && byteAt(response.data, 2) == 0x00) {
        const QByteArray version = response.data.mid(3, 8);
        _model = type2ModelForVersion(version);
        if (!_model)
            _log(LogLevel::Info, QStringLiteral("inspect(): GET_VERSION %1: a chip this station does not know; going by its "
                                     "capability container")
                          .arg(hex(version)));
        return;
    }
    // The original Ultralight does not know GET_VERSION, and some readers have no transparent
    // exchange. A tag that got a command it does not know has left the selected state.
    _channel.reactivate();
}

// Unlike tryReadPages(), it throws NfcException on a refused or short read. Bytes beyond the 16
// requested are dropped.
QByteArray Type2Tag::readPages(int page)
{
    const CardResponse response = _channel.transmit(readCommand(page));
    if (!response.ok())
        throw NfcException(QStringLiteral("reading page %1 answered %2").arg(page).arg(statusText(response.status)));
    if (response.data.size() < pagesPerRead * pageSize)
        throw NfcException(QStringLiteral("reading page %1 gave %2 bytes instead of %3").arg(page).arg(response.data.size()).arg(pagesPerRead * pageSize));
    return response.data.left(pagesPerRead * pageSize);
}

// It never throws. The reactivation lets the next command be answered after a refusal.
std::optional<QByteArray> Type2Tag::tryReadPages(int page)
{
    const CardResponse response = _channel.transmit(readCommand(page));
    if (response.ok() && response.data.size() >= pagesPerRead * pageSize)
        return response.data.left(pagesPerRead * pageSize);
    _channel.reactivate();
    return std::nullopt;
}

// Rewrites the page with its own first four bytes, so its content stays as it was. A refused read
// or write becomes PasswordProtected, after reactivating the card.
void Type2Tag::checkHighestPage(int page)
{
    const std::optional<QByteArray> pages = tryReadPages(page);
    if (!pages)
        throw NfcCardError(NfcCardProblem::PasswordProtected, QStringLiteral("page %1 cannot be read: password protected").arg(page));
    QByteArray update = apdu({0xFF, 0xD6, 0x00, quint8(page), quint8(pageSize)});
    update.append(pages->left(pageSize));
    const CardResponse response = _channel.transmit(update);
    if (!response.ok()) {
        _channel.reactivate();
        throw NfcCardError(NfcCardProblem::PasswordProtected,
                           QStringLiteral("page %1 refuses writes (%2): password protected").arg(page).arg(statusText(response.status)));
    }
}

// The header always announces four bytes, so the caller passes exactly one page.
void Type2Tag::updatePage(int page, const QByteArray &bytes)
{
    QByteArray update = apdu({0xFF, 0xD6, 0x00, quint8(page), quint8(pageSize)});
    update.append(bytes);
    const CardResponse response = _channel.transmit(update);
    if (!response.ok())
        throw NfcException(QStringLiteral("writing page %1 answered %2").arg(page).arg(statusText(response.status)));
}

// E.g. message AA BB CC gives 03 03 AA BB CC FE. A 300-byte message gives 03 FF 01 2C, then the
// message, then FE.
QByteArray Type2Tag::ndefTlv(const QByteArray &message)
{
    QByteArray tlv;
    tlv.append(char(ndefTlvTag));
    if (tlvHeaderSize(int(message.size())) == 2) {
        tlv.append(char(message.size()));
    } else {
        tlv.append(char(0xFF));
        tlv.append(char(message.size() >> 8));
        tlv.append(char(message.size() & 0xFF));
    }
    tlv.append(message);
    tlv.append(char(terminatorTlvTag));
    return tlv;
}

// E.g. 48 gives 45. 496 gives 254 from the short form, then 491 from the long form. 259 gives only
// 254, since 255 bytes would need 4 + 255 + 1 = 260.
int Type2Tag::capacityFor(int dataAreaBytes)
{
    // Room left after the terminator and the header: two bytes up to 254 bytes of message, four
    // from 255 on (whose two length bytes go up to 0xFFFE).
    int best = std::clamp(dataAreaBytes - 1 - 2, 0, 0xFE);
    if (dataAreaBytes - 1 - 4 >= 0xFF)
        best = std::max(best, std::min(dataAreaBytes - 1 - 4, 0xFFFE));
    return best;
}

// E.g. 00 03 02 AA BB FE skips the NULL byte and returns AA BB. An NDEF TLV of length 0 gives an
// empty message, not none. A TLV running past the area gives none.
std::optional<QByteArray> Type2Tag::ndefMessageIn(const QByteArray &area)
{
    int pos = 0;
    while (pos < area.size()) {
        const quint8 tag = byteAt(area, pos);
        if (tag == nullTlvTag) {
            ++pos;
            continue;
        }
        if (tag == terminatorTlvTag)
            return std::nullopt;
        // Here a length byte (and for 0xFF two more) must still lie inside the area.
        if (pos + 1 >= area.size())
            return std::nullopt;
        int length = byteAt(area, pos + 1);
        int valueStart = pos + 2;
        if (length == 0xFF) {
            if (pos + 3 >= area.size())
                return std::nullopt;
            length = byteAt(area, pos + 2) << 8 | byteAt(area, pos + 3);
            valueStart = pos + 4;
        }
        if (valueStart + length > area.size())
            return std::nullopt;
        if (tag == ndefTlvTag)
            return area.mid(valueStart, length);
        // Lock control, memory control and proprietary TLVs: skipped.
        pos = valueStart + length;
    }
    return std::nullopt;
}

void Type2Tag::writeNdef(const QByteArray &message)
{
    if (!_writable)
        throw NfcCardError(_problem, QStringLiteral("card not writable: ") + _refusal);
    if (message.size() > ndefCapacity())
        throw NfcCardError(NfcCardProblem::TooSmall,
                           QStringLiteral("message of %1 bytes does not fit on the card (room for %2)").arg(message.size()).arg(ndefCapacity()));

    QByteArray tlv = ndefTlv(message);
    const int tlvSize = int(tlv.size());
    // Pads to whole pages, e.g. a 6-byte TLV gets 2 zero bytes and takes 2 pages.
    tlv.append(QByteArray((pageSize - tlvSize % pageSize) % pageSize, '\0'));
    const int pages = int(tlv.size()) / pageSize;

    try {
        // E.g. two pages make page 5 the one probed, before any byte changes.
        checkHighestPage(firstDataPage + pages - 1);
    } catch (const NfcCardError &e) {
        _log(LogLevel::Error, QStringLiteral("writeNdef(): %1: %2; nothing written").arg(description(), e.message()));
        throw;
    } catch (const NfcException &e) {
        _log(LogLevel::Error, QStringLiteral("writeNdef(): %1: %2; nothing written").arg(description(), e.message()));
        throw NfcCardError(NfcCardProblem::Lost, e.message());
    }
    try {
        // The container goes on only after the probe succeeded. It is cleared so a later write
        // does not send it again.
        if (!_pendingCc.isEmpty()) {
            updatePage(ccPage, _pendingCc);
            _pendingCc.clear();
        }
        // An empty message first: from here until the header page is written the card reads as empty.
        updatePage(firstDataPage, apdu({ndefTlvTag, 0x00, terminatorTlvTag, 0x00}));
        for (int i = 1; i < pages; ++i)
            updatePage(firstDataPage + i, tlv.mid(i * pageSize, pageSize));
        updatePage(firstDataPage, tlv.left(pageSize));

        QByteArray readBack;
        // Reads in four-page steps, so it may read past the written pages, e.g. 5 pages read pages
        // 4 to 11. Only the first tlvSize bytes are compared, not the padding.
        for (int i = 0; i < pages; i += pagesPerRead)
            readBack.append(readPages(firstDataPage + i));
        if (readBack.left(tlvSize) != tlv.left(tlvSize)) {
            // A page the card confirmed but did not keep: the header is in place, so the card would
            // read as a wrong message. Back to empty, as far as the card still lets us.
            updatePage(firstDataPage, apdu({ndefTlvTag, 0x00, terminatorTlvTag, 0x00}));
            throw NfcException(QStringLiteral("the card reads back different from what was written"));
        }
    } catch (const NfcException &e) {
        _log(LogLevel::Error, QStringLiteral("writeNdef(): %1: %2").arg(description(), e.message()));
        throw NfcCardError(NfcCardProblem::Lost, e.message());
    }
    _log(LogLevel::Info, QStringLiteral("writeNdef(): %1: %2 bytes written and read back").arg(description()).arg(message.size()));
}
