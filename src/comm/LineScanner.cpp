/*
 * Walks the probe order with one reused transaction and one local port, which is opened when a
 * probe needs it and closed when the next probe wants another speed. A probe fills the request,
 * queues it and waits, and an accepted reply is copied into found_ before the next exchange reuses
 * the buffer. Stopping early, a failed open and a normal end all leave through the same cleanup
 * after the loop.
 */
#include "comm/LineScanner.h"

#include "comm/ModbusFrames.h"
#include "comm/SerialPort.h"

#include <algorithm>

namespace {
// One ReadState exchange with `address` on an open port; true when an
// accepted reply came from that address.
bool probe(SerialPort& port, ModbusTransaction& transaction, int address, const std::function<void()>& pump) {
    fillRequest(transaction, static_cast<std::uint8_t>(address), 0, 0);
    // Without this, an exchange that ends with no reply could be judged by the bytes of the
    // previous one.
    transaction.replyLength = 0;
    if (!port.enqueueOneShot(&transaction))
        return false;
    port.waitUntilNotPending(&transaction, pump);
    // The reply test ignores the address byte, so a valid frame from another device is turned away
    // here.
    return port.isOpen() && checkModbusReply(transaction.tag, transaction) != 0 &&
           transaction.reply[kAddressOffset] == address;
}
} // namespace

LineScanner::Outcome LineScanner::scan(const ScanLine& line, const std::vector<ScanProbe>& order, bool findAll) {
    found_.clear();
    ModbusTransaction transaction;
    initTransaction(transaction, 0, TransactionKind::ReadState);
    transaction.checkReply = checkModbusReply;
    SerialPort port;
    port.setDevicePath(line.devicePath);
    Outcome outcome = Outcome::Done;
    for (std::size_t k = 0; k < order.size(); ++k) {
        const ScanProbe at = order[k];
        if (stopRequested && stopRequested()) {
            outcome = Outcome::Stopped;
            break;
        }
        if (port.isOpen() && port.speedIndex() != at.speedIndex)
            port.closePort();
        if (!port.isOpen()) {
            port.setLineSettings(line.comNumber, at.speedIndex);
            if (!port.openPort()) {
                outcome = Outcome::OpenFailed;
                break;
            }
        }
        if (progress)
            progress({static_cast<int>(k), static_cast<int>(order.size()), at});
        if (!probe(port, transaction, at.address, pump))
            continue;
        ScanFind find{at.speedIndex, at.address, {}};
        // Skips the address and function code; the 32 bytes end at 33, just before the CRC of the
        // 36-byte reply.
        std::copy_n(transaction.reply + 2, find.stateBytes.size(), find.stateBytes.begin());
        found_.push_back(find);
        if (!findAll)
            break;
    }
    port.closePort();
    port.cancelOneShot(&transaction);
    return outcome;
}
