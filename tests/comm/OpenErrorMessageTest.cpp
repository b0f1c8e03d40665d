// The open-error message from what the system said about the line: the
// advice on each kind of refusal, from a made-up look at the line.
#include "platform/OpenErrorMessage.h"
#include "platform/PortNames.h"

#include <cerrno>
#include <gtest/gtest.h>

namespace {
constexpr const char* kPath = "/dev/zelt-test-no-such-line";
// Each detail text starts with the device path and a colon.
const std::string kReason = std::string(kPath) + ": ";

// Describes an existing character device of group uucp that nobody holds. Mode and group standing
// are left to the caller, as they decide which permission advice is given.
LineDiagnosis device(mode_t mode, GroupStanding standing = GroupStanding::NotMember) {
    LineDiagnosis line;
    line.exists = true;
    line.characterDevice = true;
    line.group = "uucp";
    line.mode = mode;
    line.standing = standing;
    return line;
}

// Mode 0660 lets the group in, so the holders are the only thing left to explain the refusal.
LineDiagnosis heldBy(std::vector<LineHolder> holders) {
    LineDiagnosis line = device(0660);
    line.holders = std::move(holders);
    return line;
}

struct AdviceCase {
    const char* name;
    SerialErrorKind kind;
    LineDiagnosis line;
    std::string advice; // after the reason's line; empty: no advice line
};

TEST(OpenErrorMessage, EachRefusalGetsItsAdviceAfterTheReason) {
    // Both busy cases end with this sentence; seen holders only add a line in front of it.
    const std::string busy =
        "Отключите устройство или закройте программу, которая использует этот порт, или выберите другой порт.";
    // The order of the permission checks shows here: device(0600) is also NotMember, yet the
    // advice speaks of the mode, because joining a group that has no access would not help. A
    // default LineDiagnosis names no group, and the advice then falls back to dialout.
    const AdviceCase cases[] = {
        {"mode shuts the group out", SerialErrorKind::Permission, device(0600),
         "Права устройства crw------- не дают группе uucp читать и писать."},
        {"joined after logging in", SerialErrorKind::Permission, device(0660, GroupStanding::JoinedNotActive),
         "Пользователь добавлен в группу uucp после входа в систему: войдите в систему заново."},
        {"not in the group", SerialErrorKind::Permission, device(0660),
         "Добавьте пользователя в группу uucp (sudo usermod -aG uucp $USER) и войдите в систему заново."},
        {"no node: the usual group", SerialErrorKind::Permission, LineDiagnosis{},
         "Добавьте пользователя в группу dialout (sudo usermod -aG dialout $USER) и войдите в систему заново."},
        {"busy, holders seen", SerialErrorKind::Busy, heldBy({{41, "minicom"}, {42, "screen"}}),
         "Порт занят: 41 (minicom), 42 (screen).\n" + busy},
        {"busy, no holder seen", SerialErrorKind::Busy, heldBy({}), busy},
        {"missing line", SerialErrorKind::NotFound, LineDiagnosis{},
         "Подключите адаптер или свяжите COM3 с устройством ссылкой:\n  ln -sf /dev/ttyUSB0 \"" + portMappingLink(3) +
             "\""},
        {"other failure", SerialErrorKind::Other, LineDiagnosis{}, ""},
    };
    for (const AdviceCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The system's own words, here "reason", must come back in parentheses after the text for
        // the kind.
        SerialOpenError error{c.kind, 5, "reason", kPath};
        // The number 3 and the name COM3 are passed separately: the name goes into the headline,
        // the number selects the mapping link in the advice.
        const OpenErrorMessage message = openErrorMessage(error, 3, "COM3", c.line);
        EXPECT_EQ(message.text, "Ошибка открытия порта COM3");
        const std::string reason = kReason + serialErrorText(c.kind) + " (reason)";
        // Without advice the detail must end right after the reason, with no trailing line break.
        EXPECT_EQ(message.detail, c.advice.empty() ? reason : reason + "\n" + c.advice);
    }
}

// The path given instead of a COM number names the message; the advice on a
// missing line still names the COM number's mapping link.
TEST(OpenErrorMessage, APathGivenInsteadNamesTheMessage) {
    const OpenErrorMessage message = openErrorMessage(makeOpenError(ENOENT, kPath), 7, kPath);
    EXPECT_EQ(message.text, std::string("Ошибка открытия порта ") + kPath);
    // rfind with position 0 can only match at the start, so this is a prefix test. The system's
    // wording for ENOENT comes later and is left open.
    EXPECT_EQ(message.detail.rfind(kReason + serialErrorText(SerialErrorKind::NotFound), 0), 0u) << message.detail;
    EXPECT_NE(message.detail.find("свяжите COM7"), std::string::npos) << message.detail;
}
} // namespace
