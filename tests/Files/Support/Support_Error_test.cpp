// Error reports: the report text, its delivery, the error state and the fatal path.
#include <gtest/gtest.h>

#include <string>

#include "Files/Code/Code_Main.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Graphics/Graphics_Window.h"
#include "Files/IO/IO_Main.h"
#include "Files/Object/Object_Main.h"
#include "Files/Option/Option_Main.h"
#include "Files/Room/Room_Main.h"
#include "Files/Runner/Runner_CommandLine.h"
#include "Files/Support/Support_Error.h"
#include "Files/Support/Support_ErrorDialog.h"
#include "Pondrel.h"
#include "tests/support/TestConsole.h"

namespace
{
// The rules are matched character for character in the expected report, so their width of 92 is
// part of the format.
const std::string HASHES(92, '#');
const std::string DASHES(92, '-');

// A step event of object 3 running a script two calls deep.
void RaiseFromNestedScripts()
{
    // Each scope pushes a stack entry that lasts until this function returns, so the error must be
    // raised while all three are alive. The report lists them innermost first, and a line of -1
    // leaves out the "(line n)" part.
    ScriptStackScope event("psl_Object_player_Step_0", 12);
    ScriptStackScope caller("psl_Script_caller", 4);
    ScriptStackScope inner("psl_Script_inner", -1);
    VM_RuntimeError("something went wrong %d", 42);
}
} // namespace

TEST(ErrorReport, FatalReportHasRulesStackAndEndsTheGame)
{
    // Records the console output, dialogs and exit codes, so that a fatal error returns to the
    // test instead of ending the process.
    RuntimeErrorTrap trap;
    // These globals feed the report's header. Type 3 with subtype 0 gives " Step Event0", whose
    // own leading space makes the double space after "of", and object 3 does not exist here, hence
    // "<undefined>".
    CurrentEventType = 3;
    CurrentEventSubtype = 0;
    CurrentEventObject = 3;
    RaiseFromNestedScripts();

    std::string report = trap.LastReport();
    std::string expected = HASHES + "\nFATAL ERROR in\naction number 1\nof  Step Event0\nfor object <undefined>:\n\n\n"
                                    "something went wrong 42\n" +
                           HASHES + "\n" + DASHES +
                           "\ncalled from - psl_Script_inner\n"
                           "called from - psl_Script_caller (line 4)\n"
                           "called from - psl_Object_player_Step_0 (line 12)\n";
    EXPECT_EQ(report, expected);
    // The console gets the same report behind a prefix, so its first line starts with the prefix
    // and runs straight into the hash rule.
    EXPECT_TRUE(trap.console.Contains("ERROR!!! :: " + HASHES));
    EXPECT_TRUE(error_occurred);
    EXPECT_EQ(RoomSwitchCode, ROOM_SWITCH_QUIT);
    EXPECT_TRUE(Window_QuitPosted());
    EXPECT_EQ(trap.exits.LastCode(), 1);
    EXPECT_EQ(Runner.exitCode, 1);
    // The scopes have gone out of scope by now, and the error must leave no entry behind.
    EXPECT_EQ(*ScriptStackHead, nullptr);
    // The fatal dialog offers no Ignore.
    ASSERT_EQ(trap.dialog.Shown().size(), 1u);
    EXPECT_FALSE(trap.dialog.CanIgnore()[0]);
    // The event globals outlive the trap, so a later test would otherwise print this event in its
    // header.
    Object_ResetEventGlobals();
}

TEST(ErrorReport, SecondFatalErrorWhileAbortingIsDropped)
{
    RuntimeErrorTrap trap;
    VM_RuntimeError("first");
    // Emptied between the two errors so that the check below sees just what the second one prints.
    trap.console.Clear();
    VM_RuntimeError("second");
    EXPECT_EQ(trap.dialog.Shown().size(), 1u);
    EXPECT_FALSE(trap.console.Contains("second"));
    EXPECT_NE(trap.LastReport().find("first"), std::string::npos);
}

TEST(ErrorReport, NonFatalReportLetsThePlayerContinue)
{
    RuntimeErrorTrap trap; // the dialog answers "ignore"
    // Set beforehand to give the report something to clear; a key left down would still count as
    // held after the dialog closes.
    InputState.keyDown['A'] = 1; // the player's input is cleared with the report
    Error_ReportAction("sprite_merge() requires the destination sprite to have been duplicated", false);
    EXPECT_TRUE(error_occurred);
    EXPECT_EQ(InputState.keyDown['A'], 0);
    EXPECT_NE(trap.LastReport().find("ERROR in\naction number 1"), std::string::npos);
    EXPECT_EQ(trap.LastReport().find("FATAL"), std::string::npos);
    EXPECT_EQ(RoomSwitchCode, ROOM_SWITCH_NONE);
    // Ignoring must leave this false, since a set flag would make later errors be dropped as in
    // the test above.
    EXPECT_FALSE(ErrorAborting);
    ASSERT_EQ(trap.dialog.CanIgnore().size(), 1u);
    EXPECT_TRUE(trap.dialog.CanIgnore()[0]);

    // Choosing abort ends the game.
    DialogAnswer abort(1);
    Error_ReportAction("again", false);
    EXPECT_EQ(RoomSwitchCode, ROOM_SWITCH_QUIT);
    EXPECT_TRUE(ErrorAborting);
}

TEST(ErrorReport, HeadlessPrintsWithoutDialogAndOptionsCanMakeEveryErrorFatal)
{
    RuntimeErrorTrap trap;
    CommandLine.headless = true;
    // The report below passes false for fatal, so the quit it asks for comes from this option and
    // not from the call or a dialog answer.
    GameOptions.errorsAreFatal = true;
    Error_ReportAction("recoverable", false);
    EXPECT_TRUE(trap.dialog.Shown().empty());
    EXPECT_TRUE(trap.console.Contains("ERROR!!! :: "));
    EXPECT_EQ(RoomSwitchCode, ROOM_SWITCH_QUIT);
    // Both settings are globals and are put back by hand; left on, they would suppress dialogs and
    // make errors fatal in later tests.
    CommandLine.headless = false;
    GameOptions.errorsAreFatal = false;
}

TEST(ErrorReport, HeadersForRoomCodeAndTimelines)
{
    RuntimeErrorTrap trap;
    // Room creation code has a header of its own: one line naming the room, with no action number
    // or object.
    CurrentEventType = EVENT_TYPE_ROOM_CREATION;
    Error_ReportAction("bad room", true);
    EXPECT_NE(trap.LastReport().find("FATAL ERROR in Room Creation Code for room <undefined>\n\n\nbad room\n"),
              std::string::npos)
        << trap.LastReport();

    // The fatal report above has put the game into aborting; this resets it so that the next
    // report is delivered.
    trap.Next();
    CurrentEventType = EVENT_TYPE_TIMELINE;
    CurrentEventSubtype = 30;
    // Actions count from 0 but are printed from 1, so 1 reads "action number 2". For a timeline
    // the subtype is the time step, here 30.
    CurrentEventAction = 1;
    Error_ReportAction("moment", false);
    EXPECT_NE(trap.LastReport().find("ERROR in\naction number 2\nat time step30\nof time line <undefined>:\n\n\nmoment"),
              std::string::npos);
    Object_ResetEventGlobals();
}

TEST(ErrorReport, TheTrapTakesBackTheQuitOfAnAbortingReport)
{
    // The report posts the window's quit and the next pump ends the game; once the trap moves
    // on (or goes), neither the posted quit nor the received one is left for a later game.
    for (const bool pumpBeforeNext : {false, true})
    {
        SCOPED_TRACE(pumpBeforeNext);
        {
            RuntimeErrorTrap trap;
            // Raised first so that the pump has a running game to stop, which makes the change
            // visible.
            Runner.runningFlag = true;
            RaiseFromNestedScripts();
            ASSERT_TRUE(Window_QuitPosted());
            // The quit passes through two states: posted by the report, then received by the pump.
            // One pass leaves it in the first state and the other in the second, and Next has to
            // undo both.
            if (pumpBeforeNext)
            {
                ProcessMessages();
                EXPECT_TRUE(Runner.quitReceived);
                EXPECT_FALSE(Runner.runningFlag);
            }
            trap.Next();
            EXPECT_FALSE(Window_QuitPosted());
            EXPECT_FALSE(Runner.quitReceived);
            EXPECT_EQ(RoomSwitchCode, ROOM_SWITCH_NONE);
            // The earlier pump may have lowered the flag. With it raised again, a quit still
            // waiting would show up as a stopped game.
            Runner.runningFlag = true;
            ProcessMessages();
            EXPECT_FALSE(Runner.quitReceived);
            EXPECT_TRUE(Runner.runningFlag);
            RaiseFromNestedScripts(); // left for the trap's end to take back
        }
        // The inner block has closed, so these checks cover the trap's destructor, where those
        // above covered Next.
        EXPECT_FALSE(Window_QuitPosted());
        ProcessMessages();
        EXPECT_FALSE(Runner.quitReceived);
        // The flag and the exit code are reset here so that the next pass and later tests start
        // from a game that is not running.
        Runner.runningFlag = false;
        Runner.exitCode = 0;
        Object_ResetEventGlobals();
    }
}

TEST(ErrorReport, CapturedErrorsOnlySetThePendingFlag)
{
    RuntimeErrorTrap trap;
    // While this is set, an error is noted for the caller to pick up: no report state is set and
    // no exit is asked for.
    ErrorCaptureFlag = true;
    VM_RuntimeError("hidden");
    EXPECT_TRUE(RuntimeErrorPending);
    EXPECT_FALSE(error_occurred);
    EXPECT_TRUE(trap.exits.Codes().empty());
    // Leaving capture on would silence the errors that later tests expect to see.
    ErrorCaptureFlag = false;
    RuntimeErrorPending = false;
}

TEST(ErrorReport, ChildGameEndsInsteadOfExiting)
{
    RuntimeErrorTrap trap;
    // Changes how a fatal error ends: the process must stay alive, so no exit code is recorded and
    // the room switch carries the ending.
    Runner.launchedToReturn = true;
    VM_RuntimeError("child failure");
    EXPECT_TRUE(trap.exits.Codes().empty());
    // The child game ends through game_end (so that the game that launched it can go on),
    // which replaces the quit the report asked for.
    EXPECT_EQ(RoomSwitchCode, ROOM_SWITCH_END_GAME);
    Runner.launchedToReturn = false;
}

// The console the report is built in keeps what is printed to it and drops plain output.
TEST(ErrorReport, TheReportsTextConsoleKeepsPrintedTextAndDropsPlainOutput)
{
    TErrStreamConsole console;
    // Printing goes through the interface pointer, while reading the text back needs the concrete
    // type.
    tagIConsole* out = &console;
    out->Printf("called from - %s\n", "walk_script");
    // Output reports success even though it discards the text, and the next Printf continues right
    // after the first one.
    EXPECT_TRUE(out->Output("dropped\n"));
    out->Printf("%d", 7);
    EXPECT_STREQ(console.Text(), "called from - walk_script\n7");
}

TEST(ErrorDialogText, LineBreaksAndTabs)
{
    // A "\r\n" pair counts as one break, a run of line feeds collapses into one, and a tab becomes
    // seven spaces. The result is framed by a 43-character underscore line above and a closing
    // break below.
    char* text = Error_FormatForDialog("a\r\nb\n\nc\td");
    std::string expected = "\r\n" + std::string(43, '_') + "\r\na\r\nb\r\nc       d\r\n";
    EXPECT_EQ(std::string(text), expected);
    // The caller owns the returned buffer and releases it with free, not delete.
    free(text);
    // A text of tabs grows sevenfold without overrunning anything.
    std::string tabs(1000, '\t');
    text = Error_FormatForDialog(tabs.c_str());
    // Break, rule and break, then 1000 tabs at seven spaces each, then the closing break: 7049
    // characters in all.
    EXPECT_EQ(std::string(text).size(), 2 + 43 + 2 + 7000 + 2u);
    free(text);
}

TEST(EventNames, Table)
{
    // The subtype means something different for each type: an alarm number for 2, an object index
    // for 4, a key code for 5, 9 and 10. Numbered names count from a base, so 12 of type 7 is User
    // Defined 2 and 47 is Outside View 7. Within type 7 the prefix changes from "Other" to "Async"
    // between 59 and 60, and unnamed subtypes keep the prefix of their side.
    struct Case
    {
        int type, subtype;
        const char* name;
    } cases[] = {{0, 0, "Create Event"},
                 {1, 0, "Destroy Event"},
                 {2, 3, "Alarm Event for alarm 3"},
                 {3, 1, " Step Event1"},
                 {4, 7, " Step Event<undefined>"},
                 {5, 65, "Keyboard Event for A-key Key"},
                 {5, 37, "Keyboard Event for <Left> Key"},
                 {6, 22, "Mouse Event for Joystick 1 Button 2"},
                 {6, 61, "Mouse Event for Mouse Wheel Down"},
                 {6, 11, "Mouse Event for Mouse Leave"},
                 {6, 31, "Mouse Event for Joystick 2 Left"},
                 {6, 58, "Mouse Event for Glob Middle Released"},
                 {7, 12, "Other Event: User Defined 2"},
                 {7, 47, "Other Event: Outside View 7"},
                 {7, 58, "Other Event: Animation Update"},
                 {7, 60, "Async Event: Image Loaded"},
                 {7, 62, "Async Event: HTTP"},
                 {7, 72, "Async Event: Save-Load"},
                 {7, 64, "Async Event: <unknown>"},
                 {7, 61, "Async Event: Sound Loaded"},
                 {7, 63, "Async Event: Dialog"},
                 {7, 65, "Async Event: <unknown>"},
                 {7, 66, "Async Event: IAP"},
                 {7, 67, "Async Event: Cloud"},
                 {7, 68, "Async Event: Networking"},
                 {7, 69, "Async Event: Steam"},
                 {7, 70, "Async Event: Social"},
                 {7, 71, "Async Event: Push"},
                 {7, 73, "Async Event: Audio Recording"},
                 {7, 74, "Async Event: Audio Playback"},
                 {7, 75, "Async Event: System Event"},
                 {7, 76, "Async Event: <unknown>"},
                 {7, 26, "Other Event: <unknown>"},
                 {7, 59, "Other Event: <unknown>"},
                 {6, 12, "Mouse Event for <unknown>"},
                 {6, 59, "Mouse Event for <unknown>"},
                 {6, 62, "Mouse Event for <unknown>"},
                 {5, 27, "Keyboard Event for <Escape> Key"},
                 {8, 64, "Draw Event"},
                 {9, 112, "Key Press Event for F1 Key"},
                 {10, 96, "Key Release Event for Keypad-0 Key"},
                 {12, 0, "<Unknown Event>"},
                 {14, 0, "PreCreate Event"}};
    for (const Case& c : cases) EXPECT_STREQ(Event_GetName(c.type, c.subtype), c.name);
}
