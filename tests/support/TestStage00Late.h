// TestStage00Late: the story fixture of stage 00 for its later scenes. Before the room's first
// step the test's entries of the save slot are set (by default every earlier scene of the stage
// as seen, so that only the later scenes can play) and the player is put where the test
// starts; the boot runs on until the controller has taken her area. Adds the reads the later
// scenes' tests use: the HUD's and the camera's variables, the time-stop button, messages read
// to their end, keys held until something has happened, and the sounds played.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/TestInstanceAccess.h"
#include "tests/support/TestStage00Story.h"
#include "tests/support/TestStageAreas.h"

#ifdef PONDREL_STANDIN_DIR
class TestStage00Late : public TestInstanceAccess<TestStage00Story>
{
  protected:
    static constexpr int32_t KEY_STOP = 65; // A, the time stop
    // The entries of the stage's earlier scenes: the opening, the flight, the conversation,
    // the workshop, the save-point scenes A, B and C and the shop's first message.
    static constexpr int SEEN_BEFORE[] = {200, 201, 202, 203, 205, 206, 211, 212};
    static std::vector<int> SeenBefore() { return {std::begin(SEEN_BEFORE), std::end(SEEN_BEFORE)}; }

    // Boots into room 5 with the entries set and the player put at (x, y) before the room's
    // first step (after the test's own `before`), then runs until the controller has an area.
    void BootLate(double x, double y, const std::vector<int>& entries = SeenBefore(),
                  const std::function<void()>& before = {})
    {
        onStage = [this, x, y, entries, before]
        {
            if (before) before();
            for (int entry : entries)
                SetEntry(entry, "1");
            PutPlayer(x, y);
        };
        BootStory({"audio_play_sound"});
        if (HasFatalFailure()) return;
        ASSERT_TRUE(harness.RunUntil([&] { return Area() != ""; }, 10, "the first area"));
    }

    CInstance* Input() { return Instance("input_task"); }
    std::string Area() { return Task("map_string_temp").text; }
    double TaskReal(const char* variable) { return Task(variable).real; }
    double Locked() { return harness.Get("input_task", "ignore_A").real; }
    double Camera(const char* variable) { return harness.Get("scroll", variable).real; }
    double HudReal(const char* variable) { return harness.Get("gauge", variable).real; }
    double PlayerReal(const char* variable) { return harness.Get("player", variable).real; }
    double GlobalReal(const char* variable) { return harness.GetGlobal(variable).real; }
    bool EntrySet(int index) { return Entry(index) == GameHarnessValue("1"); }

    // The player put at (x, y) and held there for the next step, as a scene holds her.
    void Hold(double x, double y)
    {
        PutPlayer(x, y);
        TestHoldPlayer(harness);
    }
    // The time-stop button tapped in the next frame, which runs; that frame.
    int64_t TapStop()
    {
        Press(KEY_STOP);
        Step();
        return harness.Frame();
    }

    bool Ended(const char* id) { return Game_Script(psl_Script_message_end, Input(), Input(), id).Bool(); }
    // Taps the confirm key every third frame until the open message has been read to its end.
    bool ReadToEnd(const char* id)
    {
        return harness.RunUntil(
            [&]
            {
                if (Ended(id)) return true;
                if (harness.Frame() % 3 == 0) Press(KEY_CONFIRM);
                return false;
            },
            600, std::string("reading ") + id);
    }
    // Confirms until the box has gone.
    bool CloseBox()
    {
        return harness.RunUntil(
            [&]
            {
                if (BoxMessage() == "") return true;
                if (harness.Frame() % 3 == 0) Press(KEY_CONFIRM);
                return false;
            },
            60, "closing the box");
    }
    // Holds the key down until `done`.
    bool Walk(int32_t key, const std::function<bool()>& done, int64_t budget, const std::string& what)
    {
        return harness.RunUntil(
            [&]
            {
                if (done()) return true;
                Press(key);
                return false;
            },
            budget, what);
    }

    // The frames in which the sound was played.
    std::vector<int64_t> SoundFrames(double sound)
    {
        std::vector<int64_t> frames;
        for (const GameHarnessCall& call : harness.Calls("audio_play_sound"))
            if (!call.args.empty() && call.args[0].real == sound) frames.push_back(call.frame);
        return frames;
    }
};
#endif
