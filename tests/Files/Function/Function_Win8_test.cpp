// Built-ins of other platforms: they resolve by name, print their notice and answer neutrally.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Code/Code_Function.h"
#include "Files/Function/Function_Win8.h"
#include "Files/Function/Tobrin_Functions.h"
#include "tests/support/TestAsmBytecode.h"
#include "tests/support/TestBuiltins.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestValues.h"

using namespace testvalues;
using testbuiltins::CallBuiltin;
using testbuiltins::CallReal;

namespace
{
class PlatformStubs : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        Push_RegisterBuiltins();
        Tobrin_Functions_Register(); // the phone-tile names
        Win8_RegisterBuiltins();
    }
    void TearDown() override
    {
        Tobrin_Functions_Reset();
        Function_Clear();
    }
    GameFolder game{"StubGame"};
    RuntimeErrorTrap trap;
};

TEST_F(PlatformStubs, EachGroupAnswersWithItsValueAndItsNotice)
{
    struct Case
    {
        const char* name;
        std::vector<ScriptValue> args;
        double result;
        const char* printed; // "" : nothing
    };
    std::vector<Case> cases;
    cases.push_back({"push_get_first_local_notification", {Real(3)}, -1, ""});
    cases.push_back({"push_set_application_badge_number", {Real(3)}, -1, ""});
    cases.push_back({"push_local_notification",
                     {Real(0), Real(0), Str("t"), Str("m")},
                     0,
                     "Push notification functionality not supported on this platform\n"});
    cases.push_back({"win8_share_url", {Str("u")}, 0, "Windows8 functionality not supported\n"});
    cases.push_back({"win8_livetile_notification_end", {}, 0, "Windows8 functionality not supported\n"});
    cases.push_back({"uwp_appbar_enable", {Real(1)}, 0, "Windows UWP functionality not supported\n"});
    cases.push_back({"winphone_tile_title", {}, 0, "incorrect arguments to winphone_tile_title( title )\n"});
    cases.push_back({"winphone_tile_back_content_wide",
                     {Real(1)},
                     0,
                     "incorrect arguments to winphone_tile_back_content_wide( content )\n"});
    cases.push_back({"winphone_tile_icon_image",
                     {Str("a"), Str("b")},
                     0,
                     "incorrect arguments to winphone_tile_icon_image( filename )\n"});
    cases.push_back({"winphone_tile_back_title",
                     {Str("t")},
                     0,
                     "Windows Phone functionality not supported on this platform\n"});
    cases.push_back({"winphone_tile_wide_content",
                     {},
                     0,
                     "Windows Phone functionality not supported on this platform\n"});
    cases.push_back({"winphone_tile_cycle_images",
                     {Str("a"), Str("b"), Str("c")},
                     0,
                     "Windows Phone functionality not supported on this platform\n"});
    cases.push_back({"winphone_tile_cycle_images",
                     {Str("1"), Str("2"), Str("3"), Str("4"), Str("5"), Str("6"), Str("7"), Str("8"), Str("9")},
                     0,
                     "Windows Phone functionality not supported on this platform\n"});
    for (Case& c : cases)
    {
        trap.console.Clear();
        EXPECT_EQ(CallReal(c.name, c.args), c.result) << c.name;
        EXPECT_EQ(trap.console.Text(), c.printed) << c.name;
        EXPECT_FALSE(trap.Reported()) << c.name;
    }
    ScriptValue none = CallBuiltin("winphone_tile_background_colour", {Real(255)});
    EXPECT_TRUE(none.Is(ValueKind::Undefined));
}

TEST_F(PlatformStubs, CycleImagesTakesOneToNineNamesAndReportsOtherCounts)
{
    std::vector<ScriptValue> ten;
    for (int i = 0; i < 10; ++i)
        ten.push_back(Str("f.png"));
    const double r = CallReal("winphone_tile_cycle_images", ten);
    EXPECT_EQ(r, 0.0);
    EXPECT_TRUE(trap.Reported());
    EXPECT_NE(trap.LastReport().find("Illegal argument count"), std::string::npos);
    EXPECT_TRUE(trap.console.Contains(
        "incorrect arguments to winphone_tile_cycle_images( filename1, filename2, ... up to filename9 )\n"));
    trap.Next();
    CallReal("winphone_tile_cycle_images", {Real(1)});
    EXPECT_TRUE(trap.Reported());
}

// The count fault of winphone_tile_cycle_images is the runtime-error report of the running
// code, its header naming the action around the text. Before, it was the bare script-error line.
TEST_F(PlatformStubs, CycleImagesCountFaultIsTheRunningCodesReport)
{
    std::vector<std::string> ten(10, "\"f.png\"");
    TestBytecode bc(".code main\n" + CallLinesWithObject("winphone_tile_cycle_images", ten) + "    ret.v\n");
    ASSERT_TRUE(bc.loaded) << bc.error;
    ScriptValue r = bc.Run("main");
    ScriptValue_Release(&r);
    const std::string report = trap.LastReport();
    EXPECT_NE(report.find("ERROR in\naction number 1\n"), std::string::npos) << report;
    EXPECT_NE(report.find(":\n\n\nIllegal argument count"), std::string::npos) << report;
    EXPECT_EQ(report.find("FATAL"), std::string::npos) << report;
}
} // namespace
