#pragma once

#include <QProcess>

// Ends a child process the way a desktop would: asks it to quit, and kills it only when it has
// not ended after `graceMs`. Nothing to do when it is not running.
inline void stopProcess(QProcess &process, int graceMs = 10000)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(graceMs)) {
        process.kill();
        process.waitForFinished();
    }
}
