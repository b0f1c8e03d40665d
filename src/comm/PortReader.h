// The reader thread: on readRequest it collects the current transaction's
// reply until 4 ms pass without a byte. Bytes already waiting are taken at
// once; the input is never flushed, so bytes arriving after a reply was
// declared complete begin the next reply. Nothing is stored past the reply
// buffer: a longer burst is read and dropped so that its end can be found.
//
// A line that has gone away (hang-up, error, end of file) counts as silence
// for the rest of the window, so a vanished line never makes the reader spin.
#pragma once

#include "comm/PortContext.h"

class PortReader {
public:
    explicit PortReader(PortContext& context) : context_(context) {}
    void run();

private:
    // False when stopReader ended the collection.
    bool collect(ModbusTransaction& transaction);
    // Bytes read from the line (stored or dropped), 0 when none were waiting,
    // -1 when the line has gone away.
    long take(ModbusTransaction& transaction);

    PortContext& context_;
};
