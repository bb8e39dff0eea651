// Requests and replies on the active port, through an attached device, with
// the library's frame (scheduler, host messages, shared record) around them.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <string>
#include <vector>

#include "fake_serial_device.h"
#include "library_fixture.h"
#include "link/calibrator/protocol.h"
#include "link/calibrator/protocol_errors.h"
#include "link/calibrator/reply_retry.h"
#include "link/core/notify.h"
#include "link/core/scheduler.h"
#include "link/serial232/serial232.h"
#include "reply_frames.h"

using namespace orvel;

namespace {

constexpr int kCom = 4;

int32_t FailStep() {
    return 0;
}
int32_t RetryStep() {
    return 0;
}
int32_t IdleStepForRetry() {
    return 0;
}

class ProtocolTest : public LibraryTest {
  protected:
    void SetUp() override {
        setenv("ORVEL_PORTS_AUTO", "0", 1);
        setenv("ORVEL_PORTS_DIR", "/nonexistent", 1);
        ResetSerialPorts();
        LibraryTest::SetUp();
        PlatSetDebugSink(&ProtocolTest::Sink, this);
        ASSERT_EQ(SerialAttachDevice(kCom, calibrator.device()), 0);
        mainPort.handle = OpenComPort(kCom, 9600, kParityNone);
        ASSERT_NE(mainPort.handle, kInvalidHandle);
        SetRequestAddress(kAddressMainUnit);
    }
    void TearDown() override {
        LibraryTest::TearDown();
        PlatSetDebugSink(nullptr, nullptr);
        SerialAttachDevice(kCom, nullptr);
        ResetSerialPorts();
        unsetenv("ORVEL_PORTS_AUTO");
        unsetenv("ORVEL_PORTS_DIR");
    }

    bool traced(const std::string& text) const {
        for (const std::string& line : debugOutput) {
            if (line == text) return true;
        }
        return false;
    }

    FakeSerialDevice calibrator;
    std::vector<std::string> debugOutput;

  private:
    static void Sink(const char* text, void* context) {
        static_cast<ProtocolTest*>(context)->debugOutput.emplace_back(text);
    }
};

TEST_F(ProtocolTest, SendersBuildTheirFrames) {
    const uint8_t bytes[] = {0x01, 0xAB};
    SendRequest(0);
    SendRequestText(17, "1;2;3");
    SendRequestInt(8, 1);
    SendRequestInt2(3, 1, 0);
    SendRequestFloat(2, 100.0f);
    SetRequestAddress(kAddressChannelModule);
    SendRequestBytes(43, bytes, 2);
    SendRequestInt(300, -5);
    const std::vector<std::string> expected = {
        Request("1;0;"),          Request("1;17;1;2;3;"), Request("1;8;1;"),   Request("1;3;1;0;"),
        Request("1;2;0000C842;"), Request("3;43;01AB;"),  Request("3;44;-5;"),
    };
    EXPECT_EQ(calibrator.writes, expected);
    EXPECT_EQ(calibrator.writes[0], std::string("\xFF:1;0;50730\r"));
}

TEST_F(ProtocolTest, RequestsGoOutInTheCalibratorLineMode) {
    ASSERT_EQ(SetPortMode(kLineModeHart), 0);
    SendRequest(1);
    EXPECT_EQ(calibrator.baud, 9600u);
    EXPECT_EQ(calibrator.parity, SERIAL_PARITY_NONE);
    ASSERT_EQ(SetPortMode(kLineModeHart), 0);
    ResendLastRequest();  // a calibrator frame is never sent at HART settings
    EXPECT_EQ(calibrator.baud, 9600u);
    EXPECT_EQ(calibrator.writes.size(), 2u);
    EXPECT_EQ(calibrator.writes[1], calibrator.writes[0]);
}

TEST_F(ProtocolTest, ATooLongRequestIsNotSentAndKeepsTheLastFrame) {
    SendRequest(0);
    EXPECT_EQ(SendRequestText(17, std::string(2000, '7').c_str()), 0);
    std::vector<uint8_t> many(600, 0x42);
    EXPECT_EQ(SendRequestBytes(43, many.data(), many.size()), 0);
    EXPECT_EQ(calibrator.writes.size(), 1u);
    ResendLastRequest();
    EXPECT_EQ(calibrator.writes.back(), Request("1;0;"));
}

TEST_F(ProtocolTest, AGoodReplyCompletesAndResetsTheRetryCounter) {
    SetRequestAddress(0);  // whoever listens, as a module's identification asks
    cRepeat = 1;
    calibrator.incoming = Reply("5;84;0000C842;");
    EXPECT_EQ(PollReply(), 1);
    EXPECT_EQ(cRepeat, 3);
    EXPECT_EQ(ReplyErrorCode(), 0);
    EXPECT_EQ(RequestAddress(), 5);  // the replying unit's address
    EXPECT_STREQ(ReplyPayload(), "84;0000C842;");
    int32_t type = 0;
    EXPECT_EQ(ReplyFieldInt(0, &type), 0);
    EXPECT_EQ(type, 84);
    float pressure = 0;
    EXPECT_EQ(ReplyFieldHexFloat(1, &pressure), 0);
    EXPECT_EQ(pressure, 100.0f);
    EXPECT_EQ(ReplyFieldHexFloat(7, &pressure), 0);
    EXPECT_TRUE(std::isnan(pressure));
    char text[8];
    EXPECT_EQ(ReplyFieldText(1, text, sizeof text), 0);
    EXPECT_STREQ(text, "0000C84");  // cut to the destination
    EXPECT_TRUE(messages.empty());
}

TEST_F(ProtocolTest, AnErrorReplyIsReportedToTheHost) {
    calibrator.incoming = Reply("1;$3;");
    EXPECT_EQ(PollReply(), 1);
    EXPECT_STREQ(ReplyPayload(), "");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].kind, kMsgDeviceError);
    EXPECT_EQ(messages[0].detail, 3);
    EXPECT_TRUE(traced("ZEPL Error"));
    // The host reads the code as the first byte behind the record's pointer.
    void* const parser = dev().replyParser;  // a packed field: copied, not bound
    ASSERT_EQ(parser, static_cast<void*>(&ReplyParser()));
    EXPECT_EQ(*static_cast<const uint8_t*>(parser), 3);
    EXPECT_STREQ(ReplyParser().errorText, DeviceErrorText(3));

    calibrator.incoming = Reply("1;$3;");
    EXPECT_EQ(PollReplyOk(), 0);
}

TEST_F(ProtocolTest, NoOrBadReplyFails) {
    EXPECT_EQ(PollReply(), 0);
    EXPECT_EQ(ReplyErrorCode(), 0);
    std::string bad = Reply("1;84;");
    bad[bad.size() - 2] = bad[bad.size() - 2] == '0' ? '1' : '0';
    calibrator.incoming = bad;
    cRepeat = 2;
    EXPECT_EQ(PollReply(), 0);
    EXPECT_EQ(ReplyErrorCode(), 51);
    EXPECT_EQ(cRepeat, 2);
    int32_t value = 0;
    EXPECT_EQ(ReplyFieldInt(0, &value), -1);  // nothing of the failed frame is readable
}

// Replies of an exchange that a newly started task abandoned come before the
// reply asked for: the last reply of the unit addressed is the one.
TEST_F(ProtocolTest, TheLastReplyOfTheUnitAddressedCounts) {
    struct Case {
        std::string incoming;
        int32_t polled;
        const char* payload;
    };
    const Case cases[] = {
        {Reply("3;0000804000008040;") + Reply("1;0000C842;"), 1, "0000C842;"},
        {Reply("1;0000C842;") + Reply("3;00008040;"), 1, "0000C842;"},
        {Reply("1;;") + Reply("1;0000C842;"), 1, "0000C842;"},
        {Reply("1;0000C842;") + "!1;0000", 1, "0000C842;"},
        {Reply("3;00008040;"), 0, ""},
    };
    for (const Case& c : cases) {
        SetRequestAddress(kAddressMainUnit);
        calibrator.incoming = c.incoming;
        EXPECT_EQ(PollReply(), c.polled) << c.incoming;
        EXPECT_STREQ(ReplyPayload(), c.payload) << c.incoming;
        EXPECT_EQ(RequestAddress(), kAddressMainUnit);
        EXPECT_EQ(PollReply(), 0);  // everything read was consumed
    }
}

// A step may read as soon as the reply to its request is complete. Bytes
// that had arrived before the request went out answer something older and
// never count; looking consumes nothing, so the poll reads as it always did.
TEST_F(ProtocolTest, AReplyHasArrivedOnlyWhenOneOfTheUnitAddressedFollowsTheRequest) {
    const std::string stale = Reply("1;00008040;");
    const std::string fresh = Reply("1;0000C842;");
    struct Case {
        std::string before;  // there when the request went out
        std::string after;   // arrived since
        bool arrived;
        const char* polled;  // payload of the poll that follows
    };
    const Case cases[] = {
        {"", fresh, true, "0000C842;"},
        {stale, "", false, "00008040;"},
        {stale, fresh, true, "0000C842;"},
        {stale.substr(0, 6), stale.substr(6), false, "00008040;"},
        {"", Reply("3;00008040;"), false, ""},
        {"", fresh.substr(0, fresh.size() - 1), false, ""},
    };
    for (const Case& c : cases) {
        SetRequestAddress(kAddressMainUnit);
        calibrator.incoming = c.before;
        SendRequest(1);
        calibrator.incoming += c.after;
        EXPECT_EQ(ReplyArrived(), c.arrived) << c.before << " | " << c.after;
        PollReply();
        EXPECT_STREQ(ReplyPayload(), c.polled) << c.before << " | " << c.after;
    }
}

TEST_F(ProtocolTest, CheckReplyOrRetryResendsThreeTimesThenFails) {
    SendRequestInt(5, 2);
    cRepeat = 3;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(CheckReplyOrRetry(FailStep, 6), 0);
    EXPECT_EQ(calibrator.writes.size(), 4u);
    for (const std::string& w : calibrator.writes) EXPECT_EQ(w, Request("1;5;2;"));
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(CheckReplyOrRetry(FailStep, 6), 0);
    EXPECT_EQ(calibrator.writes.size(), 4u);
    EXPECT_EQ(CurrentStep(), &FailStep);
    EXPECT_EQ(dev().errorCode, 6);
}

TEST_F(ProtocolTest, CheckReplyOrRetryAcceptsAGoodReply) {
    SetRequestAddress(kAddressChannelModule);
    cRepeat = 1;
    calibrator.incoming = Reply("3;0;");
    EXPECT_EQ(CheckReplyOrRetry(FailStep, 6), 1);
    EXPECT_EQ(cRepeat, 3);
    EXPECT_TRUE(calibrator.writes.empty());
}

TEST_F(ProtocolTest, PayloadBytesDecodeTheWholePayload) {
    SetRequestAddress(kAddressChannelModule);
    calibrator.incoming = Reply("3;0000C8420000803F;");
    uint8_t out[9];
    out[8] = 0x5A;
    ASSERT_EQ(ReplyPayloadBytes(out, 8), 0);
    float values[2];
    memcpy(values, out, sizeof values);
    EXPECT_EQ(values[0], 100.0f);
    EXPECT_EQ(values[1], 1.0f);
    EXPECT_EQ(out[8], 0x5A);                   // 9 bytes in the payload, capacity 8
    EXPECT_EQ(ReplyPayloadBytes(out, 8), -1);  // nothing more came
    EXPECT_EQ(ReplyPayloadBytes(nullptr, 8), -1);
}

TEST_F(ProtocolTest, RequestsToALostPortFailAtOnce) {
    calibrator.present = false;
    EXPECT_EQ(SendRequest(1), 0);
    EXPECT_EQ(mainPort.handle, kInvalidHandle);
    EXPECT_EQ(PollReply(), 0);
    EXPECT_TRUE(calibrator.writes.empty());
}

TEST_F(ProtocolTest, UnloadingWhileConnectedLeavesRemoteModeAtMostFourTimes) {
    dev().connected = 1;
    const uint32_t before = PlatTickCount();
    ExitDll();
    EXPECT_EQ(calibrator.writes, std::vector<std::string>(4, Request("1;8;0;")));
    EXPECT_EQ(PlatTickCount() - before, 3 * 500u + 1);  // three waits, then the pause after closing
    EXPECT_EQ(calibrator.closes, 1);
    EXPECT_EQ(mainPort.handle, kNoHandle);
    InitDll();  // for the fixture's own unload
}

TEST_F(ProtocolTest, UnloadingStopsAtTheFirstGoodReply) {
    dev().connected = 1;
    calibrator.replies = {"", Reply("1;0;")};
    ExitDll();
    EXPECT_EQ(calibrator.writes.size(), 2u);
    InitDll();
}

TEST_F(ProtocolTest, UnloadingWithoutAConnectionOnlyCloses) {
    FakeSerialDevice module;
    ASSERT_EQ(SerialAttachDevice(kCom + 1, module.device()), 0);
    activePort = &auxPort;
    auxPort.handle = OpenComPort(kCom + 1, 19200, kParityNone);
    ASSERT_NE(auxPort.handle, kInvalidHandle);
    SetRequestAddress(3);
    ExitDll();
    EXPECT_TRUE(calibrator.writes.empty());
    EXPECT_EQ(calibrator.closes, 1);
    EXPECT_EQ(module.closes, 1);  // the module's port is not left open either
    SerialAttachDevice(kCom + 1, nullptr);
    EXPECT_EQ(RequestAddress(), kAddressMainUnit);
    InitDll();
}

// The retry-or-fail of the calibrator tasks gives the request and two
// repetitions, the HART acknowledgement check three; a repetition resends
// the last frame when asked and runs the retry (or the current step again)
// after its delay, counted from the resend.
TEST_F(ProtocolTest, RetryOrFailRepeatsAsOftenAsItsCountAllows) {
    const struct {
        int32_t count;
        Step retry;
        int repetitions;
    } cases[] = {
        {kRequestRetries, RetryStep, 2},
        {kHartAckRetries, RetryStep, 3},
        {kRequestRetries, nullptr, 2},
    };
    for (const auto& c : cases) {
        calibrator.writes.clear();
        calibrator.lineMs = 30;
        cRepeat = 3;
        SendRequest(0);
        ScheduleStep(IdleStepForRetry, 100000);
        int repeated = 0;
        const Retry plan{
            .retry = c.retry, .fail = FailStep, .delayMs = 200, .count = c.count, .resend = true};
        while (RetryOrFail(plan)) {
            ++repeated;
            const uint32_t after = PlatTickCount();
            if (c.retry != nullptr) {
                EXPECT_EQ(CurrentStep(), c.retry);
                EXPECT_EQ(dev().stepDueTick, after + 200);
            } else {
                EXPECT_EQ(CurrentStep(), &IdleStepForRetry);
                EXPECT_EQ(dev().stepDueTick, dev().timerTick + 200);
            }
            ASSERT_LE(repeated, 5);
        }
        EXPECT_EQ(repeated, c.repetitions) << c.count;
        EXPECT_EQ(calibrator.writes.size(), static_cast<size_t>(1 + c.repetitions));
        EXPECT_EQ(CurrentStep(), &FailStep);
    }
}

}  // namespace
