// GameHarness: one game run in this process through the runner's own start-up, frame by frame,
// for game tests: room arrival, a hook before a room's first step, keys and pad buttons held
// for given frames, variables and scripts by name, recorded built-in calls, the built-ins the
// compiled code lacks, and the frame saved as PNG.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct ScriptValue;
namespace steam
{
class FakeClient;
}

// A script value as a test sees it: a number, a text, undefined, or another kind (its kind
// number kept, its real 0).
struct GameHarnessValue
{
    enum class Kind
    {
        Undefined,
        Real,
        String,
        Other,
    };
    Kind kind = Kind::Undefined;
    double real = 0.0;
    std::string text;
    uint32_t valueKind = 5; // the script value's own kind

    GameHarnessValue() = default;
    GameHarnessValue(double d) : kind(Kind::Real), real(d), valueKind(0) {}
    GameHarnessValue(int i) : GameHarnessValue(static_cast<double>(i)) {}
    GameHarnessValue(int64_t i) : GameHarnessValue(static_cast<double>(i)) {}
    GameHarnessValue(const char* t) : kind(Kind::String), text(t ? t : ""), valueKind(1) {}
    GameHarnessValue(std::string t) : kind(Kind::String), text(std::move(t)), valueKind(1) {}

    bool IsReal() const { return kind == Kind::Real; }
    bool IsString() const { return kind == Kind::String; }
    // Booleans and the integer kinds read as reals.
    static GameHarnessValue From(const ScriptValue* value);
    // A new script value (a string holds a reference the caller releases).
    void MakeInto(ScriptValue* value) const;
};
bool operator==(const GameHarnessValue& a, const GameHarnessValue& b);
void PrintTo(const GameHarnessValue& value, std::ostream* out);

// One call of a recorded built-in.
struct GameHarnessCall
{
    std::string name;
    int64_t frame = 0; // the harness frame it was made in (0: during the boot)
    std::vector<GameHarnessValue> args;
    GameHarnessValue result;
};

// A call that was not made, for a check that found none: its arguments are undefined values,
// so that the checks after the failed one read values instead of past an empty list.
inline GameHarnessCall GameHarness_NoCall()
{
    GameHarnessCall none;
    none.args.resize(16);
    return none;
}

struct GameHarnessOptions
{
    std::string gameFile;       // the game-data file to boot (any path)
    bool picture = false;       // draw through offscreen OpenGL (the null device otherwise)
    // Installs the compiled code's descriptor filler and binder before the boot (Game_Install
    // for the game library); none keeps what the test installed (a TestGameData, for instance).
    void (*install)() = nullptr;
    std::vector<std::string> record;     // built-ins whose calls are recorded from the boot on
    std::vector<std::string> arguments;  // more command-line arguments after "-game FILE"
    bool seedConfig = true;              // write the stand-in's config.ini into the save area
    bool gameErrorsFail = true;          // a runtime error of the game fails the test
    // How long each frame the harness runs takes on the test clock, in microseconds, before
    // the frame's own wait; 0 keeps the frames at the room's rate. A frame longer than the
    // rate's period makes the game run slowly (its `fps` falls).
    int64_t frameMicroseconds = 0;
    // A store application id (0: none). With one, the store client is the test's fake (Store())
    // and the game boots from a copy of its file, beside copies of the file's folder, whose
    // general information carries the id: the runner starts the store as it would for the
    // game's own id, so the game sees it running.
    uint32_t storeAppId = 0;
};

// While alive: a temporary folder is the working folder and XDG_DATA_HOME, the clock is a test
// clock (frames never wait), process exits and message boxes are caught, and at most one game
// runs. Only one harness may exist at a time. The destructor ends the game and shuts the
// runner down as the process would.
class GameHarness
{
  public:
    GameHarness();
    ~GameHarness();
    GameHarness(const GameHarness&) = delete;
    GameHarness& operator=(const GameHarness&) = delete;

    // The harness alive now (null when none), for hooks and for EXPECT_*_FAILURE statements.
    static GameHarness* Current();

    // Boots the game: the runner's start of every subsystem, then the set-up that loads,
    // prepares and starts it (its first room has started when this returns). Fails the test
    // and returns false, with the reason and the runner's last output, when the file is
    // refused, when the game does not run, or when the compiled code calls built-ins that no
    // registration provides (they are listed).
    bool Boot(const GameHarnessOptions& options);
    bool Boot(const std::string& gameFile);
    bool Running() const;

    // Frames run since the boot; during frame n this is n.
    int64_t Frame() const { return m_frame; }
    // The frame count when the running game booted: 0 for the first boot, where the count
    // stood for a Restart(). While Frame() equals it, no frame of this run has run yet.
    int64_t BootFrame() const { return m_bootFrame; }
    // Runs n frames, fewer when the game ends; returns how many ran.
    int64_t Run(int64_t frames);
    // Runs frames until `done` answers true (asked before each frame; true at once when it holds
    // already). When it still does not after `budget` frames, or the game ended first, the test
    // fails (not fatally) with a message naming `what` and the room the game is in, and the
    // result is false; the process and the game go on.
    bool RunUntil(const std::function<bool()>& done, int64_t budget, const std::string& what);
    // RunUntil the running room is `room` (by index or by name).
    bool RunUntilRoom(int32_t room, int64_t budget);
    bool RunUntilRoom(const char* roomName, int64_t budget);
    // The running room's index (-1 none) and name ("" none).
    int32_t Room() const;
    std::string RoomName() const;
    // Asks for a switch to the room as the game's room_goto does; it happens at the end of the
    // next frame (so the room runs from the frame after). False (and a failure) for a room the
    // game does not have.
    bool GotoRoom(int32_t room);
    bool GotoRoom(const char* roomName);

    // A new instance of the object in the running room, its create event run (instance_create_depth);
    // its id, or noone (-4) after a failure when the game has no such object.
    int32_t Create(const char* object, double x, double y, double depth = 0);
    // Destroys the instance (instance_destroy), with its destroy event.
    void Destroy(int32_t instance);
    // Destroys the object's instances one by one, the first each time, until none is left.
    void DestroyAll(const char* object);

    // Runs after each room start and before that room's first step (the boot's first room
    // included when set before Boot), with the room's index. Instances may be made,
    // destroyed and changed there. A room start is seen at the end of a frame, when the
    // running room's index or live record differs from the last one seen (a room restarted
    // in place may reuse its record and go unseen).
    void OnRoomStart(std::function<void(int32_t room)> hook);

    // The key (a virtual-key code) goes down before frame `frame` and up before frame
    // `frame + frames`, through the window's message intake: held and pressed in frame
    // `frame`, released in frame `frame + frames`. Frames that ran already are refused (a
    // failure).
    void PressKey(int32_t key, int64_t frame, int64_t frames = 1);
    // The key pressed as PressKey does, and the character it types (a code point) given to the
    // window's text intake right after the key goes down, as a window sends a typed
    // character after its key: `keyboard_lastchar` reads it from frame `frame` on.
    void TypeKey(int32_t key, uint32_t character, int64_t frame, int64_t frames = 1);

    // The mouse, through the window's message intake in client pixels: MoveMouse puts the
    // pointer at (x, y) before frame `frame`; PressMouse puts it there and takes the button
    // (1 left, 2 right, 3 middle) down before frame `frame` and up before `frame + frames`.
    // Frames that ran already are refused (a failure).
    void MoveMouse(int32_t x, int32_t y, int64_t frame);
    void PressMouse(int32_t button, int32_t x, int32_t y, int64_t frame, int64_t frames = 1);

    // Pads come from a fake input back end that the harness installs, so no controller of the
    // machine is ever seen. PlugPad plugs an Xbox-type pad before the boot (the window's
    // creation fills the slots: the first pad plugged is slot 0) and gives its id; after the
    // boot it fails the test.
    int32_t PlugPad();
    // The pad's buttons (pad-layout bits, hostinput::PAD_A ...) go down before frame `frame`
    // and up before frame `frame + frames`, as PressKey does for keys.
    void PressPadButton(int32_t pad, uint16_t buttons, int64_t frame, int64_t frames = 1);

    // Variables of the object's first instance, or of the globals, by name (as the game's
    // variable_instance_* and variable_global_* built-ins read and write them). Reading from
    // an object without an instance fails the test and gives undefined.
    GameHarnessValue Get(const char* object, const char* variable);
    void Set(const char* object, const char* variable, const GameHarnessValue& value);
    GameHarnessValue GetGlobal(const char* variable);
    void SetGlobal(const char* variable, const GameHarnessValue& value);
    // The id of the object's first instance (-4, noone, when it has none).
    int32_t FirstInstance(const char* object);
    // The object's index by name (-1 when the game has none).
    int32_t ObjectIndex(const char* object);
    // The name of the compiled function bound to the object's own event of that type and
    // subtype (not one it inherits); empty when it has none or the event has no compiled body.
    std::string OwnEventFunction(const char* object, int32_t type, int32_t subtype);

    // Calls a game script, or a built-in, by name with the arguments. Self and other are the
    // object's first instance when selfObject is given, none otherwise. An unknown name fails
    // the test and gives undefined.
    GameHarnessValue Call(const char* name, const std::vector<GameHarnessValue>& args = {},
                          const char* selfObject = nullptr);

    // Records the calls of the built-in from now on (its table row is wrapped: the call still
    // goes to the built-in, whose result is recorded). Before Boot the options' list is used.
    // False (and a failure) for a name the table does not hold.
    bool Record(const char* builtin);
    // The recorded calls of one built-in, oldest first, and of every recorded built-in.
    std::vector<GameHarnessCall> Calls(const char* builtin) const;
    std::vector<GameHarnessCall> Calls() const;
    void ClearCalls();

    // The last frame drawn, saved as PNG through the runner's own read-back (needs the
    // picture option); false when there is no frame to read or the file cannot be written.
    bool SavePng(const std::string& path);
    // Whether the last frame, saved as above, matches the PNG within `tolerance` per channel;
    // the message names the first pixels that differ. With PONDREL_UPDATE_PICTURES=1 in the environment the file
    // is written from the frame instead (and the result says so, failing).
    ::testing::AssertionResult FrameMatches(const std::string& expectedPng, int tolerance = 2);
    // Whether two PNG files have one size and every channel within `tolerance`.
    static ::testing::AssertionResult PngMatches(const std::string& actualPng, const std::string& expectedPng,
                                                 int tolerance = 2);

    // The names of the installed compiled code's built-in slots that no registered built-in
    // provides (the built-in table must be registered: during the boot, or while a game runs).
    static std::vector<std::string> UnboundSlots();

    // Ends the game if it runs (as game_end does) and shuts the runner down; the runner's exit
    // code (or the code a process exit was asked with, a refused file's 1 for instance). The
    // destructor does this when it was not called.
    int End();
    // Ends the game as game_end does and boots the same file again as a new start of the
    // program would, in the same folder and with the same save area (the files the game wrote
    // stay; config.ini is not seeded again). The built-ins recorded so far are recorded on
    // (their calls so far are kept) and the room-start hook stays; the frame count goes on
    // from where it stood, so input planned for later frames still comes. False (and a
    // failure) when no game was booted or the new boot fails.
    bool Restart();

    // The fake store client of the store option (null without it): it holds the player's
    // achievements, asks for screenshots and records what the game hands it.
    steam::FakeClient* Store() const;

    // What the runner wrote to its consoles since the harness began.
    const std::string& Output() const;
    // The temporary folder (the working folder) and the save area ($XDG_DATA_HOME/<project>/).
    std::string Folder() const;
    std::string SaveArea() const;

  private:
    struct State;
    void StartRoomIfChanged();
    void ApplyInput();
    void ApplyTyping();
    void CheckGameErrors();
    bool MouseFrameOpen(int64_t frame, int64_t frames, const char* what);
    // The object's first instance, or noone after one failure naming what could not be done.
    int32_t InstanceFor(const char* object, const char* verb, const char* what);
    std::string Tail() const;
    // The store option: the fake installed and the copy with the id made; the file to boot
    // ("" after a failure).
    std::string StartStore(const GameHarnessOptions& options);

    std::unique_ptr<State> m_state;
    int64_t m_frame = 0;
    int64_t m_bootFrame = 0;
};
