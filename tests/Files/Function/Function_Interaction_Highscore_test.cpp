// draw_highscore called by name, checked in the vertex batch of a recording null device: the
// ten names at the left edge and the scores right-aligned at the right edge, one row per
// tenth of the height.
#include "Files/Function/Function_Interaction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Files/Code/Code_Function.h"
#include "Files/Font/Font_Main.h"
#include "Files/Graphics/Graphics_Primitive.h"
#include "Files/Graphics/Graphics_Text.h"
#include "Files/Graphics/Graphics_Texture.h"
#include "Files/Graphics_API/DeviceTextureM.h"
#include "Files/Graphics_API/Graphics_Transform.h"
#include "Files/Graphics_API/TexturesM.h"
#include "Files/Run/Run_Score.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Pondrel.h"
#include "tests/Files/Function/InteractionDrawFixture.h"
#include "tests/Files/Graphics_API/RendererFixture.h"
#include "tests/support/TestBuiltins.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestDisplay.h"
#include "tests/support/TestGameData.h"
#include "tests/support/TestValues.h"

using testbuiltins::CallBuiltin;
using testvalues::Real;
using testvalues::Str;

namespace
{
class HighscoreDraw : public InteractionDrawTest
{
  protected:
    // The top-left corner of every glyph quad drawn, in drawing order.
    std::vector<std::pair<float, float>> Corners()
    {
        GR_Batch_Flush();
        std::vector<std::pair<float, float>> out;
        for (const RecordedDraw& d : device.draws)
        {
            const auto* v = reinterpret_cast<const GR_VertexTextured*>(d.vertices.data());
            const size_t n = d.vertices.size() / sizeof(GR_VertexTextured);
            for (size_t q = 0; q + 6 <= n; q += 6)
                out.emplace_back(v[q].x, v[q].y);
        }
        device.draws.clear();
        return out;
    }
};
} // namespace

TEST_F(HighscoreDraw, RowsAreATenthOfTheHeightApartWithTheScoresRightAligned)
{
    CallBuiltin("highscore_set_strings", {Str(""), Str("n"), Str("")});
    CallBuiltin("highscore_clear", {});
    CallBuiltin("highscore_add", {Str("ab"), Real(42)});
    CallBuiltin("draw_highscore", {Real(10), Real(0), Real(200), Real(95)});
    const std::vector<std::pair<float, float>> corners = Corners();
    // Row 1: "ab" and "42"; rows 2 to 10: "n" and "0". The built-in font is 8 wide.
    ASSERT_EQ(corners.size(), 4u + 9u * 2u);
    // The built-in font of old game data samples half a texel out.
    const float pad = Runner.version2Data ? 0.0f : 0.5f;
    EXPECT_FLOAT_EQ(corners[0].first, 10 - pad);
    EXPECT_FLOAT_EQ(corners[1].first, 18 - pad);
    EXPECT_FLOAT_EQ(corners[2].first, 200 - 16 - pad);
    EXPECT_FLOAT_EQ(corners[3].first, 200 - 8 - pad);
    for (int row = 0; row < 10; ++row)
    {
        const size_t first = row == 0 ? 0 : 4 + 2 * static_cast<size_t>(row - 1);
        SCOPED_TRACE(row);
        EXPECT_FLOAT_EQ(corners[first].second, 9.0f * row - pad); // (95 - 0) / 10 = 9
        if (row > 0)
        {
            EXPECT_FLOAT_EQ(corners[first + 1].first, 200 - 8 - pad);
        }
    }
}
