// What reaches the database file, copies of it while the server runs, and reads answered
// beside the writes.
#include "test_server.h"

#include <QFileInfo>
#include <QSqlError>
#include <QtTest>

namespace {

const QString kDbName = QStringLiteral("quorvel-server.sqlite");

// Big enough for a few thousand check-ins and a search answer of megabytes.
ServerConfig withLargeEvent(int guests)
{
    ServerConfig config = TestServer::defaults();
    config.largeEventGuests = guests;
    return config;
}

HttpRequest checkInRequest(const QString &token, const QString &visitorId)
{
    HttpRequest r;
    r.method = "POST";
    r.path = QStringLiteral("apiExtern/events/visitors/%1/checkInOut").arg(visitorId);
    r.headers = {{"authorization", "Bearer " + token.toLatin1()}, {"content-type", "application/json"}};
    r.body = QByteArray::fromStdString(checkInBody(Json::array({mainGuestRef()}), Json::array()).dump());
    return r;
}

// Persons present according to a database file read on its own (no log beside it).
qint64 presentInFileAlone(const QString &dataDir, const QString &copyPath)
{
    QFile::remove(copyPath);
    if (!QFile::copy(QDir(dataDir).filePath(kDbName), copyPath))
        return -1;
    Database copy;
    QString error;
    if (!copy.open(copyPath, &error, Database::Mode::ReadOnly))
        return -1;
    return copy.scalar(QStringLiteral("SELECT COUNT(*) FROM persons WHERE checked_in = 1 AND checked_out = 0"))
        .toLongLong();
}

} // namespace

class TstServerData : public QObject
{
    Q_OBJECT
private slots:
    void checkInsReachTheFileAndTheLogStaysBounded();
    void backupCopiesTheDataWhileTheServerWrites();
    void searchAndCheckInsInterleave();
};

void TstServerData::checkInsReachTheFileAndTheLogStaysBounded()
{
    TestServer s(withLargeEvent(3000));
    QVERIFY2(s.ok(), qPrintable(s.error()));
    const QString token = s.login();
    QVERIFY(!token.isEmpty());
    Database &db = s.server().database();
    QStringList absent;
    {
        QSqlQuery q = db.run(QStringLiteral("SELECT g.id FROM guests g JOIN persons p ON p.guest_id = g.id AND p.idx = 0"
                                            " WHERE g.event_id = ? AND p.checked_in = 0 AND g.status <> 'DECLINED'"),
                             {Sample::congress});
        while (q.next())
            absent << q.value(0).toString();
    }
    QVERIFY(absent.size() > 2000);
    const qint64 presentBefore = db.scalar(QStringLiteral("SELECT COUNT(*) FROM persons WHERE checked_in = 1"
                                                          " AND checked_out = 0")).toLongLong();

    for (const QString &id : std::as_const(absent)) {
        const HttpResponse r = s.server().handle(checkInRequest(token, id));
        QVERIFY2(r.status == 200, r.body.constData());
    }

    // SQLite folds the log back at commits once it passes 1000 pages (4 MB): it never
    // grows much beyond that.
    const qint64 walBytes = QFileInfo(QDir(s.dataDir()).filePath(kDbName + QStringLiteral("-wal"))).size();
    QVERIFY2(walBytes < 8 * 1024 * 1024, qPrintable(QString::number(walBytes)));
    // A copy of the file alone has all but the last few hundred check-ins.
    const qint64 inCopy = presentInFileAlone(s.dataDir(), s.dataDir() + QStringLiteral("/copy.sqlite"));
    QVERIFY2(inCopy - presentBefore >= absent.size() / 2,
             qPrintable(QStringLiteral("%1 of %2").arg(inCopy - presentBefore).arg(absent.size())));
}

void TstServerData::backupCopiesTheDataWhileTheServerWrites()
{
    TestServer s;
    QVERIFY2(s.ok(), qPrintable(s.error()));
    const QString token = s.login();
    const QString visitorId = fromStd(s.lookup(token, Sample::single).json().value("visitorId", ""));
    QVERIFY(!visitorId.isEmpty());
    QCOMPARE(s.server().handle(checkInRequest(token, visitorId)).status, 200);

    // A second connection, read-only, as the --backup option of a second process opens it;
    // the server's connection stays open and keeps writing.
    Database reader;
    QString error;
    QVERIFY2(reader.open(QDir(s.dataDir()).filePath(kDbName), &error, Database::Mode::ReadOnly), qPrintable(error));
    const QString target = s.dataDir() + QStringLiteral("/backup.sqlite");
    QFile stale(target);
    QVERIFY(stale.open(QIODevice::WriteOnly));
    stale.write("an older copy");
    stale.close();
    reader.backupTo(target);
    QCOMPARE(s.api("POST", QStringLiteral("apiExtern/events/visitors/%1/checkInOut").arg(visitorId),
                   checkInBody(Json::array(), Json::array({mainGuestRef()})), token).status, 200);

    Database copy;
    QVERIFY2(copy.open(target, &error, Database::Mode::ReadOnly), qPrintable(error));
    QCOMPARE(copy.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    // The copy is of its moment: checked in, not yet out.
    QCOMPARE(copy.scalar(QStringLiteral("SELECT checked_in || checked_out FROM persons WHERE guest_id = ? AND idx = 0"),
                         {visitorId}).toString(), QStringLiteral("10"));
    QVERIFY(!QFile::exists(target + QStringLiteral(".partial")));

    Database missing;
    QVERIFY(!missing.open(s.dataDir() + QStringLiteral("/none.sqlite"), &error, Database::Mode::ReadOnly));
}

void TstServerData::searchAndCheckInsInterleave()
{
    TestServer s(withLargeEvent(3000));
    QVERIFY2(s.ok(), qPrintable(s.error()));
    const QString token = s.login();
    const QString visitorId = fromStd(s.lookup(token, QStringLiteral("QV-K-00002")).json().value("visitorId", ""));
    QVERIFY(!visitorId.isEmpty());

    // One connection sends a big search, a check-in and the lookup back to back; another
    // checks in meanwhile. Each connection's answers come in the order of its requests.
    auto request = [&](const QString &path, const Json &body) {
        const QByteArray bytes = QByteArray::fromStdString(body.dump());
        return "POST /" + path.toUtf8() + " HTTP/1.1\r\nHost: localhost\r\nAuthorization: Bearer " + token.toLatin1()
            + "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(bytes.size()) + "\r\n\r\n"
            + bytes;
    };
    const QString searchPath = QStringLiteral("apiExtern/events/%1/visitors/search").arg(Sample::congress);
    const Json bigSearch{{"name", ""}, {"paging", {{"page", 0}, {"perPage", 9999}}}};
    const QString otherId = fromStd(s.lookup(token, QStringLiteral("QV-K-00003")).json().value("visitorId", ""));

    RawConnection door(s);
    RawConnection searching(s);
    QVERIFY(door.ready() && searching.ready());
    searching.send(request(searchPath, bigSearch) + request(searchPath, bigSearch));
    door.send(request(QStringLiteral("apiExtern/events/visitors/%1/checkInOut").arg(otherId),
                      checkInBody(Json::array({mainGuestRef()}), Json::array())));
    searching.send(request(QStringLiteral("apiExtern/events/visitors/%1/checkInOut").arg(visitorId),
                           checkInBody(Json::array({mainGuestRef()}), Json::array()))
                   + request(QStringLiteral("apiExtern/events/visitors/checkinInfos"),
                             Json{{"data", QByteArray("QV-K-00002").toBase64().toStdString()}}));

    const Reply doorAnswer = door.answer();
    QCOMPARE(doorAnswer.status, 200);
    QCOMPARE(doorAnswer.json()["checkedIn"].size(), 1u);
    for (int i = 0; i < 2; ++i) {
        const Reply search = searching.answer();
        QCOMPARE(search.status, 200);
        QCOMPARE(search.json()["total"], 3000);
        QCOMPARE(search.json()["items"].size(), 3000u);
    }
    const Reply checkIn = searching.answer();
    QCOMPARE(checkIn.status, 200);
    QCOMPARE(fromStd(checkIn.json()["visitorId"]), visitorId);
    const Reply lookup = searching.answer();
    QCOMPARE(lookup.status, 200);
    QCOMPARE(fromStd(lookup.json()["visitorId"]), visitorId);
    // Both check-ins are in the data.
    for (const QString &id : {visitorId, otherId}) {
        QCOMPARE(s.server().database().scalar(QStringLiteral("SELECT checked_in FROM persons WHERE guest_id = ? AND idx = 0"),
                                              {id}).toInt(), 1);
    }
}

QTEST_MAIN(TstServerData)
#include "tst_server_data.moc"
