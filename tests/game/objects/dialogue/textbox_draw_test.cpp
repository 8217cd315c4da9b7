// The dialogue box's draw in the stand-in's test stage: the band in subtract blend with its
// face, name and text; the balloon kept inside the view with its tail, hung below a speaker
// near the top, wobbling only while it types; each window format's parts; line breaks.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/game/objects/dialogue/TestTextboxStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
// Opens messages in the booted dialogue stage, lets them run for a set number of frames, then
// compares the draw calls of the last frame and the box's own variables with positions worked out
// from the view. Each test appends its lines to the loaded text before opening them, since a
// message is opened by its id. The helpers build a header, bring a balloon to rest, and narrow the
// recorded calls first to one frame and then to one function or sprite. Expected positions are
// offsets from ViewX and ViewY, so they hold wherever the view stands.
class TextboxDraw : public TestTextboxStage
{
  protected:
    void SetUp() override
    {
        // The checks can see only the functions named here, so a test that looks at another draw
        // function has to add it to this list.
        BootDialogue({"gpu_set_blendmode", "draw_rectangle_colour", "draw_text", "draw_text_ext", "draw_sprite_ext",
                      "draw_sprite_part_ext"});
    }

    // A header anchoring the speaker at a room position.
    static std::string TextboxDrawAt(double x, double y, int format)
    {
        // The numbers are cut to whole pixels and padded to five digits: x 330, y 200 and format 2
        // give "$0000+2#pos,00330,00200".
        char header[64];
        std::snprintf(header, sizeof header, "$0000+%d#pos,%05d,%05d", format, static_cast<int>(x),
                      static_cast<int>(y));
        return header;
    }

    // The calls of the last frame that ran.
    std::vector<GameHarnessCall> TextboxDrawLastFrame()
    {
        // Keeps the order of drawing, which the band test needs to find the blend changes on
        // either side of the rectangle.
        std::vector<GameHarnessCall> calls;
        for (const GameHarnessCall& call : harness.Calls())
            if (call.frame == harness.Frame()) calls.push_back(call);
        return calls;
    }
    static std::vector<GameHarnessCall> TextboxDrawOf(const std::vector<GameHarnessCall>& calls, const char* name,
                                                      double sprite = -1)
    {
        // A negative sprite matches by name alone and leaves the arguments unread. The text
        // functions need that default, because their first argument is an x position and not a
        // sprite.
        std::vector<GameHarnessCall> out;
        for (const GameHarnessCall& call : calls)
            if (call.name == name && (sprite < 0 || call.args[0].real == sprite)) out.push_back(call);
        return out;
    }
    // A message of one page, opened and run until its page has typed and the balloon rests.
    void TextboxDrawRest(const char* id, const std::string& header, const char* page)
    {
        AddLines({id, header.c_str(), page, "#end"});
        Open(id);
        Step(10);
        // The confirm key lands on the next frame and completes a page still being typed; the 40
        // frames after it let the balloon settle before anything is measured.
        harness.PressKey(KEY_CONFIRM, harness.Frame() + 1);
        Step(40);
    }
};

TEST_F(TextboxDraw, TheBandSubtractsItsFullSpanThenDrawsFaceNameAndText)
{
    AddLines({"#Sy0", "$0200#player", "Band page", "#end"});
    Open("#Sy0");
    Step(80);
    const double vx = ViewX(), vy = ViewY();
    const std::vector<GameHarnessCall> calls = TextboxDrawLastFrame();
    // The list's size stands for "no rectangle found", which the assertion after the loop rejects
    // before the index is used.
    size_t band = calls.size();
    for (size_t i = 0; i < calls.size(); ++i)
        if (calls[i].name == "draw_rectangle_colour") band = i;
    ASSERT_LT(band, calls.size());
    const std::vector<GameHarnessValue>& r = calls[band].args;
    EXPECT_EQ(r[0], GameHarnessValue(vx));
    EXPECT_EQ(r[1], GameHarnessValue(vy + 47));
    EXPECT_EQ(r[2], GameHarnessValue(vx + 640));
    EXPECT_EQ(r[3], GameHarnessValue(vy + 166));
    EXPECT_EQ(r[4], GameHarnessValue(Box("leftcolor")));
    // The index is unsigned, so without this check band - 1 would wrap round when the rectangle is
    // the first call.
    ASSERT_GT(band, 0u);
    // Blend mode 3 is subtract and 0 is normal. Both must be the direct neighbours of the
    // rectangle among the recorded calls, so that the face and text drawn later are not subtracted
    // too.
    EXPECT_EQ(calls[band - 1].name, "gpu_set_blendmode");
    EXPECT_EQ(calls[band - 1].args[0], GameHarnessValue(3));
    ASSERT_LT(band + 1, calls.size());
    EXPECT_EQ(calls[band + 1].name, "gpu_set_blendmode");
    EXPECT_EQ(calls[band + 1].args[0], GameHarnessValue(0));

    // The band draws its page in one call, with 22 px between lines and wrapping at 440 px; the
    // balloon tests look for single letters from draw_text instead.
    const std::vector<GameHarnessCall> texts = TextboxDrawOf(calls, "draw_text_ext");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].args[0], GameHarnessValue(vx + 165));
    EXPECT_EQ(texts[0].args[1], GameHarnessValue(vy + 69));
    EXPECT_EQ(texts[0].args[2], GameHarnessValue("Band page"));
    EXPECT_EQ(texts[0].args[3], GameHarnessValue(22));
    EXPECT_EQ(texts[0].args[4], GameHarnessValue(440));
    const std::vector<GameHarnessCall> faces = TextboxDrawOf(calls, "draw_sprite_ext", 237);
    ASSERT_EQ(faces.size(), 1u);
    EXPECT_EQ(faces[0].args[1], GameHarnessValue(2));
    EXPECT_EQ(faces[0].args[2], GameHarnessValue(vx + 96));
    EXPECT_EQ(faces[0].args[3], GameHarnessValue(vy + 107));
    EXPECT_EQ(faces[0].args[4], GameHarnessValue(1));
}

TEST_F(TextboxDraw, ABalloonAtTheViewsLeftEdgeRestsInsideItWithItsTailShifted)
{
    Step();
    const double vx = ViewX(), vy = ViewY();
    TextboxDrawRest("#sy1", TextboxDrawAt(vx + 10, vy + 200, 0), "Hello there, traveller");
    EXPECT_EQ(BoxReal("down_mode"), 0);
    EXPECT_EQ(BoxReal("xpos"), vx + 10);
    EXPECT_EQ(BoxReal("ypos"), vy + 200 - 32);
    EXPECT_EQ(BoxReal("undershift"), 14);
    const double width = BoxReal("windowxsize");
    // The shift moves the balloon's centre to 16 + width / 2 from the view's edge. With a width of
    // 200 it is 106: the centre stands at vx + 116, the text starts at vx + 16 and the frame, 16
    // px further left, at vx.
    EXPECT_EQ(BoxReal("window_xshift"), 16 + width / 2 - 10);

    const std::vector<GameHarnessCall> calls = TextboxDrawLastFrame();
    const std::vector<GameHarnessCall> balloon = TextboxDrawOf(calls, "draw_sprite_part_ext", 239);
    ASSERT_FALSE(balloon.empty());
    // Arguments 6 and 7 of draw_sprite_part_ext are the target x and y. A tolerance is used
    // because halving the width can leave a fraction.
    EXPECT_NEAR(balloon[0].args[6].real, vx, 1e-3) << "the frame starts at the view's left edge";
    const std::vector<GameHarnessCall> tails = TextboxDrawOf(calls, "draw_sprite_ext", 240);
    ASSERT_EQ(tails.size(), 1u);
    EXPECT_EQ(tails[0].args[2], GameHarnessValue(vx + 10 + 14));
    EXPECT_EQ(tails[0].args[3], GameHarnessValue(vy + 200 - 32 - 6));
    // Argument 5 of draw_sprite_ext is the vertical scale: 1 is upright, and -1 mirrors the tail
    // for a balloon hung below.
    EXPECT_EQ(tails[0].args[5], GameHarnessValue(1));
    std::vector<GameHarnessCall> letters;
    for (const GameHarnessCall& call : TextboxDrawOf(calls, "draw_text"))
        if (call.args[2] == GameHarnessValue("H")) letters.push_back(call);
    ASSERT_EQ(letters.size(), 1u);
    EXPECT_EQ(letters[0].args[0], GameHarnessValue(vx + 16)) << "the text 16 px right of the frame";
}

TEST_F(TextboxDraw, ASpeakerNearTheTopGetsTheBalloonBelowWithTheTailMirrored)
{
    Step();
    const double vx = ViewX(), vy = ViewY();
    TextboxDrawRest("#sy2", TextboxDrawAt(vx + 320, vy + 50, 0), "Below");
    EXPECT_EQ(BoxReal("down_mode"), 1);
    // Below the speaker the anchor is 64 px down instead of 32 px up: a speaker at vy + 50 gives
    // vy + 114, where the usual side would give vy + 18.
    const double ypos = vy + 50 + 64;
    EXPECT_EQ(BoxReal("ypos"), ypos);
    const std::vector<GameHarnessCall> calls = TextboxDrawLastFrame();
    const std::vector<GameHarnessCall> tails = TextboxDrawOf(calls, "draw_sprite_ext", 240);
    ASSERT_EQ(tails.size(), 1u);
    EXPECT_EQ(tails[0].args[3], GameHarnessValue(ypos + 6));
    EXPECT_EQ(tails[0].args[5], GameHarnessValue(-1));
    for (const GameHarnessCall& call : TextboxDrawOf(calls, "draw_text"))
        if (call.args[2] == GameHarnessValue("B"))
        {
            EXPECT_EQ(call.args[1], GameHarnessValue(ypos + 6));
        }
    const std::vector<GameHarnessCall> balloon = TextboxDrawOf(calls, "draw_sprite_part_ext", 239);
    ASSERT_FALSE(balloon.empty());
    EXPECT_EQ(balloon[0].args[7], GameHarnessValue(ypos)) << "the frame's top on the anchor line";
}

TEST_F(TextboxDraw, TheBalloonWobblesOnlyWhileItTypes)
{
    AddLines({"#sy3", "$0000#player", "A page that types for a while", "#end"});
    Open("#sy3");
    Step(12);
    const double before = BoxReal("window_rot");
    Step();
    // The angle grows by 30 in a single frame of typing.
    EXPECT_EQ(BoxReal("window_rot"), before + 30);
    harness.PressKey(KEY_CONFIRM, harness.Frame() + 1);
    Step();
    // Read after the frame that takes the key, so the three frames that follow belong wholly to
    // the completed page.
    const double done = BoxReal("window_rot");
    Step(3);
    EXPECT_EQ(BoxReal("window_rot"), done) << "a complete page stands still";
}

TEST_F(TextboxDraw, EachWindowFormatDrawsItsOwnParts)
{
    Step();
    const double vx = ViewX(), vy = ViewY();
    struct Case
    {
        int format;
        double balloon; // -1: none
        double tail;    // -1: none
        bool icon;
    } const cases[] = {
        {0, 239, 240, true}, {1, 241, -1, false}, {2, 242, 243, true}, {3, 244, -1, false},
        {4, 239, -1, true},  {5, -1, -1, true},   {9, -1, -1, true},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.format);
        // Earlier cases' lines stay in the text, so each case needs an id of its own.
        const std::string id = "#sw" + std::to_string(n++);
        TextboxDrawRest(id.c_str(), TextboxDrawAt(vx + 320, vy + 200, c.format), "Formats");
        const std::vector<GameHarnessCall> calls = TextboxDrawLastFrame();
        std::vector<double> sprites;
        for (const GameHarnessCall& call : TextboxDrawOf(calls, "draw_sprite_part_ext"))
            if (call.args[0].real >= 239 && call.args[0].real <= 244) sprites.push_back(call.args[0].real);
        // Formats 0, 2 and 4 draw nine more parts from the same sprite range after the balloon's
        // nine. Format 0 therefore counts 18, format 1 counts 9 and format 5 none.
        const size_t plates = c.format == 0 || c.format == 2 || c.format == 4 ? 9u : 0u;
        EXPECT_EQ(sprites.size(), (c.balloon < 0 ? 0u : 9u) + plates);
        if (c.balloon >= 0 && !sprites.empty())
        {
            EXPECT_EQ(sprites[0], c.balloon);
        }
        EXPECT_EQ(TextboxDrawOf(calls, "draw_sprite_ext", 240).size(), c.tail == 240 ? 1u : 0u);
        EXPECT_EQ(TextboxDrawOf(calls, "draw_sprite_ext", 243).size(), c.tail == 243 ? 1u : 0u);
        EXPECT_EQ(TextboxDrawOf(calls, "draw_sprite_ext", 245).size(), c.icon ? 1u : 0u);
        CloseBox();
    }
}

TEST_F(TextboxDraw, LineBreaksMoveThePenDownOneLineEach)
{
    TextboxDrawRest("#sy4", "$0000#player", "ab*cd*ef");
    // Each "*" breaks the line, so a, c and e are the first letters of the three lines; they must
    // share one x and be evenly spaced, whatever the line height is.
    std::vector<GameHarnessCall> a, c, e;
    for (const GameHarnessCall& call : TextboxDrawOf(TextboxDrawLastFrame(), "draw_text"))
    {
        if (call.args[2] == GameHarnessValue("a")) a.push_back(call);
        if (call.args[2] == GameHarnessValue("c")) c.push_back(call);
        if (call.args[2] == GameHarnessValue("e")) e.push_back(call);
    }
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(c.size(), 1u);
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(c[0].args[0], a[0].args[0]);
    EXPECT_EQ(e[0].args[0], a[0].args[0]);
    const double line = c[0].args[1].real - a[0].args[1].real;
    EXPECT_GT(line, 0);
    EXPECT_EQ(e[0].args[1].real - c[0].args[1].real, line);
}

TEST_F(TextboxDraw, ASpeakerThatGoesKeepsTheLastAnchor)
{
    Step();
    const double vx = ViewX(), vy = ViewY();
    const int32_t speaker = harness.Create("status_vision", vx + 400, vy + 250, 0);
    harness.Call("variable_instance_set", {speaker, "set_string", "hi"});
    AddLines({"#sy5", "$0000#status_vision", "Still here", "#end"});
    Open("#sy5");
    // The box must follow the live speaker for a few frames first, so that it has an anchor to
    // keep once the instance is destroyed.
    Step(3);
    EXPECT_EQ(BoxReal("xpos"), vx + 400);
    EXPECT_EQ(BoxReal("ypos"), vy + 250 - 32);
    harness.Destroy(speaker);
    Step(3);
    ASSERT_TRUE(BoxExists());
    EXPECT_EQ(BoxReal("xpos"), vx + 400);
    EXPECT_EQ(BoxReal("ypos"), vy + 250 - 32);
}
} // namespace
#endif
