// Name tags and tickets: real PDFs whose QR codes name the right person.
#include "test_server.h"

#include "sample_data.h"
#include "secrets.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfDocument>
#include <QtTest>

#include <ZXing/ReadBarcode.h>

namespace {

// What readPdf learns from one PDF: how many pages it has, the first page's size in millimetres,
// and the text of one barcode per page.
struct Pdf
{
    int pages = 0;
    QSizeF firstPageMm;
    // One entry per page, in page order, so a test can compare the whole list against the expected
    // codes in one step.
    QStringList qrTexts; // per page, empty text when none was found
};

// Loads the bytes through an in-memory QBuffer and renders each page at three times its point
// size. Each page is flattened onto white grayscale and handed to ZXing. If pageCount reports 0,
// firstPageMm stays empty and qrTexts gets no entries.
Pdf readPdf(const QByteArray &bytes)
{
    Pdf result;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument doc;
    doc.load(&buffer);
    result.pages = doc.pageCount();
    if (result.pages > 0)
        result.firstPageMm = doc.pagePointSize(0) * 25.4 / 72.0;
    for (int page = 0; page < result.pages; ++page) {
        const QSizeF points = doc.pagePointSize(page);
        // Three pixels per point is 216 pixels per inch: a 595-point-wide page renders 1785 pixels
        // wide.
        const QImage rendered = doc.render(page, (points * 3).toSize());
        // Pages render on transparency; a scanner sees them on white.
        QImage image(rendered.size(), QImage::Format_Grayscale8);
        image.fill(Qt::white);
        // The QPainter is a temporary, so it is destroyed at the end of this statement and
        // painting is finished before the bits are read below.
        QPainter(&image).drawImage(0, 0, rendered);
        // Lum reads one byte per pixel, matching Format_Grayscale8. bytesPerLine is passed as the
        // row stride because QImage may pad rows beyond the image width.
        const ZXing::ImageView view(image.constBits(), image.width(), image.height(), ZXing::ImageFormat::Lum,
                                    int(image.bytesPerLine()));
        // Only one result is taken per page, so a page carrying several codes reports just one of
        // them.
        const ZXing::Result code = ZXing::ReadBarcode(view);
        result.qrTexts << (code.isValid() ? QString::fromStdString(code.text()) : QString());
    }
    return result;
}

} // namespace

class TstServerDocuments : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void documents_data();
    void documents();
    void personQueryIsChecked_data();
    void personQueryIsChecked();
    void printedCodeNamesThePerson();
    void visitorIdsDifferFromDataSetToDataSet();
    void guestPageNeedsAnIdNobodyCanGuess_data();
    void guestPageNeedsAnIdNobodyCanGuess();

private:
    // One server shared by every test function. The VIP id rewrite done in initTestCase stays in
    // place for all later tests.
    std::unique_ptr<TestServer> m_s;
    QString m_token;
    QString m_party;
    // The VIP's id as data made before ids were random had it: derived from the code.
    QString m_derivedVip;
};

// Looks up the party's id once. It then moves the VIP from its own id to the id derived from its
// code, first in every table that refers to it, then in guests itself.
void TstServerDocuments::initTestCase()
{
    m_s = std::make_unique<TestServer>();
    QVERIFY2(m_s->ok(), qPrintable(m_s->error()));
    m_token = m_s->login();
    m_party = fromStd(m_s->lookup(m_token, Sample::party).json()["visitorId"]);
    QVERIFY(!m_party.isEmpty());

    // Older data: the VIP keeps the id it was given from its code.
    Database &db = m_s->server().database();
    const QString vip = db.scalar(QStringLiteral("SELECT id FROM guests WHERE code = ?"), {Sample::vip}).toString();
    m_derivedVip = SampleData::idDerivedFrom(Sample::vip);
    // A table missing from this list would keep rows under the VIP's old id, cut off from the
    // guest.
    for (const char *table : {"persons", "tickets", "presence", "guest_agreements", "labels"})
        db.run(QStringLiteral("UPDATE %1 SET guest_id = ? WHERE guest_id = ?").arg(QLatin1String(table)), {m_derivedVip, vip});
    db.run(QStringLiteral("UPDATE guests SET id = ? WHERE id = ?"), {m_derivedVip, vip});
}

// Two kinds times three queries gives six rows. An empty query expects one page per person of the
// party, main guest first. Only tickets are expected on A4.
void TstServerDocuments::documents_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<bool>("a4");

    // Each QR text is the guest code followed by the query that names one person. Escort numbers
    // count from 0, so this party's two escorts are escort=0 and escort=1.
    const QStringList everybody{"QV-PARTY-0002?type=main", "QV-PARTY-0002?type=escort&escort=0",
                                "QV-PARTY-0002?type=escort&escort=1"};
    for (const QString kind : {QStringLiteral("nametag"), QStringLiteral("ticket")}) {
        const bool a4 = kind == QLatin1String("ticket");
        QTest::addRow("%s, whole party", qPrintable(kind)) << kind << "" << everybody << a4;
        QTest::addRow("%s, main guest", qPrintable(kind)) << kind << "?type=main" << QStringList{everybody[0]} << a4;
        QTest::addRow("%s, second escort", qPrintable(kind)) << kind << "?type=escort&escort=1" << QStringList{everybody[2]} << a4;
    }
}

void TstServerDocuments::documents()
{
    QFETCH(QString, kind);
    QFETCH(QString, query);
    QFETCH(QStringList, codes);
    QFETCH(bool, a4);

    const QString path = kind == QLatin1String("nametag")
        ? QStringLiteral("proxy/api/labels/visitorLabel/%1%2").arg(m_party, query)
        : QStringLiteral("proxy/api/download/visitor/%1/invitation%2").arg(m_party, query);
    const Reply r = m_s->api("GET", path, m_token);
    QCOMPARE(r.status, 200);
    QCOMPARE(r.header("Content-Type"), QByteArray("application/pdf"));
    // A body containing "doctype" fails here, so an HTML page sent under a PDF content type does
    // not pass.
    QVERIFY(!r.body.contains("doctype"));
    const Pdf pdf = readPdf(r.body);
    QCOMPARE(pdf.pages, codes.size());
    QCOMPARE(pdf.qrTexts, codes);
    if (a4)
        QVERIFY(qAbs(pdf.firstPageMm.width() - 210) < 1 && qAbs(pdf.firstPageMm.height() - 297) < 1);
    else
        QVERIFY(pdf.firstPageMm.width() < 100);
}

// Escort numbers 0 and 1 exist, so escort=2 is not found (404). A missing escort number or an
// unknown type is a malformed query (400).
void TstServerDocuments::personQueryIsChecked_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    QTest::newRow("escort beyond the party") << "proxy/api/labels/visitorLabel/%1?type=escort&escort=2" << 404;
    QTest::newRow("escort without number") << "proxy/api/download/visitor/%1/invitation?type=escort" << 400;
    QTest::newRow("unknown type") << "proxy/api/labels/visitorLabel/%1?type=all" << 400;
    QTest::newRow("unknown visitor") << "proxy/api/labels/visitorLabel/no-such-visitor" << 404;
}

void TstServerDocuments::personQueryIsChecked()
{
    QFETCH(QString, path);
    QFETCH(int, status);
    const Reply r = m_s->api("GET", path.contains("%1") ? path.arg(m_party) : path, m_token);
    QCOMPARE(r.status, status);
    // Refusals are JSON objects too, not empty or HTML bodies.
    QVERIFY(r.json().is_object());
}

void TstServerDocuments::printedCodeNamesThePerson()
{
    // A code with letters outside ASCII survives the trip through paper.
    const Reply ticket = m_s->api("GET", QStringLiteral("proxy/api/download/visitor/%1/invitation")
                                                .arg(fromStd(m_s->lookup(m_token, Sample::umlaut).json()["visitorId"])),
                                     m_token);
    const Pdf pdf = readPdf(ticket.body);
    // The Ü in the code survives rendering and scanning unchanged.
    QCOMPARE(pdf.qrTexts, QStringList{QStringLiteral("QV-MÜLLER-0008?type=main")});
    // The code read from paper resolves to the same guest at the door.
    const Reply lookup = m_s->lookup(m_token, pdf.qrTexts.first());
    QCOMPARE(lookup.status, 200);
    QCOMPARE(lookup.json()["firstName"], "Zoë");
}

void TstServerDocuments::visitorIdsDifferFromDataSetToDataSet()
{
    // The same sample guest in another data set: nothing of its ids can be worked out from
    // the first, nor from its code.
    TestServer other;
    QVERIFY(other.ok());
    const Json here = m_s->lookup(m_token, Sample::single).json();
    const Json there = other.lookup(other.login(), Sample::single).json();
    QVERIFY(here["visitorId"].is_string() && there["visitorId"].is_string());
    QVERIFY(here["visitorId"] != there["visitorId"]);
    QVERIFY(here["checkinId"] != there["checkinId"]);
    QVERIFY(here["ticket"]["id"] != there["ticket"]["id"]);
    // This shows more than the ids differing between data sets: no id can be worked out from the
    // guest's code alone.
    QVERIFY(!SampleData::idFollowsFromCode(fromStd(here["visitorId"]), Sample::single));
}

void TstServerDocuments::guestPageNeedsAnIdNobodyCanGuess_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("code"); // the guest the id belongs to, if any
    QTest::addColumn<int>("status");

    QTest::newRow("the guest's random id") << m_party << Sample::party << 200;
    QTest::newRow("the guest app's page") << m_party + QStringLiteral("/guestAppLogin") << QString() << 200;
    // The VIP really is stored under this derived id since initTestCase. The page still refuses
    // it, while the station lookup below returns it.
    QTest::newRow("an id older data derived from the code") << m_derivedVip << Sample::vip << 404;
    QTest::newRow("the code in place of the id") << Sample::party << QString() << 404;
    QTest::newRow("an id nobody was given") << Secrets::newId() << QString() << 404;
}

void TstServerDocuments::guestPageNeedsAnIdNobodyCanGuess()
{
    QFETCH(QString, id);
    QFETCH(QString, code);
    QFETCH(int, status);
    // No sign-in: the page is opened from a browser.
    const Reply page = m_s->send("GET", QStringLiteral("checkin/") + id);
    QCOMPARE(page.status, status);
    QVERIFY(page.header("content-type").startsWith("text/html"));
    // The guest's name appears only on a served page; every status still comes back as HTML.
    QCOMPARE(page.body.contains("Keller"), status == 200);
    // Whatever the page does, the id keeps working for the station.
    if (!code.isEmpty())
        QCOMPARE(fromStd(m_s->lookup(m_token, code).json()["visitorId"]), id);
}

QTEST_MAIN(TstServerDocuments)
#include "tst_server_documents.moc"
