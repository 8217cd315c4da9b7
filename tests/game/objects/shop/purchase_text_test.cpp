// The shop's description panel on the HUD stage: the menu's title and the entry's description
// typed from the stand-in's dialogue text under the menu markers, at the language's rate, the
// description after the title; what a move or a change of menu types again; the boss-rush
// entry's own line; "*" as a line break; a text table without markers or too short; the
// silent typing, and the texts kept once the panel is off.
#include <cstdint>
#include <string>
#include <vector>

#include "game/runtime/Game_Runtime.h"
#include "tests/support/TestShopStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class PurchaseTextShop : public TestShopStage
{
  protected:
    void SetUp() override
    {
        BootHud({"audio_play_sound"});
        RemovePlacedEnemies();
        LoadShopText(1);
        SetGems({{1, 3}});
    }

    std::string ShopText(const char* variable) { return harness.Get("purchase", variable).text; }
    // Line `offset` after the marker line of a menu in the loaded text table ("" without one).
    std::string TextAfterMarker(int menu, int offset)
    {
        const GameValue& lines = Game_Global(VAR_txt);
        const std::string marker = "0" + std::to_string(menu) + "+purchase";
        const int count = Game_Call(nullptr, nullptr, FN_array_length_1d, lines).Int();
        for (int i = 0; i + offset < count; ++i)
        {
            const GameValue line = Game_Element(lines, i);
            if (line.Text() && marker == line.Text()) return Game_Element(lines, i + offset).Text();
        }
        ADD_FAILURE() << "no line " << marker;
        return "";
    }
    static std::string Shown(std::string text)
    {
        for (char& c : text)
            if (c == '*') c = '\n';
        return text;
    }
    // Steps until the title and the description are typed out (at most `budget`).
    void TypeOut(int64_t budget)
    {
        harness.RunUntil(
            [this]
            {
                return ShopReal("skilldesc_count") >= static_cast<double>(ShopText("desc_temp").size()) &&
                       ShopReal("skilldesc_count") > 0;
            },
            budget, "the description typed out");
    }
};

TEST_F(PurchaseTextShop, TheTitleTypesFirstAndTheDescriptionStartsInTheStepItCompletes)
{
    OpenShop();
    EXPECT_EQ(ShopReal("texton"), 0);
    const std::string title = TextAfterMarker(0, 1);
    const std::string description = TextAfterMarker(0, 2);
    ASSERT_EQ(title.rfind("Shop menu 0", 0), 0u) << title;
    ASSERT_NE(description.find('*'), std::string::npos);
    harness.ClearCalls();
    std::vector<std::string> names;
    for (size_t k = 1; k <= 2 * title.size(); ++k)
    {
        Step();
        names.push_back(ShopText("skillname_text"));
        if (k < 2 * title.size())
        {
            EXPECT_EQ(ShopReal("skilldesc_count"), 0) << k;
        }
    }
    EXPECT_EQ(ShopReal("texton"), 1);
    EXPECT_GE(ShopReal("skilltext_number"), 0);
    for (size_t k = 1; k <= names.size(); ++k)
        EXPECT_EQ(names[k - 1], title.substr(0, k / 2)) << "half a character a step, step " << k;
    EXPECT_EQ(ShopReal("skilldesc_count"), 0.5) << "the description starts with the title's last step";
    Step();
    EXPECT_EQ(ShopText("skilldesc_text"), description.substr(0, 1));
    TypeOut(400);
    EXPECT_EQ(ShopText("skilldesc_text"), Shown(description)) << "\"*\" breaks the line";
    EXPECT_EQ(ShopReal("skilldesc_count"), static_cast<double>(description.size()));
    EXPECT_EQ(ShopReal("skillname_sound"), static_cast<double>(title.size() - 1));
    EXPECT_EQ(ShopReal("skilldesc_sound"), static_cast<double>(description.size() - 1));
    EXPECT_TRUE(harness.Calls("audio_play_sound").empty()) << "the shop types silently";
}

TEST_F(PurchaseTextShop, JapaneseTypesAQuarterCharacterAStep)
{
    LoadShopText(0);
    OpenShop();
    Step(8);
    EXPECT_EQ(ShopReal("skillname_count"), 2);
    EXPECT_EQ(ShopText("skillname_text"), TextAfterMarker(0, 1).substr(0, 2));
}

TEST_F(PurchaseTextShop, AMoveRetypesTheDescriptionAndAChangeOfMenuTheTitle)
{
    OpenShop();
    TypeOut(400);
    const double titleCount = ShopReal("skillname_count");
    Tap(KEY_RIGHT);
    EXPECT_EQ(ShopReal("skillname_count"), titleCount) << "the same title";
    EXPECT_EQ(ShopText("desc_temp"), TextAfterMarker(0, 3));
    EXPECT_EQ(ShopReal("skilldesc_count"), 1) << "restarted two steps ago";
    TypeOut(400);
    Tap(KEY_LEFT);
    EXPECT_EQ(ShopText("desc_temp"), TextAfterMarker(0, 2));
    EXPECT_EQ(ShopReal("skilldesc_count"), 1) << "back on the same entry it types again";
    TypeOut(400);
    // The gem list: a new title, and its first entry's description waits for it.
    Press(KEY_CONFIRM);
    Step();
    EXPECT_EQ(ShopText("name_temp"), TextAfterMarker(1, 1));
    EXPECT_EQ(ShopReal("skillname_count"), 0.5);
    EXPECT_EQ(ShopText("desc_temp"), TextAfterMarker(1, 2));
    EXPECT_EQ(ShopReal("skilldesc_count"), 0);
    EXPECT_EQ(ShopText("skilldesc_text"), "");
    // The quantity dialog: its back button's line.
    Step();
    Tap(KEY_RIGHT);
    Tap(KEY_CONFIRM);
    ASSERT_EQ(ShopReal("purchase_numb"), 3);
    EXPECT_EQ(ShopText("name_temp"), TextAfterMarker(3, 1));
    EXPECT_EQ(ShopText("desc_temp"), TextAfterMarker(3, 2));
    Tap(KEY_RIGHT);
    EXPECT_EQ(ShopText("desc_temp"), TextAfterMarker(3, 3));
}

TEST_F(PurchaseTextShop, TheBossRushEntryShowsTheLineOfItsConfirmationsYes)
{
    SetSaved(234, "1");
    OpenShop();
    Tap(KEY_RIGHT, 2);
    EXPECT_EQ(ShopText("name_temp"), TextAfterMarker(0, 1)) << "the top menu's title";
    EXPECT_EQ(ShopText("desc_temp"), TextAfterMarker(4, 3));
    Tap(KEY_DOWN);
    EXPECT_EQ(ShopText("desc_temp"), TextAfterMarker(0, 4)) << "the lower row: the entry left above";
    Tap(KEY_UP);
    Tap(KEY_CONFIRM);
    ASSERT_EQ(ShopReal("purchase_numb"), 4);
    EXPECT_EQ(ShopText("name_temp"), TextAfterMarker(4, 1));
    EXPECT_EQ(ShopText("desc_temp"), TextAfterMarker(4, 2));
}

TEST_F(PurchaseTextShop, ATableWithoutMarkersReadsFromItsTopAndLinesPastItsEndAreEmpty)
{
    CInstance* player = PlayerInstance();
    Game_Global(VAR_txt) = Game_Array(player, player, "first", "second*line", "third");
    OpenShop();
    Step(60);
    EXPECT_EQ(ShopReal("skilltext_number"), -1);
    EXPECT_EQ(ShopText("skillname_text"), "first");
    EXPECT_EQ(ShopText("skilldesc_text"), "second\nline");
    Tap(KEY_RIGHT);
    Step(20);
    EXPECT_EQ(ShopText("skilldesc_text"), "third");
    // The marker on the last line: the title and the descriptions lie past the end.
    Game_Global(VAR_txt) = Game_Array(player, player, "x", "00+purchase");
    Step();
    EXPECT_EQ(ShopReal("skilltext_number"), 1);
    EXPECT_EQ(ShopText("skillname_text"), "");
    EXPECT_EQ(ShopText("skilldesc_text"), "");
    Game_Global(VAR_txt) = Game_Array(player, player);
    Step();
    EXPECT_EQ(ShopReal("skilltext_number"), -1);
    EXPECT_EQ(ShopText("skillname_text"), "");
}

TEST_F(PurchaseTextShop, ThePanelOffKeepsTheTypedTexts)
{
    OpenShop();
    Step(10);
    const std::string typed = ShopText("skillname_text");
    ASSERT_FALSE(typed.empty());
    Tap(KEY_DOWN);
    Press(KEY_CONFIRM); // leave: the panel goes off
    Step();
    ASSERT_EQ(ShopReal("texton"), 0);
    const double count = ShopReal("skillname_count");
    Step(5);
    EXPECT_EQ(ShopReal("skillname_count"), count);
    EXPECT_EQ(ShopText("skillname_text").size(), static_cast<size_t>(count));
}
} // namespace
#endif
