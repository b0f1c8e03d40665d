// A port whose line hangs up and comes back at the same path: a relay's
// pseudo-terminal closed and a new one linked where the port looks.
#include "PortFixture.h"
#include "comm/ModbusFrames.h"
#include "platform/PosixSerialLine.h"

#include <filesystem>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
using namespace std::chrono_literals;

class LineReturn : public PortFixture {
protected:
    void SetUp() override {
        PortFixture::SetUp();
        directory_ = fs::temp_directory_path() / ("zelt-line-return-" + std::to_string(getpid()));
        fs::remove_all(directory_);
        fs::create_directories(directory_);
        pointLinkAt(peer.slavePath());
        port.setDevicePath(link());
        makeRecordedTransaction(state, 1, TransactionKind::ReadState);
        port.addCyclic(&state);
    }
    void TearDown() override {
        PortFixture::TearDown();
        fs::remove_all(directory_);
    }
    std::string link() const { return (directory_ / "line").string(); }
    // Replaces the link in one step, as a udev rule or zelt-sim --com does.
    void pointLinkAt(const std::string& target) {
        const fs::path fresh = directory_ / "line.new";
        fs::remove(fresh);
        fs::create_symlink(target, fresh);
        fs::rename(fresh, link());
    }
    // Waits until `count` more transactions have finished with `outcome`.
    bool waitForOutcomes(Outcome outcome, std::size_t count, std::chrono::milliseconds timeout = 5s) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        const std::size_t seen = countOf(outcome);
        while (std::chrono::steady_clock::now() < deadline) {
            if (countOf(outcome) >= seen + count)
                return true;
            std::this_thread::sleep_for(5ms);
        }
        return false;
    }
    std::size_t countOf(Outcome outcome) {
        std::size_t count = 0;
        for (const OutcomeRecord& record : log().finished())
            count += record.outcome == outcome;
        return count;
    }

    fs::path directory_;
    ModbusTransaction state;
};

TEST_F(LineReturn, PollingResumesOnTheNewLineWithoutClosingThePort) {
    peer.serve(answerAll);
    ASSERT_TRUE(port.openPort());
    ASSERT_TRUE(waitForOutcomes(Outcome::Reply, 2));

    peer.closeMaster();
    ASSERT_TRUE(waitForOutcomes(Outcome::NoReply, 3)); // polling goes on against the dead line
    PtyPeer back;
    ASSERT_TRUE(back.ok());
    back.serve(answerAll);
    pointLinkAt(back.slavePath());
    // The next attempt comes within a second of the last one.
    ASSERT_TRUE(waitForOutcomes(Outcome::Reply, 2, 4s));
    EXPECT_TRUE(port.isOpen());
    EXPECT_TRUE(prompts.messages().empty());
    EXPECT_GE(back.requestCount(), 2u);
    const auto finished = log().finished();
    EXPECT_EQ(finished.back().reply, replyTo({0x01, 0x40}));

    // The reopened line is configured as at the first open.
    termios settings{};
    ASSERT_EQ(tcgetattr(back.slaveFd(), &settings), 0);
    EXPECT_EQ(cfgetospeed(&settings), static_cast<speed_t>(B9600));
    EXPECT_TRUE(settings.c_cflag & CSTOPB);
    EXPECT_FALSE(settings.c_lflag & ICANON);
    port.closePort();
}

TEST_F(LineReturn, ClosingThePortEndsTheAttempts) {
    peer.serve(answerAll);
    ASSERT_TRUE(port.openPort());
    ASSERT_TRUE(waitForOutcomes(Outcome::Reply, 1));
    peer.closeMaster();
    ASSERT_TRUE(waitForOutcomes(Outcome::NoReply, 2));
    const auto closing = std::chrono::steady_clock::now();
    port.closePort();
    EXPECT_LT(std::chrono::steady_clock::now() - closing, 900ms);

    PtyPeer back;
    back.serve(answerAll);
    pointLinkAt(back.slavePath());
    std::this_thread::sleep_for(1500ms); // more than one attempt's interval
    EXPECT_EQ(back.requestCount(), 0u);
    PosixSerialLine other; // nobody holds the line
    EXPECT_EQ(other.open(link(), 9600).kind, SerialErrorKind::None);
}
} // namespace
