// The render state the debugger is sent: the requested render states 1 to 35 in id order, as the
// game's state built-ins left them.
#include "Files/Graphics_API/RenderStateM.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "Files/Buffer/IBuffer.h"
#include "Files/Code/Code_Function.h"
#include "Files/Debug/Debug_GameData.h"
#include "Files/Graphics_3D/Function_D3D.h"
#include "tests/support/TestBuiltins.h"
#include "tests/support/TestDisplay.h"
#include "tests/support/TestValues.h"

namespace
{
class RenderStateSentToTheDebugger : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        TestDisplay_Reset();
        Function_Clear();
        Function_D3D_Register();
    }
    void TearDown() override
    {
        Function_Clear();
        TestDisplay_Reset();
    }
    static void Call(const char* name, std::vector<double> args)
    {
        std::vector<ScriptValue> values;
        for (double a : args)
            values.push_back(testvalues::Real(a));
        ScriptValue r = testbuiltins::CallBuiltin(name, std::move(values));
        ScriptValue_Release(&r);
    }
};

// Word 0 is the count (38); words 1 to 35 are the states 1 to 35. Before, the words were the
// states 0 to 34: every state was sent one word late and "destblendalpha" (35) was missing.
TEST_F(RenderStateSentToTheDebugger, TheWordsAreTheStatesOneToThirtyFive)
{
    Call("gpu_set_ztestenable", {1});
    Call("gpu_set_alphatestref", {77});
    Call("gpu_set_blendmode_ext_sepalpha", {5, 6, 1, 9});
    IBuffer reply(16, buffer_grow, 1);
    Debug_WriteRenderState(&reply, true);
    ASSERT_EQ(reply.position, 4 * (1 + 35 + 3));
    std::vector<int32_t> words(39);
    std::memcpy(words.data(), reply.data, 4 * words.size());
    EXPECT_EQ(words[0], 38);
    for (int id = 1; id <= 35; ++id)
        EXPECT_EQ(words[id], GR_RenderState_Get(id)) << "state " << id;
    EXPECT_EQ(words[GR_RS_ZENABLE], 1);
    EXPECT_EQ(words[GR_RS_ALPHAREF], 77);
    EXPECT_EQ(words[GR_RS_SRCBLENDALPHA], 1);
    EXPECT_EQ(words[GR_RS_DESTBLENDALPHA], 9);
}
} // namespace
