#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class LoggingService;
class QQmlApplicationEngine;

// The root application object: title, the light and dark themes and the router (Main.qml draws
// it). globalKey is the identity of the application frame; replacing it builds the whole
// application afresh, so every control reads the palette again.
class QuorvelScanner : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int globalKey READ globalKey NOTIFY globalKeyChanged)
    Q_PROPERTY(QString title READ title CONSTANT)
public:
    static inline const QString tag = QStringLiteral("QuorvelScanner");
    static inline const QString mainQml = QStringLiteral("qrc:/QuorvelCheckin/Main.qml");

    // QML's instance is the registry's.
    static QuorvelScanner *create(class QQmlEngine *, class QJSEngine *engine);

    int globalKey() const { return _globalKey; }
    QString title() const { return QStringLiteral("quorvel Checkin App"); }
    // A new key: the application frame is built from scratch.
    Q_INVOKABLE void renewGlobalKey();
    // The door screen holds the keyboard: after the window's next frame, logs once how long the
    // start took ("main(): ready for the first scan on <screen> <N> ms after the process started").
    // The start benchmark waits for this line.
    Q_INVOKABLE void reportReady(const QString &screen, class QQuickWindow *window);

    // Import path for the module's QML files; for every engine that loads them (tests too). Also
    // registers the root object in the registry (created at its first lookup) unless it is there.
    static void prepareEngine(class QQmlEngine &engine);
    // Loads the root window; false when the QML could not be created.
    static bool load(QQmlApplicationEngine &engine);

Q_SIGNALS:
    void globalKeyChanged();

private:
    // Private: QML would create an instance of its own of a type it can construct, instead of
    // asking create().
    QuorvelScanner();
    // Creates the feedback service, which loads the scan sounds. Looked up here, late, on
    // purpose: created with the others it would decode sounds while the first screen is built.
    static void loadScanSounds();

    LoggingService &_logging;
    bool _readyReported = false;
    int _globalKey = 0;
};
