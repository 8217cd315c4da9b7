// Starting dialogue messages and following them through the box's fields, called as the
// runner calls scripts.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/TestGameScripts.h"

namespace
{
// The tests start messages by id and follow them through the one live textbox: its serial text,
// its reading position and its error flag. The text table holds an id, its lines and an "#end" in
// sequence. Ids missing from it, such as "#s01", still open a box.
class MessageScripts : public GameScriptsFixture
{
  protected:
    void SetUp() override
    {
        LoadScripts({"message_create", "message_end", "dial_find", "string_left"});
        Game_Global(VAR_txt) = Game_Array(nullptr, nullptr, "#s00", "Hello there", "#end", "#t07", "Title");
    }

    // The live box (null when there is none).
    static CInstance* Box()
    {
        // The live check matters because the tests look for the box right after destroying it,
        // when it may still be linked in the list.
        for (CInstance* i = RoomInstanceList.first; i; i = i->listNext)
            if (i->IsLive() && i->object_index == Game_Object(OBJ_textbox)) return i;
        return nullptr;
    }
    static std::string Showing()
    {
        // No box gives an empty text, so a comparison fails normally instead of reading through a
        // null pointer.
        CInstance* box = Box();
        return box ? Game_Var(box, VAR_stringserial_H).Text() : "";
    }
};
} // namespace

TEST_F(MessageScripts, OneMessageAtATimeUnlessTheRunningOneMayBeReplaced)
{
    CInstance* player = Make(OBJ_player, 0, 0);
    Game_Var(player, VAR_out_world_resume) = 0;
    Call("message_create", {"#s00"});
    EXPECT_EQ(Showing(), "#s00");
    EXPECT_EQ(Box()->depth, -900);
    Call("message_create", {"#s01"}); // ignored while #s00 shows
    EXPECT_EQ(Showing(), "#s00");
    Game_Call(nullptr, nullptr, FN_instance_destroy, Game_Object(OBJ_textbox));
    EXPECT_EQ(Box(), nullptr);
    Call("message_create", {"#s01"});
    EXPECT_EQ(Showing(), "#s01");

    // A running "r" message gives way to the next one.
    Game_Call(nullptr, nullptr, FN_instance_destroy, Game_Object(OBJ_textbox));
    Call("message_create", {"#r00"});
    Call("message_create", {"#t07"});
    EXPECT_EQ(Showing(), "#t07");
    // The new text alone would not show that the old box is gone; the count does.
    EXPECT_EQ(Instance_NumberDirect(nullptr, nullptr, Game_Object(OBJ_textbox)), 1);
}

TEST_F(MessageScripts, OnlyMessagesThatHoldUpThePlayerSetItsResume)
{
    struct Case
    {
        // The letter after "#" decides: s and e hold the player up, t, T and r do not. What
        // follows it makes no difference, as "#sa0" and "#ta3" show.
        const char* id;
        double resume;
    } cases[] = {
        {"#s00", 1}, {"#sa0", 1}, {"#e01", 1}, {"#t07", 0}, {"#T01", 0}, {"#ta3", 0}, {"#r00", 0},
    };
    CInstance* player = Make(OBJ_player, 0, 0);
    for (const Case& c : cases)
    {
        // Without this reset a 1 from an earlier case would carry over into the cases that expect
        // 0.
        Game_Var(player, VAR_out_world_resume) = 0;
        Call("message_create", {c.id});
        EXPECT_EQ(Game_Var(player, VAR_out_world_resume).Real(), c.resume) << c.id;
        EXPECT_EQ(Showing(), c.id);
        // The box has to go before the next case, since a running message can block the next one.
        Game_Call(nullptr, nullptr, FN_instance_destroy, Game_Object(OBJ_textbox));
    }
    // Without a player the box still opens.
    delete player;
    Call("message_create", {"#s00"});
    EXPECT_EQ(Showing(), "#s00");
}

TEST_F(MessageScripts, EndAndLineSearchFollowTheBox)
{
    EXPECT_FALSE(Call("message_end", {"#s00"}).Bool()); // no box
    EXPECT_FALSE(Call("dial_find", {"Hello!", "#s00"}).Bool());
    Call("message_create", {"#s00"});
    CInstance* box = Box();
    ASSERT_NE(box, nullptr);
    // The reading state is written by hand, so the scripts can be asked about any line without
    // playing the message.
    Game_Var(box, VAR_error_end) = false;
    Game_Var(box, VAR_readnumber) = 1;
    Game_Var(box, VAR_readtext) = "Hello there";

    struct Case
    {
        const char* script;
        GameValue first;
        const char* id;
        double readnumber;
        bool expected;
    } cases[] = {
        {"message_end", "#s00", nullptr, 1, false},
        {"message_end", "#s00", nullptr, 2, true},
        {"message_end", "#t07", nullptr, 2, false},
        {"dial_find", "Hello!", "#s00", 1, true}, // the last character is left out
        {"dial_find", "Hello there", "#s00", 1, true},
        {"dial_find", "Hallo", "#s00", 1, false},
        {"dial_find", "x", "#s00", 1, true}, // nothing compared
        {"dial_find", "Hello!", "#s01", 1, false},
    };
    for (const Case& c : cases)
    {
        Game_Var(box, VAR_readnumber) = c.readnumber;
        // message_end takes one argument and dial_find two; a null id selects the shorter call.
        GameValue answer = c.id ? Call(c.script, {c.first, c.id}) : Call(c.script, {c.first});
        EXPECT_EQ(answer.Bool(), c.expected) << c.script << " " << c.first.Text() << " at " << c.readnumber;
    }

    // A box that did not find its message has ended, whatever line it points at.
    Game_Var(box, VAR_error_end) = true;
    // 99 is past the five entries of the text table, so a true answer has to come from error_end.
    // The id still has to match.
    Game_Var(box, VAR_readnumber) = 99;
    EXPECT_TRUE(Call("message_end", {"#s00"}).Bool());
    EXPECT_FALSE(Call("message_end", {"#s01"}).Bool());
}
