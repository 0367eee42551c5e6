#pragma once

#include "base/codecs.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtGlobal>

// The bytes of a JSON fixture under tests/data, e.g. fixture("auth/token.json"). A missing file
// stops the test at once: a test that quietly reads nothing proves nothing.
inline QByteArray fixture(const QString &path)
{
    QFile file(QStringLiteral(QUORVEL_TEST_DATA_DIR "/") + path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(path));
    return file.readAll();
}

inline Json fixtureJson(const QString &path)
{
    return decodeJsonBody(fixture(path));
}
