// The link layer's reporting of device refusals, against the simulated
// bench.
#include "hart_sim_fixture.h"
#include "hart_test_text.h"
#include "link/hart/hart_link.h"

using namespace orvel;

namespace {

class HartLink : public HartSimTest {
  protected:
    void SetUp() override {
        sim::BenchConfig config = sim::BenchConfig::Brask();
        Start(config);
        ASSERT_TRUE(RunTask(kTaskHartSearch, &Continuations::hartSearch, 60000));
        ASSERT_EQ(dev().hart[0].present, 1);
        // The library idles while the test speaks to the device itself.
        ScheduleStep(nullptr, 1);
        Hart_SelectChannel(0);
        PlatPump(300);
        ASSERT_EQ(PollReplyOk(), 1);
        messages.clear();
    }

    int Exchange(int sent) {
        EXPECT_GT(sent, 0);
        PlatPump(1000);
        return Hart_ReadReply();
    }
};

TEST_F(HartLink, ARefusalOfATrimPointWriteRaisesErrorTwoWithItsText) {
    // Variable 5 has no trim: the device refuses.
    EXPECT_EQ(Exchange(Hart_SendCmdThreeBytesFloat(82, 5, 1, 12, 0.0f)), 0);
    EXPECT_EQ(dev().hart[0].responseCode, 17);
    EXPECT_EQ(dev().errorCode, 2);
    EXPECT_EQ(std::string(dev().errorText),
              RecordText("Ошибка прибора: Переменная, для которой запрошены точки подстройки, "
                         "отсутствует в приборе."));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].kind, kMsgChange);
}

TEST_F(HartLink, ARefusalOfTheZeroTrimStaysSilent) {
    // Not in fixed-current mode: the device refuses command 45.
    EXPECT_EQ(Exchange(Hart_SendCmdFloat(45, 4.0f)), 0);
    EXPECT_NE(dev().hart[0].responseCode, 0);
    EXPECT_EQ(dev().errorCode, 1);  // as the send left it
    EXPECT_TRUE(messages.empty());
}

TEST_F(HartLink, AGoodReplyLeavesTheSendsErrorCode) {
    EXPECT_EQ(Exchange(Hart_SendCmd(1)), 1);
    EXPECT_EQ(dev().errorCode, 1);
    EXPECT_EQ(dev().hart[0].lastCommand, 1);
    EXPECT_EQ(std::string(dev().hart[0].variables[0].unitText), RecordText("кПа"));
}

TEST_F(HartLink, NothingIsSentToAnInvalidBlock) {
    dev().hart[0].magic = 0;
    bench().ClearLog();
    EXPECT_EQ(Hart_SendCmd(1), -100);
    PlatPump(1000);
    EXPECT_EQ(Hart_ReadReply(), 0);
    EXPECT_TRUE(HartLog().empty());
}

}  // namespace
