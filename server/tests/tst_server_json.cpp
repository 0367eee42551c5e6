// The JSON text the big answers are written with must read exactly as Json::dump() writes the
// same values: the station and any other client see no difference between the two paths.
#include "http_types.h"

#include <QDateTime>
#include <QtTest>

// Each data-driven slot is paired with a _data function. QtTest runs the _data function first to
// fill the rows, then runs the slot once per row, and QFETCH reads that row's value.
class TstServerJson : public QObject
{
    Q_OBJECT
private slots:
    void textsAsDumpWritesThem_data();
    void textsAsDumpWritesThem();
    void numbersAsDumpWritesThem_data();
    void numbersAsDumpWritesThem();
    void nestedRecord();
    void isoDatesAsQDateTimeWritesThem_data();
    void isoDatesAsQDateTimeWritesThem();
};

void TstServerJson::textsAsDumpWritesThem_data()
{
    QTest::addColumn<QString>("text");
    // A null QString is the empty edge case. Both the QString path and the UTF-8 path must write
    // it exactly as dump() writes the converted value.
    QTest::newRow("empty") << QString();
    QTest::newRow("plain") << QStringLiteral("Anna Berger");
    QTest::newRow("quote and backslash") << QStringLiteral("say \"hi\" \\ bye");
    // Backspace, tab, newline, form feed and carriage return all have short two-character escapes
    // in JSON, so each one is covered.
    QTest::newRow("named escapes") << QStringLiteral("a\bb\tc\nd\fe\rf");
    QTest::newRow("other control characters") << (QStringLiteral("x") + QChar(0x01) + QChar(0x1f) + QStringLiteral("y"));
    // 0x7f lies above the range JSON requires to be escaped, so both paths must leave it raw.
    QTest::newRow("delete stays as it is") << (QStringLiteral("x") + QChar(0x7f));
    // JSON allows an escaped slash, but dump() is the reference, so the writer must not add one
    // even inside "</script>".
    QTest::newRow("slash stays as it is") << QStringLiteral("a/b</script>");
    QTest::newRow("umlauts") << QStringLiteral("Zoë Müller");
    // The text is built from UTF-8 bytes as the row name describes. The QString overload must
    // convert it to exactly the bytes dump() produces.
    QTest::newRow("outside the basic plane") << QString::fromUtf8("\xf0\x9f\x98\x80 Smile");
    // Non-ASCII letters sit directly next to escaped characters, so escaping must not disturb the
    // multibyte sequences around it.
    QTest::newRow("non-ASCII next to an escape") << QStringLiteral("Émile\n\"Ö\"");
}

void TstServerJson::textsAsDumpWritesThem()
{
    QFETCH(QString, text);
    JsonWriter fromQString;
    fromQString.value(text);
    // take() hands back the built text as std::string. Wrapping both sides in QByteArray lets
    // QCOMPARE print them when they differ.
    QCOMPARE(QByteArray::fromStdString(fromQString.take()), QByteArray::fromStdString(Json(toStd(text)).dump()));
    JsonWriter fromUtf8;
    // The UTF-8 entry point gets the same text as a std::string_view, so both overloads of value()
    // are held to identical output.
    fromUtf8.value(std::string_view(toStd(text)));
    QCOMPARE(QByteArray::fromStdString(fromUtf8.take()), QByteArray::fromStdString(Json(toStd(text)).dump()));
}

void TstServerJson::numbersAsDumpWritesThem_data()
{
    QTest::addColumn<double>("number");
    // This double has a whole value, so the writer must format it the way dump() formats a double,
    // not as an integer.
    QTest::newRow("whole price keeps its fraction") << 10.0;
    // 11.54 and 12.345 have no exact binary form, so the number of digits written must match
    // dump() exactly.
    QTest::newRow("cents") << 11.54;
    QTest::newRow("three places") << 12.345;
    QTest::newRow("zero") << 0.0;
    // A negative value below one checks both the sign and the leading zero.
    QTest::newRow("negative") << -0.81;
}

void TstServerJson::numbersAsDumpWritesThem()
{
    QFETCH(double, number);
    JsonWriter w;
    w.value(number);
    QCOMPARE(QByteArray::fromStdString(w.take()), QByteArray::fromStdString(Json(number).dump()));
}

void TstServerJson::nestedRecord()
{
    // Commas after a closed list or object, empty containers, keys before nested values.
    JsonWriter w;
    w.beginObject();
    // key() returns the writer, so a value or container call can follow it on the same line. The
    // commas between members are the writer's job.
    w.key("items").beginArray();
    w.beginObject();
    w.key("id").value("a");
    w.key("list").beginArray();
    w.endArray();
    w.key("none").null();
    // nullOr writes the number when the optional holds one, and writes null for std::nullopt on
    // the next line. This matches "when" and "unknown" in the expected record.
    w.key("when").nullOr(std::optional<qint64>(1797436568091));
    w.key("unknown").nullOr(std::nullopt);
    w.endObject();
    w.beginObject();
    w.key("inner").beginObject();
    w.endObject();
    w.key("flag").value(false);
    // A null QString given to textOrNullIfEmpty becomes null, as "empty" shows in the second
    // expected object.
    w.key("empty").textOrNullIfEmpty(QString());
    // The most negative qint64 has no positive counterpart, which tests integer formatting at its
    // edge.
    w.key("min").value(std::numeric_limits<qint64>::min());
    w.endObject();
    w.endArray();
    // The array has just been closed, so the writer must put a comma before this key.
    w.key("total").value(2);
    w.endObject();

    Json expected;
    Json first;
    first["id"] = "a";
    first["list"] = Json::array();
    first["none"] = nullptr;
    first["when"] = qint64(1797436568091);
    first["unknown"] = nullptr;
    Json second;
    second["inner"] = Json::object();
    second["flag"] = false;
    second["empty"] = nullptr;
    second["min"] = std::numeric_limits<qint64>::min();
    expected["items"] = Json::array({first, second});
    expected["total"] = 2;
    QCOMPARE(QByteArray::fromStdString(w.take()), QByteArray::fromStdString(expected.dump()));
}

void TstServerJson::isoDatesAsQDateTimeWritesThem_data()
{
    QTest::addColumn<qint64>("ms");
    // The lambda turns calendar fields read as UTC into milliseconds since the epoch, so each row
    // can be written as a readable date.
    auto at = [](int y, int m, int d, int h, int min, int s, int ms) {
        return QDateTime(QDate(y, m, d), QTime(h, min, s, ms), Qt::UTC).toMSecsSinceEpoch();
    };
    QTest::newRow("the epoch") << qint64(0);
    QTest::newRow("sample data") << qint64(1797436568091);
    QTest::newRow("leap day 2000") << at(2000, 2, 29, 23, 59, 59, 999);
    // 2100 is divisible by 100 but not by 400, so it has no 29 February. The day after 28 February
    // must be 1 March.
    QTest::newRow("after 2100's missing leap day") << at(2100, 3, 1, 0, 0, 0, 1);
    QTest::newRow("new year's eve") << at(2026, 12, 31, 12, 30, 5, 40);
    QTest::newRow("last moment of 9999") << at(9999, 12, 31, 23, 59, 59, 999);
    // The rows here and just above sit either side of the step from four-digit to five-digit
    // years.
    QTest::newRow("year 10000") << at(10000, 1, 1, 0, 0, 0, 0);
    // This value is -500 ms, so the millisecond part of a time before the epoch must come out as
    // 500, not as a negative remainder.
    QTest::newRow("before the epoch") << at(1969, 12, 31, 23, 59, 59, 500);
}

void TstServerJson::isoDatesAsQDateTimeWritesThem()
{
    QFETCH(qint64, ms);
    // The reference text is Qt's ISODateWithMs form. isoDateUtc must match it character for
    // character, including for five-digit years and times before the epoch.
    QCOMPARE(QString::fromStdString(isoDateUtc(ms)), QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs));
}

QTEST_GUILESS_MAIN(TstServerJson)
#include "tst_server_json.moc"
