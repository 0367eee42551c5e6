#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

// The include graph of src/ runs one way: views (pages, modules, theme, the root object) → state
// models → services → records and platform facilities → base. Configuration and the registry
// are leaves that everybody may include; the two composition roots may include everything.
namespace {
enum class Layer { Root, Views, States, Services, Entities, Platform, Base, Config, Di, Unknown };

Layer layerOf(const QString &path)
{
    if (path == u"main.cpp" || path == u"di/setup_locator.cpp")
        return Layer::Root;
    if (path.startsWith(u"quorvel_scanner.") || path.startsWith(u"pages/") || path.startsWith(u"modules/") || path.startsWith(u"theme/"))
        return Layer::Views;
    const struct
    {
        const char *folder;
        Layer layer;
    } folders[] = {{"states/", Layer::States},     {"services/", Layer::Services}, {"entities/", Layer::Entities},
                   {"platform/", Layer::Platform}, {"base/", Layer::Base},         {"config/", Layer::Config},
                   {"di/", Layer::Di}};
    for (const auto &folder : folders) {
        if (path.startsWith(QLatin1String(folder.folder)))
            return folder.layer;
    }
    return Layer::Unknown;
}

bool mayInclude(Layer from, Layer to)
{
    if (from == Layer::Root || from == to || to == Layer::Base)
        return true;
    if (from == Layer::Config || from == Layer::Di)
        return to == Layer::Config || to == Layer::Di;
    if (to == Layer::Config || to == Layer::Di)
        return true;
    switch (from) {
    case Layer::Views:
        return to == Layer::States || to == Layer::Services || to == Layer::Entities || to == Layer::Platform;
    case Layer::States:
        return to == Layer::Services || to == Layer::Entities || to == Layer::Platform;
    case Layer::Services:
        return to == Layer::Entities || to == Layer::Platform;
    default:
        return false;
    }
}

struct Arrow
{
    QString file;
    QString include;
    bool operator==(const Arrow &) const = default;
};

// The arrows against the direction that stay, and why.
const QList<Arrow> allowed = {
    // Settings records that store a platform facility's own values (printer, label printer model
    // and options) and the station's fixed label printer defaults, which are such a record.
    {QStringLiteral("entities/settings/print_settings.h"), QStringLiteral("platform/printer.h")},
    {QStringLiteral("entities/settings/brother_settings.h"), QStringLiteral("platform/label_printer_driver.h")},
    {QStringLiteral("config/my_config.h"), QStringLiteral("entities/settings/brother_settings.h")},
};

QString sourceDir()
{
    return QStringLiteral(QUORVEL_SOURCE_DIR "/src");
}

// Every quoted include of every C++ file under src/, as paths relative to src/.
QList<Arrow> arrows(int *files)
{
    static const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s*\"([^\"]+)\""));
    const QDir src(sourceDir());
    QList<Arrow> result;
    *files = 0;
    QDirIterator it(src.path(), {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString file = src.relativeFilePath(path);
        QFile text(path);
        if (!text.open(QIODevice::ReadOnly))
            continue;
        ++*files;
        while (!text.atEnd()) {
            const QRegularExpressionMatch match = include.match(QString::fromUtf8(text.readLine()));
            if (!match.hasMatch())
                continue;
            QString target = match.captured(1);
            // The meta-object code moc makes of the file itself belongs to it.
            if (target == QFileInfo(file).completeBaseName() + QStringLiteral(".moc"))
                continue;
            // A name next to the including file ("foo.h" in foo.cpp) is taken relative to it.
            const QString sibling = QFileInfo(path).dir().filePath(target);
            if (QFileInfo::exists(sibling))
                target = src.relativeFilePath(QFileInfo(sibling).canonicalFilePath());
            result.append({file, target});
        }
    }
    return result;
}
} // namespace

class TestLayers : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void includesPointDownward()
    {
        int files = 0;
        const QList<Arrow> found = arrows(&files);
        // Guards against a wrong folder passing with nothing read.
        QVERIFY2(files > 100, qPrintable(QStringLiteral("only %1 files read under %2").arg(files).arg(sourceDir())));

        QStringList wrong;
        QSet<int> used;
        for (const Arrow &arrow : found) {
            const Layer from = layerOf(arrow.file);
            const Layer to = layerOf(arrow.include);
            if (from == Layer::Unknown)
                wrong << arrow.file + QStringLiteral(": lies in no layer");
            else if (to == Layer::Unknown)
                wrong << arrow.file + QStringLiteral(": includes \"") + arrow.include + QStringLiteral("\", which lies in no layer");
            else if (!mayInclude(from, to)) {
                const qsizetype index = allowed.indexOf(arrow);
                if (index < 0)
                    wrong << arrow.file + QStringLiteral(": includes \"") + arrow.include + QStringLiteral("\" against the layers");
                else
                    used.insert(int(index));
            }
        }
        // An arrow that is gone leaves the list, so the list stays short and true.
        for (int i = 0; i < allowed.size(); ++i) {
            if (!used.contains(i))
                wrong << QStringLiteral("allowed but no longer there: ") + allowed.at(i).file + QStringLiteral(" -> ") + allowed.at(i).include;
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(QLatin1Char('\n') + wrong.join(QLatin1Char('\n'))));
    }

    // GCC 12 builds a co_await inside an if's or a loop's condition wrongly: the awaited task's
    // frame leaks (a sanitizer found it under the card writer), or, with `&&`, a later resume
    // lands in a frame that is gone. The result goes into a named variable first.
    void noAwaitInConditions()
    {
        static const QRegularExpression awaitInCondition(QStringLiteral("\\b(if|while)\\s*\\([^;{]*\\bco_await\\b"));
        QStringList wrong;
        QDirIterator it(sourceDir(), {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile text(path);
            if (!text.open(QIODevice::ReadOnly))
                continue;
            int number = 0;
            while (!text.atEnd()) {
                const QString line = QString::fromUtf8(text.readLine());
                ++number;
                if (line.trimmed().startsWith(QLatin1String("//")))
                    continue;
                if (awaitInCondition.match(line).hasMatch())
                    wrong << QDir(sourceDir()).relativeFilePath(path) + QLatin1Char(':') + QString::number(number) + QStringLiteral(": ") + line.trimmed();
            }
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(QLatin1Char('\n') + wrong.join(QLatin1Char('\n'))));
    }
};

QTEST_GUILESS_MAIN(TestLayers)
#include "tst_layers.moc"
