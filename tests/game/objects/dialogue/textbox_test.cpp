// The dialogue box's step in the stand-in's test stage: a balloon message typed and paged
// with the keys or a click, the band's opening and closing, the freeze of "t" messages, the
// header markup, each format's typing sound, a balloon's change of speaker, the failure of a
// speaker without instance, the pad glyphs of each pad type with their width allowance, and
// bad text.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/game/objects/dialogue/TestTextboxStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
// Most of these tests follow one pattern: append a message's lines, open it by its id line, run
// steps one by one and read the box's variables after each. A key or click is set for a coming
// frame before the Step that reaches it. Recording audio_play_sound at boot lets the typing sounds
// be looked up by frame.
class TextboxStep : public TestTextboxStage
{
  protected:
    void SetUp() override { BootDialogue({"audio_play_sound"}); }

    // The steps (counted from the box's first) in which the sound played.
    std::vector<int64_t> TextboxSoundSteps(double sound, int64_t opened)
    {
        std::vector<int64_t> steps;
        for (int64_t frame : FramesWith("audio_play_sound", sound))
            steps.push_back(frame - opened);
        // With a box opened at frame 100, a sound played in frame 113 is reported as step 13.
        return steps;
    }
};

TEST_F(TextboxStep, ABalloonTakesItsHeaderGrowsTypesAndPagesWithTheKeys)
{
    // Cleared before opening, so that the sounds compared with {13, 15, 17, 19} below come from
    // this message alone.
    harness.ClearCalls();
    const int64_t opened = Open("#s00");
    Step();
    EXPECT_EQ(BoxReal("message_type"), 1);
    EXPECT_EQ(BoxReal("object_temp"), harness.ObjectIndex("player"));
    EXPECT_EQ(Box("name_string"), GameHarnessValue("Player"));
    EXPECT_EQ(Box("readtext"), GameHarnessValue("Sigh"));
    // Step 1 has already run, so each pass checks first and steps afterwards. The tenth pass does
    // not step, which leaves step 11 to the typing loop.
    for (int step = 1; step <= 10; ++step)
    {
        EXPECT_EQ(BoxReal("face_scale"), step) << "step " << step;
        EXPECT_EQ(BoxReal("string_char_count"), 0) << "no typing while the face grows";
        if (step < 10) Step();
    }
    for (int step = 11; step <= 20; ++step)
    {
        Step();
        // Typing adds half a character a step from step 11: 0.5 there, 4.0 in step 18, when all of
        // "Sigh" shows. One more step takes the count past the length to 4.5, where it rests in
        // step 20.
        const double count = step <= 19 ? 0.5 * (step - 10) : 4.5;
        EXPECT_DOUBLE_EQ(BoxReal("string_char_count"), count) << "step " << step;
        EXPECT_EQ(Box("view_string"), GameHarnessValue(std::string("Sigh").substr(0, static_cast<size_t>(count))))
            << "step " << step;
    }
    // The sound plays in the first step whose count has passed another whole character: 1.5 in
    // step 13, 2.5 in step 15, 3.5 in step 17 and 4.5 in step 19.
    EXPECT_EQ(TextboxSoundSteps(30, opened), (std::vector<int64_t>{13, 15, 17, 19}));

    // The next page types; Z completes it and uses the press up; the next Z pages on.
    const double page = BoxReal("readnumber");
    // The page is fully typed by now, so this press turns it instead of completing it.
    harness.PressKey(KEY_CONFIRM, harness.Frame() + 1);
    harness.ClearCalls();
    Step();
    EXPECT_EQ(BoxReal("readnumber"), page + 1);
    Step(2);
    // The page must still be typing here, or the next press would turn it and the checks on
    // completing would prove nothing.
    EXPECT_LT(BoxReal("string_char_count"), 2);
    harness.PressKey(KEY_CONFIRM, harness.Frame() + 1);
    Step();
    EXPECT_EQ(FramesWith("audio_play_sound", 30).size(), 1u)
        << "the new page's typing sound counts afresh: it plays once its count passes 1";
    const std::string text = Box("dxttemp").text;
    EXPECT_EQ(Box("view_string"), GameHarnessValue(text));
    // Completing sets the count straight to the text's length, where ordinary typing would have
    // added only half a character.
    EXPECT_EQ(BoxReal("string_char_count"), static_cast<double>(text.size()));
    EXPECT_EQ(harness.Get("input_task", "systembutton05_count"), GameHarnessValue(2));
    EXPECT_EQ(BoxReal("readnumber"), page + 1) << "the completing press does not page on";
    // The press falls in the second of the two steps, so a step without a new press separates it
    // from the one that was used up.
    harness.PressKey(KEY_CONFIRM, harness.Frame() + 2);
    Step(2);
    EXPECT_EQ(BoxReal("readnumber"), page + 2);
    EXPECT_TRUE(Ended("#s00")) << "the end line is read";
}

TEST_F(TextboxStep, EnglishFrenchAndGermanTypeHalfACharacterAStepTheOthersAFifth)
{
    AddLines({"#sy0", "$0000#player", "Paced page", "#end"});
    const struct
    {
        int language;
        double pace;
    } cases[] = {{0, 0.2}, {1, 0.5}, {2, 0.2}, {3, 0.2}, {4, 0.5}, {5, 0.5}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.language);
        // Set before the box opens, so that the whole message runs under one language.
        harness.SetGlobal("language", c.language);
        Open("#sy0");
        Step(11); // the header step and the face's ten, then the first typing step
        // Compared with a tolerance because 0.2 has no exact binary form; where the pace is 0.5,
        // as in the other tests, sums are exact.
        EXPECT_NEAR(BoxReal("string_char_count"), c.pace, 1e-9);
        Step();
        EXPECT_NEAR(BoxReal("string_char_count"), 2 * c.pace, 1e-9);
        // Every pass opens the same message, so the box is closed to let the next count start from
        // a new one.
        CloseBox();
    }
}

TEST_F(TextboxStep, APressInTheStepThePageIsFullyTypedPagesOn)
{
    AddLines({"#sy1", "$0000#player", "Hi", "Next", "#end"});
    Open("#sy1");
    Step(13); // typed 0.5, 1.0, 1.5 of the two characters
    ASSERT_DOUBLE_EQ(BoxReal("string_char_count"), 1.5);
    const double page = BoxReal("readnumber");
    // In the pressed step the count first goes from 1.5 to 2.0, the length of "Hi", and only then
    // does the press count. A step earlier the same press would have completed the page instead.
    harness.PressKey(KEY_CONFIRM, harness.Frame() + 1);
    Step();
    EXPECT_EQ(BoxReal("readnumber"), page + 1) << "typing reached the length: nothing is left to complete";
    EXPECT_EQ(BoxReal("string_char_count"), 0);
}

TEST_F(TextboxStep, HeldEscPagesOncePerStepAndTheBalloonGoesEightStepsAfterTheEnd)
{
    Open("#s00");
    Step(12);
    const double first = BoxReal("readnumber");
    // Esc does not complete a page first: after 12 steps only one character of "Sigh" is typed,
    // yet the next step already turns the page. Held for 10 steps, it turns one page in each step
    // until the end line is read.
    harness.PressKey(KEY_PAUSE, harness.Frame() + 1, 10);
    Step();
    EXPECT_EQ(BoxReal("readnumber"), first + 1);
    EXPECT_FALSE(Ended("#s00"));
    Step();
    EXPECT_EQ(BoxReal("readnumber"), first + 2);
    Step();
    EXPECT_TRUE(Ended("#s00")) << "from the step the end line is read";
    EXPECT_EQ(BoxReal("testclose"), 1);
    EXPECT_EQ(BoxReal("readnumber"), first + 2) << "the end line stops the paging";
    // The closing balloon still exists after seven more steps and is gone in the eighth. The
    // message counts as ended while the box closes, and no longer once the box is gone.
    Step(7);
    EXPECT_TRUE(BoxExists());
    EXPECT_TRUE(Ended("#s00"));
    Step();
    EXPECT_FALSE(BoxExists());
    EXPECT_FALSE(Ended("#s00"));
}

TEST_F(TextboxStep, TheBandWidensFadesInShowsItsTextAndShrinksAway)
{
    AddLines({"#S90", "$0000#player", "Band page", "#end"});
    Open("#S90");
    for (int step = 1; step <= 39; ++step)
    {
        Step();
        SCOPED_TRACE(step);
        EXPECT_EQ(BoxReal("message_type"), 0);
        // The band widens by 5 a step and reaches 100 in step 20, the same step in which the fade
        // begins.
        EXPECT_EQ(BoxReal("messagewindow_xscale"), std::min(100, 5 * step));
        // The fade gains 12.75 a step: 12.75 in step 20 and 12.75 * 20 = 255 in step 39, when the
        // text is switched on.
        EXPECT_DOUBLE_EQ(BoxReal("color_count"), step < 20 ? 0 : 12.75 * (step - 19));
        EXPECT_EQ(BoxReal("texton"), step >= 39 ? 1 : 0);
        // The left colour darkens the band at three quarters of the fade, then both ends are lit.
        const double colour = step < 20 ? 0 : 12.75 * (step - 19);
        // In step 20 the grey is 12.75 * 0.75 = 9.56, cut to 9. In step 39 the same sum would give
        // 191, but the lit band has 192, so that step needs its own value.
        const double grey = step >= 39 ? 192 : std::trunc(colour * 0.75);
        // 65793 is 65536 + 256 + 1, so the product puts the same grey in all three colour bytes
        // and the byte order does not matter.
        EXPECT_EQ(BoxReal("leftcolor"), grey * 65793) << "grey " << grey;
        if (step >= 39)
        {
            EXPECT_EQ(BoxReal("rightcolor"), 192 * 65793);
        }
    }
    EXPECT_EQ(Box("readtext"), GameHarnessValue("Band page"));
    EXPECT_EQ(Box("name_string"), GameHarnessValue("Player"));

    // Held Esc runs to the end line; the band then shrinks 5 a step and goes after 20.
    harness.PressKey(KEY_PAUSE, harness.Frame() + 1, 2);
    // This step only turns the page, so the old text is still there; the next one reads the end
    // line.
    Step();
    EXPECT_EQ(Box("readtext"), GameHarnessValue("Band page"));
    Step();
    EXPECT_TRUE(Ended("#S90"));
    // Shrinking begins in the step that reads the end line: 95 there, 95 - 18 * 5 = 5 after
    // eighteen more, and at 0 the band is gone.
    EXPECT_EQ(BoxReal("messagewindow_yscale"), 95);
    Step(18);
    EXPECT_EQ(BoxReal("messagewindow_yscale"), 5);
    Step();
    EXPECT_FALSE(BoxExists());
}

TEST_F(TextboxStep, ABandsNewSpeakerGrowsItsFaceAgainAtOnce)
{
    AddLines({"#Sz7", "$0000#player", "One", "$0100#player", "Two", "#end"});
    Open("#Sz7");
    // Waits until the text is on and the face fully grown. The limit of 80 steps turns a box that
    // never gets there into a failed assertion below instead of an endless loop.
    for (int step = 0; step < 80 && !(BoxReal("texton") == 1 && BoxReal("face_scale") == 10); ++step)
        Step();
    ASSERT_EQ(BoxReal("face_scale"), 10);
    harness.PressKey(KEY_PAUSE, harness.Frame() + 1);
    // One step turns the page; the next reads the header and "Two" together. The face restarts in
    // that same step, so its scale is already 1.
    Step(2);
    EXPECT_EQ(Box("readtext"), GameHarnessValue("Two"));
    EXPECT_EQ(BoxReal("face_scale"), 1) << "the band does not shrink the old face first";
}

TEST_F(TextboxStep, TheKindLetterChoosesBandOrBalloon)
{
    AddLines({"#Sz2", "$0000#player", "Styled", "#end", "#Tz3", "$0000#player", "Styled", "#end", "#sz4",
              "$0000#player", "Styled", "#end", "#tz5", "$0000#player", "Styled", "#end", "#rz6", "$0000#player",
              "Styled", "#end", "#qz7", "$0000#player", "Styled", "#end"});
    // Another letter keeps the style the game's text system chose.
    const struct
    {
        const char* id;
        // For the letters that decide the style, txtsystem is set to the opposite of the expected
        // result, so a letter that was ignored would show. "q" decides nothing and is tried with
        // both values.
        double txtsystem, style;
    } cases[] = {{"#Sz2", 1, 0}, {"#Tz3", 1, 0}, {"#sz4", 0, 1}, {"#tz5", 0, 1},
                 {"#rz6", 0, 1}, {"#qz7", 1, 1},  {"#qz7", 0, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.id) + " txtsystem " + std::to_string(c.txtsystem));
        harness.SetGlobal("txtsystem", c.txtsystem);
        Open(c.id);
        Step();
        EXPECT_EQ(BoxReal("message_type"), c.style);
        CloseBox();
    }
}

TEST_F(TextboxStep, AFreezingMessageHoldsPlayUntilItCloses)
{
    AddLines({"#tz0", "$0000#player", "Hold on", "#end"});
    Open("#tz0");
    for (int step = 1; step <= 12; ++step)
    {
        Step();
        SCOPED_TRACE(step);
        EXPECT_EQ(harness.Get("input_task", "outpause"), GameHarnessValue(1));
        EXPECT_EQ(harness.Get("input_task", "outpause_count"), GameHarnessValue(0));
        // The input object steps first: it sees the freeze from the box's second step.
        if (step > 1)
        {
            EXPECT_EQ(harness.Get("input_task", "pause"), GameHarnessValue(1));
        }
    }
    // The first held step leaves the only page and the second reads the end line, which starts the
    // closing.
    harness.PressKey(KEY_PAUSE, harness.Frame() + 1, 2);
    Step(2);
    ASSERT_EQ(BoxReal("testclose"), 1);
    // The frame limit keeps a box that never closes from hanging the test; the check after the
    // loop then fails.
    while (BoxExists() && harness.Frame() < 400)
        Step();
    EXPECT_FALSE(BoxExists());
    EXPECT_EQ(harness.Get("input_task", "outpause"), GameHarnessValue(0));
    EXPECT_EQ(harness.Get("input_task", "outpause_count"), GameHarnessValue(2));
    // The input object has already stepped when the box lets go of the freeze in this frame, so
    // its pause stays 1 for one step more.
    EXPECT_EQ(harness.Get("input_task", "pause"), GameHarnessValue(1));
    Step();
    EXPECT_EQ(harness.Get("input_task", "pause"), GameHarnessValue(0)) << "play resumes at the next input step";
}

TEST_F(TextboxStep, HeadersGiveFaceNameFormatAndSpeaker)
{
    const double player = harness.ObjectIndex("player");
    // A header holds two characters for the face, two for the name and an optional "+" with the
    // format, then the speaker or a position. "$0312+2#pos,00640,00900" gives face 3, name 12,
    // format 2 and the point 640, 900. With a position, pos_mode is 1 and object_temp stays 0.
    struct Case
    {
        const char* header;
        double face, name, format, posMode, x, y, objectTemp;
    } const cases[] = {
        {"$0312+2#pos,00640,00900", 3, 12, 2, 1, 640, 900, 0},
        {"$0101#player#pos,00100,00200", 1, 1, 0, 1, 100, 200, 0}, // the position wins over a name
        {"$0502#player", 5, 2, 0, 0, 0, 0, player},                // no "+": format 0
        {"$0000+7#player", 0, 0, 7, 0, 0, 0, player},
        {"$0a0x+z#player", 0, 0, 0, 0, 0, 0, player}, // non-digit numbers read as 0
        {"$ 3 1#pos,-0032,012.6", 3, 1, 0, 1, -32, 13, 0}, // spaces, a sign and a point are read
        {"$1#pos,", 1, 0, 0, 1, 0, 0, 0}, // too short: "1#" reads as 1, the rest as 0
        {"$0000#pos,1e999,  nan", 0, 0, 0, 1, 0, 0, 0}, // numbers that are no finite value read as 0
    };
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.header);
        // Each case gets an id of its own, "#sz0", "#sz1" and so on, so that opening it cannot
        // find an earlier case's header.
        const std::string id = "#sz" + std::to_string(n++);
        AddLines({id.c_str(), c.header, "Some page", "#end"});
        Open(id.c_str());
        Step();
        ASSERT_TRUE(BoxExists());
        EXPECT_EQ(BoxReal("error_end"), 0);
        EXPECT_EQ(BoxReal("facenumber"), c.face);
        EXPECT_EQ(BoxReal("name_temp"), c.name);
        EXPECT_EQ(BoxReal("window_format"), c.format);
        EXPECT_EQ(BoxReal("pos_mode"), c.posMode);
        EXPECT_EQ(BoxReal("object_x"), c.x);
        EXPECT_EQ(BoxReal("object_y"), c.y);
        EXPECT_EQ(BoxReal("object_temp"), c.objectTemp);
        EXPECT_EQ(Box("readtext"), GameHarnessValue("Some page")) << "the page after a header, in the same step";
        CloseBox();
    }
}

TEST_F(TextboxStep, TwoHeadersTakeTwoStepsAndTheSameFaceKeepsIconAndName)
{
    AddLines({"#sz5", "$0000#player", "$0000#pos,00100,00200", "First", "$0001+7#player", "Silent", "#end"});
    harness.ClearCalls();
    const int64_t opened = Open("#sz5");
    // The line after the first header is another header, so this step ends without a page. The
    // second step reads that header, which replaces the speaker with a position, and the page
    // behind it.
    Step();
    EXPECT_EQ(BoxReal("pos_mode"), 0);
    EXPECT_EQ(Box("readtext"), GameHarnessValue(""));
    Step();
    EXPECT_EQ(BoxReal("pos_mode"), 1);
    EXPECT_EQ(Box("readtext"), GameHarnessValue("First"));
    Step(20);
    // The same face with another name and format 7: no shrinking, the old name stays, and
    // the format takes effect at once: the page types without a sound.
    harness.PressKey(KEY_PAUSE, harness.Frame() + 1);
    Step();
    // Cleared between the step that turns the page and the one that reads the new header, so that
    // sounds from "First" are not counted against the silent page.
    harness.ClearCalls();
    Step();
    EXPECT_EQ(Box("readtext"), GameHarnessValue("Silent"));
    EXPECT_EQ(BoxReal("pos_mode"), 0) << "a named speaker after a position";
    EXPECT_EQ(BoxReal("name_temp"), 1);
    // The new name number has been read into name_temp, but facename keeps the old one because an
    // unchanged face does not shrink and grow again.
    EXPECT_EQ(BoxReal("facename"), 0);
    EXPECT_EQ(BoxReal("face_scale"), 10);
    EXPECT_EQ(BoxReal("format_temp"), 7);
    Step(20);
    // Shows that the page really typed; without this the empty list of sounds could simply mean
    // that typing had not begun.
    EXPECT_GT(BoxReal("string_char_count"), 3);
    EXPECT_TRUE(FramesWith("audio_play_sound", 30).empty());
    (void)opened;
}

TEST_F(TextboxStep, EachWindowFormatTypesWithItsOwnSound)
{
    const struct
    {
        int format;
        double sound; // 0: none
    } cases[] = {{0, 30}, {1, 32}, {2, 31}, {3, 30}, {4, 30}, {5, 0}, {7, 0}};
    // Every sound in the case table is looked for in each format, so a wrong sound fails as well
    // as a missing one.
    const double sounds[] = {30, 31, 32};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.format);
        const std::string id = "#sf" + std::to_string(c.format);
        const std::string header = "$0000+" + std::to_string(c.format) + "#player";
        AddLines({id.c_str(), header.c_str(), "Sound check", "#end"});
        Open(id.c_str());
        harness.ClearCalls();
        Step(20);
        // Ten of the twenty steps type, which gives about five characters, enough for a sound to
        // have played. The silence of formats 5 and 7 therefore comes from the format.
        ASSERT_GT(BoxReal("string_char_count"), 3);
        // For format 1 the list for 32 must hold calls and those for 30 and 31 must be empty. With
        // an expected sound of 0 no entry matches, so all three must be empty.
        for (double sound : sounds)
            EXPECT_EQ(FramesWith("audio_play_sound", sound).empty(), sound != c.sound) << "sound " << sound;
        CloseBox();
    }
}

TEST_F(TextboxStep, ABalloonsNewSpeakerShrinksTheOldFaceAwayThenGrowsWithTheNewFaceAndName)
{
    AddLines({"#sw1", "$0000#player", "One", "$0102+2#player", "Two", "#end"});
    Open("#sw1");
    for (int step = 0; step < 80 && !(BoxReal("face_scale") == 10 && BoxReal("string_char_count") > 3); ++step)
        Step();
    ASSERT_EQ(BoxReal("face_scale"), 10);
    harness.PressKey(KEY_PAUSE, harness.Frame() + 1);
    Step(2);
    ASSERT_EQ(Box("readtext"), GameHarnessValue("Two"));
    // The old balloon shrinks one a step, keeping the old face, name and format.
    for (double scale = 9; scale >= 1; --scale)
    {
        SCOPED_TRACE(scale);
        EXPECT_EQ(BoxReal("face_scale"), scale);
        EXPECT_EQ(BoxReal("s_facenumber"), 0);
        EXPECT_EQ(BoxReal("facename"), 0);
        EXPECT_EQ(BoxReal("format_temp"), 0);
        Step();
    }
    EXPECT_EQ(BoxReal("face_scale"), 0);
    EXPECT_EQ(BoxReal("facedown"), 0);
    // The format changes one step before the face and name, which wait until the balloon grows
    // again.
    EXPECT_EQ(BoxReal("format_temp"), 2) << "the new format when the shrinking ends";
    EXPECT_EQ(BoxReal("s_facenumber"), 0);
    // Then it grows with the new face and name number.
    Step();
    EXPECT_EQ(BoxReal("face_scale"), 1);
    EXPECT_EQ(BoxReal("s_facenumber"), 1);
    EXPECT_EQ(BoxReal("facename"), 2);
    // The name's text follows its number by a step, so name_string is compared only after this
    // one.
    Step();
    const GameValue& txt = Game_Global(VAR_txt);
    int32_t names = -1;
    // Looks for the first "&&namelist" line. The test of `line` skips an element without text,
    // from which no std::string may be built.
    for (int32_t i = 0; i < Game_Call(nullptr, nullptr, FN_array_length_1d, txt).Int() && names < 0; ++i)
        if (const char* line = Game_Element(txt, i).Text(); line && std::string(line) == "&&namelist") names = i;
    ASSERT_GE(names, 0);
    // Name number 0 stands on the line right after the marker, so number n is at names + 1 + n,
    // and number 2 at names + 3.
    EXPECT_EQ(Box("name_string").text, std::string(Game_Element(txt, names + 3).Text()));
}

TEST_F(TextboxStep, AClickCompletesTheTypingPageAndUsesTheClickUpThenPagesOn)
{
    // The tap instance has to be there for the clicks below to reach the box.
    ASSERT_NE(harness.FirstInstance("tap"), NOONE);
    AddLines({"#sw2", "$0000#player", "Clicked page", "Next page", "#end"});
    Open("#sw2");
    Step(12);
    ASSERT_LT(BoxReal("string_char_count"), 3);
    const double page = BoxReal("readnumber");
    // The tracker steps after the box: the box sees a click one step after it begins.
    harness.PressMouse(1, 100, 80, harness.Frame() + 1, 3);
    // The click begins in the first of these steps, after the box has had its turn; the box
    // completes the page in the second.
    Step(2);
    EXPECT_EQ(Box("view_string"), GameHarnessValue("Clicked page"));
    EXPECT_EQ(BoxReal("readnumber"), page) << "the completing click is used up: it does not page on";
    // The click lasts three frames, of which two have passed, so these four steps cover its last
    // held frame and its release.
    Step(4);
    EXPECT_EQ(BoxReal("readnumber"), page) << "held on, the click does not page on";
    harness.PressMouse(1, 100, 80, harness.Frame() + 1);
    Step(2);
    EXPECT_EQ(BoxReal("readnumber"), page + 1);
}

TEST_F(TextboxStep, ASpeakerWithoutInstanceFailsAndLetsGoOfTheFreeze)
{
    harness.Record("draw_sprite_part_ext");
    harness.Record("draw_text");
    struct Case
    {
        // Both ids begin with "#t", the freezing kind, so the failure has a freeze to let go of.
        const char* id;
        const char* header;
    } const cases[] = {{"#tz6", "$0000#status_vision"}, {"#tz7", "$0000#no_such_object"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.header);
        AddLines({c.id, c.header, "Never shown", "#end"});
        harness.ClearCalls();
        Open(c.id);
        Step();
        ASSERT_TRUE(BoxExists());
        // The header alone causes the failure: the message counts as ended in its first step and
        // the page after the header is not read.
        EXPECT_EQ(BoxReal("error_end"), 1);
        EXPECT_TRUE(Ended(c.id));
        EXPECT_EQ(Box("readtext"), GameHarnessValue(""));
        // The first argument of draw_sprite_part_ext is the sprite; none from 239 to 245 may be
        // drawn in the step of the failure.
        for (const GameHarnessCall& call : harness.Calls("draw_sprite_part_ext"))
            EXPECT_FALSE(call.args[0].real >= 239 && call.args[0].real <= 245) << "a balloon drawn";
        Step();
        EXPECT_FALSE(BoxExists());
        EXPECT_EQ(harness.Get("input_task", "outpause"), GameHarnessValue(0));
        // The input object steps before the box, so it sees the freeze lifted only in the step
        // after the box has gone.
        Step();
        EXPECT_EQ(harness.Get("input_task", "pause"), GameHarnessValue(0));
    }
}

TEST_F(TextboxStep, BadTextNeverReadsPastTheLines)
{
    // A message without an end line at the very end of the text, whose name is just past it or
    // further.
    for (const char* header : {"$0004#player", "$0005#player"})
    {
        SCOPED_TRACE(header);
        // This replaces the whole text with five lines, indexes 0 to 4. Name 4 would be at index 0
        // + 1 + 4 = 5, just past the end, and name 5 at index 6; both must give an empty name.
        Game_Global(VAR_txt) = Game_Array(nullptr, nullptr, "&&namelist", "Player", "#s97", header, "Last page");
        Open("#s97");
        Step(12);
        EXPECT_EQ(Box("name_string"), GameHarnessValue(""));
        EXPECT_EQ(Box("readtext"), GameHarnessValue("Last page"));
        harness.PressKey(KEY_PAUSE, harness.Frame() + 1);
        // Turning the page moves past the last line, and the next step, finding no line there,
        // closes the message as an end line would.
        Step();
        Step();
        EXPECT_EQ(BoxReal("testclose"), 1) << "past the text the message ends";
        EXPECT_TRUE(Ended("#s97"));
        Step(12);
        EXPECT_FALSE(BoxExists());
    }
}

TEST_F(TextboxStep, LongPagesAndBrokenTextTypeWithoutHanging)
{
    std::string longPage(600, 'x');
    // Thirty placeholders of 14 characters, each with its line break mark, bring the page to 1020
    // characters.
    for (int i = 0; i < 30; ++i)
        longPage += "*[Jump Button]";
    // The bytes ff and fe never occur in UTF-8, and c3 starts a two-byte character whose second
    // byte is missing. A reader that trusted c3 would swallow the "*" after it.
    const std::string broken = "ab\xff\xfe\xc3*cd";
    AddLines({"#sz8", "$0000#player", longPage.c_str(), broken.c_str(), "#end"});
    Open("#sz8");
    Step(12);
    EXPECT_EQ(BoxReal("okikae_count"), 0) << "no pad: the placeholders stay text";
    harness.PressKey(KEY_CONFIRM, harness.Frame() + 1);
    // One press must complete the whole long page in a single step.
    Step();
    EXPECT_EQ(Box("view_string"), Box("dxttemp"));
    harness.PressKey(KEY_CONFIRM, harness.Frame() + 2);
    Step(3);
    // The damaged bytes have to come through unchanged, neither dropped nor replaced.
    EXPECT_EQ(Box("readtext").text, broken);
    harness.PressKey(KEY_PAUSE, harness.Frame() + 1, 2);
    Step(2);
    EXPECT_TRUE(Ended("#sz8"));
}

// Font changes and text draws are recorded together, so their order tells which font each text was
// drawn in. The boot here includes a pad, which the input object reports as type 2.
class TextboxPad : public TestTextboxStage
{
  protected:
    void SetUp() override { BootDialogue({"draw_text", "draw_set_font"}, true); }
};

TEST_F(TextboxPad, APadsButtonGlyphReplacesItsPlaceholder)
{
    ASSERT_EQ(harness.Get("input_task", "xinput"), GameHarnessValue(2));
    AddLines({"#sz9", "$0000#player", "A [Jump Button] [Jump Button]*B [Attack Button]", "#end"});
    Open("#sz9");
    Step(11);
    EXPECT_EQ(Box("dxttemp"), GameHarnessValue("A ② ②\nB ①"));
    // Three placeholders are replaced, but the allowance is 2: the jump button stands twice on the
    // first line and the attack button once on the second.
    EXPECT_EQ(BoxReal("okikae_count"), 2) << "one placeholder twice on one line";
    // Completes the page, so that the step recorded next draws both glyphs and the space between
    // them.
    harness.PressKey(KEY_CONFIRM, harness.Frame() + 1);
    harness.ClearCalls();
    Step();

    // The glyph is drawn in the pad font, 3 px higher, and moves the pen 26 px.
    const double font5p = harness.GetGlobal("font5p").real;
    std::vector<GameHarnessCall> texts;
    double font = -1;
    double glyphX = 0, glyphY = 0, afterX = 0, plainY = 0;
    for (const GameHarnessCall& call : harness.Calls())
    {
        // Calls come in the order they were made, so this holds the font in force at each
        // draw_text that follows.
        if (call.name == "draw_set_font") font = call.args[0].real;
        if (call.name != "draw_text") continue;
        // Zero means "not found yet", so only the first glyph is taken. The first single space
        // drawn after it shows where the glyph left the pen.
        if (call.args[2].text == "②" && glyphX == 0)
        {
            EXPECT_EQ(font, font5p);
            glyphX = call.args[0].real;
            glyphY = call.args[1].real;
        }
        else if (call.args[2].text == " " && glyphX != 0 && afterX == 0)
        {
            afterX = call.args[0].real;
            plainY = call.args[1].real;
        }
    }
    ASSERT_NE(glyphX, 0);
    EXPECT_EQ(afterX - glyphX, 26);
    // Y grows downwards, so a glyph 3 px higher has the smaller value.
    EXPECT_EQ(plainY - glyphY, 3);
}

TEST_F(TextboxPad, TheWidthAllowanceCountsOnePlaceholderOnOneOfTheFirstTenLinesOfEachPage)
{
    const struct
    {
        const char* page;
        const char* shown;
        // The allowance is the most times one placeholder stands on a single line: two lines with
        // one each give 1, while two on the tenth line give 2.
        double allowance;
    } cases[] = {
        {"A [Jump Button]*B [Jump Button]", "A ②\nB ②", 1}, // once on each of two lines
        {"1*2*3*4*5*6*7*8*9*[Jump Button][Jump Button]", "1\n2\n3\n4\n5\n6\n7\n8\n9\n②②", 2}, // the tenth line
        {"1*2*3*4*5*6*7*8*9*10*[Jump Button][Jump Button]", "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n②②",
         0},                   // an eleventh line is not looked at
        {"Plain", "Plain", 0}, // each page counts afresh
    };
    std::vector<const char*> lines = {"#sw3", "$0000#player"};
    for (const auto& c : cases)
        lines.push_back(c.page);
    lines.push_back("#end");
    // Appended one after another, these lines form a single message with four pages, so the
    // allowance must start afresh on each page of the same box.
    for (const char* line : lines)
        AddLines({line});
    Open("#sw3");
    Step();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.page);
        ASSERT_EQ(Box("readtext"), GameHarnessValue(c.page));
        EXPECT_EQ(Box("dxttemp"), GameHarnessValue(c.shown));
        EXPECT_EQ(BoxReal("okikae_count"), c.allowance);
        // Esc turns the page in the first step and the second reads the next one, ready for the
        // next pass. After the last case the second step reads the end line.
        harness.PressKey(KEY_PAUSE, harness.Frame() + 1);
        Step(2);
    }
}

TEST_F(TextboxPad, EachPadTypeHasItsOwnGlyphsForTheAssignedButton)
{
    // The pad type the input object recognised and the button the player assigned to jumping.
    constexpr double FACE2 = 32770, SELECT = 32777;
    const struct
    {
        double pad, button;
        // Both the pad type and the assigned button choose the glyph: the same button is "②" on
        // type 0 and "③" on type 9, and SELECT differs only on type 1.
        const char* shown;
    } cases[] = {
        {0, FACE2, "②"}, {1, FACE2, "②"}, {2, FACE2, "②"}, {9, FACE2, "③"}, // the console's faces run the other way
        {0, SELECT, "⑩"}, {1, SELECT, "⑪"}, {2, SELECT, "⑩"}, {9, SELECT, "⑩"},
        {5, FACE2, "[Jump Button]"}, // a type without glyphs
    };
    CInstance* input = Instance("input_task");
    ASSERT_NE(input, nullptr);
    GameValue& buttons = Game_Var(input, VAR_button);
    // Makes sure that element 1 is the jump button's entry, with its starting value, before the
    // cases write to it.
    ASSERT_EQ(Game_Element(buttons, 1), GameValue(FACE2));
    int n = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.pad) + " " + c.shown);
        // Type and button are set before the message opens, so they are in place when its
        // placeholder is replaced.
        harness.Set("input_task", "xinput", c.pad);
        Game_SetElement(buttons, 1, c.button);
        const std::string id = "#sv" + std::to_string(n++);
        AddLines({id.c_str(), "$0000#player", "Go [Jump Button]", "#end"});
        Open(id.c_str());
        Step(2);
        EXPECT_EQ(Box("dxttemp"), GameHarnessValue(std::string("Go ") + c.shown));
        CloseBox();
    }
}
} // namespace
#endif
