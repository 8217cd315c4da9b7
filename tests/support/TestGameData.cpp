// TestGameData: loads a game-data image written by the writer the way the runner does.
#include "tests/support/TestGameData.h"

#include <cstring>

#include "Files/Code/Code_Code.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_GC.h"
#include "Files/Code/Code_Load.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Font/Font_Main.h"
#include "Files/Graphics/Graphics_Support.h"
#include "Files/Graphics_API/ShaderM.h"
#include "Files/Graphics_API/TexturesM.h"
#include "Files/Object/Object_Main.h"
#include "Files/Runner/Runner_Form.h"
#include "Files/Script/Script_Main.h"
#include "Files/Sound/Audio_Group.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/Sound_Main.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Timeline/Timeline_Main.h"
#include "Platform/MemoryManager.h"
#include "Pondrel.h"
#include "PondrelM.h"
#include "tests/support/TestCode.h"

namespace
{
const CompiledCodeEntry* s_gameDataTable = nullptr;
int32_t s_count = 0;
VariableNameEntry* const* s_variableNames = nullptr;
BuiltinCallSlot* const* s_gameDataSlots = nullptr;
int32_t s_globals = 0, s_instances = 0;

void Fill(CompiledCodeDescriptor* d)
{
    d->functions = s_gameDataTable;
    d->functionCount = s_count;
    d->variableNames = s_variableNames;
    d->slots = s_gameDataSlots;
    d->globalCount = s_globals;
    d->instanceCount = s_instances;
}
} // namespace

TestGameData::TestGameData(VariableNameEntry* const* variableNames, BuiltinCallSlot* const* slots,
                           int32_t globalCount, int32_t instanceCount)
{
    s_variableNames = variableNames;
    s_gameDataSlots = slots;
    s_globals = globalCount;
    s_instances = instanceCount;
    s_gameDataTable = CompiledCodeTable;
    s_count = CompiledCodeCount;
    CompiledCode_SetFiller(Fill);
    CompiledCode_MakeDescriptor();
}

TestGameData::~TestGameData()
{
    // A game that was prepared started the sound layers: they stop as at the runner's end,
    // and the game's choice of sound system goes with its data.
    Sound_StopDevice();
    NewAudioOption = false;
    AudioGroups_Destroy();
    Shader_Release();
    GR_Shader_DeleteAll();
    Script_Release();
    Object_Release();
    // The sprites and fonts the data held (the next test's data or none).
    Sprite_Release();
    Font_Release();
    GameData_Release();
    // The texture pages the data made, and any texture a test made beside them.
    GR_Texture_FreeAll();
    // The load made the default camera; cameras are numbered afresh for the next data.
    Cameras_Reset();
    // The save area of the data's project name.
    SaveArea_Reset();
    // A collector game's load makes script objects (the resource-name object); they go as
    // at shutdown, the global object with them.
    GC_FreeAllObjects();
    // Its thread stops and the generations empty, so that the next test finds the collector
    // as a fresh start leaves it.
    GC_Reset();
    // The collector's switch came with the data's code (off in a fresh process).
    GC_Enabled = false;
    Code_Variable_Reset();
    // The code load registered the whole built-in table; the next load registers it again.
    if (codeLoaded) Function_Clear();
    // A load that registered the gamepad built-ins started the gamepads' back end (a load of
    // the test's own, or the fixture's with the runner's groups in place).
    Gamepad_ResetState();
    CompiledCode_SetFiller(nullptr);
    CompiledCode_SetTable(s_gameDataTable, s_count);
    CompiledCodeFlag = true;
    // The general information's format (version-2 data) came with the data.
    Runner.version2Data = false;
}

bool TestGameData::Load(const std::vector<uint8_t>& image)
{
    GameData_SetImage(image.data(), image.size(), true);
    // The first pass registers the built-ins of the registration groups. A runner booted
    // earlier in the process leaves its groups in place, and they would register the whole
    // table (the network group starting the socket table afresh, dropping the sockets the
    // test made before the load): the load registers what it does in a process of its own.
    std::vector<std::vector<PSLRegistration>> groups = InitPSLFunctions_Take();
    codeLoaded = Code_Load(GameDataImage, GameDataSize);
    InitPSLFunctions_Restore(std::move(groups));
    if (!codeLoaded) return false;
    return LoadGameData();
}

GameDataDescription TestGameData::Describe()
{
    GameDataDescription d;
    for (int32_t i = 0; i < CompiledCodeCount; ++i)
        d.codes.push_back(GDCode{CompiledCodeTable[i].name ? CompiledCodeTable[i].name : "", {}, 0, 0});
    return d;
}

GameDataDescription TestGameData::DescribeOneRoom(int32_t width, int32_t height, const char* roomName,
                                                  int32_t creationCode)
{
    GameDataDescription d = Describe();
    d.general.width = static_cast<uint32_t>(width);
    d.general.height = static_cast<uint32_t>(height);
    d.general.roomOrder = {0};
    GDRoom room;
    room.name = roomName;
    room.speed = 60;
    room.recordFormat = 0;
    room.creationCode = creationCode;
    d.rooms = {room};
    return d;
}

bool TestGameData::LoadDebugSideFile(const std::vector<uint8_t>& side)
{
    MemoryManager::Free(DebugInfoImage);
    DebugInfoImage = static_cast<uint8_t*>(MemoryManager::Alloc(side.size(), "test", __LINE__, false));
    std::memcpy(DebugInfoImage, side.data(), side.size());
    DebugInfoSize = side.size();
    return DebugInfo_Load(DebugInfoImage, DebugInfoSize);
}

std::vector<uint8_t> TestGameData::WhiteRawPage(uint32_t width, uint32_t height)
{
    std::vector<uint8_t> block(16 + 4 * width * height, 0xFF);
    const uint32_t words[4] = {0x20574152u /* "RAW " */, width, height, 0};
    std::memcpy(block.data(), words, sizeof words);
    return block;
}

namespace
{
// A record of the resource kind with only its name set.
template <class Record> Record NamedRecord(const char* name)
{
    Record record;
    record.name = name;
    return record;
}
} // namespace

void TestGameData::AddNamedResources(GameDataDescription& d)
{
    d.objects = {NamedRecord<GDObject>("obj_a"), NamedRecord<GDObject>("both")};
    GDSound sound = NamedRecord<GDSound>("snd_a");
    sound.audioIndex = -1;
    d.sounds = {sound};
    GDBackground background = NamedRecord<GDBackground>("bg_a");
    background.format = 1;
    d.backgrounds = {background};
    d.paths = {NamedRecord<GDPath>("pth_a")};
    d.fonts = {NamedRecord<GDFont>("fnt_a")};
    d.timelines = {NamedRecord<GDTimeline>("tl_a")};
    d.scripts.push_back(GDScript{true, "scr_a", TestCode::Script(0)});
    d.rooms = {NamedRecord<GDRoom>("rm_a")};
    GDShader shader = NamedRecord<GDShader>("shd_a");
    shader.type = 2;
    shader.vertex.code = shader.pixel.code = "#version 330 core\nvoid main() {}\n";
    d.shaders = {shader};
}

TestGameHeader::TestGameHeader(uint32_t major, float gameSpeed)
{
    GameDataDescription d;
    d.general.major = major;
    d.general.gameSpeed = gameSpeed;
    std::vector<uint8_t> image = GameData_Write(d);
    GameData_SetImage(image.data(), image.size(), true);
    // As TestGameData::Load: the groups a booted runner left register nothing here.
    std::vector<std::vector<PSLRegistration>> groups = InitPSLFunctions_Take();
    loaded = Code_Load(GameDataImage, GameDataSize);
    InitPSLFunctions_Restore(std::move(groups));
}

TestGameHeader::~TestGameHeader()
{
    // Everything the load read from the image goes with it, the general information (whose
    // texts point into it) included.
    GameData_Release();
    Code_Load_Reset();
    if (loaded) Function_Clear();
    Runner.version2Data = false;
}
