// The game-shader selection before any shader is loaded: only "no shader" is a valid request.
#include "Files/Graphics_API/ShaderM.h"

#include <gtest/gtest.h>

#include "tests/Files/Graphics_API/RendererFixture.h"
#include "tests/support/TestConsole.h"

namespace
{
class ShaderSelection : public RendererTest
{
  protected:
    void TearDown() override
    {
        // The selection is global and outlives a test, so it is cleared here for the next one.
        Shader_ResetSelection();
        RendererTest::TearDown();
    }
};

TEST_F(ShaderSelection, UnknownIndicesAreReportedAndChangeNothing)
{
    RuntimeErrorTrap trap;
    // With no shader loaded, 0 is as unknown as 3, and -2 shows that not every negative index
    // means "no shader".
    for (int32_t index : {0, 3, -2})
    {
        trap.Next();
        Shader_Set(index);
        EXPECT_NE(trap.LastReport().find("Illegal shader handle"), std::string::npos) << index;
        EXPECT_EQ(Shader_GetRequested(), -1);
        EXPECT_EQ(Shader_GetApplied(), -1);
    }
    // Without this, the report for -2 would still count below.
    trap.Next();
    Shader_Set(-1);
    EXPECT_FALSE(trap.Reported());
}

TEST_F(ShaderSelection, ResetFlushesTheBatch)
{
    Quad(nullptr, 0xFFFFFFFFu);
    // The quad is still waiting in the batch, so the one draw counted later comes from the reset.
    EXPECT_TRUE(device.draws.empty());
    Shader_Reset();
    EXPECT_EQ(device.draws.size(), 1u);
    EXPECT_EQ(Shader_GetRequested(), -1);
}
} // namespace
