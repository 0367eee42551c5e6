#include "base/codecs.h"
#include "base/exceptions.h"
#include "base/json_reader.h"
#include "entities/quorvel/guest/guest.h"
#include "fixtures.h"

#include <QTest>

namespace {
// The whole text through the reader as a tree, or the failure's kind.
QString readerResult(const QByteArray &text)
{
    try {
        JsonReader reader(text);
        const Json value = reader.json();
        reader.end();
        return QString::fromStdString(value.dump());
    } catch (const FormatException &) {
        return QStringLiteral("FormatException");
    }
}

// The same through the tree parser every other answer goes through.
QString treeResult(const QByteArray &text)
{
    try {
        return QString::fromStdString(decodeJsonBody(text).dump());
    } catch (const FormatException &) {
        return QStringLiteral("FormatException");
    }
}
} // namespace

class TestJsonReader : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The reader takes exactly the texts the tree parser takes, and reads the same values: the
    // same kinds (integers apart from decimals), the same strings, the same failures.
    void readsAsTheTreeParser_data()
    {
        QTest::addColumn<QByteArray>("text");
        const auto row = [](const char *name, const QByteArray &text) { QTest::newRow(name) << text; };
        row("object", R"({"a":1,"b":[true,false,null],"c":{"d":"e"}})");
        row("blanks everywhere", " \t\r\n{ \"a\" : [ 1 , 2 ] } \n");
        row("integer and decimal kept apart", R"([10,10.0,-0,1e2,1E-2,0.5,-12.75e+3])");
        row("64-bit edges", R"([9223372036854775807,-9223372036854775808,18446744073709551615,18446744073709551616])");
        // (Not a raw string: moc's reader of this file stumbles over one with these escapes.)
        row("escapes", "[\"\\\"\\\\\\/\\b\\f\\n\\r\\t\",\"\\u00e9\\u20ac\",\"\\ud83d\\ude00\"]");
        row("UTF-8 as it is", "[\"Zo\xc3\xab M\xc3\xbcller \xf0\x9f\x98\x80\"]");
        row("byte order mark", "\xef\xbb\xbf{\"a\":1}");
        row("duplicate key: the last one", R"({"a":1,"a":2})");
        row("empty containers", R"({"a":{},"b":[]})");
        row("scalar alone", R"("text")");
        row("not closed", R"({"a":1)");
        row("trailing comma in a list", R"([1,2,])");
        row("trailing comma in an object", R"({"a":1,})");
        row("missing comma", R"([1 2])");
        row("leading zero", "[01]");
        row("bare dot", "[1.]");
        row("plus sign", "[+1]");
        row("single quotes", "['a']");
        row("control character in a string", "[\"a\tb\"]");
        row("bad escape", R"(["\x41"])");
        row("short \\u escape", R"(["\u12"])");
        row("lone high surrogate", R"(["\ud83d"])");
        row("lone low surrogate", R"(["\ude00"])");
        row("invalid UTF-8", "[\"\xff\"]");
        row("overlong UTF-8", "[\"\xc0\xaf\"]");
        row("encoded surrogate", "[\"\xed\xa0\x80\"]");
        row("UTF-8 cut short", "[\"\xc3\"]");
        row("text after the value", R"({"a":1} x)");
        row("two values", R"({} {})");
        row("empty text", "");
        row("misspelt literal", "[tru]");
        row("HTML page", "<html><body>Bad Gateway</body></html>");
        // A NUL byte is no JSON anywhere; the tree parser took it for the end of the text and
        // passed over whatever followed.
        row("NUL after the value", QByteArray("{\"a\":1}\0{\"b\":2}", 15));
        row("NUL after blanks", QByteArray("[1] \0", 5));
        row("NUL before the value", QByteArray("\0[1]", 4));
        // Hostile shapes: nesting is limited while parsing (a deep tree would overflow the stack
        // when copied or printed), and a number beyond a double is a format failure.
        const auto nested = [](int levels) { return QByteArray(levels, '[') + QByteArray(levels, ']'); };
        row("nested as deep as allowed", nested(maxJsonDepth));
        row("one level too deep", nested(maxJsonDepth + 1));
        row("200,000 levels", nested(200000));
        row("200,000 objects", QByteArray(R"({"a":)").repeated(200000));
        row("number beyond a double", "[1e400]");
        row("negative number beyond a double", "{\"a\":-1e400}");
        // Below the smallest double a number rounds to zero, keeping its sign, as a double does.
        row("number below a double", "[1e-400,-1e-400,2.4e-324,1e-99999999999999999999]");
        row("fraction below a double", "[0." + QByteArray(400, '0') + "1]");
        row("smallest doubles", "[2.5e-324,4.9e-324,2.2250738585072014e-308]");
    }
    void readsAsTheTreeParser()
    {
        QFETCH(QByteArray, text);
        QCOMPARE(readerResult(text), treeResult(text));
    }

    // The guest search answer read from its text, against its shape rules.
    void guestSearchAnswer_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("guests");
        QTest::addColumn<QString>("failure");
        QTest::newRow("sample answer") << fixture(QStringLiteral("checkin/visitors_search.json")) << 2 << QString();
        QTest::newRow("empty list") << QByteArray(R"({"items":[],"total":0})") << 0 << QString();
        QTest::newRow("other members passed over") << QByteArray(R"({"total":1,"page":{"x":[1,2]},"items":[{"id":"v"}]})") << 1 << QString();
        QTest::newRow("no items") << QByteArray(R"({"total":0})") << 0 << "TypeError: GuestSearchResult.items: expected list, got nothing";
        QTest::newRow("items null") << QByteArray(R"({"items":null})") << 0 << "TypeError: GuestSearchResult.items: expected list, got nothing";
        QTest::newRow("items repeated, null last") << QByteArray(R"({"items":[{"id":"v"}],"items":null})") << 0
                                                  << "TypeError: GuestSearchResult.items: expected list, got nothing";
        QTest::newRow("items repeated, list last") << QByteArray(R"({"items":null,"items":[{"id":"v"}]})") << 1 << QString();
        QTest::newRow("items an object") << QByteArray(R"({"items":{}})") << 0 << "TypeError: GuestSearchResult.items: expected list, got object";
        QTest::newRow("answer a list") << QByteArray(R"([{"id":"v"}])") << 0 << "TypeError: GuestSearchResult: expected an object, got array";
        QTest::newRow("entry a number") << QByteArray(R"({"items":[5]})") << 0 << "TypeError: Guest: expected an object, got integer";
        QTest::newRow("count as decimal") << QByteArray(R"({"items":[{"visitorCount":2.0}]})") << 0
                                          << "TypeError: Guest.visitorCount: expected integer, got decimal";
        QTest::newRow("name as number") << QByteArray(R"({"items":[{"userAccount":{"firstName":7}}]})") << 0
                                        << "TypeError: UserAccount.firstName: expected text, got integer";
        QTest::newRow("escort not an object") << QByteArray(R"({"items":[{"escortPersons":["x"]}]})") << 0
                                              << "TypeError: EscortInfo: expected an object, got string";
        // Strings that are only checked or passed over are checked as strictly as those kept.
        QTest::newRow("lone surrogate in a member passed over") << QByteArray(R"({"items":[{"unknown":"\ud800"}]})") << 0 << "FormatException";
        QTest::newRow("lone surrogate in a checked member") << QByteArray(R"({"items":[{"created":"x\udc00"}]})") << 0 << "FormatException";
        QTest::newRow("surrogate halves swapped") << QByteArray(R"({"total":"\ude00\ud83d","items":[]})") << 0 << "FormatException";
        QTest::newRow("broken after the list") << QByteArray(R"({"items":[],"total":})") << 0 << "FormatException";
        QTest::newRow("cut short") << QByteArray(R"({"items":[{"id":"v"})") << 0 << "FormatException";
    }
    void guestSearchAnswer()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, guests);
        QFETCH(QString, failure);
        try {
            const GuestSearchResult result = GuestSearchResult::read(text);
            QVERIFY2(failure.isEmpty(), "read although the answer is faulty");
            QCOMPARE(result.items.size(), guests);
        } catch (const QuorvelError &e) {
            QVERIFY2(!failure.isEmpty(), qPrintable(e.text()));
            QVERIFY2(e.text().startsWith(failure), qPrintable(e.text()));
        }
    }

    // What a search entry keeps, null taken as absent, unknown keys in between.
    void guestEntryFields()
    {
        const QByteArray text = R"({"items":[{"unknown":{"deep":[1,{"x":null}]},"id":"v-7","vip":true,"status":null,
            "visitorCount":3,"checkinCount":null,"escortPersons":[{"number":0,"firstName":"Lea"}],
            "userAccount":{"firstName":"Zo\u00eb","lastName":null,"email":"z@example.invalid","company":"ACME",
            "user":{"isAccount":true},"image":null}}]})";
        const Guest guest = GuestSearchResult::read(text).items.at(0);
        QCOMPARE(guest.id, QStringLiteral("v-7"));
        QCOMPARE(guest.vip, true);
        QVERIFY(!guest.status);
        QCOMPARE(guest.visitorCount, 3);
        QVERIFY(!guest.checkinCount);
        QCOMPARE(guest.escortPersons->size(), 1);
        QCOMPARE(guest.escortPersons->at(0).firstName, QStringLiteral("Lea"));
        QCOMPARE(guest.userAccount->firstName, QStringLiteral("Zoë"));
        QVERIFY(!guest.userAccount->lastName);
        QCOMPARE(guest.userAccount->email, QStringLiteral("z@example.invalid"));
        QCOMPARE(guest.userAccount->company, QStringLiteral("ACME"));
    }
};

QTEST_GUILESS_MAIN(TestJsonReader)
#include "tst_json_reader.moc"
