#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

// A QL raster command stream read back into its fields, strictly: a byte that is no command of
// the stream, a short command or anything after the print command is an error.
struct QlDecodedPage
{
    QString error; // empty when the whole stream parsed
    QStringList commands; // in the order they came: "invalidate", "initialise", "raster mode", ...

    int invalidateBytes = 0;
    int infoFlags = -1;
    int mediaType = -1;
    int widthMm = -1;
    int lengthMm = -1;
    quint32 rasterCount = 0;
    int startingPage = -1;
    int variousMode = -1;
    int cutEvery = -1;
    int expandedMode = -1;
    int margin = -1;
    int compression = -1;
    int bytesPerLine = -1;
    QList<QByteArray> lines;
    int printCommand = -1; // 0x1A: print with feeding

    // The label as it reads: the `dots` printable pins after `offset` blank ones, mirrored back.
    // Black pixels are 0, white 255 (Format_Grayscale8).
    QImage label(int offset, int dots) const;
};

QlDecodedPage decodeQlStream(const QByteArray &stream);
