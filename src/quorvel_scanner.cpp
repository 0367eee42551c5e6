#include "quorvel_scanner.h"

#include "modules/layout/local_only_network.h"
#include "di/locator.h"

#include <QJSEngine>
#include <QQmlApplicationEngine>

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
