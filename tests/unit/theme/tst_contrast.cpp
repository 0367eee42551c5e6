#include "config/style_contrast.h"
#include "config/style_config_dark.h"
#include "config/style_config_high_contrast.h"
#include "config/style_config_light.h"

#include <QMetaProperty>
#include <QSet>
#include <QTest>
#include <cmath>

namespace {
QString describe(const ContrastPair &pair, const StyleAppearance &appearance, double ratio)
{
    return QStringLiteral("%1: %2 on %3 in %4 is %5:1, needs %6:1")
        .arg(QString::fromUtf8(pair.where), QString::fromLatin1(pair.foregroundIn(appearance)),
             QString::fromLatin1(pair.background), appearance.name, QString::number(ratio, 'f', 2),
             QString::number(requiredContrast(pair.kind), 'f', 1));
}
} // namespace

class TestContrast : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void ratio_data()
    {
        QTest::addColumn<QColor>("foreground");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<double>("ratio");
        QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
        QTest::newRow("white on black") << QColor(Qt::white) << QColor(Qt::black) << 21.0;
        QTest::newRow("same colour") << QColor(0x12, 0x34, 0x56) << QColor(0x12, 0x34, 0x56) << 1.0;
        // Reference values from the WCAG formula.
        QTest::newRow("green on white") << QColor(0x00, 0xC8, 0x53) << QColor(Qt::white) << 2.24;
        QTest::newRow("grey 767676 on white") << QColor(0x76, 0x76, 0x76) << QColor(Qt::white) << 4.54;
        QTest::newRow("grey 828282 on white") << QColor(0x82, 0x82, 0x82) << QColor(Qt::white) << 3.84;
        // A translucent foreground counts as what it makes on its background: fully transparent
        // text is no text, half-white on black is a mid grey.
        QTest::newRow("transparent") << QColor(255, 255, 255, 0) << QColor(Qt::black) << 1.0;
        QTest::newRow("half white on black") << QColor(255, 255, 255, 128) << QColor(Qt::black) << 5.3;
    }
    void ratio()
    {
        QFETCH(QColor, foreground);
        QFETCH(QColor, background);
        QFETCH(double, ratio);
        QVERIFY2(std::abs(contrastRatio(foreground, background) - ratio) < 0.01 * ratio,
                 qPrintable(QString::number(contrastRatio(foreground, background))));
    }

    // The table names fields of the style config; a typo would check nothing.
    void everyNameIsAColour()
    {
        for (const StyleAppearance &appearance : styleAppearances()) {
            for (const ContrastPair &pair : contrastPairs()) {
                QVERIFY2(appearance.colour(QString::fromLatin1(pair.foreground)), pair.foreground);
                QVERIFY2(appearance.colour(QString::fromLatin1(pair.foregroundIn(appearance))), pair.foregroundIn(appearance));
                QVERIFY2(appearance.colour(QString::fromLatin1(pair.background)), pair.background);
                QVERIFY(pair.ratioIn(appearance) && pair.ratioIn(appearance, false));
            }
        }
        QVERIFY(!styleAppearances().first().colour(QStringLiteral("dark")));
        QVERIFY(!styleAppearances().first().colour(QStringLiteral("nothing")));
    }

    // High contrast meets WCAG 2.1 AA for every pair the views draw; light and dark for every pair
    // but those whose colours are kept for their meaning.
    void everyPairInEveryAppearance()
    {
        QStringList failures;
        QStringList kept;
        for (const StyleAppearance &appearance : styleAppearances()) {
            for (const ContrastPair &pair : contrastPairs()) {
                const double ratio = *pair.ratioIn(appearance);
                if (ratio >= requiredContrast(pair.kind))
                    continue;
                if (!appearance.highContrast && pair.keptInStandard)
                    kept << describe(pair, appearance, ratio);
                else
                    failures << describe(pair, appearance, ratio);
            }
        }
        for (const QString &line : std::as_const(kept))
            qInfo().noquote() << "kept:" << line;
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
    }

    // A pair marked as kept must still fall short somewhere in light or dark: otherwise the mark
    // hides nothing and would let a later failure through unseen.
    void keptPairsStillFallShort()
    {
        QStringList stale;
        for (const ContrastPair &pair : contrastPairs()) {
            if (!pair.keptInStandard)
                continue;
            bool short_ = false;
            for (const StyleAppearance &appearance : styleAppearances()) {
                if (appearance.highContrast)
                    continue;
                short_ = short_ || *pair.ratioIn(appearance, false) < requiredContrast(pair.kind);
            }
            if (!short_)
                stale << QString::fromUtf8(pair.where);
        }
        QVERIFY2(stale.isEmpty(), qPrintable(stale.join(QLatin1Char('\n'))));
    }

    // Every colour of the high-contrast appearance stands in the table somewhere, so none of its
    // colours escapes the check; and it is opaque throughout.
    void highContrastColoursAreAllChecked()
    {
        const StyleAppearance hc = styleAppearances().last();
        QVERIFY(hc.highContrast);
        QSet<QByteArray> named;
        for (const ContrastPair &pair : contrastPairs())
            named << pair.foregroundIn(hc) << pair.background;
        for (const QMetaObject *meta : {&StyleConfig::staticMetaObject, &StyleExtras::staticMetaObject}) {
            for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
                const QMetaProperty p = meta->property(i);
                if (p.metaType() != QMetaType::fromType<QColor>())
                    continue;
                QVERIFY2(hc.colour(QString::fromLatin1(p.name()))->alpha() == 255, p.name());
                // Divider lines only decorate; the rows they part are told apart by their texts.
                if (QByteArray(p.name()) == "dividerColor")
                    continue;
                QVERIFY2(named.contains(p.name()), p.name());
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestContrast)
#include "tst_contrast.moc"
