/*
 * Renders PDFs into memory. A Writer owns the buffer, the QPdfWriter and the painter for one
 * document, and each requested person index becomes one page: a 90×55 mm name tag or an A4 ticket.
 * Pages are drawn at 300 dpi, with every position written in millimetres and scaled by mm(). Each
 * page carries a QR code of personCode, which is the guest's code plus the marker of that person.
 * finish ends the painter before deleting the writer, so the buffer holds a complete PDF.
 */
#include "documents.h"

#include "guest_records.h"

#include <QBuffer>
#include <QDateTime>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <ZXing/BitMatrix.h>
#include <ZXing/CharacterSet.h>
#include <ZXing/MultiFormatWriter.h>

namespace {

void drawQr(QPainter &painter, const QRectF &box, const QString &text)
{
    ZXing::MultiFormatWriter writer(ZXing::BarcodeFormat::QRCode);
    writer.setEncoding(ZXing::CharacterSet::UTF8);
    writer.setMargin(0);
    // Asking for 0×0 yields the matrix at its natural module count, which is then scaled to the
    // box here.
    const ZXing::BitMatrix matrix = writer.encode(text.toStdString(), 0, 0);
    const int w = matrix.width();
    const int h = matrix.height();
    if (w <= 0 || h <= 0)
        return;
    // Modules are square, sized from the box's shorter side over the larger matrix side, and drawn
    // from the box's top-left corner. Example: a 23 mm box at 300 dpi is about 271.65 dots, so a
    // 25-module code gets about 10.87 dots per module.
    const double module = std::min(box.width(), box.height()) / std::max(w, h);
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (matrix.get(x, y))
                painter.drawRect(QRectF(box.left() + x * module, box.top() + y * module, module, module));
        }
    }
    painter.restore();
}

QFont font(double pointSize, bool bold = false)
{
    // Qt substitutes a similar installed family when this one is missing.
    QFont f(QStringLiteral("Roboto"));
    f.setPointSizeF(pointSize);
    f.setBold(bold);
    return f;
}

QString eventDate(const EventInfo &event)
{
    if (event.start <= 0)
        return {};
    // fromMSecsSinceEpoch gives local time, so the printed date follows the server's time zone.
    return QDateTime::fromMSecsSinceEpoch(event.start).toString(QStringLiteral("dd.MM.yyyy, HH:mm"));
}

// Destruction runs in reverse declaration order (painter, writer, buffer), so each object outlives
// what draws into it.
struct Writer
{
    QBuffer buffer;
    std::unique_ptr<QPdfWriter> pdf;
    QPainter painter;

    Writer(const QPageSize &size, const QString &title)
    {
        buffer.open(QIODevice::WriteOnly);
        pdf = std::make_unique<QPdfWriter>(&buffer);
        pdf->setPageSize(size);
        pdf->setPageMargins(QMarginsF(0, 0, 0, 0));
        // 300 dots per inch makes mm() return about 11.81 dots per millimetre. Zero margins put
        // coordinate 0 at the paper's edge.
        pdf->setResolution(300);
        pdf->setTitle(title);
        pdf->setCreator(QStringLiteral("Quorvel reference server"));
        painter.begin(pdf.get());
    }
    // Dots per millimetre of the page.
    double mm() const { return pdf->resolution() / 25.4; }
    QByteArray finish()
    {
        // Ending the painter writes out the last page, and deleting the writer finishes the file
        // before the buffer is read.
        painter.end();
        pdf.reset();
        return buffer.data();
    }
};

} // namespace

namespace Documents {

QString personCode(const GuestRow &guest, int idx)
{
    // Uses the guest id when there is no code. Index 0 gives "?type=main", and index 2 gives
    // "?type=escort&escort=1", the reverse of personsFromQuery's escort n to index n+1.
    const QString base = guest.code.isEmpty() ? guest.id : guest.code;
    return idx == 0 ? base + QStringLiteral("?type=main")
                    : base + QStringLiteral("?type=escort&escort=") + QString::number(idx - 1);
}

QByteArray nameTags(const GuestRow &guest, const EventInfo &event, const QList<int> &persons)
{
    Writer w(QPageSize(QSizeF(90, 55), QPageSize::Millimeter, QStringLiteral("Name tag")),
             QStringLiteral("Name tags: %1").arg(guest.displayName()));
    const double mm = w.mm();
    bool first = true;
    for (int idx : persons) {
        // A new page is started only between persons, because the painter's begin already opened
        // the first one.
        if (!first)
            w.pdf->newPage();
        first = false;
        QPainter &p = w.painter;
        p.fillRect(QRectF(0, 0, 90 * mm, 9 * mm), QColor(0x00, 0xC8, 0x53));
        p.setPen(Qt::white);
        p.setFont(font(9, true));
        p.drawText(QRectF(4 * mm, 0, 82 * mm, 9 * mm), Qt::AlignVCenter | Qt::AlignLeft, event.name);
        p.setPen(Qt::black);
        p.setFont(font(16, true));
        p.drawText(QRectF(4 * mm, 13 * mm, 56 * mm, 22 * mm), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                   guest.personName(idx));
        p.setFont(font(9));
        // Escorts get a line naming the main guest instead of a company, and only the main guest
        // gets the VIP mark.
        const QString line = idx == 0 ? guest.company : QStringLiteral("Begleitung von %1").arg(guest.displayName());
        p.drawText(QRectF(4 * mm, 36 * mm, 56 * mm, 14 * mm), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, line);
        if (guest.vip && idx == 0) {
            p.setFont(font(8, true));
            p.drawText(QRectF(4 * mm, 47 * mm, 20 * mm, 6 * mm), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("VIP"));
        }
        drawQr(p, QRectF(63 * mm, 15 * mm, 23 * mm, 23 * mm), personCode(guest, idx));
    }
    return w.finish();
}

QByteArray tickets(const GuestRow &guest, const EventInfo &event, const QList<int> &persons)
{
    Writer w(QPageSize(QPageSize::A4), QStringLiteral("Tickets: %1").arg(guest.displayName()));
    const double mm = w.mm();
    bool first = true;
    for (int idx : persons) {
        if (!first)
            w.pdf->newPage();
        first = false;
        QPainter &p = w.painter;
        const PersonRow *person = nullptr;
        // Finds the person by idx rather than by list position. Only that person's first ticket is
        // printed; without a ticket, only the name and role lines appear.
        for (const PersonRow &r : guest.persons)
            if (r.idx == idx)
                person = &r;
        const TicketRow *ticket = (person && !person->tickets.isEmpty()) ? &person->tickets.first() : nullptr;
        // Uses the first seven characters of the ticket colour, so "#FF8800CC" becomes "#FF8800";
        // anything shorter falls back to the default green.
        const QColor band = ticket && ticket->color.size() >= 7 ? QColor(ticket->color.left(7)) : QColor(0x00, 0xC8, 0x53);

        p.fillRect(QRectF(20 * mm, 20 * mm, 170 * mm, 24 * mm), band);
        p.setPen(Qt::white);
        p.setFont(font(20, true));
        p.drawText(QRectF(26 * mm, 20 * mm, 160 * mm, 24 * mm), Qt::AlignVCenter | Qt::AlignLeft, event.name);
        p.setPen(Qt::black);
        p.setFont(font(11));
        QStringList details;
        if (!eventDate(event).isEmpty())
            details << eventDate(event);
        if (!event.location.isEmpty())
            details << event.location;
        p.drawText(QRectF(20 * mm, 50 * mm, 170 * mm, 10 * mm), Qt::AlignLeft, details.join(QStringLiteral(" · ")));

        p.setFont(font(24, true));
        p.drawText(QRectF(20 * mm, 70 * mm, 110 * mm, 24 * mm), Qt::AlignLeft | Qt::TextWordWrap, guest.personName(idx));
        p.setFont(font(12));
        QStringList lines;
        lines << (idx == 0 ? QStringLiteral("Gast") : QStringLiteral("Begleitung von %1").arg(guest.displayName()));
        if (ticket) {
            lines << ticket->displayName;
            QStringList seat;
            if (!ticket->seatArea.isEmpty())
                seat << ticket->seatArea;
            if (!ticket->seatRow.isEmpty())
                seat << QStringLiteral("Reihe %1").arg(ticket->seatRow);
            if (!ticket->seatNumber.isEmpty())
                seat << QStringLiteral("Platz %1").arg(ticket->seatNumber);
            if (!seat.isEmpty())
                lines << seat.join(QStringLiteral(", "));
        }
        p.drawText(QRectF(20 * mm, 98 * mm, 110 * mm, 50 * mm), Qt::AlignLeft | Qt::TextWordWrap, lines.join(u'\n'));
        drawQr(p, QRectF(140 * mm, 70 * mm, 50 * mm, 50 * mm), personCode(guest, idx));
        p.setFont(font(8));
        // The same text as in the QR code, printed below it for reading by eye.
        p.drawText(QRectF(140 * mm, 122 * mm, 50 * mm, 8 * mm), Qt::AlignHCenter, personCode(guest, idx));
    }
    return w.finish();
}

} // namespace Documents
