#pragma once

#include <functional>
#include <winscard.h>

// The daemon calls a session makes while it waits for readers and cards. The facility uses the
// daemon's own; tests put theirs in place to play a daemon that answers in ways a real one only
// does now and then (a reader that vanishes between two calls).
struct PcscCalls
{
    std::function<LONG(SCARDCONTEXT *context)> establishContext;
    std::function<LONG(SCARDCONTEXT context)> releaseContext;
    std::function<LONG(SCARDCONTEXT context, char *names, DWORD *size)> listReaders;
    std::function<LONG(SCARDCONTEXT context, DWORD timeoutMs, SCARD_READERSTATE *states, DWORD count)> getStatusChange;
    std::function<LONG(SCARDCONTEXT context)> cancel;

    static PcscCalls daemon()
    {
        return {
            [](SCARDCONTEXT *context) { return SCardEstablishContext(SCARD_SCOPE_SYSTEM, nullptr, nullptr, context); },
            [](SCARDCONTEXT context) { return SCardReleaseContext(context); },
            [](SCARDCONTEXT context, char *names, DWORD *size) { return SCardListReaders(context, nullptr, names, size); },
            [](SCARDCONTEXT context, DWORD timeoutMs, SCARD_READERSTATE *states, DWORD count) {
                return SCardGetStatusChange(context, timeoutMs, states, count);
            },
            [](SCARDCONTEXT context) { return SCardCancel(context); },
        };
    }
};
