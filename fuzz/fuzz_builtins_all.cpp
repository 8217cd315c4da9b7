// Calls the built-ins at large with whatever arguments the input makes. Each input is one turn
// of the runner as it runs without a display (the null graphics device, audio off, the game's
// folder, save area and temporary folder in a temporary folder of the target's own): a
// one-room game starts, and the Create event of one of the room's instances runs the input as
// a short program of calls, each a built-in the runner registered (less those of kLeftOut),
// picked by the input, with 0 to 8 arguments of kinds the input picks, earlier results of the
// same input among them (so that an id a create returned is used, freed and used again). The
// turn then ends as the runner's restart ends one, which frees everything the input made, so
// inputs do not depend on one another.
//
// Input: each call is a 16-bit row pick, an argument count and the arguments; each argument
// is a kind byte and its bytes (see Argument). At most MAX_CALLS calls.
//
// Texts from the input and earlier results that hold a folder separator are not passed: every
// file name a call gets is then a plain name (or one of the relative names of kTexts), which
// the engine maps into the temporary folder.
//
// The turn runs with the game's folder (inside the temporary folder) as the working folder, and
// a crash or a timeout is written out during the turn: a relative -artifact_prefix would put the
// file in that folder, which is removed at exit. Give it an absolute path, as scripts/fuzz does.
//
// A call may ask for gigabytes (a buffer, a grid, a surface of the size it names), which the
// fuzzer's malloc limit reports as running out of memory. scripts/fuzz runs the targets with
// ASAN_OPTIONS=allocator_may_return_null=1:max_allocation_size_mb=1024, so that such a request
// is refused instead, as the memory manager then reports it.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <system_error>
#include <unordered_set>
#include <vector>

#include "Files/Base/Common.h"
#include "Files/Code/Code_Code.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Load.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Debug/InputQuery.h"
#include "Files/Graphics_API/Graphics_DisplayM.h"
#include "Files/IO/Win32/LoadSave.h"
#include "Files/Room/Room_Mainloop.h"
#include "Files/Runner/Runner_CommandLine.h"
#include "Files/Support/Support_Console.h"
#include "Files/Support/Support_Error.h"
#include "Files/Support/Support_ErrorDialog.h"
#include "Platform/MemoryManager.h"
#include "Pondrel.h"
#include "host/gfx/gfx_null.h"
#include "host/os/os_process.h"
#include "tools/gamedata/GameData_Writer.h"

namespace
{
constexpr int MAX_CALLS = 24;
constexpr int MAX_ARGUMENTS = 8;
constexpr size_t MAX_RESULTS = 16;
constexpr size_t MAX_TEXT = 64;

// The built-ins never called, and why.
const char* const kLeftOut[] = {
    // They end or restart the game, or start another one in its place.
    "game_end", "game_restart", "action_end_game", "action_restart_game", "tbg_player_run",
    // They wait for a person: messages, questions, menus and the dialogs that read an answer.
    "show_message", "show_message_ext", "show_question", "show_error", "show_menu", "show_menu_pos", "get_string",
    "get_integer", "get_open_filename", "get_open_filename_ext", "get_save_filename", "get_save_filename_ext",
    "get_directory", "get_directory_alt", "keyboard_wait", "mouse_wait", "action_message", "action_if_question",
    // They sleep.
    "sleep", "action_sleep",
    // They run programs or open addresses in the browser.
    "execute_program", "execute_shell", "url_open", "url_open_ext", "url_open_full", "Tobrin_OpenURL",
    "Tobrin_OpenURL_ext", "Tobrin_OpenURL_full",
    // They bind native functions by name (a library's, or the process's own with an empty
    // library name), to be called with whatever argument kinds the definition states.
    "external_define", "external_define0", "external_define1", "external_define2", "external_define3",
    "external_define4", "external_define5", "external_define6", "external_define7", "external_define8",
    // They talk to the network.
    "http_get", "http_get_file", "http_post_string", "http_request", "network_create_socket",
    "network_create_socket_ext", "network_create_server", "network_create_server_raw", "network_connect",
    "network_connect_raw", "network_send_packet", "network_send_raw", "network_send_broadcast", "network_send_udp",
    "network_send_udp_raw", "network_resolve",
};

struct Program
{
    const uint8_t* data = nullptr;
    size_t size = 0;
};
Program s_program;
std::vector<int32_t> s_rows; // the rows that are called, in table order

// ---- The input's bytes ----------------------------------------------------------------------

struct Reader
{
    const uint8_t* data;
    size_t size;
    size_t at = 0;

    bool Done() const { return at >= size; }
    uint8_t Byte() { return at < size ? data[at++] : 0; }
    template <class T> T Raw()
    {
        T value{};
        uint8_t bytes[sizeof(T)] = {};
        for (uint8_t& b : bytes)
            b = Byte();
        std::memcpy(&value, bytes, sizeof(T));
        return value;
    }
};

// Reals at and past the edges a built-in's conversions meet.
const double kReals[] = {std::numeric_limits<double>::quiet_NaN(),
                         std::numeric_limits<double>::infinity(),
                         -std::numeric_limits<double>::infinity(),
                         -1.0,
                         0.0,
                         -0.0,
                         1.0,
                         2.0,
                         0.5,
                         -0.5,
                         1.5,
                         0.999999,
                         1e300,
                         -1e300,
                         1e-300,
                         3.4e38,
                         2147483647.0,
                         2147483648.0,
                         2147483649.0,
                         -2147483648.0,
                         -2147483649.0,
                         4294967295.0,
                         4294967296.0,
                         4294967297.0,
                         9007199254740993.0,
                         9.3e18,
                         -9.3e18,
                         65535.0,
                         65536.0,
                         100000.0,
                         100001.0,
                         255.0};

const std::string kLongText(70000, 'w');

// Texts: empty, long, with NUL bytes, invalid UTF-8, names of things, and relative file names.
const std::string kTexts[] = {std::string(),
                              kLongText,
                              std::string("a\0b", 3),
                              std::string("\0", 1),
                              "\xff\xfe\x80",
                              "\xe2\x82",
                              "\xc0\xaf",
                              "\xed\xa0\x80",
                              "a",
                              "0",
                              "-1",
                              "1e400",
                              "nan",
                              "x.txt",
                              "save.ini",
                              "sub/x.txt",
                              "../up.txt",
                              "*.*",
                              "{\"a\":[1,{\"b\":null}]}",
                              "[1,2,",
                              "%s%n%d",
                              "key",
                              "obj_fuzz",
                              "rm_fuzz",
                              "\t\n\r "};

// Whether the text holds a folder separator.
bool HasSeparator(const char* text, size_t length)
{
    for (size_t i = 0; i < length; ++i)
        if (text[i] == '/' || text[i] == '\\') return true;
    return false;
}

// Whether the value (an array's elements included, two levels deep) holds a text with a folder
// separator, or an array deeper than that.
bool HoldsPath(const ScriptValue& v, int depth = 0)
{
    if (v.Is(ValueKind::String))
    {
        const SharedString* s = v.str;
        return s && s->text && HasSeparator(s->text, static_cast<size_t>(s->length));
    }
    if (!v.Is(ValueKind::Array) || !v.arr) return false;
    if (depth >= 2) return true;
    for (int32_t r = 0; r < v.arr->rowCount; ++r)
        for (int32_t c = 0; c < v.arr->rows[r].length; ++c)
            if (HoldsPath(v.arr->rows[r].values[c], depth + 1)) return true;
    return false;
}

struct Results
{
    std::vector<ScriptValue> values;

    void Keep(const ScriptValue& v)
    {
        if (v.Is(ValueKind::Undefined) || HoldsPath(v)) return;
        ScriptValue copy;
        ScriptValue_SetUndefined(&copy);
        ScriptValue::CopyConstruct(&copy, &v);
        if (values.size() < MAX_RESULTS)
        {
            values.push_back(copy);
            return;
        }
        // The oldest gives way.
        ScriptValue_Release(&values.front());
        values.erase(values.begin());
        values.push_back(copy);
    }
    void ReleaseAll()
    {
        for (ScriptValue& v : values)
            ScriptValue_Release(&v);
        values.clear();
    }
};

ScriptValue RealOf(uint8_t b)
{
    ScriptValue v;
    ScriptValue_SetReal(&v, static_cast<double>(static_cast<int8_t>(b)));
    return v;
}

// One argument: a kind byte, then what the kind reads.
ScriptValue Argument(Reader& in, Results& results, int depth)
{
    ScriptValue v;
    ScriptValue_SetUndefined(&v);
    const uint8_t kind = in.Byte();
    switch (kind % 14)
    {
    case 0: ScriptValue_SetReal(&v, kReals[in.Byte() % std::size(kReals)]); break;
    case 1:
    case 2: ScriptValue_SetReal(&v, static_cast<double>(static_cast<int8_t>(in.Byte()))); break;
    case 3: ScriptValue_SetReal(&v, in.Raw<double>()); break;
    case 4: ScriptValue_SetInt32(&v, in.Raw<int32_t>()); break;
    case 5: ScriptValue_SetInt64(&v, in.Raw<int64_t>()); break;
    case 6: ScriptValue_SetBool(&v, (in.Byte() & 1) != 0); break;
    case 7:
    {
        const std::string& text = kTexts[in.Byte() % std::size(kTexts)];
        ScriptValue_MakeStringLen(&v, text.data(), text.size());
        break;
    }
    case 8:
    {
        // A text of the input's bytes, its folder separators made plain. Its length byte is read
        // before what is left is measured: the order in which a call's arguments are worked out
        // is not fixed, and the byte read after the measure made the text one byte too long.
        const size_t wanted = in.Byte() % (MAX_TEXT + 1);
        const size_t length = std::min<size_t>(wanted, in.size - std::min(in.at, in.size));
        std::string text(reinterpret_cast<const char*>(in.data + in.at), length);
        in.at += length;
        for (char& c : text)
            if (c == '/' || c == '\\') c = '_';
        ScriptValue_MakeStringLen(&v, text.data(), text.size());
        break;
    }
    case 9: break; // undefined
    case 10:
    {
        // An array of up to 5 values (a nested one only one level down), now and then a
        // second row.
        const uint8_t shape = in.Byte();
        const int32_t count = shape % 6;
        ScriptValue_SetUndefined(&v);
        v.arr = ValueArray_Create(&v);
        v.kind = static_cast<uint32_t>(ValueKind::Array);
        for (int32_t i = 0; i < count; ++i)
        {
            ScriptValue element = depth < 1 ? Argument(in, results, depth + 1) : RealOf(in.Byte());
            if ((shape & 0x80) && i == count - 1)
                ValueArray_SetRowElement(&v, &element, 1, 0);
            else
                ValueArray_SetElement(&v, &element, i);
            ScriptValue_Release(&element);
        }
        // The value is handed back as a copy: the array belongs to no value until one writes to it.
        v.arr->owner = nullptr;
        break;
    }
    case 11:
    case 12:
    {
        // An earlier result of this input.
        const uint8_t pick = in.Byte();
        if (!results.values.empty()) ScriptValue::CopyConstruct(&v, &results.values[pick % results.values.size()]);
        break;
    }
    default: ScriptValue_SetKind(&v, ValueKind::Null); break;
    }
    return v;
}

// ---- The program -----------------------------------------------------------------------------

// The program's own event run again by a call (event_perform, instance_create of the object)
// does nothing: run again, the program would make that call again, without end.
bool s_running = false;

void RunProgram(CInstance* self, CInstance* other)
{
    if (s_running) return;
    s_running = true;
    Reader in{s_program.data, s_program.size};
    Results results;
    for (int call = 0; call < MAX_CALLS && !in.Done() && !s_rows.empty(); ++call)
    {
        const uint16_t pick = in.Raw<uint16_t>();
        const int32_t row = s_rows[pick % s_rows.size()];
        const int argc = in.Byte() % (MAX_ARGUMENTS + 1);
        ScriptValue args[MAX_ARGUMENTS];
        ScriptValue* pointers[MAX_ARGUMENTS];
        for (int i = 0; i < argc; ++i)
        {
            args[i] = Argument(in, results, 0);
            pointers[i] = &args[i];
        }
        ScriptValue result;
        ScriptValue_SetUndefined(&result);
        VM_CallBuiltin(self, other, &result, argc, row, pointers);
        RuntimeErrorPending = false;
        ErrorAborting = false;
        results.Keep(result);
        ScriptValue_Release(&result);
        for (int i = 0; i < argc; ++i)
            ScriptValue_Release(&args[i]);
    }
    results.ReleaseAll();
    s_running = false;
}

void Nothing(CInstance*, CInstance*) {}

// The program, and the code of the script, the timeline's moment and the other object's step.
const CompiledCodeEntry s_table[] = {
    {"fz_program", RunProgram, nullptr}, {"fz_nothing", Nothing, nullptr}, {nullptr, nullptr, nullptr}};

void Fill(CompiledCodeDescriptor* d)
{
    d->functions = s_table;
    d->functionCount = 2;
}

// A 32 x 16 page of opaque white pixels in the raw form: "RAW ", the width, the height and a
// zero word, then the pixels.
std::vector<uint8_t> WhitePage()
{
    std::vector<uint8_t> block(16 + 4 * 32 * 16, 0xFF);
    const uint32_t words[4] = {0x20574152u, 32, 16, 0};
    std::memcpy(block.data(), words, sizeof words);
    return block;
}

// ---- The runner ------------------------------------------------------------------------------

struct SilentConsole : tagIConsole
{
    bool Output(const char*) override { return true; }
    void Printf(const char*, ...) override {}
};

void Quiet(const char*, size_t) {}
void NoExit(int) {}
int NoBox(const char*) { return 0; }
int NoDialog(ErrorFormRecord*) { return -1; } // as without a display
// The asynchronous dialogs are answered Cancel at once, as they are without a display (without
// the lines on the standard error stream).
bool Cancel(const DialogShown&, DialogReply* reply)
{
    reply->ok = false;
    return true;
}
// The clock moves on a millisecond at each reading and the timer's sleep returns at once: a wait
// the game asks for (a frame's pacing, a slow game speed) passes without the time going by, and
// an input runs the same each time.
std::atomic<int64_t> s_clock{0};
int64_t StepClock() { return s_clock.fetch_add(1000) + 1000; }
void NoSleep(int64_t) {}

gfx::GfxDevice* NullDevice() { return gfx::CreateNullDevice(gfx::NullDeviceOptions{}); }

std::string s_folder, s_game, s_gameFile;

// The target's folder (removed at exit), the game written into it, and the runner's outputs
// and dialogs silenced.
void StartOnce()
{
    std::string folder = "/tmp/fuzz_builtins_all_XXXXXX";
    if (!mkdtemp(folder.data())) std::abort();
    s_folder = folder;
    std::atexit(
        []
        {
            std::error_code ignored;
            std::filesystem::remove_all(s_folder, ignored);
        });
    const std::string game = folder + "/game";
    if (mkdir(game.c_str(), 0700) != 0) std::abort();
    s_game = game;
    setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
    setenv("TMPDIR", folder.c_str(), 1);
    setenv("HOME", folder.c_str(), 1);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);

    // One resource of each common kind, so that calls naming index 0 (or 1) find something:
    // a sprite of two frames, a background, a path, a timeline, a script, a sound without
    // audio, and two objects, the first with the program as its Create event, placed once in
    // the one room beside two of the second.
    GameDataDescription d;
    d.general.projectName = "fuzzall";
    d.general.width = 64;
    d.general.height = 64;
    d.general.roomOrder = {0};
    d.codes = {GDCode{"fz_program", {}, 0, 0}, GDCode{"fz_nothing", {}, 0, 0}};
    d.textures = {GDTexture{0, 0, WhitePage()}};
    d.pageEntries = {GDPageEntry{0, 0, 16, 8, 0, 0, 16, 8, 16, 8, 0}, GDPageEntry{16, 0, 16, 8, 0, 0, 16, 8, 16, 8, 0},
                     GDPageEntry{0, 8, 32, 8, 0, 0, 32, 8, 32, 8, 0}};
    GDSprite sprite;
    sprite.name = "spr_fuzz";
    sprite.width = 16;
    sprite.height = 8;
    sprite.bboxRight = 15;
    sprite.bboxBottom = 7;
    sprite.frames = {0, 1};
    d.sprites = {sprite};
    GDBackground background;
    background.name = "bg_fuzz";
    background.pageEntry = 2;
    d.backgrounds = {background};
    GDPath path;
    path.name = "pth_fuzz";
    path.points = {GDPathPoint{0, 0, 100}, GDPathPoint{32, 8, 50}, GDPathPoint{8, 40, 100}};
    d.paths = {path};
    GDTimeline timeline;
    timeline.name = "tl_fuzz";
    timeline.moments = {GDMoment{2, {1}}};
    d.timelines = {timeline};
    d.scripts = {GDScript{true, "scr_fuzz", 1}};
    GDSound sound;
    sound.name = "snd_fuzz";
    sound.audioIndex = -1;
    d.sounds = {sound};
    GDObject object;
    object.name = "obj_fuzz";
    object.sprite = 0;
    object.events = {GDEvent{0, 0, {0}}};
    GDObject other;
    other.name = "obj_other";
    other.sprite = 0;
    other.events = {GDEvent{3, 0, {1}}};
    d.objects = {object, other};
    GDRoom room;
    room.name = "rm_fuzz";
    room.width = room.height = 64;
    room.speed = 60;
    room.recordFormat = 0;
    auto place = [](int32_t object, int32_t id, int32_t x, int32_t y)
    {
        GDRoomInstance placed;
        placed.object = object;
        placed.id = id;
        placed.x = x;
        placed.y = y;
        return placed;
    };
    room.instances = {place(1, 100001, 8, 8), place(0, 100002, 16, 16), place(1, 100003, 20, 12)};
    d.rooms = {room};
    s_gameFile = game + "/data.win";
    std::string error;
    if (!GameData_WriteFile(d, s_gameFile, &error)) std::abort();

    MemoryManager::Init();
    Console_SetStdoutWriter(Quiet);
    static SilentConsole silent;
    DebugConsole = &silent;
    OS_SetExitHook(NoExit);
    ShowMessageBox_SetHook(NoBox);
    ErrorDialog_SetHook(NoDialog);
    InputQuery_SetAnswerer(Cancel);
    ErrorCaptureFlag = true;
    ErrorDialogEnabled = false;
    GR_Display_SetDeviceFactory(NullDevice, false);
    CompiledCode_SetFiller(Fill);
    Timing_SetClock(StepClock, 1000000);
    Timing_SetSleeper(NoSleep);
}

// The rows the runner registered, less those of kLeftOut.
void ChooseRows()
{
    std::unordered_set<std::string> leftOut(std::begin(kLeftOut), std::end(kLeftOut));
    s_rows.clear();
    for (int32_t i = 0; i < BuiltinFunctionCount; ++i)
        if (!leftOut.count(BuiltinFunctions[i].name)) s_rows.push_back(i);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool first = true;
    if (first) StartOnce();
    if (size > 4096) return 0;
    s_program = Program{data, size};

    // The turn runs in the game's folder, so that a name no mapping takes stays in the target's
    // folder; the fuzzer's own relative paths hold again once it is over.
    const std::filesystem::path caller = std::filesystem::current_path();
    if (chdir(s_game.c_str()) != 0) std::abort();
    Runner.exitCode = 0;
    Runner.commandLine = "pondrel -game \"" + s_gameFile + "\" -noaudio";
    Runner.commandLineCopy = Runner.commandLine;
    if (!Runner_BeginTurn(first)) std::abort();
    first = false;
    if (Runner_SetupLoad())
    {
        ChooseRows();
        Runner_SetupStart();
        // The frame does not wait for its time: the inputs follow one another at once.
        TimingWaitEnabled = false;
        if (Runner.runningFlag) Runner_Frame();
    }
    Runner_EndTurn();
    s_program = Program{};
    RuntimeErrorPending = false;
    ErrorAborting = false;
    Error_Reset();
    if (chdir(caller.c_str()) != 0) std::abort();
    return 0;
}
