// zeltctl doctor, run as the program itself: a working pseudo-terminal, a
// silent one, one held by another process, one this user may not open, and a
// missing line.
#include "ProgramRun.h"
#include "platform/PosixSerialLine.h"
#include "sim/SimulatedRelay.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The program can be replaced so that a wrapper may start zeltctl; the wrapper's arguments then
// have to contain the path of zeltctl.
ProgramResult runDoctor(const std::vector<std::string>& args, const std::string& program = ZELTCTL_PATH) {
    RunOptions options;
    options.killAfterMs = 20000; // never hang the suite
    return runProgram(program, args, options);
}

TEST(ZeltctlDoctor, ExitStatusAndReportTellWhetherTheLineIsUsable) {
    SimulatedRelay relay;
    SimOptions silentOptions;
    // The simulated relay answers no request at all, although its line opens normally.
    silentOptions.silentAfter = 0;
    SimulatedRelay silent(silentOptions);
    ASSERT_TRUE(relay.startPty() && silent.startPty());
    PosixSerialLine heldLine;
    SimulatedRelay held;
    ASSERT_TRUE(held.startPty());
    // This process keeps the line open for the rest of the test, so doctor finds it busy and can
    // name this process as the holder.
    ASSERT_EQ(heldLine.open(held.ptyPath(), 9600).kind, SerialErrorKind::None);

    struct Case {
        std::string path;
        int status;
        // Fragments that must appear somewhere in the report; their order is not checked.
        std::vector<std::string> lines;
    } cases[] = {
        {relay.ptyPath(),
         0,
         {"device     " + relay.ptyPath() + "\n", "this user can open it\n",
          "held by    " + std::to_string(getpid()) + " (",
          "exchange   ReadState to address 1 at 9600 baud: reply after ", "verdict    usable\n"}},
        {silent.ptyPath(),
         3,
         {"open       ok\n", "9600 baud: no reply\n", "verdict    opens, but the relay does not answer"}},
        {held.ptyPath(),
         2,
         {"held by    ", std::to_string(getpid()) + " (",
          "open       failed: " + held.ptyPath() + ": " + serialErrorText(SerialErrorKind::Busy),
          "verdict    not usable"}},
        {"/dev/zelt-test-missing-line", 2, {"missing: /dev/zelt-test-missing-line", "verdict    not usable"}},
    };
    // A holder alone does not make a line unusable: the working relay's line is also held by this
    // process, which runs the simulator, yet gives status 0. Status 2 means the line does not
    // open, 3 that it opens but stays silent.
    for (const Case& c : cases) {
        const ProgramResult result = runDoctor({"doctor", c.path});
        EXPECT_EQ(result.exitCode, c.status) << c.path << "\n" << result.out << result.err;
        for (const std::string& line : c.lines)
            EXPECT_NE(result.out.find(line), std::string::npos) << c.path << ": " << line << "\n" << result.out;
    }
}

TEST(ZeltctlDoctor, AnUnprivilegedUserIsToldWhyTheLineDoesNotOpen) {
    // Only root may switch to another user, so an ordinary run skips this test instead of failing
    // it.
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to run zeltctl as another user";
    SimulatedRelay relay;
    ASSERT_TRUE(relay.startPty());
    // Owner and group may read and write, others get nothing, so a foreign user outside the group
    // is locked out.
    ASSERT_EQ(chmod(relay.ptyPath().c_str(), 0660), 0);
    // setpriv drops to user and group 65534 and then starts zeltctl. Clearing the supplementary
    // groups matters, because an inherited one could still grant access through the group bits.
    const ProgramResult result =
        runDoctor({"--reuid=65534", "--regid=65534", "--clear-groups", ZELTCTL_PATH, "doctor", relay.ptyPath()},
                  "/usr/bin/setpriv");
    EXPECT_EQ(result.exitCode, 2) << result.out << result.err;
    // The group's name depends on the system, so the expected text stops before it.
    EXPECT_NE(result.out.find("this user cannot open it: the user is not in group "), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("open       failed: "), std::string::npos) << result.out;
    // The report goes to standard output, while the error message itself goes to standard error.
    EXPECT_NE(result.err.find("Ошибка открытия порта " + relay.ptyPath()), std::string::npos) << result.err;
}
} // namespace
