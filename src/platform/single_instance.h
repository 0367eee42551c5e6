#pragma once

#include <QDBusAbstractAdaptor>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <chrono>

class QWindow;

// One station per user session, the way desktop applications do it on the session bus: the first
// start owns the well-known name equal to the application id and answers org.freedesktop.Application
// at the path derived from it; a later start finds the name taken, hands its request (bring the
// window to the front, and a server address if one was given) to the owner and ends.
//
// The name is requested without queueing, so of two starts at the same moment exactly one owns it.
// The object is exported before the name is requested, so a caller that sees the name can call it.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    enum class Role {
        // This process owns the name: it is the station.
        First,
        // The running station took the request; this process ends with success.
        HandedOver,
        // A station owns the name but the request failed or found no answer in time.
        NoAnswer,
        // No session bus, or the bus refused the name: the station runs without the guard.
        Unguarded,
    };

    static inline const QString interface = QStringLiteral("org.freedesktop.Application");
    static inline const QString serverAction = QStringLiteral("server");

    explicit SingleInstance(QString appId, QObject *parent = nullptr);
    ~SingleInstance() override;

    // Becomes the station or hands the request over. `server` is sent as the "server" action when
    // not empty; `timeout` bounds the whole handover.
    Role claim(const QString &server, std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // Why the last claim() ended as NoAnswer or Unguarded, as one line.
    QString problem() const { return _problem; }

    // "/" + the id with dots as slashes (and dashes as underscores, which object paths lack).
    static QString objectPath(const QString &appId);

    // What a running station does with a request from a later start; called by the bus adaptor.
    void activate(const QVariantMap &platformData);
    void activateAction(const QString &name, const QVariantList &parameter, const QVariantMap &platformData);

Q_SIGNALS:
    // A later start asked for the window. The token, when the starter had one, lets the desktop
    // hand the focus over (Wayland's XDG activation).
    void activateRequested(const QString &activationToken);
    // A later start was given --server URL (a non-empty text, not yet cleaned).
    void serverRequested(const QString &url);

private:
    Role handOver(const QString &server, std::chrono::milliseconds timeout);

    QString _appId;
    QString _problem;
    bool _exported = false;
};

// The org.freedesktop.Application interface of a SingleInstance on the bus.
class FreedesktopApplicationAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")
public:
    explicit FreedesktopApplicationAdaptor(SingleInstance *instance);

public Q_SLOTS:
    void Activate(const QVariantMap &platformData);
    void Open(const QStringList &uris, const QVariantMap &platformData);
    void ActivateAction(const QString &name, const QVariantList &parameter, const QVariantMap &platformData);

private:
    SingleInstance *_instance;
};

// Brings the window to the front: shown again if it was hidden or minimised (keeping full screen
// or maximised as they were), raised and asked for the focus. A desktop that refuses the focus
// gets the window's attention request instead. A non-empty activation token is handed to Qt's
// Wayland shell, which spends it on this request.
void bringToFront(QWindow &window, const QString &activationToken = {});
