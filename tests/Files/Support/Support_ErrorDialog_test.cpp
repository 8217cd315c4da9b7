// The error dialog: its buttons and their turns, and the report printed when no display can
// show it.
#include "Files/Support/Support_ErrorDialog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{
// A scripted player: presses the listed buttons by label, recording what each box showed.
struct Player
{
    // Labels, not indices, because the same button sits at a different index depending on whether
    // Ignore is offered.
    std::vector<std::string> presses;
    // Runs on across calls of RunDialog, so one Player can serve several boxes; set it back to 0
    // to replay the script.
    size_t next = 0;
    std::vector<std::string> texts;
    std::vector<std::vector<std::string>> buttons;
    std::vector<std::string> clipboard;
};
Player* g_player = nullptr;

// Stands in for the message box. It returns an index into labels, which the dialog turns into its
// own result: Abort is index 0 here but comes back from RunDialog as 1.
int Box(const char* title, const char* text, const char* const* labels, int count)
{
    EXPECT_STREQ(title, "Code Error");
    Player& p = *g_player;
    p.texts.push_back(text);
    p.buttons.emplace_back(labels, labels + count);
    // A script that has run out acts as a box that could not be shown, which also ends a dialog
    // that would otherwise keep reopening.
    if (p.next >= p.presses.size()) return -1;
    const std::string& press = p.presses[p.next++];
    for (int i = 0; i < count; ++i)
        if (press == labels[i]) return i;
    return count; // closed without a button
}

bool Clip(const char* text)
{
    g_player->clipboard.push_back(text);
    return true;
}

int RunDialog(ErrorFormRecord& form, Player& player)
{
    // The callbacks take no context argument, so the player reaches them through this global,
    // which has to be set before the dialog runs.
    g_player = &player;
    int result = ErrorDialog_Run(&form, Box, Clip);
    g_player = nullptr;
    return result;
}
} // namespace

TEST(ErrorDialog, ButtonsAndTheirTurns)
{
    // A fatal report offers Abort, Copy and Clear; Copy after Clear copies nothing.
    ErrorFormRecord fatal{"report text", false};
    Player p;
    // Copy and Clear reopen the box, so four presses give four boxes. The first Copy fills the
    // clipboard, Clear blanks the text, the second Copy adds nothing and Abort ends the loop.
    p.presses = {"Copy", "Clear", "Copy", "Abort"};
    EXPECT_EQ(RunDialog(fatal, p), 1);
    EXPECT_EQ(p.buttons[0], (std::vector<std::string>{"Abort", "Copy", "Clear"}));
    EXPECT_EQ(p.clipboard, (std::vector<std::string>{"report text"}));
    EXPECT_EQ(p.texts, (std::vector<std::string>{"report text", "report text", " ", " "}));
    EXPECT_EQ(fatal.text, nullptr);

    ErrorFormRecord recoverable{"oops", true};
    Player q;
    q.presses = {"Ignore"};
    EXPECT_EQ(RunDialog(recoverable, q), 0);
    EXPECT_EQ(q.buttons[0], (std::vector<std::string>{"Abort", "Ignore", "Copy", "Clear"}));

    // Closed without a button: Ignore when offered, else Abort; no box at all: -1.
    Player closed;
    // No button has this label, so Box returns count: 4 for the recoverable form, 3 for the fatal
    // one.
    closed.presses = {"close"};
    EXPECT_EQ(RunDialog(recoverable, closed), 0);
    // Without the rewind the next run would find no press left and return -1 instead of 1.
    closed.next = 0;
    EXPECT_EQ(RunDialog(fatal, closed), 1);
    Player none;
    EXPECT_EQ(RunDialog(recoverable, none), -1);
}

TEST(ErrorDialog, PrintedWhenThereIsNoDisplay)
{
    // The setting outlives this test and holds for the rest of the process.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ErrorFormRecord form{"ERROR in action number 1", true};
    ::testing::internal::CaptureStderr();
    int result = ErrorDialog_Show(&form);
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, -1) << "treated like Ignore";
    EXPECT_NE(err.find("ERROR in action number 1"), std::string::npos);
}

TEST(ErrorDialog, KeyNames)
{
    // Besides ordinary keys, the rows probe the edges: 112 and 123 end the F keys while 124 lies
    // past them, 47 and 108 are gaps between named keys, and -1 and 1000 must not index outside a
    // table.
    struct
    {
        int code;
        const char* name;
    } cases[] = {{112, "F1"},       {123, "F12"},       {96, "Keypad-0"},  {65, "A-key"},
                 {48, "0-key"},     {18, "<Alt>"},      {111, "Keypad /"}, {124, "<unknown>"},
                 {-1, "<unknown>"}, {1000, "<unknown>"},
                 {57, "9-key"},     {90, "Z-key"},     {105, "Keypad-9"}, {46, "<Delete>"},
                 {0, "<no key>"},   {1, "<any key>"},   {8, "<Backspace>"}, {9, "<Tab>"},
                 {13, "<Enter>"},   {16, "<Shift>"},    {17, "<Ctrl>"},     {27, "<Escape>"},
                 {32, "<Space>"},   {33, "<Page Up>"},  {34, "<Page Down>"}, {35, "<End>"},
                 {36, "<Home>"},    {37, "<Left>"},     {38, "<Up>"},       {39, "<Right>"},
                 {40, "<Down>"},    {45, "<Insert>"},   {106, "Keypad *"},  {107, "Keypad +"},
                 {109, "Keypad -"}, {110, "Keypad ."},  {108, "<unknown>"}, {47, "<unknown>"}};
    for (auto& c : cases)
        EXPECT_STREQ(Key_GetName(c.code), c.name) << c.code;
}
