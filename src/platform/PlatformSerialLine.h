// The serial line of the system the program is built for. Both kinds offer
// the same members: open, reopen, close, isOpen, baud, discardInput, and the
// non-blocking read and write with their IoResult. Waiting for the line goes
// through LineWait.h.
#pragma once

#ifdef _WIN32
#include "platform/Win32SerialLine.h"
using PlatformSerialLine = Win32SerialLine;
#else
#include "platform/PosixSerialLine.h"
using PlatformSerialLine = PosixSerialLine;
#endif
