// The dialog built-ins called by name, answered by a scripted answerer: the modal dialogs and
// their text conversion, the asynchronous dialogs and their events through the asynchronous
// pass, the file dialogs, the dialogs of a machine without a display, and the high-score
// built-ins.
#include "Files/Debug/InputQuery.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Room/Room_Main.h"
#include "Files/Function/Function_Interaction.h"
#include "Files/IO/IO_Builtins.h"
#include "Files/IO/Async_Requests.h"
#include "Files/IO/IO_Main.h"
#include "Files/IO/Win32/LoadSave.h"
#include "Files/Run/Run_Score.h"
#include "Files/Support/Support_Error.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Pondrel.h"
#include "host/os/os_files.h"
#include "tests/support/TestAsync.h"
#include "tests/support/TestBuiltins.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestValues.h"

using namespace testbuiltins;
using namespace testvalues;

namespace
{
// The scripted answerer: records every dialog as it opens and answers it with the next queued
// reply; an empty queue (or a queued nullopt) leaves an asynchronous dialog open.
std::vector<DialogShown> s_shown;
// Replies are taken from the front, so a test lists them in the order in which its dialogs open,
// counting the notices and questions that a file dialog raises on its way.
std::deque<std::optional<DialogReply>> s_replies;

// The return value says whether *reply was filled. On false it is left as it came, which a modal
// caller such as get_open_filename turns into a cancelled dialog and an asynchronous one into a
// dialog that stays open.
bool ScriptedAnswer(const DialogShown& dialog, DialogReply* reply)
{
    // Recorded before the queue is looked at, so a dialog that gets no answer is still counted in
    // s_shown.
    s_shown.push_back(dialog);
    if (s_replies.empty()) return false;
    std::optional<DialogReply> next = s_replies.front();
    s_replies.pop_front();
    // The entry is popped before this check, so a queued nullopt uses up its turn: the reply
    // behind it goes to the next dialog, not to this one.
    if (!next) return false;
    *reply = *next;
    return true;
}

// The confirming button of whatever kind of dialog is open: Yes for a question, the single button
// of a message, OK for a text entry. Questions and messages leave the two texts empty; the
// password matters to the login dialog.
DialogReply Ok(const char* text = "", const char* password = "")
{
    return DialogReply{true, text, password};
}
// A value-initialised reply stands for Cancel or No, so the helper relies on DialogReply's
// defaults being "not confirmed" with empty texts.
DialogReply Cancel()
{
    return DialogReply{};
}

// Reports that there is no cursor position and leaves both outputs unwritten, so the pointer of
// the machine running the tests does not come into them.
bool NoCursor(int*, int*)
{
    return false;
}

// The scripted answerer, after moving the process to the root folder, as a dialog that
// browses other folders may.
bool WanderingAnswer(const DialogShown& dialog, DialogReply* reply)
{
    // The move happens before the reply is given, so the built-in gets its answer back while the
    // process is already in another folder.
    OS_SetCurrentDirectory("/");
    return ScriptedAnswer(dialog, reply);
}

// Holds the latest text alone, and the fixture does not clear it, so a test has to read it after a
// show_message call of its own.
std::string s_boxText;
int BoxShown(const char* text)
{
    s_boxText = text;
    return 1;
}

// The input state, function table, high scores, path permissions and dialog hooks are
// process-wide, so the fixture puts them in a known state before a test and drops them again after
// it. Without the second half, a test from another file in the same program would inherit them.
class DialogBuiltins : public ::testing::Test
{
  protected:
    // The resets come first and the test's own services, hooks and registrations after them, so
    // that nothing a reset does can undo what the test has installed.
    void SetUp() override
    {
        s_shown.clear();
        s_replies.clear();
        IO_Reset();
        IO_Builtins_Reset();
        IO_Services.keyHeld = nullptr;
        IO_Services.cursorPosition = NoCursor;
        // Set before the registration, which reads this flag to choose the names it adds. The text
        // conversion reads it too, to decide whether '#' becomes a line break.
        Runner.version2Data = false;
        // CallReal, CallText and CallBuiltin find their function by name, so the names must be in
        // the table before a test body runs. Function_Clear in TearDown takes them out.
        Function_Interaction_Register();
        IO_Update(); // past the first refresh
        InputQuery_SetAnswerer(ScriptedAnswer);
        ShowMessageBox_SetHook(BoxShown);
    }
    // The two hooks go first, so the resets that follow can no longer reach the test's answerer or
    // message box.
    void TearDown() override
    {
        ShowMessageBox_SetHook(nullptr);
        InputQuery_SetAnswerer(nullptr);
        Function_Clear();
        Function_Interaction_Reset();
        HighScore_Reset();
        // A path chosen in a file dialog becomes readable or writable outside the usual folders.
        // Left in place, that permission would carry over into the next test, where a refused path
        // is expected.
        LoadSave_ClearWhitelists();
        IO_Builtins_Reset();
        IO_Reset();
        Runner.version2Data = false;
        s_shown.clear();
        s_replies.clear();
    }
    // A key held since the last refresh, to see the dialogs clear the input.
    static void HoldKey()
    {
        // The press is only queued here; the refresh on the next line makes it visible to
        // keyboard_check.
        IO_OnKeyDown('Q', false);
        IO_Update();
        // Proves that the key does read as held, since a later "no longer held" check would mean
        // nothing otherwise. A failing ASSERT leaves this helper but not the test that called it.
        ASSERT_EQ(CallReal("keyboard_check", {Real('Q')}), 1);
    }
    // Reads without another IO_Update, so it sees the state exactly as the built-in under test
    // left it.
    static bool KeyStillHeld()
    {
        return CallReal("keyboard_check", {Real('Q')}) == 1;
    }
};
} // namespace

// show_message goes through the message box hook and not through the scripted answerer, so its
// text is read from s_boxText and no reply is queued.
TEST_F(DialogBuiltins, ShowMessageConvertsItsValueAndBreaksLinesOnlyOutsideCameraMode)
{
    struct Case
    {
        bool camera;
        ScriptValue value;
        const char* shown;
    };
    // Outside camera mode '#' turns into a line break, while a backslash before it keeps the '#'
    // and is itself dropped: a\#b is shown as a#b. A whole number is shown without decimals and
    // 2.5 with two, as 2.50.
    const Case cases[] = {
        {false, Str("a#b"), "a\nb"}, {true, Str("a#b"), "a#b"}, {false, Str("a\\#b"), "a#b"},
        {false, Real(12), "12"},     {false, Real(2.5), "2.50"},
    };
    for (const Case& c : cases)
    {
        // Changed after the built-ins were registered, so the case shows that the flag is looked
        // at when the call is made. TearDown sets it back to false.
        Runner.version2Data = c.camera;
        // Needed in every round, because the call of the round before has cleared the key.
        HoldKey();
        ScriptValue value = c.value;
        CallBuiltin("show_message", {value});
        EXPECT_EQ(s_boxText, c.shown);
        EXPECT_FALSE(KeyStillHeld());
    }
}

TEST_F(DialogBuiltins, ShowQuestionAnswersOneForYesAndZeroForNoAndClearsTheInput)
{
    // Assigning replaces the whole queue, so replies left from before cannot slip in. The first
    // question gets Yes, the second No.
    s_replies = {Ok(), Cancel()};
    HoldKey();
    EXPECT_EQ(CallReal("show_question", {Str("Go on?#Sure")}), 1);
    EXPECT_FALSE(KeyStillHeld());
    // The first question has dropped the key; without a new press the second check below would
    // pass even if this call cleared nothing.
    HoldKey();
    EXPECT_EQ(CallReal("show_question", {Str("Again?")}), 0);
    EXPECT_FALSE(KeyStillHeld());
    ASSERT_EQ(s_shown.size(), 2u);
    EXPECT_EQ(s_shown[0].kind, DIALOG_KIND_QUESTION);
    // The modal flag marks a call that returns with its answer, as opposed to the _async forms,
    // whose answer comes later as an event.
    EXPECT_TRUE(s_shown[0].modal);
    EXPECT_EQ(s_shown[0].caption, DialogCaption);
    EXPECT_EQ(s_shown[0].text, "Go on?\nSure");
}

// The text is compared whole, so a case also fails if a call prints its line twice or adds
// anything to it.
TEST_F(DialogBuiltins, AnsweredQuestionsTellTheDebugConsoleWhichButtonEndedThem)
{
    struct Case
    {
        const char* name;
        DialogReply reply;
        const char* printed;
    };
    const Case cases[] = {
        {"show_question", Ok(), "Finished dialog - IDOK\n"},
        {"show_question", Cancel(), "Finished dialog - IDCANCEL\n"},
        {"show_question_async", Ok(), "Finished dialog - IDOK\n"},
        {"show_question_async", Cancel(), "Finished dialog - IDCANCEL\n"},
    };
    AsyncEventWatcher watcher;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.name) + " " + c.printed);
        s_replies = {c.reply};
        // Made anew for every case, so the captured text starts empty and holds the output of that
        // case alone.
        CapturedConsole console;
        CallReal(c.name, {Str("Sure?")});
        // The asynchronous forms deliver their answer during this pass; for the modal forms
        // nothing is pending and the pass adds no output.
        watcher.Pass();
        EXPECT_EQ(console.Text(), c.printed);
    }
    // Other dialogs end without a word.
    s_replies = {Ok("x"), Ok()};
    // The text entry is modal and the message asynchronous, so both ways of ending a dialog are
    // covered by one empty capture.
    CapturedConsole console;
    CallText("get_string", {Str("Name?"), Str("")});
    CallReal("show_message_async", {Str("Hi")});
    watcher.Pass();
    EXPECT_EQ(console.Text(), "");
}

TEST_F(DialogBuiltins, GetStringAndGetIntegerReadTheAnswer)
{
    // Five replies for the five calls below, in order: two for get_string, then three for
    // get_integer.
    s_replies = {Ok("hello"), Cancel(), Ok("12abc"), Ok("abc"), Cancel()};
    EXPECT_EQ(CallText("get_string", {Str("Name?"), Real(5)}), "hello");
    ASSERT_EQ(s_shown.size(), 1u);
    EXPECT_EQ(s_shown[0].kind, DIALOG_KIND_INPUT_QUERY);
    EXPECT_EQ(s_shown[0].text, "Name?");     // the prompt is not converted
    EXPECT_EQ(s_shown[0].defaultText, "5"); // the default is
    // Cancelling gives an empty text and not the offered default "x".
    EXPECT_EQ(CallText("get_string", {Str("Name?"), Str("x")}), "");

    // The number is read from the front of the text and stops at the first character that does not
    // fit: "12abc" gives 12. "abc" has no leading digits and gives 0, not the default 3.
    EXPECT_EQ(CallReal("get_integer", {Str("How many?"), Real(3)}), 12);
    EXPECT_EQ(CallReal("get_integer", {Str("How many?"), Real(3)}), 0);
    // Cancelled: the result stays as the call set it.
    ScriptValue cancelled = CallBuiltin("get_integer", {Str("How many?"), Real(3)});
    // An undefined result lets a script tell a cancelled dialog from a typed 0, so it is read with
    // CallBuiltin and its kind is checked, not its number.
    EXPECT_TRUE(cancelled.Is(ValueKind::Undefined));
    ScriptValue_Release(&cancelled);
}

TEST_F(DialogBuiltins, DefaultTextIsCutOnACharacterBoundary)
{
    // 8192 bytes of 'a' and a two-byte character: the character does not fit whole.
    const std::string longText = std::string(8192, 'a') + "\xC3\xA9" + "tail";
    s_replies = {Cancel()};
    CallText("get_string", {Str("?"), Str(longText.c_str())});
    ASSERT_EQ(s_shown.size(), 1u);
    // A cut one byte later would leave \xC3 without the byte that completes it, which is not valid
    // UTF-8.
    EXPECT_EQ(s_shown[0].defaultText, std::string(8192, 'a'));
    // An answer far longer than any fixed buffer comes back whole.
    const std::string longAnswer(20000, 'z');
    // 20000 bytes are well past the 8192 kept of a default text, so the limit on what is offered
    // does not apply to what is answered.
    s_replies = {Ok(longAnswer.c_str())};
    EXPECT_EQ(CallText("get_string", {Str("?"), Str("")}), longAnswer);
}

TEST_F(DialogBuiltins, ShowErrorReportsANonFatalErrorAndTheGameGoesOn)
{
    // Has to exist before the call, so that the reported error is caught and can be looked at
    // below.
    RuntimeErrorTrap trap;
    // The second argument chooses between a fatal and an ordinary error. With false the message is
    // reported without the word FATAL, and neither the abort flag nor an exit may follow.
    CallBuiltin("show_error", {Str("x went wrong"), Bool(false)});
    EXPECT_TRUE(trap.Reported());
    EXPECT_NE(trap.LastReport().find("x went wrong"), std::string::npos);
    EXPECT_EQ(trap.LastReport().find("FATAL"), std::string::npos);
    EXPECT_FALSE(ErrorAborting);
    EXPECT_FALSE(trap.exits.Exited());
}

TEST_F(DialogBuiltins, CancelledFileDialogsGiveNothingAndPermitNothing)
{
    // Passed as the default name too: merely offering a path in a dialog must not permit it.
    const char* outside = "/nowhere/picked.txt";
    // No reply is queued, so the answerer returns false, and the modal dialog has to treat that
    // like Cancel.
    for (const char* name : {"get_open_filename", "get_save_filename"})
        EXPECT_EQ(CallText(name, {Str("Text|*.txt"), Str(outside)}), "") << name;
    for (const char* name : {"get_open_filename_ext", "get_save_filename_ext"})
        EXPECT_EQ(CallText(name, {Str("Text|*.txt"), Str(outside), Str("/nowhere"), Str("Pick")}), "") << name;
    char mapped[LOADSAVE_PATH_SIZE];
    // Mapping gives an empty string for a path that may not be read. The line after the next asks
    // the same for writing, which has its own list.
    LoadSave_MapToBundle(mapped, sizeof mapped, outside);
    EXPECT_STREQ(mapped, "");
    EXPECT_FALSE(LoadSave_SaveWhitelistCovers(outside));
}

TEST_F(DialogBuiltins, FileDialogsAskForAPathWithTheirCaptionFolderAndFilter)
{
    // Its game folder is also the current folder during the test, which is why the plain forms are
    // expected to name it after "Look in:".
    TempFolder folder;
    const std::string game = folder.Game();
    const std::string pics = folder.Root() + "/pics";
    // 258 bytes and a two-byte character: the name buffer holds 259 bytes, so it is cut.
    const std::string longName = std::string(258, 'a') + "\xC3\xA9" + "tail";
    const std::string openAsk = "Type the path of the file to open.\nLook in: ";
    const std::string saveAsk = "Type the path to save as.\nLook in: ";
    struct Case
    {
        const char* builtin;
        std::vector<ScriptValue> args;
        std::string caption, prompt, defaultText;
    };
    // A filter alternates description and pattern between '|' signs. "Text|*.txt|Notes" ends in a
    // description without a pattern, which is left out. The _ext forms put their folder before the
    // default name, and "saves/" already ends in a slash, so the result is saves/d.txt with one
    // slash; the plain forms offer the bare name.
    const Case cases[] = {
        {"get_open_filename",
         {Str("Text|*.txt|All|*.*"), Str("a.txt")},
         "Open",
         openAsk + game + "\nFiles of type: Text (*.txt), All (*.*)",
         "a.txt"},
        {"get_save_filename", {Str(""), Str("b")}, "Save As", saveAsk + game, "b"},
        // Several globs in one pattern; an empty part ends the list.
        {"get_open_filename_ext",
         {Str("Images|*.png;*.jpg||Other|*.x"), Str("c.png"), Str(pics.c_str()), Str("Pick a picture")},
         "Pick a picture",
         openAsk + pics + "\nFiles of type: Images (*.png;*.jpg)",
         pics + "/c.png"},
        // A relative initial folder is taken from the current one; an empty title is no title.
        {"get_save_filename_ext",
         {Str("Text|*.txt|Notes"), Str("d.txt"), Str("saves/"), Str("")},
         "Save As",
         saveAsk + game + "/saves/\nFiles of type: Text (*.txt)",
         game + "/saves/d.txt"},
        {"get_open_filename",
         {Str(""), Str(longName.c_str())},
         "Open",
         openAsk + game,
         std::string(258, 'a')},
    };
    for (const Case& c : cases)
    {
        // Cleared in every round, so that the size check and index 0 below speak of this round's
        // dialog.
        s_shown.clear();
        // Cancelling ends the call after its first prompt. Folders such as pics and saves need not
        // exist for this, since no path is ever checked.
        s_replies = {Cancel()};
        EXPECT_EQ(CallText(c.builtin, c.args), "") << c.builtin;
        ASSERT_EQ(s_shown.size(), 1u) << c.builtin;
        EXPECT_EQ(s_shown[0].kind, DIALOG_KIND_INPUT_QUERY) << c.builtin;
        EXPECT_TRUE(s_shown[0].modal) << c.builtin;
        EXPECT_EQ(s_shown[0].caption, c.caption) << c.builtin;
        EXPECT_EQ(s_shown[0].text, c.prompt) << c.builtin;
        EXPECT_EQ(s_shown[0].defaultText, c.defaultText) << c.builtin;
    }
}

TEST_F(DialogBuiltins, SaveDialogGivesATypedNameTheFilterExtension)
{
    TempFolder folder;
    const std::string game = folder.Game();
    // The folder has to exist, because a save into a missing folder is refused and asked again.
    // The dot in its name tests that the extension is looked for in the last part of the path
    // alone.
    std::filesystem::create_directories(game + "/sub.d");
    struct Case
    {
        const char* filter;
        std::string typed;
        std::string answer;
    };
    const Case cases[] = {
        {"Images|*.png", "shot", game + "/shot.png"},
        {"Images|*.png", "shot.jpg", game + "/shot.jpg"},         // it has its own
        {"Text|*.txt|All|*.*", "notes", game + "/notes.txt"},     // the first pattern's
        {"Pictures|*.png;*.jpg", "pic", game + "/pic.png"},       // the first glob's
        {"Images|*.png", "sub.d/shot", game + "/sub.d/shot.png"}, // a dot in a folder is not one
        {"All|*.*", "raw", game + "/raw"},                        // a wildcard is no extension
        {"Anything", "plain", game + "/plain"},                   // no pattern at all
        {"Images|*.png", game + "/abs", game + "/abs.png"},
    };
    for (const Case& c : cases)
    {
        // One reply is enough because none of the resulting files exists; for an existing file the
        // dialog would go on to ask whether to replace it.
        s_replies = {Ok(c.typed.c_str())};
        EXPECT_EQ(CallText("get_save_filename", {Str(c.filter), Str("")}), c.answer)
            << c.filter << " " << c.typed;
    }
    // A name typed in another folder is taken from it, and the chosen path may then be
    // written although it lies outside the save area.
    const std::string out = folder.Root() + "/out";
    std::filesystem::create_directories(out);
    // The typed name is relative, so it is joined to the folder passed in the call and not to the
    // game folder: "shot" becomes out/shot.png.
    s_replies = {Ok("shot")};
    EXPECT_EQ(CallText("get_save_filename_ext", {Str("Images|*.png"), Str(""), Str(out.c_str()), Str("")}),
              out + "/shot.png");
    char mapped[LOADSAVE_PATH_SIZE];
    LoadSave_MapToSave(mapped, sizeof mapped, (out + "/shot.png").c_str());
    // The path comes back unchanged, which means that it may be written as it stands.
    EXPECT_STREQ(mapped, (out + "/shot.png").c_str());
}

TEST_F(DialogBuiltins, FileDialogsLeaveTheCurrentFolderAsItWas)
{
    TempFolder folder;
    const std::string game = folder.Game();
    // The file must exist, or the open dialog would report it missing and ask again instead of
    // returning at the end of this test.
    TempFolder::Write(game + "/here.txt", "x");
    // Stands in for the fixture's answerer until TearDown removes it. It still takes its replies
    // from s_replies.
    InputQuery_SetAnswerer(WanderingAnswer);
    for (const char* name : {"get_open_filename", "get_save_filename"})
    {
        s_replies = {Cancel()};
        EXPECT_EQ(CallText(name, {Str("Text|*.txt"), Str("")}), "") << name;
        EXPECT_EQ(OS_GetCurrentDirectory(), game) << name;
        s_replies = {Ok("")}; // confirming an empty path is cancelling too
        EXPECT_EQ(CallText(name, {Str("Text|*.txt"), Str("")}), "") << name;
        EXPECT_EQ(OS_GetCurrentDirectory(), game) << name;
    }
    // A chosen path is taken from the folder the dialog started in, and the folder comes back.
    s_replies = {Ok("here.txt")};
    // When the answer arrives the process is in "/", so joining the typed name to the current
    // folder at that point would give /here.txt. The expected path shows that the starting folder
    // is used.
    EXPECT_EQ(CallText("get_open_filename", {Str(""), Str("")}), game + "/here.txt");
    EXPECT_EQ(OS_GetCurrentDirectory(), game);
}

TEST_F(DialogBuiltins, OpenDialogAsksAgainUntilThePathNamesAFile)
{
    TempFolder folder;
    const std::string game = folder.Game();
    const std::string found = folder.Root() + "/out/found.txt";
    TempFolder::Write(found, "x");
    std::filesystem::create_directories(game + "/sub");
    // Prompts and notices alternate: a missing file, its notice dismissed, a folder, its notice
    // dismissed, then a real file. That makes entries 0, 2 and 4 of s_shown the prompts and 1 and
    // 3 the notices.
    s_replies = {Ok("missing.txt"), Ok(), Ok("sub"), Ok(), Ok(found.c_str())};
    EXPECT_EQ(CallText("get_open_filename", {Str("Text|*.txt"), Str("a.txt")}), found);
    ASSERT_EQ(s_shown.size(), 5u);
    EXPECT_EQ(s_shown[1].kind, DIALOG_KIND_MESSAGE);
    EXPECT_EQ(s_shown[1].caption, "Open");
    EXPECT_EQ(s_shown[1].text, game + "/missing.txt\nThe file was not found. Check the name and try again.");
    EXPECT_EQ(s_shown[2].kind, DIALOG_KIND_INPUT_QUERY);
    // What was typed takes the place of the first default, "a.txt", so the user can correct it.
    EXPECT_EQ(s_shown[2].defaultText, "missing.txt"); // asked again with what was typed
    EXPECT_EQ(s_shown[3].text, game + "/sub\nThis is a folder. Choose a file.");
    EXPECT_EQ(s_shown[4].defaultText, "sub");
    // The chosen file may be read although it lies outside the game's folder.
    char mapped[LOADSAVE_PATH_SIZE];
    LoadSave_MapToBundle(mapped, sizeof mapped, found.c_str());
    EXPECT_STREQ(mapped, found.c_str());
}

TEST_F(DialogBuiltins, SaveDialogNeedsAnExistingFolderAndAsksBeforeReplacingAFile)
{
    TempFolder folder;
    const std::string game = folder.Game();
    TempFolder::Write(game + "/old.txt", "x");
    // A path in a missing folder and its notice, then an existing file with No to the replace
    // question, then the same file with Yes. Prompts are entries 0, 2 and 4 of s_shown.
    s_replies = {Ok("nowhere/new.txt"), Ok(), Ok("old.txt"), Cancel(), Ok("old.txt"), Ok()};
    // The empty folder argument means the current folder. The title "Keep" is expected on the
    // notice and on the question as well as on the prompt.
    EXPECT_EQ(CallText("get_save_filename_ext", {Str("Text|*.txt"), Str(""), Str(""), Str("Keep")}),
              game + "/old.txt");
    ASSERT_EQ(s_shown.size(), 6u);
    EXPECT_EQ(s_shown[1].kind, DIALOG_KIND_MESSAGE);
    EXPECT_EQ(s_shown[1].caption, "Keep");
    EXPECT_EQ(s_shown[1].text,
              game + "/nowhere/new.txt\nThe folder was not found. Check the name and try again.");
    EXPECT_EQ(s_shown[3].kind, DIALOG_KIND_QUESTION);
    EXPECT_EQ(s_shown[3].caption, "Keep");
    EXPECT_EQ(s_shown[3].text, game + "/old.txt already exists.\nDo you want to replace it?");
    EXPECT_EQ(s_shown[4].kind, DIALOG_KIND_INPUT_QUERY); // No: asked again
    EXPECT_EQ(s_shown[5].kind, DIALOG_KIND_QUESTION);    // Yes: that path
    EXPECT_EQ(TempFolder::Read(game + "/old.txt"), "x"); // the dialog writes nothing
}

// No replies are queued in this test, so every dialog stays open until Dialog_AnswerOpen closes
// it. That makes the steps in between visible: open, answered, event delivered.
TEST_F(DialogBuiltins, AsynchronousMessagesOpenOneAfterTheOtherAndAnswerInCallOrder)
{
    AsyncEventWatcher watcher;
    HoldKey();
    const double first = CallReal("show_message_async", {Str("one")});
    EXPECT_FALSE(KeyStillHeld());
    const double second = CallReal("show_message_async", {Str("two")});
    EXPECT_NE(first, second);
    ASSERT_EQ(s_shown.size(), 1u); // the second waits behind the first
    EXPECT_EQ(s_shown[0].text, "one");
    EXPECT_EQ(s_shown[0].caption, DialogCaption);
    EXPECT_EQ(Dialog_OpenRequest(), first);

    watcher.Pass();
    EXPECT_TRUE(watcher.seen.empty()); // nothing answered yet
    // Answering alone raises no event; it is delivered by the pass that follows.
    Dialog_AnswerOpen(Ok());
    watcher.Pass();
    ASSERT_EQ(watcher.seen.size(), 1u);
    EXPECT_EQ(watcher.seen[0].subtype, DIALOG_EVENT_SUBTYPE);
    EXPECT_EQ(watcher.seen[0].reals["id"], first);
    EXPECT_EQ(watcher.seen[0].reals["status"], 1);
    // The next dialog is on screen once the previous one's event has come.
    ASSERT_EQ(s_shown.size(), 2u);
    EXPECT_EQ(s_shown[1].text, "two");
    EXPECT_EQ(Dialog_OpenRequest(), second);

    Dialog_AnswerOpen(Ok());
    watcher.Pass();
    ASSERT_EQ(watcher.seen.size(), 2u);
    EXPECT_EQ(watcher.seen[1].reals["id"], second);
    // -1 means that no dialog is open. With the second one answered, none is left waiting either.
    EXPECT_EQ(Dialog_OpenRequest(), -1);
}

TEST_F(DialogBuiltins, AsynchronousAnswersFillTheirEventMaps)
{
    AsyncEventWatcher watcher;
    struct Case
    {
        const char* name;
        std::vector<ScriptValue> args;
        DialogReply reply;
        std::map<std::string, double> reals;
        std::map<std::string, std::string> texts;
    };
    // For the login, status is 4 when a user name was given and 0 for an empty name or Cancel, and
    // there is no "value" entry. For the others, status is 1 or 0, "result" is the answer as text
    // and "value" the same as a number, 0 when the text is empty.
    const Case cases[] = {
        {"get_string_async", {Str("Name?"), Str("x")}, Ok(""), {{"status", 1}, {"value", 0}}, {{"result", ""}}},
        {"show_question_async", {Str("Sure?")}, Cancel(), {{"status", 0}, {"value", 0}}, {{"result", ""}}},
        {"show_question_async", {Str("Sure?")}, Ok(), {{"status", 1}, {"value", 1}}, {{"result", "1"}}},
        {"get_integer_async", {Str("How much?"), Real(1)}, Ok("12.5"), {{"status", 1}, {"value", 12.5}}, {{"result", "12.5"}}},
        {"get_integer_async", {Str("How much?"), Real(1)}, Cancel(), {{"status", 0}, {"value", 0}}, {{"result", ""}}},
        {"get_login_async", {Str("a"), Str("b")}, Ok("ann", "pw"), {{"status", 4}}, {{"username", "ann"}, {"password", "pw"}}},
        {"get_login_async", {Str("a"), Str("b")}, Ok("", "pw"), {{"status", 0}}, {{"username", ""}, {"password", "pw"}}},
        {"get_login_async", {Str("a"), Str("b")}, Cancel(), {{"status", 0}}, {{"username", ""}, {"password", ""}}},
        // A '#' in either field stays where it was typed.
        {"get_login_async", {Str("a"), Str("b")}, Ok("a#b", "c#d"), {{"status", 4}}, {{"username", "a#b"}, {"password", "c#d"}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        watcher.seen.clear();
        // Queued before the call, since the answerer is asked at the moment the dialog opens.
        s_replies = {c.reply};
        const double id = CallReal(c.name, c.args);
        watcher.Pass();
        ASSERT_EQ(watcher.seen.size(), 1u);
        const SeenAsyncEvent& seen = watcher.seen[0];
        EXPECT_EQ(seen.subtype, DIALOG_EVENT_SUBTYPE);
        // at() throws on a missing key, so an absent entry cannot pass for a 0 or an empty text as
        // it could with operator[].
        EXPECT_EQ(seen.reals.at("id"), id);
        for (const auto& [key, value] : c.reals)
            EXPECT_EQ(seen.reals.at(key), value) << key;
        for (const auto& [key, value] : c.texts)
            EXPECT_EQ(seen.texts.at(key), value) << key;
        // Rules out entries that the case does not list. A login has one number and two texts, and
        // with "id" that makes four.
        EXPECT_EQ(seen.reals.size() + seen.texts.size(), c.reals.size() + c.texts.size() + 1); // and "id"
    }
    // The login dialog shows the two texts as its fields' contents and no caption.
    const DialogShown& login = s_shown.back();
    EXPECT_EQ(login.kind, DIALOG_KIND_LOGIN);
    EXPECT_EQ(login.defaultText, "a");
    EXPECT_EQ(login.defaultPassword, "b");
    EXPECT_EQ(login.caption, "");
}

// The event's code reads the answer's map through async_load, the same map the event runs with;
// outside the event async_load, event_data and iap_data name no map.
TEST_F(DialogBuiltins, AsyncLoadNamesTheAnswersMapDuringItsEventOnly)
{
    AsyncEventWatcher watcher;
    // Makes the built-in variables known, so that Variable_BuiltIn_Find below can look them up by
    // name.
    Variable_BuiltIn_Init();
    CInstance* reader = RoomInstanceList.first;
    ASSERT_NE(reader, nullptr);
    auto row = [reader](const char* name)
    {
        ScriptValue out;
        // Starts as Unset so that a read which writes nothing is not taken for a number. The
        // lambda then returns -12345, which is neither a map number nor the -1 for "no map".
        ScriptValue_SetKind(&out, ValueKind::Unset);
        EXPECT_TRUE(Variable_GetValue(reader, Variable_BuiltIn_Find(name), ARRAY_INDEX_NONE, &out)) << name;
        return out.Is(ValueKind::Real) ? out.real : -12345.0;
    };
    std::vector<double> during;
    // Runs while the event is being delivered; read after Pass, the variable would already be back
    // at -1.
    watcher.during = [&](int32_t) { during.push_back(row("async_load")); };
    s_replies = {Ok()};
    CallReal("show_message_async", {Str("Hi")});
    watcher.Pass();
    ASSERT_EQ(watcher.seen.size(), 1u);
    ASSERT_GE(watcher.seen[0].map, 0);
    EXPECT_EQ(during, (std::vector<double>{static_cast<double>(watcher.seen[0].map)}));
    for (const char* name : {"async_load", "event_data", "iap_data"})
        EXPECT_EQ(row(name), -1) << name;
}

TEST_F(DialogBuiltins, ACompletionForARequestNoLongerPendingDoesNothing)
{
    AsyncEventWatcher watcher;
    s_replies = {Ok("first")};
    const int32_t id = static_cast<int32_t>(CallReal("get_string_async", {Str("?"), Str("")}));
    watcher.Pass();
    ASSERT_EQ(watcher.seen.size(), 1u);
    // This request has had its event. The next two lines try a number that was not handed out here
    // and an answer with no dialog open; none of the three may add to the one event seen.
    Dialog_Complete(id, Ok("again"));
    Dialog_Complete(id + 1000, Ok("never"));
    Dialog_AnswerOpen(Ok("no dialog is open"));
    watcher.Pass();
    EXPECT_EQ(watcher.seen.size(), 1u);
}

// Dropping the pending requests (a new run) while a dialog of theirs is still on screen
// closes it: the next dialog asked for is shown and answered, where a stale open request
// would hold every later one back.
TEST_F(DialogBuiltins, DroppingTheRequestOfTheOpenDialogLetsTheNextDialogOpen)
{
    AsyncEventWatcher watcher;
    // No reply is queued, so this dialog is left on screen as the open request.
    const int32_t stale = static_cast<int32_t>(CallReal("show_message_async", {Str("left open")}));
    ASSERT_EQ(s_shown.size(), 1u);
    ASSERT_EQ(Dialog_OpenRequest(), stale);
    HttpRequests_DropAll();
    EXPECT_EQ(Dialog_OpenRequest(), -1);
    s_replies = {Ok()};
    const double next = CallReal("show_message_async", {Str("after the drop")});
    ASSERT_EQ(s_shown.size(), 2u);
    EXPECT_EQ(s_shown[1].text, "after the drop");
    watcher.Pass();
    // One event, for the new message: the dropped request delivers none.
    ASSERT_EQ(watcher.seen.size(), 1u);
    EXPECT_EQ(watcher.seen[0].reals["id"], next);
    EXPECT_EQ(Dialog_OpenRequest(), -1);
}

TEST_F(DialogBuiltins, WithoutADisplayEveryDialogAnswersAtOnceAndIsPrintedWithoutThePassword)
{
    // Without an answerer the dialogs behave as on a machine with no display: they print their
    // text and answer themselves.
    InputQuery_SetAnswerer(nullptr);
    AsyncEventWatcher watcher;
    testing::internal::CaptureStderr();
    EXPECT_EQ(CallReal("show_question", {Str("Quit?")}), 0);
    EXPECT_EQ(CallText("get_string", {Str("Name?"), Str("bob")}), "");
    CallReal("get_string_async", {Str("Later?"), Str("")});
    CallReal("show_message_async", {Str("Hello there")});
    CallReal("get_login_async", {Str("ann"), Str("s3cret")});
    watcher.Pass();
    // Taken after the pass, because asynchronous dialogs open one after the other and the later
    // ones may not be printed before it.
    const std::string printed = testing::internal::GetCapturedStderr();
    for (const char* text : {"Quit?", "Name?", "Later?", "Hello there", "ann"})
        EXPECT_NE(printed.find(text), std::string::npos) << text;
    EXPECT_EQ(printed.find("s3cret"), std::string::npos);
    // Three events for the three asynchronous calls, in call order; the two modal calls before
    // them raise none.
    ASSERT_EQ(watcher.seen.size(), 3u);
    EXPECT_EQ(watcher.seen[0].reals["status"], 0); // the input query: Cancel
    EXPECT_EQ(watcher.seen[1].reals["status"], 1); // the message: its only button
    EXPECT_EQ(watcher.seen[2].reals["status"], 0); // the login: Cancel
    EXPECT_EQ(watcher.seen[2].texts["password"], "");
}

// ---- High scores ---------------------------------------------------------------------------------

TEST_F(DialogBuiltins, HighScoreBuiltinsKeepTheTable)
{
    // Empties the places first, so the ranks below depend on the scores added here alone.
    CallBuiltin("highscore_clear", {});
    CallBuiltin("highscore_add", {Str("ann"), Real(50)});
    CallBuiltin("highscore_add", {Str("bob"), Real(50)});
    EXPECT_EQ(CallText("highscore_name", {Real(1)}), "ann");
    EXPECT_EQ(CallText("highscore_name", {Real(2)}), "bob"); // equal scores: after the older
    EXPECT_EQ(CallReal("highscore_value", {Real(2)}), 50);
    EXPECT_EQ(CallText("highscore_name", {Real(3)}), "<nobody>");

    CallBuiltin("highscore_show", {Real(70)});
    CallBuiltin("highscore_show_ext", {Real(80), Real(1), Bool(true), Real(255), Real(0), Str("Arial"), Real(12)});
    EXPECT_EQ(CallReal("highscore_value", {Real(1)}), 50); // showing adds nothing
    EXPECT_EQ(HighScoreDisplay.fontName, "Arial");
    EXPECT_EQ(HighScoreDisplay.newColour, 255);

    // 60 beats the two 50s and takes first place, under the name used when a script gives none.
    BuiltinGlobals.score = 60;
    CallBuiltin("highscore_add_current", {});
    EXPECT_EQ(CallText("highscore_name", {Real(1)}), "DEFAULT");
    BuiltinGlobals.score = 0;
    // The table holds 60, 50 and 50 at this point, so seven of the ten low scores fill places 4 to
    // 10 and the last three find no room.
    for (int i = 0; i < 10; ++i)
        CallBuiltin("highscore_add", {Str("low"), Real(5)});
    EXPECT_EQ(CallReal("highscore_value", {Real(10)}), 5); // the last place
    EXPECT_EQ(CallText("highscore_name", {Real(10)}), "low");

    // Places run from 1 to 10. Outside them the name is empty, which differs from the "<nobody>"
    // of a place that exists but is free.
    for (double place : {0.0, 11.0, -3.0})
    {
        EXPECT_EQ(CallReal("highscore_value", {Real(place)}), 0) << place;
        EXPECT_EQ(CallText("highscore_name", {Real(place)}), "") << place;
    }

    CallBuiltin("highscore_set_strings", {Str("Best"), Str("nobody yet"), Str("Esc")});
    // Clearing after the new strings are set makes the free places read "nobody yet".
    CallBuiltin("highscore_clear", {});
    EXPECT_EQ(CallText("highscore_name", {Real(1)}), "nobody yet");
    EXPECT_EQ(CallReal("highscore_value", {Real(1)}), 0);
    EXPECT_EQ(HighScoreDisplay.caption, "Best");
}
