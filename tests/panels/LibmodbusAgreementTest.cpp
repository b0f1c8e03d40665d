// The configurator's core against an independent Modbus stack: a libmodbus RTU
// slave serves the parameters as holding registers on a pseudo-terminal, and
// a full read and a full write through DeviceRecord must agree with it. The
// slave answers only 0x03 and 0x10; the state and analog polls get exception
// replies, which the record rejects without touching its values.
#include "model/CZELTConfigurationDoc.h"

#include <gtest/gtest.h>
#include <modbus/modbus.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace {

class LibmodbusSlave {
public:
    explicit LibmodbusSlave(int address) {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0)
            return;
        path_ = ptsname(master_);
        // Never connected: libmodbus works on the master side handed to it.
        context_ = modbus_new_rtu(path_.c_str(), 9600, 'N', 8, 2);
        registers_ = modbus_mapping_new(0, 0, kParameterCount, 0);
        if (!context_ || !registers_)
            return;
        modbus_set_slave(context_, address);
        modbus_set_socket(context_, master_);
        modbus_set_indication_timeout(context_, 0, 50000);
        // Before its exception reply to an unknown function (the state and
        // analog polls) libmodbus waits this long and flushes the line; the
        // default half second would swallow the requests queued behind.
        modbus_set_response_timeout(context_, 0, 1000);
        modbus_set_debug(context_, getenv("MBDEBUG") ? 1 : 0);
        server_ = std::thread([this] { serve(); });
    }
    ~LibmodbusSlave() {
        stop_ = true;
        if (server_.joinable())
            server_.join();
        if (registers_)
            modbus_mapping_free(registers_);
        if (context_)
            modbus_free(context_); // not modbus_close: the line settings belong to the master under test
        if (master_ >= 0)
            close(master_);
    }

    bool ready() const { return server_.joinable(); }
    const std::string& path() const { return path_; }
    std::uint16_t registerValue(int number) {
        std::lock_guard guard(lock_);
        return registers_->tab_registers[number];
    }
    void setRegister(int number, std::uint16_t value) {
        std::lock_guard guard(lock_);
        registers_->tab_registers[number] = value;
    }
    long answered() const { return answered_; }

private:
    void serve() {
        std::uint8_t query[MODBUS_RTU_MAX_ADU_LENGTH];
        while (!stop_) {
            const int length = modbus_receive(context_, query);
            if (length <= 0)
                continue; // time-out, CRC error, or a request for another slave
            std::lock_guard guard(lock_);
            if (modbus_reply(context_, query, length, registers_) > 0)
                ++answered_;
        }
    }

    int master_ = -1;
    std::string path_;
    modbus_t* context_ = nullptr;
    modbus_mapping_t* registers_ = nullptr;
    std::mutex lock_;
    std::atomic<bool> stop_{false};
    std::atomic<long> answered_{0};
    std::thread server_;
};

bool reserved(int number) { return catalogueRow(numberToRow[number]).maximum == 0; }

// Repeats a transfer that noted a parameter without reply, at most three
// times: on a loaded machine a reply can miss its 4 ms framing. True when a
// run ended without such a parameter.
template <class Transfer>
bool transferWithoutFailure(DeviceRecord& record, Transfer transfer) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!transfer())
            return false;
        if (record.values().firstFailedParameter == kNoFailedParameter)
            return true;
    }
    return false;
}

struct LineVariant {
    int address;
    int speedIndex;
};

class LibmodbusAgreementTest : public ::testing::TestWithParam<LineVariant> {};

TEST_P(LibmodbusAgreementTest, FullReadAndWriteAgreeWithTheSlave) {
    const LineVariant line = GetParam();
    LibmodbusSlave slave(line.address);
    ASSERT_TRUE(slave.ready());
    for (int number = 0; number < kParameterCount; ++number)
        slave.setRegister(number, static_cast<std::uint16_t>((number * 5 + 1) & 0xFF));

    MemoryProfile profile;
    CZELTConfigurationDoc document(profile);
    DeviceRecord& record = document.devices[3];
    record.modbusAddress = static_cast<std::uint8_t>(line.address);
    ASSERT_TRUE(record.connect({1, line.speedIndex, slave.path()}));

    ASSERT_TRUE(transferWithoutFailure(record, [&] { return record.readAllParameters(nullptr); }));
    DeviceValues values = record.values();
    for (int number = 0; number < kParameterCount; ++number) {
        const int expected = reserved(number) ? 0 : slave.registerValue(number);
        EXPECT_EQ(values.parameter(number), expected) << "parameter " << number;
    }

    for (int row = 0; row < kParameterCount; ++row)
        record.setParameterValue(row, static_cast<std::uint8_t>(0xF0 - row));
    ASSERT_TRUE(transferWithoutFailure(record, [&] { return record.writeAllParameters(nullptr); }));
    for (int row = 0; row < kParameterCount; ++row) {
        const ParameterDescriptor& descriptor = catalogueRow(row);
        const int expected = (descriptor.flags & BulkWriteFlag) ? 0xF0 - row : (descriptor.number * 5 + 1) & 0xFF;
        EXPECT_EQ(slave.registerValue(descriptor.number), expected) << "parameter " << descriptor.number;
    }
    EXPECT_EQ(record.linkState(), 1); // exception replies to the polls change nothing
    record.disconnect();
    EXPECT_GE(slave.answered(), 96 + 94); // libmodbus itself answered every parameter
}

INSTANTIATE_TEST_SUITE_P(Lines, LibmodbusAgreementTest, ::testing::Values(LineVariant{1, 0}, LineVariant{9, 4}),
                         [](const ::testing::TestParamInfo<LineVariant>& variant) {
                             return "address" + std::to_string(variant.param.address) + "_speed" +
                                    std::to_string(variant.param.speedIndex);
                         });

} // namespace
