// The yardstick of the start benchmark (scripts/bench.sh start): a bare Qt Quick Controls window
// in the station's style with one focused text field. Prints, after its first frame with the
// field holding the keyboard, how long the process has existed, measured as the station
// measures its own start (the same processAgeMs), and quits; with --stay it stays open, as the
// station does, so its resident memory can be read from outside.
#include "base/process_age.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTimer>
#include <cstdio>

namespace {
const char *window = R"(
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
ApplicationWindow {
    width: 1024; height: 768; visible: true
    Component.onCompleted: requestActivate()
    TextField { id: field; anchors.centerIn: parent; width: 560; focus: true }
    property bool ready: field.activeFocus
}
)";
} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    QQmlApplicationEngine engine;
    engine.loadData(window);
    auto *root = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    if (!root)
        return 1;
    bool reported = false;
    QObject::connect(root, &QQuickWindow::frameSwapped, &app, [root, &reported] {
        if (reported || !root->property("ready").toBool())
            return;
        reported = true;
        std::printf("ready for the first scan on bare %lld ms after the process started\n",
                    static_cast<long long>(processAgeMs().value_or(-1)));
        std::fflush(stdout);
        if (!QCoreApplication::arguments().contains(QStringLiteral("--stay")))
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    }, Qt::QueuedConnection);
    return app.exec();
}
