// A SerialPort on one end of a pseudo-terminal and a PtyPeer on the other,
// with prompts recorded and transaction outcomes logged.
#pragma once

#include "OutcomeLog.h"
#include "PtyPeer.h"
#include "comm/SerialPort.h"
#include "platform/ScriptedPrompts.h"

#include <gtest/gtest.h>

class PortFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(peer.ok());
        port.setDevicePath(peer.slavePath());
        OutcomeLog::instance().clear();
        OutcomeLog::instance().watchPort(&port);
    }
    void TearDown() override {
        port.closePort();
        OutcomeLog::instance().watchPort(nullptr);
    }

    static void answerAll(const Bytes& request, PtyPeer& peer) { peer.send(replyTo(request)); }
    OutcomeLog& log() { return OutcomeLog::instance(); }

    ScopedScriptedPrompts prompts;
    SerialPort port{1, 0};
    PtyPeer peer; // destroyed first: its responders may use the port
};
