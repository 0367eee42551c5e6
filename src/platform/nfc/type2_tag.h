#pragma once

#include "platform/log_sink.h"
#include "platform/nfc/card_channel.h"
#include "platform/nfc_facility.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

// What a PC/SC reader puts into the ATR it builds for a contactless storage card: the standard
// (0x03: ISO 14443 A part 3) and the card name (0x0003: the MIFARE Ultralight family, to which the
// NTAG21x chips belong as well; 0x0001 and 0x0002: MIFARE Classic 1K and 4K).
struct StorageCardAtr
{
    quint8 standard = 0;
    quint16 cardName = 0;
};

// The storage card part of an ATR; none when the ATR is not one a reader builds for a storage card.
std::optional<StorageCardAtr> parseStorageCardAtr(const QByteArray &atr);

// A chip told apart by its GET_VERSION answer, and the layout of its memory.
struct Type2Model
{
    QString name;
    // Bytes of the NDEF data area that a correct capability container announces (its size × 8).
    int dataAreaBytes = 0;
    // The page with the dynamic lock bytes after the user memory; -1 where the chip has none.
    int dynamicLockPage = -1;
    // The configuration page CFG0, whose last byte is AUTH0 (the first password-protected page).
    int cfg0Page = -1;
};

// The model for an 8-byte GET_VERSION answer; none for a chip this station does not know.
std::optional<Type2Model> type2ModelForVersion(const QByteArray &version);

// An NFC Forum Type 2 tag (NTAG213/215/216, MIFARE Ultralight) reached through the storage-card
// commands of a PC/SC reader: GET DATA for the UID, READ BINARY (four pages of four bytes),
// UPDATE BINARY (one page), and GET_VERSION through the reader's transparent exchange where the
// reader offers it (the ACR122U family).
//
// The NDEF message sits in one NDEF TLV at the start of the data area (page 4), followed by a
// terminator TLV. A write keeps the card readable throughout: the message is replaced by an empty
// NDEF TLV first, the new bytes follow from page 5 on, and the page with the real TLV header comes
// last, so a card taken away in between reads as empty, never as part of a message.
class Type2Tag
{
public:
    // Where the tag's log lines go. The log sink serves the user-interface thread only, so a tag
    // worked on another thread hands its lines over; by default they go to the sink directly.
    using Log = std::function<void(LogLevel level, const QString &message)>;
    static inline const QString logTag = QStringLiteral("Type2Tag");

    explicit Type2Tag(CardChannel &channel, Log log = {});

    // Reads what decides whether and how much can be written: the card's kind (ATR, GET_VERSION),
    // its capability container and lock bits. Writes nothing and logs one line about the card.
    // Throws NfcException when the card goes away or refuses a read.
    void inspect();

    bool isNdefWritable() const { return _writable; }
    // Room for the message itself (without TLV framing); 0 when the card is not writable.
    int ndefCapacity() const;
    // The kind and UID, e.g. "NTAG215 04A1B2C3D4E5F6", for log lines.
    QString description() const;
    // Why the card is not writable; empty when it is.
    const QString &refusal() const { return _refusal; }
    // The kind of that reason; None when writable.
    NfcCardProblem problem() const { return _problem; }

    // Writes one NDEF message and reads it back. A card whose capability container is blank gets
    // a correct one first (its bits can only be set, never cleared, so a container already there
    // is never written). Before the first change the highest page the message needs is rewritten
    // with what it holds: password protection covers every page from AUTH0 on, so when that page
    // takes a write all lower ones do, and a card whose protection could not be read keeps its old
    // message when it is protected. Throws NfcCardError before writing anything when the card is
    // not writable, the message does not fit or that page refuses; and (as Lost) when the card
    // refuses a later write, goes away, or reads back different. The card then holds its old
    // content or an empty message.
    void writeNdef(const QByteArray &message);

    // The TLV bytes a message is stored as: NDEF TLV (1-byte length below 255, else 0xFF and two
    // bytes), the message, the terminator TLV.
    static QByteArray ndefTlv(const QByteArray &message);
    // The largest message that fits into a data area of this many bytes.
    static int capacityFor(int dataAreaBytes);
    // The NDEF message found in a data area (from page 4 on), skipping NULL, lock control and
    // memory control TLVs; none when there is no complete NDEF TLV before the terminator.
    static std::optional<QByteArray> ndefMessageIn(const QByteArray &dataArea);

private:
    QByteArray readPages(int page);
    // The pages, or none when the card refuses the read (read protection); the card is then
    // activated anew, as a chip that refused a command no longer answers.
    std::optional<QByteArray> tryReadPages(int page);
    void updatePage(int page, const QByteArray &bytes);
    void readUid();
    void readVersion();
    void readConfiguration();
    void checkHighestPage(int page);
    void refuse(NfcCardProblem problem, const QString &reason);

    CardChannel &_channel;
    Log _log;
    QString _kind = QStringLiteral("unknown card");
    QByteArray _uid;
    std::optional<Type2Model> _model;
    bool _writable = false;
    QString _refusal = QStringLiteral("not inspected");
    NfcCardProblem _problem = NfcCardProblem::NotSupported;
    int _dataAreaBytes = 0;
    // The capability container to write before the first message (blank cards only).
    QByteArray _pendingCc;
};
