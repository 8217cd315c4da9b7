// GameHarness: one game run in this process through the runner's own start-up, frame by frame.
#include "tests/support/GameHarness.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <ostream>
#include <sstream>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "Files/Code/Code_Code.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Load.h"
#include "Files/Code/Code_Main.h"
#include "Files/Function/Function_Game.h"
#include "Files/Graphics/Graphics_Window.h"
#include "Files/Graphics_API/DeviceTextureM.h"
#include "Files/Graphics_API/Graphics_DisplayM.h"
#include "Files/Graphics_API/PNG_Main.h"
#include "Files/Graphics/Graphics_Texture.h"
#include "Files/IO/Gamepad_Class.h"
#include "Files/IO/Gamepad_Mapping.h"
#include "Files/IO/IO_Main.h"
#include "Files/IO/Win32/LoadSave.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Main.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_Main.h"
#include "Files/Runner/Runner_CommandLine.h"
#include "Files/Runner/Runner_Reader.h"
#include "Files/Steam/Steam_Main.h"
#include "Files/Support/Support_Console.h"
#include "Platform/MemoryManager.h"
#include "Pondrel.h"
#include "PondrelM.h"
#include "host/gfx/gfx_device.h"
#include "host/gfx/gfx_null.h"
#include "host/input/input_fake.h"
#include "host/steam/steam_fake.h"
#include "tests/support/TestClock.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestDisplay.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestImages.h"
#include "tests/support/TestRunner.h"

namespace
{
// The instance id that names no instance.
constexpr int32_t HARNESS_NOONE = -4;
// How many built-ins one harness can record at once.
constexpr int32_t HARNESS_RECORD_SLOTS = 32;
// The config.ini the game finds in its save area: the sound, window and language settings of
// a first start in English, written as the game writes it (CR LF, quoted values).
constexpr const char* HARNESS_CONFIG =
    "[sound]\r\nmaster_gain=\"50.000000\"\r\nvsync=\"0.000000\"\r\nwindoww=\"0.000000\"\r\n"
    "language=\"2.000000\"\r\n[gamepad]\r\nvibrate=\"1.000000\"\r\n";

// Device factory for a boot without the picture option. Boot passes the function itself, and the
// display makes the device from it.
gfx::GfxDevice* HarnessNullDevice()
{
    return gfx::CreateNullDevice(gfx::NullDeviceOptions{});
}
// Device factory for a boot with the picture option, which tests that compare frames need.
gfx::GfxDevice* HarnessGLDevice()
{
    return gfx::CreateGLDevice();
}
// Takes the place of the real message box and answers at once, so an unattended run cannot stall
// on a dialog.
int HarnessNoBox(const char*)
{
    return 0;
}

// The texture pages of a game are decoded each time a booted game first draws from them: the
// same few large images in test after test. The harness keeps each large page it decoded
// (keyed by its PNG bytes and the settings a decode reads) and hands out the kept pixels; the
// first decode of a page, every small image and every failure go through the engine's decoder.
struct HarnessDecodedPng
{
    std::string png; // the image's own bytes, compared in full on every hit
    int32_t width = 0, height = 0;
    // Callers are handed a pointer into this buffer, so it must not be resized while its entry
    // lives.
    std::vector<uint8_t> pixels;
};
// 1 MiB of four-byte pixels, which is a 512 by 512 image.
constexpr size_t HARNESS_PNG_KEPT_FROM = 1 << 20;   // decoded bytes below this go through
// 256 MiB, enough for sixteen pages of 2048 by 2048 at 16 MiB each.
constexpr size_t HARNESS_PNG_KEPT_LIMIT = 256 << 20; // at most this much is kept in all

// Stands in for the engine's decoder with the same signature. A hit leaves the reuse block
// untouched and returns the kept pixels, which all later hits share: a caller that wrote to them
// would change the page for the tests after it.
uint8_t* HarnessCachedPng(const void* block, int32_t size, bool fullSize, int32_t* width, int32_t* height,
                          PNG_Block* reuse)
{
    // Static, so the pages outlive each harness and serve the whole process. Entries are never
    // removed, and a multimap does not move its elements when it grows, so pointers handed out
    // earlier stay good.
    static std::unordered_multimap<size_t, HarnessDecodedPng> kept;
    static size_t keptBytes = 0;
    // No bytes to hash or compare: the decoder gives its own answer to such input.
    if (block == nullptr || size <= 0) return GR_Texture_DecodePng(block, size, fullSize, width, height, reuse);
    const std::string_view bytes(static_cast<const char*>(block), static_cast<size_t>(size));
    // Equal bytes hash equally, so it is the mixed-in settings that give one image separate
    // entries per setting. With fullSize set, a scale of 1 and a largest size of 8192 the mix is 1
    // | 2 | 0x200000 = 0x200003.
    const size_t key = std::hash<std::string_view>{}(bytes) ^
                       (static_cast<size_t>(fullSize) | static_cast<size_t>(g_TextureGlobalScale) << 1 |
                        static_cast<size_t>(GR_D3D_GetMaxTextureSize()) << 8);
    // Different images may share a key, so all entries under it are tried.
    auto [first, last] = kept.equal_range(key);
    for (auto it = first; it != last; ++it)
        if (it->second.png == bytes)
        {
            *width = it->second.width;
            *height = it->second.height;
            return it->second.pixels.data();
        }
    uint8_t* pixels = GR_Texture_DecodePng(block, size, fullSize, width, height, reuse);
    // Four bytes a pixel. The factors are widened before they are multiplied, so large dimensions
    // do not overflow 32 bits. A failed decode counts as 0 and its width and height are not read.
    const size_t decoded = pixels ? static_cast<size_t>(*width) * static_cast<size_t>(*height) * 4 : 0;
    // Once the limit would be passed, a page is passed through and nothing is evicted for it,
    // because earlier pointers may still be in use.
    if (pixels && decoded >= HARNESS_PNG_KEPT_FROM && keptBytes + decoded <= HARNESS_PNG_KEPT_LIMIT)
    {
        HarnessDecodedPng entry{std::string(bytes), *width, *height, std::vector<uint8_t>(pixels, pixels + decoded)};
        keptBytes += decoded;
        // Returns the kept copy, not the decoder's buffer, so the first use and later ones see the
        // same pixels. Moving the entry into the map moves its vector without copying the pixels.
        return kept.emplace(key, std::move(entry))->second.pixels.data();
    }
    return pixels;
}

// The row of the built-in table with exactly that name (-1 none).
int32_t HarnessBuiltinRow(const char* name)
{
    // Compares whole names with their case. If two rows had the same name, the first would be the
    // one found.
    for (int32_t i = 0; i < BuiltinFunctionCount; ++i)
        if (std::strcmp(BuiltinFunctions[i].name, name) == 0) return i;
    return -1;
}

// The project name of a game-data file from its general information ("" when it has none or
// the file cannot be read): the container's chunks are walked to "GEN8", whose word at 40 is
// the offset of the name's text in the file.
std::string HarnessProjectName(const std::string& path)
{
    const std::vector<uint8_t> bytes = TempFolder::ReadBytes(path);
    GameDataReader r(bytes.data(), bytes.size());
    uint32_t formSize = 0;
    // The length check comes first, because the tag is compared straight in the byte buffer. An
    // empty file stops there.
    if (!r.Has(0, 8) || std::memcmp(bytes.data(), "FORM", 4) != 0 || !r.U32(4, &formSize)) return "";
    // The smaller of the declared and the real size, so a cut-off file is walked only as far as it
    // goes. The sum is 64-bit, since 8 plus a size near 4 GiB would wrap in 32 bits.
    uint64_t end = std::min<uint64_t>(8ull + formSize, bytes.size());
    // A chunk starts with a four-byte tag and a four-byte size. The condition makes sure that both
    // lie inside the file before they are read.
    for (uint64_t at = 8; at + 8 <= end;)
    {
        uint32_t size = 0;
        r.U32(at + 4, &size);
        if (std::memcmp(bytes.data() + at, "GEN8", 4) == 0)
        {
            // Bounded by the chunk as well as the file, so a short chunk fails the reads below and
            // does not pick up bytes of the next one.
            GameDataReader chunk(bytes.data() + at + 8, std::min<uint64_t>(size, end - at - 8));
            uint8_t version = 0;
            uint32_t oldOrder = 0, nameAt = 0;
            const char* name = nullptr;
            if (!chunk.U8(1, &version) || !chunk.U32(40, &nameAt)) return "";
            // Before version 8 a room order may stand where the name is.
            if (version < 8 && chunk.U32(36, &oldOrder) && oldOrder > 0) return "";
            // Read through the reader of the whole file, because the offset counts from the start
            // of the file and not of the chunk.
            if (!r.String(nameAt, &name) || !name) return "";
            return name;
        }
        // The size leaves out the eight bytes of tag and size: a chunk at 8 with size 100 is
        // followed by one at 116. Even a size of 0 moves on by 8, so the walk ends.
        at += 8ull + size;
    }
    return "";
}

// The game file's bytes with the store application id written into its general information
// (whose versions from 13 on hold it at 120); empty when the file cannot be read or has no
// such field.
std::vector<uint8_t> HarnessWithStoreId(const std::string& path, uint32_t appId)
{
    // Only this copy in memory is changed; StartStore writes it to a new file.
    std::vector<uint8_t> bytes = TempFolder::ReadBytes(path);
    GameDataReader r(bytes.data(), bytes.size());
    uint32_t formSize = 0;
    if (!r.Has(0, 8) || std::memcmp(bytes.data(), "FORM", 4) != 0 || !r.U32(4, &formSize)) return {};
    uint64_t end = std::min<uint64_t>(8ull + formSize, bytes.size());
    for (uint64_t at = 8; at + 8 <= end;)
    {
        uint32_t size = 0;
        r.U32(at + 4, &size);
        if (std::memcmp(bytes.data() + at, "GEN8", 4) == 0)
        {
            uint8_t version = 0;
            // The id takes bytes 120 to 123 of the chunk's content, hence the 124. The version
            // byte at offset 1 lies at at + 9 behind the chunk's eight-byte header.
            if (size < 124 || at + 8 + 124 > end || !r.U8(at + 9, &version) || version < 13) return {};
            for (int i = 0; i < 4; ++i)
                bytes[at + 8 + 120 + i] = static_cast<uint8_t>(appId >> (8 * i));
            return bytes;
        }
        at += 8ull + size;
    }
    return {};
}

} // namespace

// ---- Values --------------------------------------------------------------------------------

GameHarnessValue GameHarnessValue::From(const ScriptValue* value)
{
    GameHarnessValue v;
    // Kept for all values, also those with a kind of their own below, so that values of kind Other
    // can still be told apart and printed.
    v.valueKind = static_cast<uint32_t>(value->Kind());
    switch (value->Kind())
    {
    // The number kinds fold into one, so a test can compare with a plain number without knowing
    // how the game stored it. An Int64 past 2^53 may lose its lowest digits on the way.
    case ValueKind::Real:
    case ValueKind::Int32:
    case ValueKind::Int64:
    case ValueKind::Bool:
        v.kind = Kind::Real;
        v.real = ScriptValue::ToReal(value);
        break;
    case ValueKind::String:
    {
        // The text is copied into the harness's value, which therefore stays usable after the
        // script value is released.
        const char* text = ScriptValue_GetStringText(value);
        v.kind = Kind::String;
        v.text = text ? text : "";
        break;
    }
    case ValueKind::Undefined:
    case ValueKind::Unset:
        v.kind = Kind::Undefined;
        break;
    case ValueKind::Object:
        // With the object model, instance built-ins answer an instance reference: its id.
        if (value->obj && value->obj->objectKind == OBJECT_KIND_INSTANCE)
        {
            v.kind = Kind::Real;
            v.real = static_cast<double>(static_cast<const CInstance*>(value->obj)->id);
            break;
        }
        v.kind = Kind::Other;
        break;
    default:
        v.kind = Kind::Other;
        break;
    }
    return v;
}

// Writes the value into a script value that the caller has to release, as Call does. Undefined and
// Other both become undefined, so an array or struct read from the game cannot be passed back in
// this way.
void GameHarnessValue::MakeInto(ScriptValue* value) const
{
    switch (kind)
    {
    case Kind::Real:
        ScriptValue_SetReal(value, real);
        break;
    case Kind::String:
        ScriptValue_MakeString(value, text.c_str());
        break;
    default:
        ScriptValue_SetUndefined(value);
        break;
    }
}

// Numbers must match exactly, with no tolerance. Two values of kind Other are equal when their
// script kinds are, whatever they contain, and two undefined ones are equal even if one of them
// was unset.
bool operator==(const GameHarnessValue& a, const GameHarnessValue& b)
{
    if (a.kind != b.kind) return false;
    if (a.kind == GameHarnessValue::Kind::Real) return a.real == b.real;
    if (a.kind == GameHarnessValue::Kind::String) return a.text == b.text;
    if (a.kind == GameHarnessValue::Kind::Other) return a.valueKind == b.valueKind;
    return true;
}

// GoogleTest finds this by name and uses it in failure messages. The quotes set the string "5"
// apart from the number 5.
void PrintTo(const GameHarnessValue& value, std::ostream* out)
{
    switch (value.kind)
    {
    case GameHarnessValue::Kind::Real:
        *out << value.real;
        break;
    case GameHarnessValue::Kind::String:
        *out << '"' << value.text << '"';
        break;
    case GameHarnessValue::Kind::Undefined:
        *out << "undefined";
        break;
    default:
        *out << "<value of kind " << value.valueKind << ">";
        break;
    }
}

// ---- The harness's state -------------------------------------------------------------------

struct GameHarness::State
{
    // The first member, so it is made before the others and destroyed after them.
    TempFolder folder;   // working folder and XDG_DATA_HOME
    TestClock clock;     // frames never wait
    CapturedConsole console;
    ExitRecorder exits;  // a refused load or a fatal error returns here
    DialogAnswer dialog{0}; // runtime errors are answered "ignore" and reported by the harness

    GameHarnessOptions options;
    // Set as soon as a boot begins, even if that boot then fails. Together with ended it gives
    // three states: not booted, live, and over.
    bool booted = false;
    bool ended = false;
    int exitCode = 0;
    // Stays empty until a boot finds a project name in the game file.
    std::string saveArea;
    // How many of the dialog's texts have been dealt with. The list only has to be looked at from
    // here on, so each error is reported once.
    size_t errorsSeen = 0;

    // Lower than the -1 that stands for no room, so the first room counts as a change.
    int32_t lastRoomIndex = -2;
    // Compared along with the index: a different room object under the same index is a new start
    // of that room.
    const void* lastRoom = nullptr;
    std::function<void(int32_t)> roomHook;

    // One press is stored as two of these. A key pressed at frame 10 for 3 frames goes down before
    // frame 10 and up before frame 13, so the game sees it held in 10, 11 and 12.
    struct KeyEvent
    {
        int64_t frame;
        int32_t key;
        bool down;
    };
    std::vector<KeyEvent> keys;
    // Characters typed, given to the window's text intake in their frame after the keys.
    struct TypedCharacter
    {
        int64_t frame;
        uint32_t character;
    };
    std::vector<TypedCharacter> typed;

    hostinput::FakeBackend pads; // the only input devices the game sees
    struct PadEvent
    {
        int64_t frame;
        int32_t pad;
        uint16_t buttons;
        bool down;
    };
    std::vector<PadEvent> padEvents;
    // The buttons down on each pad. The backend takes a pad's whole state at once, so presses that
    // overlap have to be combined here.
    std::map<int32_t, uint16_t> padsHeld;

    // A mouse event in window client pixels: a move alone (button 0), or a button going down
    // or up with the pointer there.
    struct MouseEvent
    {
        int64_t frame;
        int32_t button;
        int32_t x, y;
        bool down;
    };
    std::vector<MouseEvent> mouseEvents;

    std::vector<std::string> recordNames; // asked for before the table exists
    steam::FakeClient* store = nullptr;   // the store option's client
    // In the order in which the calls began. They stay over a Restart until ClearCalls empties
    // them.
    std::vector<GameHarnessCall> calls;
};

namespace
{
// Null between harnesses. The recording functions sit in the built-in table as plain function
// pointers, which carry no object, so what they need is reached through globals like this one.
GameHarness* s_current = nullptr;

// One wrapped row: the trampoline of slot N finds its row's own function here.
struct HarnessRecordSlot
{
    // -1 marks a free slot.
    int32_t row = -1;
    BuiltinFunction original = nullptr;
    std::string name;
};
HarnessRecordSlot s_slots[HARNESS_RECORD_SLOTS];
std::vector<GameHarnessCall>* s_calls = nullptr;
std::mutex s_callsLock; // a built-in may be called on another thread than the game's
// Points at the live harness's frame counter, so a recorded call gets the frame it happened in.
const int64_t* s_frame = nullptr;

// Notes the arguments, calls the real built-in and then fills in the result. Between the two steps
// the record is already in the list, with its default result.
void HarnessRecordCall(int32_t slot, ScriptValue* result, CInstance* self, CInstance* other, int argc,
                       ScriptValue* args)
{
    const HarnessRecordSlot& s = s_slots[slot];
    GameHarnessCall call;
    call.name = s.name;
    call.frame = *s_frame;
    // Converted before the call, since the built-in gets the same array and could change it.
    for (int i = 0; i < argc; ++i)
        call.args.push_back(GameHarnessValue::From(&args[i]));
    size_t at = 0;
    {
        // Pushed before the call, so that calls the built-in makes come after it; the lock is
        // not held during the call, which may record again.
        std::lock_guard<std::mutex> lock(s_callsLock);
        // The position is remembered, not a reference: a nested recorded call can make the vector
        // grow and move its elements.
        at = s_calls->size();
        s_calls->push_back(std::move(call));
    }
    s.original(result, self, other, argc, args);
    // A caller that wants no result leaves the record with its default one.
    if (!result) return;
    GameHarnessValue value = GameHarnessValue::From(result);
    std::lock_guard<std::mutex> lock(s_callsLock);
    (*s_calls)[at].result = std::move(value);
}

// The table's function type has no room for a slot number, so each slot gets a function of its own
// with the number compiled in.
template <int32_t N>
void HarnessTrampoline(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args)
{
    HarnessRecordCall(N, result, self, other, argc, args);
}

// Expands the sequence 0, 1, 2 and so on into an array of trampolines in the same order.
template <int32_t... N> constexpr auto HarnessTrampolines(std::integer_sequence<int32_t, N...>)
{
    return std::array<BuiltinFunction, sizeof...(N)>{&HarnessTrampoline<N>...};
}
// Element i serves slot i. HarnessWrap depends on this match when it puts an element into the
// table.
constexpr auto s_trampolines = HarnessTrampolines(std::make_integer_sequence<int32_t, HARNESS_RECORD_SLOTS>());

// Wraps the named row; false when the table has no such row or every slot is taken.
bool HarnessWrap(const std::string& name, std::string* why)
{
    int32_t row = HarnessBuiltinRow(name.c_str());
    if (row < 0)
    {
        *why = "no built-in is named \"" + name + "\"";
        return false;
    }
    // A row whose table entry is already a trampoline needs no second slot; wrapping it again
    // would record each call twice. So asking for the same name twice is harmless.
    for (const HarnessRecordSlot& s : s_slots)
        if (s.row == row && BuiltinFunctions[row].function != s.original) return true;
    for (int32_t i = 0; i < HARNESS_RECORD_SLOTS; ++i)
    {
        if (s_slots[i].row >= 0) continue;
        s_slots[i].row = row;
        // The real function is saved before the table entry is replaced, because afterwards only
        // the slot still knows it.
        s_slots[i].original = BuiltinFunctions[row].function;
        s_slots[i].name = name;
        BuiltinFunctions[row].function = s_trampolines[i];
        return true;
    }
    *why = "more than " + std::to_string(HARNESS_RECORD_SLOTS) + " built-ins are recorded";
    return false;
}

// The table is freed at shutdown: the slots are forgotten with it.
void HarnessForgetSlots()
{
    // Clears the slots but does not put the functions back into the table, so it belongs after the
    // run has ended: a trampoline called later would find no original to go on to.
    for (HarnessRecordSlot& s : s_slots)
        s = HarnessRecordSlot{};
}
} // namespace

// ---- Life ------------------------------------------------------------------------------------

GameHarness::GameHarness() : m_state(new State())
{
    // The recorder, the hooks and the runner's state belong to the process, and a second harness
    // would take them from the first. Stopping the process is clearer than two games mixing.
    if (s_current)
    {
        std::fprintf(stderr, "GameHarness: only one harness may exist at a time\n");
        std::abort();
    }
    s_current = this;
    s_calls = &m_state->calls;
    s_frame = &m_frame;
    HarnessForgetSlots();
    // SDL reads these when its subsystems start, so they are set before any boot. The 1 replaces
    // values from the environment, and tests open neither a real window nor a sound device.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    TestDisplay_Reset();
    ShowMessageBox_SetHook(HarnessNoBox);
    // An error an earlier game of this process reported is forgotten (its aborting state would
    // silence this game's reports).
    TestErrors_Forget();
    // Slots and mappings an earlier game of this process left go, so that the pads are these.
    Gamepad_ResetState();
    GamepadDB_Clear();
    hostinput::Install(&m_state->pads);
    Runner = RunnerGlobals{};
    CommandLine_Reset();
    SaveArea_Reset();
}

// Ends a game that still runs, then undoes what the constructor and Boot installed in the process.
GameHarness::~GameHarness()
{
    // Comes first, because the shutdown of the game may still use the store, the pads and the
    // hooks that are taken away below.
    if (m_state->booted && !m_state->ended) End();
    if (m_state->store)
    {
        // The engine lets go of its store before the client behind it is removed.
        Steam_Reset();
        steam::FakeClient::Uninstall();
    }
    HarnessForgetSlots();
    Gamepad_ResetState();
    GamepadDB_Clear();
    TestErrors_Forget();
    // The installed backend is a member of this harness's state and must not stay registered once
    // that state is gone.
    hostinput::Install(nullptr);
    ShowMessageBox_SetHook(nullptr);
    TestDisplay_Reset();
    CommandLine_Reset();
    SaveArea_Reset();
    Runner = RunnerGlobals{};
    // Without an install function the harness put no compiled code in place, and what is there is
    // left alone.
    if (m_state->options.install)
    {
        CompiledCode_SetFiller(nullptr);
        CompiledCode_SetBinder(nullptr);
        // The game's compiled table came with the run (a fresh process has none): data a
        // later test describes must not name this game's code.
        CompiledCode_SetTable(nullptr, 0);
    }
    TestRunner_ResetAfterRun();
    s_calls = nullptr;
    s_frame = nullptr;
    s_current = nullptr;
}

GameHarness* GameHarness::Current()
{
    return s_current;
}

bool GameHarness::Boot(const std::string& gameFile)
{
    GameHarnessOptions options;
    options.gameFile = gameFile;
    return Boot(options);
}

// Brings a game up to its first room in the runner's own steps, with the harness's checks and
// wrapping between load and start. A boot that fails still uses up the harness; only Restart opens
// it again.
bool GameHarness::Boot(const GameHarnessOptions& options)
{
    State& s = *m_state;
    if (s.booted)
    {
        ADD_FAILURE() << "GameHarness: one game per harness; " << options.gameFile << " was not booted";
        return false;
    }
    s.options = options;
    s.booted = true;
    m_frame = 0;
    m_bootFrame = 0;
    if (options.install) options.install();
    if (options.storeAppId != 0)
    {
        // From here on the stored options name the copy in the harness's folder. The project name
        // is still read from the original, which differs from the copy in the store id.
        s.options.gameFile = StartStore(options);
        if (s.options.gameFile.empty())
        {
            s.ended = true;
            return false;
        }
    }
    GR_Display_SetDeviceFactory(options.picture ? HarnessGLDevice : HarnessNullDevice, options.picture);

    // The save area of the game's project, seeded before anything of the game runs.
    std::string project = HarnessProjectName(options.gameFile);
    if (!project.empty())
    {
        SaveArea_SetProjectName(project.c_str());
        // The project name is set only to learn the folder and is reset right after, so the runner
        // begins its start-up without one.
        s.saveArea = GetSavePrePend();
        SaveArea_Reset();
        if (options.seedConfig && !s.saveArea.empty()) TempFolder::Write(s.saveArea + "config.ini", HARNESS_CONFIG);
    }

    // The start-up of the runner's entry, in its parts.
    MemoryManager::Init();
    // Must stay unchanged while argv is in use, since argv points into these strings.
    std::vector<std::string> args = {"pondrel", "-game", s.options.gameFile};
    args.insert(args.end(), options.arguments.begin(), options.arguments.end());
    std::vector<const char*> argv;
    for (const std::string& a : args)
        argv.push_back(a.c_str());
    Runner.exitCode = 0;
    Runner.commandLine = Runner_BuildCommandLine(static_cast<int>(argv.size()), argv.data());
    Runner.commandLineCopy = Runner.commandLine;
    if (!Runner_BeginTurn(true))
    {
        s.ended = true;
        ADD_FAILURE() << "GameHarness: the runner's subsystems did not start for " << options.gameFile << Tail();
        return false;
    }
    // Set once the subsystems are up and before the data is loaded, so it is in place by the time
    // the first page is decoded.
    GR_D3D_SetPngDecoder(HarnessCachedPng);

    // The game data is read (the built-ins are registered then); nothing of the game has run.
    bool loaded = Runner_SetupLoad();
    if (loaded)
    {
        // A game whose compiled code calls built-ins that nothing registers is refused.
        std::vector<std::string> unbound = UnboundSlots();
        // Possible only after the load, which fills the built-in table. Refusing here names all
        // missing built-ins together, before any game code calls one.
        if (!unbound.empty())
        {
            std::string list;
            for (const std::string& name : unbound)
                list += (list.empty() ? "" : ", ") + name;
            ADD_FAILURE() << "GameHarness: " << options.gameFile << " is not booted: its compiled code calls "
                          << unbound.size() << " built-in(s) that no registration provides: " << list;
            End();
            return false;
        }
        // Joins the names from the options with those given to Record before the boot. They are
        // wrapped ahead of Runner_SetupStart so that calls made during the game's start are
        // recorded too.
        std::vector<std::string> names = options.record;
        names.insert(names.end(), s.recordNames.begin(), s.recordNames.end());
        for (const std::string& name : names)
        {
            std::string why;
            // A name that cannot be wrapped fails the test, but the boot goes on.
            if (!HarnessWrap(name, &why)) ADD_FAILURE() << "GameHarness: cannot record " << name << ": " << why;
        }
        Runner_SetupStart();
    }
    // Catches a failed load as well as a game that ended during its own start. The message gathers
    // exit codes, game errors and output, as the state that explains the failure goes with End.
    if (!Runner.runningFlag)
    {
        std::string exits, errors;
        for (int code : s.exits.Codes())
            exits += " " + std::to_string(code);
        for (const std::string& text : s.dialog.Shown())
            errors += "\n" + text;
        // The errors are part of this message already and need no second report.
        s.errorsSeen = s.dialog.Shown().size();
        ADD_FAILURE() << "GameHarness: " << options.gameFile << " did not start"
                      << (exits.empty() ? "" : "; the process was ended with exit code" + exits)
                      << (errors.empty() ? "" : "\nthe game's errors:" + errors) << Tail();
        End();
        return false;
    }
    CheckGameErrors();
    // The hook hears of the first room here, before Boot returns, so it has to be set before the
    // boot.
    StartRoomIfChanged();
    return true;
}

bool GameHarness::Running() const
{
    return m_state->booted && !m_state->ended && Runner.runningFlag;
}

// Shuts the game down once; later calls only return the stored code. A game that ended by itself
// skips the first step and still gets the runner's shutdown.
int GameHarness::End()
{
    State& s = *m_state;
    if (!s.booted || s.ended) return s.exitCode;
    if (Runner.runningFlag)
    {
        Game_EndDirect(0, nullptr);
        Runner.runningFlag = false;
    }
    Runner_EndTurn();
    // After the runner's end, because shutdown code may still call recorded built-ins through
    // their slots.
    HarnessForgetSlots();
    s.ended = true;
    // An exit code caught by the recorder wins over the one the runner holds.
    s.exitCode = s.exits.Exited() ? s.exits.LastCode() : Runner.exitCode;
    return s.exitCode;
}

// Prepares a copy of the game that carries the store id and returns its path, or an empty string
// after reporting why it could not. The original folder is only read.
std::string GameHarness::StartStore(const GameHarnessOptions& options)
{
    State& s = *m_state;
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(Folder()) / "store";
    const fs::path source = fs::absolute(options.gameFile);
    const fs::path copy = folder / source.filename();
    if (!s.store)
    {
        Steam_Reset(); // a store an earlier game of this process started is gone
        s.store = &steam::FakeClient::Install();
    }
    // The runner writes the id file beside the program: here, not beside the test binary.
    Steam_SetProgramFolder(folder.c_str());
    // A restart passes the path of the copy, which already carries the id; copying the folder onto
    // itself is avoided.
    if (source == copy) return copy.string(); // booted from the copy before
    std::vector<uint8_t> bytes = HarnessWithStoreId(options.gameFile, options.storeAppId);
    if (bytes.empty())
    {
        ADD_FAILURE() << "GameHarness: " << options.gameFile
                      << " has no general information that holds a store id";
        return "";
    }
    // The file's data files come along, since the game finds them beside its file.
    std::error_code ec;
    std::string failed;
    fs::create_directories(folder, ec);
    for (const fs::directory_entry& entry : fs::directory_iterator(source.parent_path(), ec))
    {
        // The game file itself is left out here, since its changed version is written at the end.
        if (entry.path().filename() == source.filename()) continue;
        // Each entry has an error code of its own, so one failure does not stop the rest and the
        // message can list all of them.
        std::error_code copied;
        fs::copy(entry.path(), folder / entry.path().filename(), fs::copy_options::recursive, copied);
        if (copied) failed += " " + entry.path().string() + " (" + copied.message() + ")";
    }
    if (ec || !failed.empty())
    {
        ADD_FAILURE() << "GameHarness: the folder of " << options.gameFile << " was not copied:" << failed
                      << (ec ? " " + ec.message() : "");
        return "";
    }
    TempFolder::Write(copy.string(), std::string(bytes.begin(), bytes.end()));
    return copy.string();
}

// Null unless a boot asked for a store application id.
steam::FakeClient* GameHarness::Store() const
{
    return m_state->store;
}

// Ends the game and boots it again on the same folder, as when a player closes and reopens the
// program. Saved files and queued input carry over.
bool GameHarness::Restart()
{
    State& s = *m_state;
    if (!s.booted)
    {
        ADD_FAILURE() << "GameHarness: no game was booted, so none restarts";
        return false;
    }
    // The rows recorded now are wrapped again in the new run's table.
    GameHarnessOptions options = s.options;
    // Read before End, which empties the slots. Names that Record added during the run are in them
    // but not in the options.
    for (const HarnessRecordSlot& slot : s_slots)
        if (slot.row >= 0 && std::find(options.record.begin(), options.record.end(), slot.name) == options.record.end())
            options.record.push_back(slot.name);
    // Seeding again would overwrite the config.ini that the first run may have changed.
    options.seedConfig = false;
    End();

    // What the ended program leaves in this process goes, as between two harnesses; the
    // folder, the save area's files, the clock and the catchers stay.
    HarnessForgetSlots();
    Gamepad_ResetState();
    GamepadDB_Clear();
    TestErrors_Forget();
    if (s.options.install)
    {
        CompiledCode_SetFiller(nullptr);
        CompiledCode_SetBinder(nullptr);
        CompiledCode_SetTable(nullptr, 0);
    }
    TestRunner_ResetAfterRun();
    ShowMessageBox_SetHook(HarnessNoBox);

    // Boot sets the counter to 0, so it is kept here and put back afterwards. Frame numbers then
    // go on over the restart, and input queued for later frames still comes due. While the boot
    // itself runs, recorded calls carry frame 0.
    const int64_t frame = m_frame;
    s.booted = false;
    s.ended = false;
    s.exitCode = 0;
    s.lastRoomIndex = -2;
    s.lastRoom = nullptr;
    // These names are already among the options by way of the slots.
    s.recordNames.clear();
    const bool booted = Boot(options);
    m_frame = frame;
    m_bootFrame = frame;
    return booted;
}

// ---- Frames ----------------------------------------------------------------------------------

int64_t GameHarness::Run(int64_t frames)
{
    int64_t ran = 0;
    while (ran < frames && Running())
    {
        // Counted up before the input is applied, so the first frame is 1 and input for frame n
        // arrives before the runner plays frame n.
        ++m_frame;
        ApplyInput();
        ApplyTyping();
        if (m_state->options.frameMicroseconds > 0) m_state->clock.Advance(m_state->options.frameMicroseconds);
        Runner_Frame();
        ++ran;
        CheckGameErrors();
        // The frame in which the game ended has been counted, but no room start is looked for
        // after it.
        if (!Runner.runningFlag) break;
        StartRoomIfChanged();
    }
    return ran;
}

void GameHarness::StartRoomIfChanged()
{
    State& s = *m_state;
    if (CurrentRoomIndex == s.lastRoomIndex && CurrentRoom == s.lastRoom) return;
    // Stored before the hook is called, so a hook that runs frames itself is not called again for
    // the same room.
    s.lastRoomIndex = CurrentRoomIndex;
    s.lastRoom = CurrentRoom;
    if (CurrentRoom && s.roomHook) s.roomHook(CurrentRoomIndex);
}

void GameHarness::ApplyInput()
{
    State& s = *m_state;
    // Keys and the mouse come as the window's messages, through its procedure: a key goes
    // down once (no auto-repeat) and comes up with the key-up bits set.
    for (const State::KeyEvent& e : s.keys)
    {
        if (e.frame != m_frame) continue;
        const WindowWParam key = static_cast<WindowWParam>(e.key);
        if (e.down)
            Window_Proc(g_WindowHandle, WM_KEYDOWN, key, 1);
        else
            Window_Proc(g_WindowHandle, WM_KEYUP, key, KEYDATA_REPEAT | KEYDATA_RELEASE | 1);
    }
    for (const State::PadEvent& e : s.padEvents)
    {
        if (e.frame != m_frame) continue;
        uint16_t& held = s.padsHeld[e.pad];
        // A release clears only its own bits: with 0x3 held, letting go of 0x1 leaves 0x2.
        held = e.down ? static_cast<uint16_t>(held | e.buttons) : static_cast<uint16_t>(held & ~e.buttons);
        hostinput::PadState state;
        state.buttons = held;
        s.pads.SetPad(e.pad, state);
    }
    for (const State::MouseEvent& e : s.mouseEvents)
    {
        if (e.frame != m_frame) continue;
        // Cut to 16 bits before packing. A negative x would otherwise fill the upper half with
        // ones and destroy y; x = -1 and y = 2 pack to 0x0002FFFF.
        const uint32_t x = static_cast<uint16_t>(e.x), y = static_cast<uint16_t>(e.y);
        const WindowLParam at = static_cast<WindowLParam>(x | y << 16);
        // Sent before a button message too, so the pointer is already in place when the button
        // changes.
        Window_Proc(g_WindowHandle, WM_MOUSEMOVE, 0, at);
        // Button 0 is a plain move and ends here, as does a number that has no message in the
        // tables.
        if (e.button < 1 || e.button > 3) continue;
        static const uint32_t DOWN[3] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
        static const uint32_t UP[3] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
        Window_Proc(g_WindowHandle, (e.down ? DOWN : UP)[e.button - 1], 0, at);
    }
    // Events of this frame and before never come again: dropped, so that a long run does not
    // look through all the input it was ever given in every frame.
    const int64_t frame = m_frame;
    std::erase_if(s.keys, [frame](const State::KeyEvent& e) { return e.frame <= frame; });
    std::erase_if(s.padEvents, [frame](const State::PadEvent& e) { return e.frame <= frame; });
    std::erase_if(s.mouseEvents, [frame](const State::MouseEvent& e) { return e.frame <= frame; });
}

void GameHarness::CheckGameErrors()
{
    State& s = *m_state;
    const std::vector<std::string>& shown = s.dialog.Shown();
    // The count moves on even when errors are not to fail the test, so they are passed over for
    // good.
    for (; s.errorsSeen < shown.size(); ++s.errorsSeen)
        if (s.options.gameErrorsFail)
            ADD_FAILURE() << "GameHarness: the game reported an error in frame " << m_frame << ":\n"
                          << shown[s.errorsSeen];
}

std::string GameHarness::Tail() const
{
    const std::string& text = m_state->console.Text();
    if (text.empty()) return "";
    // Keeps the last 3000 bytes, the part nearest to the failure.
    return "\nthe runner's last output:\n" + (text.size() > 3000 ? text.substr(text.size() - 3000) : text);
}

int32_t GameHarness::Room() const
{
    // Judged by the room object: without one the answer is -1, whatever the index holds.
    return CurrentRoom ? CurrentRoomIndex : -1;
}

std::string GameHarness::RoomName() const
{
    const char* name = Room() >= 0 ? Room_GetName(Room()) : nullptr;
    return name ? name : "";
}

// Plays single frames until the condition holds. On failure the message separates three causes: no
// game was running, the game ended on the way, or the budget ran out.
bool GameHarness::RunUntil(const std::function<bool()>& done, int64_t budget, const std::string& what)
{
    for (int64_t i = 0; Running(); ++i)
    {
        // Asked before the first frame and after each one while the game runs. A budget of 5
        // allows five frames and six checks, and a budget of 0 only looks.
        if (done()) return true;
        if (i == budget) break;
        Run(1);
    }
    if (!m_state->booted || m_state->ended)
        ADD_FAILURE() << "GameHarness: " << what << " cannot come: no game runs";
    else if (!Running())
        ADD_FAILURE() << "GameHarness: " << what << " never came: the game ended after frame " << m_frame << Tail();
    else
        ADD_FAILURE() << "GameHarness: still waiting for " << what << " after " << budget << " frames; the game is in room "
                      << Room() << " (" << RoomName() << ") after frame " << m_frame;
    return false;
}

bool GameHarness::RunUntilRoom(int32_t room, int64_t budget)
{
    const char* name = Room_GetName(room);
    std::string wanted = "room " + std::to_string(room) + (name ? std::string(" (") + name + ")" : "");
    return RunUntil([this, room] { return Room() == room; }, budget, wanted);
}

bool GameHarness::RunUntilRoom(const char* roomName, int64_t budget)
{
    int32_t room = Room_Find(roomName);
    if (room < 0)
    {
        ADD_FAILURE() << "GameHarness: the game has no room named " << roomName;
        return false;
    }
    return RunUntilRoom(room, budget);
}

bool GameHarness::GotoRoom(int32_t room)
{
    if (!Running() || !Room_Exists(room))
    {
        ADD_FAILURE() << "GameHarness: cannot go to room " << room << (Running() ? ": no such room" : ": no game runs");
        return false;
    }
    // Goes through the game's own function, as a script would. True means that the call was made;
    // RunUntilRoom waits for the room itself.
    Call("room_goto", {room});
    return true;
}

bool GameHarness::GotoRoom(const char* roomName)
{
    int32_t room = Room_Find(roomName);
    if (room < 0)
    {
        ADD_FAILURE() << "GameHarness: the game has no room named " << roomName;
        return false;
    }
    return GotoRoom(room);
}

// Holds one hook, and a new one replaces it. It is called on the next change of room, not for the
// room already current.
void GameHarness::OnRoomStart(std::function<void(int32_t room)> hook)
{
    m_state->roomHook = std::move(hook);
}

// Only a frame still to come is accepted, because input is matched by exact frame number and a
// past one would never be sent.
void GameHarness::PressKey(int32_t key, int64_t frame, int64_t frames)
{
    if (frame <= m_frame || frames < 1)
    {
        ADD_FAILURE() << "GameHarness: key " << key << " cannot be pressed at frame " << frame << " for " << frames
                      << " frame(s): frame " << m_frame << " ran already";
        return;
    }
    m_state->keys.push_back(State::KeyEvent{frame, key, true});
    m_state->keys.push_back(State::KeyEvent{frame + frames, key, false});
}

// The check shared by moves and presses. It reports the failure itself, so its callers simply
// return.
bool GameHarness::MouseFrameOpen(int64_t frame, int64_t frames, const char* what)
{
    if (frame > m_frame && frames >= 1) return true;
    ADD_FAILURE() << "GameHarness: the mouse cannot " << what << " at frame " << frame << " for " << frames
                  << " frame(s): frame " << m_frame << " ran already";
    return false;
}

void GameHarness::MoveMouse(int32_t x, int32_t y, int64_t frame)
{
    if (!MouseFrameOpen(frame, 1, "move")) return;
    // A move has no second event: the pointer stays where it was put.
    m_state->mouseEvents.push_back(State::MouseEvent{frame, 0, x, y, false});
}

void GameHarness::PressMouse(int32_t button, int32_t x, int32_t y, int64_t frame, int64_t frames)
{
    if (!MouseFrameOpen(frame, frames, "press a button")) return;
    m_state->mouseEvents.push_back(State::MouseEvent{frame, button, x, y, true});
    // The release repeats the position, so the pointer returns there if moves in between took it
    // away.
    m_state->mouseEvents.push_back(State::MouseEvent{frame + frames, button, x, y, false});
}

void GameHarness::TypeKey(int32_t key, uint32_t character, int64_t frame, int64_t frames)
{
    // Checked here as well as in PressKey, so that a refused press does not leave its character in
    // the queue.
    if (frame <= m_frame || frames < 1)
    {
        ADD_FAILURE() << "GameHarness: key " << key << " cannot type " << character << " at frame " << frame
                      << " for " << frames << " frame(s): frame " << m_frame << " ran already";
        return;
    }
    PressKey(key, frame, frames);
    m_state->typed.push_back(State::TypedCharacter{frame, character});
}

// Runs after ApplyInput in each frame, so the key goes down before its character arrives, as with
// a real keyboard.
void GameHarness::ApplyTyping()
{
    for (const State::TypedCharacter& t : m_state->typed)
    {
        if (t.frame != m_frame) continue;
        // The window's text event: a character past the 16-bit range comes as its two halves.
        if (t.character >= 0x10000)
        {
            // What is left after the subtraction has 20 bits, ten for each half: U+1F3AE gives
            // 0xF3AE, which becomes 0xD83C and 0xDFAE.
            const uint32_t c = t.character - 0x10000;
            Window_Proc(g_WindowHandle, WM_CHAR, 0xD800 + (c >> 10), 1);
            Window_Proc(g_WindowHandle, WM_CHAR, 0xDC00 + (c & 0x3FF), 1);
        }
        else
        {
            Window_Proc(g_WindowHandle, WM_CHAR, t.character, 1);
        }
    }
    const int64_t frame = m_frame;
    std::erase_if(m_state->typed, [frame](const State::TypedCharacter& t) { return t.frame <= frame; });
}

int32_t GameHarness::PlugPad()
{
    // The pad has to be there when the game starts. The number returned is the one PressPadButton
    // takes, and -1 reports a refusal.
    if (m_state->booted)
    {
        ADD_FAILURE() << "GameHarness: pads are plugged before the boot";
        return -1;
    }
    hostinput::DeviceInfo info;
    info.vendor = 0x045E;
    info.product = 0x028E;
    info.name = "Xbox-type pad";
    info.xinput = true;
    info.xinputSubtype = 1;
    info.buttons = 11;
    info.axes = 6;
    info.hats = 1;
    return m_state->pads.Plug(info);
}

void GameHarness::PressPadButton(int32_t pad, uint16_t buttons, int64_t frame, int64_t frames)
{
    if (frame <= m_frame || frames < 1)
    {
        ADD_FAILURE() << "GameHarness: pad buttons " << buttons << " cannot be pressed at frame " << frame << " for "
                      << frames << " frame(s): frame " << m_frame << " ran already";
        return;
    }
    // The buttons are a mask, so one call can press several together.
    m_state->padEvents.push_back(State::PadEvent{frame, pad, buttons, true});
    m_state->padEvents.push_back(State::PadEvent{frame + frames, pad, buttons, false});
}

// Makes the instance through the game's own built-in and returns its id, or -4 when there is no
// such object or no id came back.
int32_t GameHarness::Create(const char* object, double x, double y, double depth)
{
    int32_t index = ObjectIndex(object);
    if (index < 0)
    {
        ADD_FAILURE() << "GameHarness: cannot create an instance: the game has no object named " << object;
        return HARNESS_NOONE;
    }
    GameHarnessValue id = Call("instance_create_depth", {x, y, depth, index});
    return id.IsReal() ? static_cast<int32_t>(id.real) : HARNESS_NOONE;
}

void GameHarness::Destroy(int32_t instance)
{
    Call("instance_destroy", {instance});
}

void GameHarness::DestroyAll(const char* object)
{
    // Asks for the first instance again after each destruction, which works without a list that
    // would go stale. It relies on a destroyed instance no longer being found. An unknown object
    // is reported once and ends the loop.
    for (int32_t id = FirstInstance(object); id != HARNESS_NOONE; id = FirstInstance(object))
        Destroy(id);
}

// ---- Variables and calls --------------------------------------------------------------------

int32_t GameHarness::ObjectIndex(const char* object)
{
    return Object_Find(object);
}

std::string GameHarness::OwnEventFunction(const char* object, int32_t type, int32_t subtype)
{
    const CObjectPN* record = Object_FindByIndex(ObjectIndex(object));
    // Looks only at the object's own events, so one inherited from a parent gives an empty name.
    const CEvent* event = record ? record->FindOwnEvent(type, subtype) : nullptr;
    if (!event || !event->code || !event->code->compiled || !event->code->compiled->name) return std::string();
    return event->code->compiled->name;
}

int32_t GameHarness::FirstInstance(const char* object)
{
    int32_t index = ObjectIndex(object);
    if (index < 0)
    {
        ADD_FAILURE() << "GameHarness: the game has no object named " << object;
        return HARNESS_NOONE;
    }
    // Index 0 asks for the first match; with none, the built-in's answer is passed on as the id.
    GameHarnessValue id = Call("instance_find", {index, 0});
    return id.IsReal() ? static_cast<int32_t>(id.real) : HARNESS_NOONE;
}

// Returns undefined when the object or an instance is missing. The failure is recorded then, which
// tells it from a variable that really is undefined.
GameHarnessValue GameHarness::Get(const char* object, const char* variable)
{
    int32_t id = InstanceFor(object, "read", variable);
    if (id == HARNESS_NOONE) return GameHarnessValue();
    return Call("variable_instance_get", {id, variable});
}

void GameHarness::Set(const char* object, const char* variable, const GameHarnessValue& value)
{
    int32_t id = InstanceFor(object, "set", variable);
    if (id != HARNESS_NOONE) Call("variable_instance_set", {id, variable, value});
}

int32_t GameHarness::InstanceFor(const char* object, const char* verb, const char* what)
{
    // Checked before FirstInstance, whose own message would not say what was being attempted.
    if (ObjectIndex(object) < 0)
    {
        ADD_FAILURE() << "GameHarness: cannot " << verb << " " << what << ": the game has no object named " << object;
        return HARNESS_NOONE;
    }
    int32_t id = FirstInstance(object);
    if (id == HARNESS_NOONE)
        ADD_FAILURE() << "GameHarness: cannot " << verb << " " << what << ": no instance of " << object;
    return id;
}

GameHarnessValue GameHarness::GetGlobal(const char* variable)
{
    return Call("variable_global_get", {variable});
}

void GameHarness::SetGlobal(const char* variable, const GameHarnessValue& value)
{
    Call("variable_global_set", {variable, value});
}

// The one path by which the harness reaches the game: variables, instances and room changes all go
// through it. It finds the script or built-in by name, converts the arguments, calls it and
// converts the answer back.
GameHarnessValue GameHarness::Call(const char* name, const std::vector<GameHarnessValue>& args, const char* selfObject)
{
    int32_t id = -1;
    if (!Function_Find(name, &id))
    {
        ADD_FAILURE() << "GameHarness: the game has no script or built-in named " << name;
        return GameHarnessValue();
    }
    CInstance* self = nullptr;
    if (selfObject)
    {
        int32_t instance = InstanceFor(selfObject, "call", name);
        if (instance == HARNESS_NOONE) return GameHarnessValue();
        self = Instance_FindByID(instance);
    }
    // Sized once and never grown, because the pointers collected below refer to its elements.
    std::vector<ScriptValue> values(args.size());
    std::vector<ScriptValue*> pointers;
    for (size_t i = 0; i < args.size(); ++i)
    {
        args[i].MakeInto(&values[i]);
        pointers.push_back(&values[i]);
    }
    ScriptValue result;
    // The result has to be a valid value even if the callee writes nothing; the caller then reads
    // undefined.
    ScriptValue_SetUndefined(&result);
    VM_CallBuiltin(self, self, &result, static_cast<int>(args.size()), id, pointers.data());
    // Copied out before the release, which may free the text it refers to.
    GameHarnessValue out = GameHarnessValue::From(&result);
    ScriptValue_Release(&result);
    for (ScriptValue& v : values)
        ScriptValue_Release(&v);
    return out;
}

// ---- Recording -------------------------------------------------------------------------------

bool GameHarness::Record(const char* builtin)
{
    // Before the boot there is no table to wrap, so the name waits for Boot, which also reports it
    // if it does not exist.
    if (!m_state->booted)
    {
        m_state->recordNames.push_back(builtin);
        return true;
    }
    std::string why = "no game runs";
    if (Running() && HarnessWrap(builtin, &why)) return true;
    ADD_FAILURE() << "GameHarness: cannot record " << builtin << ": " << why;
    return false;
}

std::vector<GameHarnessCall> GameHarness::Calls(const char* builtin) const
{
    // Copies are returned under the lock, so the caller can go through them while the game records
    // more.
    std::lock_guard<std::mutex> lock(s_callsLock);
    std::vector<GameHarnessCall> out;
    for (const GameHarnessCall& call : m_state->calls)
        if (call.name == builtin) out.push_back(call);
    return out;
}

std::vector<GameHarnessCall> GameHarness::Calls() const
{
    std::lock_guard<std::mutex> lock(s_callsLock);
    return m_state->calls;
}

void GameHarness::ClearCalls()
{
    std::lock_guard<std::mutex> lock(s_callsLock);
    m_state->calls.clear();
}

std::vector<std::string> GameHarness::UnboundSlots()
{
    std::vector<std::string> names;
    // Uses the descriptor of the loaded game, or makes one when none is set.
    const CompiledCodeDescriptor* d = CodeDescriptor ? CodeDescriptor : CompiledCode_MakeDescriptor();
    if (!d || !d->slots) return names;
    // The slot list ends with a null pointer and has no separate count.
    for (int32_t i = 0; d->slots[i]; ++i)
    {
        const char* name = d->slots[i]->name;
        // A slot without a name can match no row and counts as unbound.
        if (!name || HarnessBuiltinRow(name) < 0) names.push_back(name ? name : "<no name>");
    }
    return names;
}

// ---- Pictures --------------------------------------------------------------------------------

bool GameHarness::SavePng(const std::string& path)
{
    return Runner_SaveScreenshot(path.c_str());
}

::testing::AssertionResult GameHarness::FrameMatches(const std::string& expectedPng, int tolerance)
{
    std::string shot = m_state->folder.Root() + "/harness_frame.png";
    if (!SavePng(shot)) return ::testing::AssertionFailure() << "no frame to save (is the picture option set?)";
    // In update mode the frame becomes the expected picture. The result is still a failure, so a
    // run that only wrote pictures cannot pass for a comparison.
    if (const char* update = std::getenv("PONDREL_UPDATE_PICTURES"); update && std::strcmp(update, "1") == 0)
    {
        TempFolder::Write(expectedPng, TempFolder::Read(shot));
        return ::testing::AssertionFailure() << "wrote " << expectedPng
                                             << " from the frame; run again without PONDREL_UPDATE_PICTURES";
    }
    return PngMatches(shot, expectedPng, tolerance);
}

::testing::AssertionResult GameHarness::PngMatches(const std::string& actualPng, const std::string& expectedPng,
                                                   int tolerance)
{
    uint32_t width = 0, height = 0, ew = 0, eh = 0;
    std::vector<uint8_t> pixels = TestImages_ReadPng(actualPng, &width, &height);
    std::vector<uint8_t> expected = TestImages_ReadPng(expectedPng, &ew, &eh);
    if (pixels.empty()) return ::testing::AssertionFailure() << "cannot read " << actualPng;
    if (expected.empty()) return ::testing::AssertionFailure() << "cannot read " << expectedPng;
    // With equal sizes one byte offset means the same pixel in both images, which the loop below
    // needs.
    if (ew != width || eh != height)
        return ::testing::AssertionFailure() << actualPng << " is " << width << "x" << height << ", " << expectedPng
                                             << " is " << ew << "x" << eh;
    int64_t differing = 0;
    std::ostringstream first;
    for (size_t at = 0; at + 4 <= pixels.size(); at += 4)
    {
        bool same = true;
        // Alpha counts like the colours, and a single channel beyond the tolerance makes the pixel
        // differ. With a tolerance of 2, 100 against 102 passes and 100 against 103 does not.
        for (size_t c = 0; c < 4; ++c)
            same = same && std::abs(pixels[at + c] - expected[at + c]) <= tolerance;
        if (same) continue;
        // All differing pixels are counted but only the first four are listed. In an image 10
        // wide, byte 92 is pixel 23, printed as (3, 2).
        if (differing++ < 4)
            first << "\n  (" << (at / 4) % width << ", " << (at / 4) / width << ") is " << int(pixels[at]) << ","
                  << int(pixels[at + 1]) << "," << int(pixels[at + 2]) << "," << int(pixels[at + 3]) << "; expected "
                  << int(expected[at]) << "," << int(expected[at + 1]) << "," << int(expected[at + 2]) << ","
                  << int(expected[at + 3]);
    }
    if (differing == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << differing << " pixel(s) of " << actualPng << " differ from "
                                         << expectedPng << " by more than " << tolerance << first.str();
}

// ---- Folders ---------------------------------------------------------------------------------

const std::string& GameHarness::Output() const
{
    return m_state->console.Text();
}

std::string GameHarness::Folder() const
{
    return m_state->folder.Root();
}

// Empty before a boot and for a game file without a project name.
std::string GameHarness::SaveArea() const
{
    return m_state->saveArea;
}
