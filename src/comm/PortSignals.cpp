/*
 * Clears signals left from earlier use, the stop events included.
 */
#include "comm/PortContext.h"

void PortSignals::resetAll() {
    for (AutoResetEvent* event : {&readRequest, &writeRequest, &transferDone, &stopReader, &stopWriter, &stopScheduler})
        event->reset();
}
