#include "quorvel_scanner.h"

#include "modules/network/local_only_network.h"
#include "di/locator.h"

#include "base/process_age.h"
#include "services/hardware/feedback_service.h"
#include "services/local/logging_service.h"

#include <QJSEngine>
#include <QQuickWindow>
#include <memory>
#include <optional>
#include <QQmlApplicationEngine>

QuorvelScanner::QuorvelScanner()
    : _logging(getIt<LoggingService>())
{
}

QuorvelScanner *QuorvelScanner::create(QQmlEngine *, QJSEngine *engine)
{
    QuorvelScanner *root = &getIt<QuorvelScanner>();
    engine->setObjectOwnership(root, QJSEngine::CppOwnership);
    return root;
}

void QuorvelScanner::renewGlobalKey()
{
    ++_globalKey;
    Q_EMIT globalKeyChanged();
}

void QuorvelScanner::reportReady(const QString &screen, QQuickWindow *window)
{
    if (_readyReported || !window)
        return;
    _readyReported = true;
    auto connection = std::make_shared<QMetaObject::Connection>();
    // Queued: several frames may be queued before the first is handled; only the first counts.
    *connection = connect(window, &QQuickWindow::frameSwapped, this, [this, screen, connection] {
        if (!*connection)
            return;
        disconnect(*connection);
        *connection = {};
        const std::optional<qint64> age = processAgeMs();
        _logging.info(tag, QStringLiteral("main(): ready for the first scan on ") + screen + QLatin1Char(' ')
                               + (age ? QString::number(*age) : QStringLiteral("?")) + QStringLiteral(" ms after the process started"));
        // The scan sounds load now that the door is on screen, not while it is being built.
        loadScanSounds();
    }, Qt::QueuedConnection);
    window->update();
}

void QuorvelScanner::loadScanSounds()
{
    getIt<FeedbackService>();
}

void QuorvelScanner::prepareEngine(QQmlEngine &engine)
{
    // The module's qmldir sits at qrc:/QuorvelCheckin/; without this import path only its C++
    // types are found from files in other folders.
    engine.addImportPath(QStringLiteral("qrc:/"));
    engine.setNetworkAccessManagerFactory(&LocalOnlyNetworkFactory::instance());
    Locator &locator = Locator::instance();
    if (!locator.isRegistered<QuorvelScanner>())
        locator.registerLazySingleton<QuorvelScanner>([] { return std::unique_ptr<QuorvelScanner>(new QuorvelScanner); });
}

bool QuorvelScanner::load(QQmlApplicationEngine &engine)
{
    prepareEngine(engine);
    engine.load(QUrl(mainQml));
    return !engine.rootObjects().isEmpty();
}
