// Opening a line: exclusive access, raw 8N2 at the chosen speed, settings
// restored on close, and the error kinds of a failed open.
#include "platform/PosixSerialLine.h"
#include "PtyPeer.h"

#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

namespace {
// Terminal settings belong to the line and not to a descriptor, so the peer's own slave descriptor
// shows what PosixSerialLine has set through another one.
termios lineSettings(int fd) {
    termios settings{};
    EXPECT_EQ(tcgetattr(fd, &settings), 0);
    return settings;
}

TEST(PosixSerialLine, OpensRawEightDataBitsTwoStopBitsAtEachSpeed) {
    for (int baud : {9600, 19200, 38400, 57600, 115200}) {
        // A new pair for each speed keeps the settings of one round from passing for those of the
        // next.
        PtyPeer peer;
        ASSERT_TRUE(peer.ok());
        PosixSerialLine line;
        ASSERT_EQ(line.open(peer.slavePath(), baud).kind, SerialErrorKind::None) << baud;
        const termios s = lineSettings(peer.slaveFd());
        // CSIZE is a field of several bits, so it is masked and compared as a whole; testing for a
        // nonzero result would accept CS7 too.
        EXPECT_EQ(s.c_cflag & CSIZE, static_cast<tcflag_t>(CS8)) << baud;
        EXPECT_TRUE(s.c_cflag & CSTOPB) << baud;
        EXPECT_FALSE(s.c_cflag & PARENB) << baud;
        EXPECT_EQ(s.c_cflag & (CLOCAL | CREAD), static_cast<tcflag_t>(CLOCAL | CREAD)) << baud;
        // Frames are binary, and each of these flags would alter them: ISIG can turn 0x03 into a
        // signal, ICRNL turns 0x0D into 0x0A, IXON swallows 0x11 and 0x13, and ISTRIP clears the
        // top bit. The check passes only if all of the masked flags are off.
        EXPECT_FALSE(s.c_lflag & (ICANON | ECHO | ISIG | IEXTEN)) << baud;
        EXPECT_FALSE(s.c_iflag & (ICRNL | IXON | IXOFF | ISTRIP | INPCK)) << baud;
        EXPECT_FALSE(s.c_oflag & OPOST) << baud;
        EXPECT_EQ(cfgetospeed(&s), baudConstant(baud)) << baud;
        EXPECT_EQ(cfgetispeed(&s), baudConstant(baud)) << baud;
    }
}

TEST(PosixSerialLine, FlowControlFoundOnTheLineIsTurnedOff) {
    PtyPeer peer;
    ASSERT_TRUE(peer.ok());
    termios found = lineSettings(peer.slaveFd());
    found.c_cflag |= CRTSCTS;
    found.c_iflag |= IXON | IXOFF;
    ASSERT_EQ(tcsetattr(peer.slaveFd(), TCSANOW, &found), 0);
    // If the driver had dropped the flag, the checks after opening would pass without proving
    // anything.
    ASSERT_TRUE(lineSettings(peer.slaveFd()).c_cflag & CRTSCTS); // the driver keeps it

    PosixSerialLine line;
    ASSERT_EQ(line.open(peer.slavePath(), 9600).kind, SerialErrorKind::None);
    const termios opened = lineSettings(peer.slaveFd());
    EXPECT_FALSE(opened.c_cflag & CRTSCTS);
    EXPECT_FALSE(opened.c_iflag & (IXON | IXOFF));
    line.close();
    // The peer still holds the slave end, so the line outlives close() and its settings can be
    // read.
    EXPECT_TRUE(lineSettings(peer.slaveFd()).c_cflag & CRTSCTS); // restored as found
}

TEST(PosixSerialLine, ReopenOpensTheLastPathAgainAndDiscardDropsWaitingInput) {
    PtyPeer peer;
    PosixSerialLine line;
    EXPECT_EQ(line.reopen().kind, SerialErrorKind::NotFound); // never opened
    ASSERT_EQ(line.open(peer.slavePath(), 19200).kind, SerialErrorKind::None);
    peer.send({0x01, 0x02, 0x03});
    pollfd readable{line.fd(), POLLIN, 0};
    // The bytes must have arrived before discardInput() runs; otherwise they could turn up
    // afterwards and fail the read below.
    ASSERT_EQ(poll(&readable, 1, 2000), 1);
    line.discardInput();
    std::uint8_t got[4];
    // With nothing waiting, read() returns 0 bytes at once instead of blocking.
    EXPECT_EQ(line.read(got, sizeof got).bytes, 0);

    // The line is still open here, and reopen() gets no arguments: path and speed must come from
    // the earlier open.
    ASSERT_EQ(line.reopen().kind, SerialErrorKind::None);
    EXPECT_EQ(line.baud(), 19200);
    const termios reopened = lineSettings(peer.slaveFd());
    EXPECT_EQ(cfgetospeed(&reopened), static_cast<speed_t>(B19200));
    PosixSerialLine second; // still held exclusively
    EXPECT_EQ(second.open(peer.slavePath(), 9600).kind, SerialErrorKind::Busy);
}

TEST(PosixSerialLine, CloseRestoresTheSettingsFound) {
    PtyPeer peer;
    ASSERT_TRUE(peer.ok());
    // Each changed setting differs from what open() sets: line mode with echo, one stop bit and
    // 1200 baud. A close that restored nothing would therefore show.
    termios before = lineSettings(peer.slaveFd());
    before.c_lflag |= ICANON | ECHO;
    before.c_iflag |= ICRNL;
    before.c_cflag &= ~static_cast<tcflag_t>(CSTOPB);
    cfsetospeed(&before, B1200);
    cfsetispeed(&before, B1200);
    ASSERT_EQ(tcsetattr(peer.slaveFd(), TCSANOW, &before), 0);
    // tcsetattr reports success even if only some changes were made, so the settings are read back
    // and the comparison uses what really took effect.
    before = lineSettings(peer.slaveFd()); // as the driver keeps them

    PosixSerialLine line;
    ASSERT_EQ(line.open(peer.slavePath(), 115200).kind, SerialErrorKind::None);
    line.close();
    const termios after = lineSettings(peer.slaveFd());
    EXPECT_EQ(after.c_cflag, before.c_cflag);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(cfgetospeed(&after), static_cast<speed_t>(B1200));
}

TEST(PosixSerialLine, SecondOpenIsRefusedWhileTheFirstKeepsWorking) {
    PtyPeer peer;
    ASSERT_TRUE(peer.ok());
    // Both objects live in one process, so the exclusive hold must also work between two opens of
    // the same program.
    PosixSerialLine first, second;
    ASSERT_EQ(first.open(peer.slavePath(), 9600).kind, SerialErrorKind::None);
    const SerialOpenError refused = second.open(peer.slavePath(), 9600);
    EXPECT_EQ(refused.kind, SerialErrorKind::Busy);
    EXPECT_EQ(refused.devicePath, peer.slavePath());
    EXPECT_FALSE(second.isOpen());

    peer.send({0x11, 0x22});
    pollfd readable{first.fd(), POLLIN, 0};
    ASSERT_EQ(poll(&readable, 1, 2000), 1);
    std::uint8_t got[4] = {};
    // The peer sends both bytes in one write, so a single read is expected to return them
    // together.
    EXPECT_EQ(first.read(got, sizeof got).bytes, 2);
    EXPECT_EQ(got[1], 0x22);

    first.close();
    // The refused object can be used again as soon as the first one lets go of the line.
    EXPECT_EQ(second.open(peer.slavePath(), 9600).kind, SerialErrorKind::None);
}

TEST(PosixSerialLine, FailedOpensSayWhy) {
    const std::string missing = "/dev/zelt-test-no-such-line";
    PosixSerialLine line;
    SerialOpenError error = line.open(missing, 9600);
    EXPECT_EQ(error.kind, SerialErrorKind::NotFound);
    EXPECT_NE(error.detail().find(missing), std::string::npos);
    EXPECT_FALSE(error.reason.empty());

    // The process id in the name keeps test runs at the same time from sharing the file.
    const std::string file = std::filesystem::temp_directory_path() / ("zelt-not-a-tty-" + std::to_string(getpid()));
    std::FILE* created = std::fopen(file.c_str(), "w");
    ASSERT_NE(created, nullptr);
    std::fclose(created);
    error = line.open(file, 9600);
    // A regular file is no terminal, so the open must fail; which kind it reports is left open.
    EXPECT_NE(error.kind, SerialErrorKind::None);
    EXPECT_FALSE(line.isOpen());
    std::filesystem::remove(file);

    PtyPeer peer;
    // The line itself is fine and 4800 is the only obstacle, so an unsupported speed is an error
    // of kind Other and leaves nothing open.
    error = line.open(peer.slavePath(), 4800);
    EXPECT_EQ(error.kind, SerialErrorKind::Other);
    EXPECT_FALSE(line.isOpen());
}

TEST(PosixSerialLine, AHungUpLineReadsAsGone) {
    PtyPeer peer;
    PosixSerialLine line;
    ASSERT_EQ(line.open(peer.slavePath(), 9600).kind, SerialErrorKind::None);
    peer.closeMaster();
    std::uint8_t got[4];
    // Gone sets a hung-up line apart from a quiet one, which reads as 0 bytes without being gone.
    EXPECT_EQ(line.read(got, sizeof got).error, SerialErrorKind::Gone);
    const std::uint8_t request[] = {0x01, 0x40, 0x01, 0xD0};
    EXPECT_EQ(line.write(request, sizeof request).error, SerialErrorKind::Gone);
}
} // namespace
