#pragma once

#include <QByteArray>
#include <QString>
#include <chrono>
#include <qcoro/qcorotask.h>

// A raw print job over TCP (the printer's port 9100): connect, send every byte, close. A job
// counts as delivered once the printer has acknowledged every byte, whether it then closes the
// connection in order, keeps it open or resets it (a reset once every byte has gone out counts
// too: its acknowledgement may not have reached us). A connection that ends before that is a job
// cut off. The printers send nothing back on this port.
class RawPrintConnection
{
public:
    struct Result
    {
        bool ok = false;
        QString error; // why not, for the log
    };

    static QCoro::Task<Result> send(QString host, quint16 port, QByteArray bytes, std::chrono::milliseconds connectTimeout,
                                    std::chrono::milliseconds writeTimeout);

    // Whether something accepts connections there; the connection is closed again at once.
    static QCoro::Task<Result> probe(QString host, quint16 port, std::chrono::milliseconds connectTimeout);
};
