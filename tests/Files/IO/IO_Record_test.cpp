// Input recording and playback through IO_Init, IO_Update and IO_End: a recorded run played
// back step by step, the end of a short file, both options given, the record layout and
// damaged records.
#include "Files/IO/IO_Record.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Files/IO/IO_Main.h"
#include "Files/Runner/Runner_CommandLine.h"
#include "tests/support/TestFiles.h"

namespace
{
// Reports no cursor position, so the mouse values in a snapshot come from the events a test sends
// and not from the real pointer of the machine.
bool RecordTestNoCursor(int*, int*)
{
    return false;
}

// The tables the game reads in one step.
struct RecordTestTables
{
    // The tables are held as copies, because the next IO_Update rewrites InputState and a snapshot
    // must outlive it.
    std::vector<uint8_t> keyDown, keyPressed, keyReleased, buttonDown, buttonPressed, buttonReleased, wheelUp;
    int32_t lastKey, currentKey, mouseX;
    std::string text;
    // The defaulted comparison covers the whole snapshot, so one EXPECT_EQ per step is enough and
    // a field added here is compared without further work.
    bool operator==(const RecordTestTables&) const = default;
    static RecordTestTables Take()
    {
        // Each pair of pointers copies one whole array: 256 flags for a key table, 30 for a button
        // table and 10 for the wheel. These lengths must match the arrays in InputStateRecord, or
        // the copy would run past them or miss entries.
        const InputStateRecord& s = InputState;
        return {{s.keyDown, s.keyDown + 256},
                {s.keyPressed, s.keyPressed + 256},
                {s.keyReleased, s.keyReleased + 256},
                {s.buttonDown, s.buttonDown + 30},
                {s.buttonPressed, s.buttonPressed + 30},
                {s.buttonReleased, s.buttonReleased + 30},
                {s.wheelUp, s.wheelUp + 10},
                s.keyboardLastKey,
                s.keyboardKey,
                s.mouseWindowX,
                IO_GetKeyboardString()};
    }
};

class InputRecording : public ::testing::Test
{
  protected:
    void SetUp() override { Fresh(); }
    void TearDown() override
    {
        // Ends the recording or playback while the temporary folder still exists; the folder is a
        // member and goes away after TearDown.
        IO_End();
        IO_Reset();
        CommandLine_Reset();
    }
    // Also called in the middle of a test, between recording and playback, so that the played
    // tables cannot be right merely because the recording run left them behind.
    static void Fresh()
    {
        IO_Reset();
        IO_Services.keyHeld = nullptr;
        IO_Services.cursorPosition = RecordTestNoCursor;
        IO_Record_InstallHooks();
    }
    std::string File() const { return folder.Root() + "/run.rec"; }
    // The options have to be in CommandLine before IO_Init, which decides from them whether the
    // file is written or read.
    void Start(bool record, bool playback)
    {
        CommandLine.record = record;
        CommandLine.playback = playback;
        CommandLine.recordFile = File();
        IO_Init();
    }
    // The first refresh takes the frame bank as the start of the message bank.
    static void FirstStep()
    {
        IO_Update();
    }
    // One step of live input, as the window messages would give it.
    static void LiveStep(int step)
    {
        // A cycle of five steps in which each press is undone two steps later. Step 5 presses 'F'
        // and step 7 releases 'A' + 5, the same key; step 6 presses button 1 + 6 % 3 = 1 and step
        // 8 releases 1 + (8 - 2) % 3 = 1.
        switch (step % 5)
        {
        case 0: IO_OnKeyDown('A' + step % 26, false); IO_OnChar('a' + step % 26); break;
        case 1: IO_OnMouseDown(1 + step % 3, step, step * 2); break;
        case 2: IO_OnKeyUp('A' + (step - 2) % 26); break;
        case 3: IO_OnMouseUp(1 + (step - 2) % 3, step, 0); IO_OnWheelUp(); break;
        default: IO_OnMouseMove(step * 3, step); break;
        }
    }
    TempFolder folder;
};
} // namespace

TEST_F(InputRecording, PlaybackReproducesTheRecordedTablesStepByStep)
{
    Start(true, false);
    EXPECT_TRUE(IO_Recording());
    FirstStep();
    std::vector<RecordTestTables> seen;
    for (int step = 0; step < 20; ++step)
    {
        // The event comes before the update, which turns it into this step's tables; the snapshot
        // is taken after both.
        LiveStep(step);
        IO_Update();
        seen.push_back(RecordTestTables::Take());
    }
    // The recording is ended before its size is read. Each update wrote one record: one for
    // FirstStep and twenty for the loop make 21.
    IO_End();
    EXPECT_EQ(TempFolder::Read(File()).size(), 21 * IO_RECORD_SIZE);

    Fresh();
    Start(false, true);
    EXPECT_TRUE(IO_PlayingBack());
    // Uses up the record that FirstStep wrote while recording, so that the update for step 0 below
    // meets the record behind seen[0].
    FirstStep();
    for (int step = 0; step < 20; ++step)
    {
        IO_OnKeyDown('Z', false); // live input is not read while playing back
        IO_Update();
        EXPECT_EQ(RecordTestTables::Take(), seen[static_cast<size_t>(step)]) << "step " << step;
    }
}

TEST_F(InputRecording, AfterTheLastRecordHeldKeysStayHeldAndNothingIsPressed)
{
    Start(true, false);
    FirstStep();
    IO_OnKeyDown('H', false);
    IO_OnMouseDown(2, 0, 0);
    IO_OnWheelDown();
    IO_Update();
    IO_End();

    Fresh();
    Start(false, true);
    // The first update plays the record made before any input, the second the one with the presses
    // and the wheel turn. From then on the file has no more records.
    IO_Update();
    IO_Update();
    EXPECT_TRUE(IO_KeyPressed('H'));
    EXPECT_TRUE(IO_WheelDown(0));
    // Held state carries over past the end, while the one-step tables (pressed, released, wheel)
    // are emptied. Three rounds show that this lasts and that the end of the file does not count
    // as a release.
    for (int step = 0; step < 3; ++step)
    {
        IO_Update();
        EXPECT_TRUE(IO_KeyDown('H'));
        EXPECT_TRUE(IO_ButtonDown(2, 0));
        EXPECT_FALSE(IO_KeyPressed('H'));
        EXPECT_FALSE(IO_KeyReleased('H'));
        EXPECT_FALSE(IO_ButtonPressed(2, 0));
        EXPECT_FALSE(IO_WheelDown(0));
    }
}

TEST_F(InputRecording, BothOptionsOnlyReadTheFile)
{
    // Two whole records of zeros. Four updates run past them, and the unchanged file afterwards
    // shows that nothing was appended and that opening it did not truncate it.
    const std::string recorded(IO_RECORD_SIZE, '\0');
    TempFolder::Write(File(), recorded + recorded);
    Start(true, true);
    EXPECT_FALSE(IO_Recording());
    EXPECT_TRUE(IO_PlayingBack());
    for (int step = 0; step < 4; ++step)
        IO_Update();
    IO_End();
    EXPECT_EQ(TempFolder::Read(File()), recorded + recorded);
}

TEST_F(InputRecording, FileThatCannotBeOpenedLeavesBothOff)
{
    // Set by hand instead of through Start, which would name a file in the existing folder; here
    // the parent folder is missing, so the open fails.
    CommandLine.playback = true;
    CommandLine.recordFile = folder.Root() + "/missing/none.rec";
    IO_Init();
    EXPECT_FALSE(IO_PlayingBack());
    FirstStep();
    IO_OnKeyDown('L', false);
    IO_Update();
    EXPECT_TRUE(IO_KeyDown('L')) << "live input goes on";
}

TEST_F(InputRecording, RecordFieldsLieAtTheirOffsets)
{
    // Each field gets a value at a chosen index, so that two swapped tables or a shifted offset
    // show up as a wrong byte.
    InputStateRecord s;
    s.keyboardLastChar = 0x11223344;
    s.text[0] = 'h';
    s.text[1] = 'i';
    s.keyboardLastKey = 65;
    s.keyboardKey = 66;
    s.keyDown[7] = 1;
    s.keyReleased[8] = 1;
    s.keyPressed[9] = 1;
    s.mouseLastButton = 3;
    s.deviceLastButton[9] = 2;
    s.mouseButton = 1;
    s.buttonDown[29] = 1;
    s.buttonReleased[0] = 1;
    s.buttonPressed[1] = 1;
    s.wheelUp[9] = 1;
    s.wheelDown[0] = 1;
    s.cursorX = -5;
    s.cursorY = 6;
    s.mouseWindowX = 70000;
    s.mouseWindowY = -1;
    uint8_t r[IO_RECORD_SIZE];
    IO_Record_Encode(s, r);
    // Puts the value together from single bytes, lowest first, so the check depends neither on the
    // host's byte order nor on alignment. The top byte is made unsigned before the shift because
    // 0xFF << 24 does not fit a signed int; -5 is stored as FB FF FF FF.
    auto i32 = [&](size_t at) {
        return static_cast<int32_t>(r[at] | r[at + 1] << 8 | r[at + 2] << 16 | static_cast<uint32_t>(r[at + 3]) << 24);
    };
    EXPECT_EQ(i32(0), 0x11223344);
    EXPECT_EQ(i32(4), 'h');
    // Each character takes four bytes from offset 4 on, so the second one is at 8. The text area
    // ends at 4104, which leaves 4100 / 4 = 1025 entries.
    EXPECT_EQ(i32(8), 'i');
    EXPECT_EQ(i32(12), 0);
    EXPECT_EQ(i32(4104), 65);
    EXPECT_EQ(i32(4108), 66);
    EXPECT_EQ(r[4112 + 7], 1);
    // In the record the released tables come before the pressed ones, for keys (4368, then 4624)
    // and for buttons (4990, then 5020).
    EXPECT_EQ(r[4368 + 8], 1);
    EXPECT_EQ(r[4624 + 9], 1);
    EXPECT_EQ(i32(4880), 3);
    // The entry of device 9 lies 9 * 4 = 36 bytes after that of device 0.
    EXPECT_EQ(i32(4880 + 36), 2);
    EXPECT_EQ(i32(4920), 1);
    EXPECT_EQ(r[4960 + 29], 1);
    EXPECT_EQ(r[4990], 1);
    EXPECT_EQ(r[5020 + 1], 1);
    EXPECT_EQ(r[5050 + 9], 1);
    EXPECT_EQ(r[5060], 1);
    EXPECT_EQ(i32(5070), -5);
    EXPECT_EQ(i32(5074), 6);
    EXPECT_EQ(i32(5078), 70000);
    EXPECT_EQ(i32(5082), -1);

    // Encoding the decoded state again must give the same bytes, which also covers the fields that
    // have no check of their own above.
    InputStateRecord back;
    IO_Record_Decode(r, &back);
    uint8_t again[IO_RECORD_SIZE];
    IO_Record_Encode(back, again);
    EXPECT_EQ(std::memcmp(r, again, IO_RECORD_SIZE), 0);
    EXPECT_EQ(back.deviceX[0], 70000) << "device 0 follows the recorded window position";
}

TEST_F(InputRecording, DamagedRecordsNeverOverrunTheFrameState)
{
    // A record whose text has no terminator, then half a record.
    std::string bytes(IO_RECORD_SIZE, '\0');
    // Writes the low byte of each of the 1025 text entries, so no zero is left to end the string
    // and the decoder has to stop at its own limit.
    for (size_t i = 4; i < 4104; i += 4)
        bytes[i] = 'x';
    bytes[4112 + 'B'] = 7; // a flag byte other than 1 reads as set
    const std::string half(IO_RECORD_SIZE / 2, '\x01');
    TempFolder::Write(File(), bytes + half);
    Start(false, true);
    IO_Update();
    EXPECT_EQ(IO_KeyboardStringLength(), IO_KEYBOARD_STRING_MAX);
    EXPECT_EQ(std::strlen(IO_GetKeyboardString()), static_cast<size_t>(IO_KEYBOARD_STRING_MAX));
    EXPECT_TRUE(IO_KeyDown('B'));
    // Meets the half record. The state of the last whole record stays, so 'B' is still down.
    IO_Update();
    EXPECT_FALSE(IO_KeyDown('A')) << "the partial record is not applied";
    EXPECT_TRUE(IO_KeyDown('B'));
    EXPECT_FALSE(IO_ButtonPressed(1, 0));
}
