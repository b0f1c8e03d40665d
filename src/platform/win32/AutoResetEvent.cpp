#include "platform/AutoResetEvent.h"

#include <cstdlib>
#include <windows.h>

AutoResetEvent::AutoResetEvent() : handle_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {
    // Without its event no port or worker can run; this only fails when the
    // process is out of handles or memory.
    if (!handle_)
        std::abort();
}

AutoResetEvent::~AutoResetEvent() { CloseHandle(static_cast<HANDLE>(handle_)); }

void AutoResetEvent::set() { SetEvent(static_cast<HANDLE>(handle_)); }

void AutoResetEvent::reset() { ResetEvent(static_cast<HANDLE>(handle_)); }

bool AutoResetEvent::tryConsume() { return WaitForSingleObject(static_cast<HANDLE>(handle_), 0) == WAIT_OBJECT_0; }
