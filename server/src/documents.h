#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

struct GuestRow;

struct EventInfo
{
    QString name;
    QString location;
    qint64 start = 0; // 0 when the event has no dates
};

// PDFs made on request: one name tag or one ticket page per person. Each carries a QR
// code with the guest's code and the marker of that person, so scanning it at the door
// names exactly that person.
namespace Documents {

QString personCode(const GuestRow &guest, int idx);
QByteArray nameTags(const GuestRow &guest, const EventInfo &event, const QList<int> &persons);
QByteArray tickets(const GuestRow &guest, const EventInfo &event, const QList<int> &persons);

} // namespace Documents
