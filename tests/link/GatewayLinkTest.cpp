// A device whose COM port is a port file naming a simulated gateway on the
// loopback address: the full parameter transfers, a split reply, a gateway
// that drops the connection mid-reply, the open errors, and zeltctl on such
// a line.
#include "LinkFixture.h"
#include "ProgramRun.h"
#include "SimulatorProcess.h"
#include "platform/PortNames.h"
#include "sim/SerialLine.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
// The COM number under test: it selects the port file and appears as COM7 in messages and zeltctl
// arguments.
constexpr int kCom = 7;

// Gives each test its own configuration directory, so the port file it writes never touches the
// user's. The relay listens on TCP, and the record reaches it only through that file.
class GatewayLink : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // directory.
        config = fs::temp_directory_path() / ("zelt-gateway-" + std::to_string(getpid()));
        // Created up front because an output stream does not create missing directories.
        fs::create_directories(config / "ZELT Configurator" / "ports");
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    }
    void TearDown() override {
        // Comes first, so that the record stops using the line while the relay and the port file
        // still exist.
        record.disconnect();
        unsetenv("XDG_CONFIG_HOME");
        fs::remove_all(config);
    }

    // Truncation leaves only the new text. The temporary stream closes at the end of the
    // statement, so the file is complete before a following connect reads it.
    void writePortFile(const std::string& text) const { std::ofstream(portMappingLink(kCom), std::ios::trunc) << text; }

    // Starts the relay behind a gateway, names it in COM7's port file and connects.
    void start(SimOptions options = fastRelay()) {
        relay = std::make_unique<SimulatedRelay>(options);
        // Port 0 lets the system choose a free port, so the address is known only after this call;
        // the port file has to be written between it and connect.
        ASSERT_TRUE(relay->startTcp(0)) << relay->lastError();
        writePortFile(relay->ptyPath() + "\n");
        record.modbusAddress = 1;
        ASSERT_TRUE(record.connect({kCom, 4, ""}))
            << (prompts.messages().empty() ? "" : prompts.messages().front().detail);
    }

    fs::path config;
    ScopedScriptedPrompts prompts;
    MemoryProfile profile;
    CZELTConfigurationDoc document{profile};
    DeviceRecord& record = document.devices[0];
    std::unique_ptr<SimulatedRelay> relay;
};

TEST_F(GatewayLink, FullReadAndFullWriteCarryEveryParameter) {
    start();
    // The cast wraps at 256, so number 60 holds 301 - 256 = 45.
    for (int number = 0; number < kParameterCount; ++number)
        relay->setParameter(number, static_cast<std::uint8_t>(number * 5 + 1));
    RecordingProgress read(record);
    ASSERT_TRUE(record.readAllParameters(&read));
    EXPECT_EQ(read.positions.size(), 96u);
    const DeviceValues values = record.values();
    // Only the 96 numbers the transfer visited are compared; the other nine of the 105 are not
    // read.
    for (int number : read.positions)
        EXPECT_EQ(values.parameter(number), relay->parameter(number)) << "parameter " << number;

    std::array<std::uint8_t, kParameterCount> written{};
    for (int row = 0; row < kParameterCount; ++row)
        written[row] = static_cast<std::uint8_t>(row % 2);
    record.setParameterValues(written);
    RecordingProgress write(record);
    ASSERT_TRUE(record.writeAllParameters(&write));
    EXPECT_EQ(write.positions.size(), 105u);
    int changed = 0;
    for (int number = 0; number < kParameterCount; ++number)
        changed += relay->parameter(number) != static_cast<std::uint8_t>(number * 5 + 1);
    // A loose lower bound. The written values are 0 and 1, which the old pattern yields only at
    // number 51 (256 wraps to 0) and number 0, so nearly every row that reaches the relay counts
    // as changed.
    EXPECT_GT(changed, 50);
    // Covers the polls as well as both transfers, since the counts run from the connect.
    EXPECT_EQ(record.linkHealth().badReplies + record.linkHealth().noReplies, 0u);
    EXPECT_TRUE(prompts.messages().empty());
}

TEST_F(GatewayLink, AReplySplitByTheGatewayIsReadWhole) {
    SimOptions options = fastRelay();
    options.splitMs = 25; // a gateway forwarding a reply in two packets
    start(options);
    relay->setAnalogValue(6, 321);
    // State and analog polls alternate, so ten replies include several of each kind, all of them
    // split.
    ASSERT_TRUE(waitFor([&] { return record.linkHealth().replies >= 10; }, 10000));
    const LinkHealth health = record.linkHealth();
    EXPECT_EQ(health.badReplies, 0u);
    EXPECT_EQ(health.noReplies, 0u);
    EXPECT_EQ(record.values().analogValues[6], 321);
}

TEST_F(GatewayLink, AConnectionDroppedMidReplyCountsAsMissingThenPollingResumes) {
    SimOptions options = fastRelay();
    options.tcpDropAfter = 4;
    start(options);
    relay->setAnalogValue(6, 111);
    ASSERT_TRUE(waitFor([&] { return record.linkHealth().noReplies == 1; }, 5000));
    const std::uint32_t before = record.linkHealth().replies;
    EXPECT_EQ(before, 3u); // the fourth reply was cut off
    // Set only after the miss was counted, so reading 222 proves that an analog reply arrived
    // after the drop.
    relay->setAnalogValue(6, 222);
    // Reconnected: accepted replies again, with the new values.
    EXPECT_TRUE(waitFor(
        [&] { return record.linkHealth().replies >= before + 6 && record.values().analogValues[6] == 222; }, 10000));
    const LinkHealth health = record.linkHealth();
    EXPECT_EQ(health.badReplies, 0u); // the half reply was not taken for a reply
    // Still one: reconnecting must not cost a second missed reply.
    EXPECT_EQ(health.noReplies, 1u);
    EXPECT_EQ(record.values().linkState, 1);
    // The connection is renewed beneath an open port, without closing the record's port or showing
    // a message.
    EXPECT_TRUE(record.isPortOpen());
    EXPECT_TRUE(prompts.messages().empty());
}

TEST_F(GatewayLink, OpenErrorsNameThePortAndSayWhy) {
    SerialLine closed;
    std::string error;
    ASSERT_TRUE(closed.listenTcp(0, error)) << error;
    // A port that was just listening and is then closed gives an address that refuses connections.
    // The path is taken while the line is still open.
    const std::string refused = closed.path();
    closed.close();
    const struct {
        std::string portFile;
        std::string detail;
    } cases[] = {
        {refused + "\n", refused + ": нет соединения со шлюзом (шлюз отказал в соединении"},
        {"tcp://zelt-no-such-gateway.invalid:502", "(имя zelt-no-such-gateway.invalid не найдено"},
        {"/dev/ttyUSB0\n", "файл порта должен содержать tcp://HOST:PORT, а содержит «/dev/ttyUSB0»"},
    };
    for (const auto& c : cases) {
        writePortFile(c.portFile);
        // Cleared for each case, so the single expected message belongs to this attempt.
        prompts.clear();
        EXPECT_FALSE(record.connect({kCom, 4, ""})) << c.portFile;
        EXPECT_FALSE(record.isPortOpen());
        ASSERT_EQ(prompts.messages().size(), 1u) << c.portFile;
        const PromptMessage message = prompts.messages().front();
        EXPECT_EQ(message.text, "Ошибка открытия порта COM7");
        // rfind with position 0 tests for a prefix: the detail must begin with the port file's
        // path.
        EXPECT_EQ(message.detail.rfind(portMappingLink(kCom), 0), 0u) << message.detail;
        EXPECT_NE(message.detail.find(c.detail), std::string::npos) << message.detail;
    }
}

// zeltctl on a line behind the gateway of a zelt-sim process: a state
// request given the tcp:// address, doctor on the port file, and a refused
// connection on stderr with the open-failure status.
TEST_F(GatewayLink, ZeltctlReachesTheGatewayByAddressAndByPortFile) {
    SimulatorProcess sim({"--tcp", "0", "--baud", "115200"});
    const std::string address = sim.waitForPty();
    ASSERT_EQ(address.rfind("tcp://127.0.0.1:", 0), 0u) << address;
    writePortFile(address + "\n");
    // Passed to the child processes so that their COM7 resolves to the port file written here.
    const EnvironmentOverrides environment = {{"XDG_CONFIG_HOME", config.string()}};
    RunOptions options{-1, 30000, environment};

    // Uses the address directly, so this run does not depend on the port file; the doctor runs
    // below do.
    const ProgramResult state = runProgram(ZELTCTL_PATH, {"state", "--port", address, "--baud", "115200"}, options);
    EXPECT_EQ(state.exitCode, 0) << state.err;
    EXPECT_NE(state.out.find("Состояние связи\tПодключен"), std::string::npos) << state.out;

    const ProgramResult doctor = runProgram(ZELTCTL_PATH, {"doctor", "COM7", "--baud", "115200"}, options);
    EXPECT_EQ(doctor.exitCode, 0) << doctor.out << doctor.err;
    // The scheme contains a colon too, so the port is taken after the last one.
    const std::string port = address.substr(address.rfind(':') + 1);
    for (const std::string& line :
         {"port       COM7 -> port file " + portMappingLink(kCom) + "\n",
          "gateway    host 127.0.0.1, TCP port " + port + "\n", std::string("resolves   127.0.0.1\n"),
          std::string("open       connected\n"), std::string("verdict    usable\n")})
        EXPECT_NE(doctor.out.find(line), std::string::npos) << line << doctor.out;
    // The text stops before the measured time, which differs from run to run.
    EXPECT_NE(doctor.out.find("exchange   ReadState to address 1 at 115200 baud: reply after "), std::string::npos);

    // The port file keeps naming the address after the simulator ends, which turns the same doctor
    // command into a refused connection. This must therefore stay after the successful runs.
    ASSERT_EQ(sim.stop(), 0);
    const ProgramResult refused = runProgram(ZELTCTL_PATH, {"doctor", "COM7"}, options);
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_NE(refused.out.find("verdict    not usable"), std::string::npos) << refused.out;
    EXPECT_NE(refused.err.find("Ошибка открытия порта COM7\n"), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("шлюз отказал в соединении"), std::string::npos) << refused.err;
}
} // namespace
