#include "quorvel_scanner.h"

#include <QQmlApplicationEngine>

bool QuorvelScanner::load(QQmlApplicationEngine &engine)
{
    engine.load(QUrl(mainQml));
    return !engine.rootObjects().isEmpty();
}
