#pragma once

#include "di/locator.h"

#include <QStringList>
#include <QTemporaryDir>

class MemoryKeyValueStore;

// Everything the registry's logging service has written to its file so far.
QString logText();

class MemoryCredentialStore;
class FakeHttpClient;
class FakeServer;

// A clean world for one test: temporary XDG folders, an empty registry with the platform doubles
// registered, and the services and models of setupLocator when asked for.
class TestEnvironment
{
public:
    enum class Http { Fake, Network, NetworkRecording };
    // Http::Network registers the real HTTPS client (for tests against FakeServer or the
    // reference server) instead of the in-process fake; NetworkRecording the real client that
    // keeps every answer (RecordingHttpClient).
    explicit TestEnvironment(Http http = Http::Fake);
    ~TestEnvironment();

    // Registers the station's services and models (after the doubles).
    void setupLocator();
    // Registers a logging service that writes into the temporary documents folder, initialised.
    void startLogging();
    // Points the station at the fake server over real TLS: starts it when it is not listening
    // yet, trusts the test CA and stores the server as the base address. False when it could
    // not start.
    bool useServer(FakeServer &server);

    QString path() const { return _dir.path(); }
    QString documentsDir() const;

    MemoryKeyValueStore &store();
    // The stored keys, without "theme_mode", which the theme model writes back when it loads.
    QStringList storedKeys();
    MemoryCredentialStore &credentials();
    FakeHttpClient &http();

private:
    QTemporaryDir _dir;
};
