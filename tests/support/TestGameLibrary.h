// TestGameLibrary (header only: for tests that link the game library): a writer-made
// game-data file loaded the way the runner loads it, with the game library's descriptor and
// binder installed (as main.cpp installs them) and the built-in families its functions call.
#pragma once

#include <cstdint>
#include <vector>

#include "Files/Code/Code_Code.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Load.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Font/Font_Main.h"
#include "Files/Function/Function_Camera.h"
#include "Files/Function/Function_Data_Structures.h"
#include "Files/Function/Function_File.h"
#include "Files/Function/Function_Game.h"
#include "Files/Function/Function_Gamepad.h"
#include "Files/Function/Function_Graphics.h"
#include "Files/Function/Function_Interaction.h"
#include "Files/Function/Function_Math.h"
#include "Files/Function/Function_Misc.h"
#include "Files/Function/Function_Resource.h"
#include "Files/Function/Function_Sound.h"
#include "Files/Function/Tobrin_Functions.h"
#include "Files/Graphics/Graphics_Support.h"
#include "Files/Graphics_3D/Function_D3D.h"
#include "Files/Graphics_API/ShaderM.h"
#include "Files/IO/Gamepad_Class.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Object_Main.h"
#include "Files/Room/Room_LayerFunctions.h"
#include "Files/Room/Room_Main.h"
#include "Files/Runner/Runner_Form.h"
#include "Files/Script/Script_Main.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Steam/Steam_Functions.h"
#include "Files/Support/Support_Data_Structures.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Pondrel.h"
#include "PondrelM.h"
#include "game/Game_Table.h"
#include "tools/gamedata/GameData_Writer.h"

class GameLibraryLoad
{
  public:
    // Without the math family, the built-ins the game calls from it have no function.
    explicit GameLibraryLoad(bool withMath = true)
    {
        Variable_BuiltIn_Init();
        MathRegistered() = withMath;
        // The library's own registration for the load; a runner booted earlier in the
        // process keeps its own, put back afterwards.
        m_savedGroups = InitPSLFunctions_Take();
        {
            InitPSLFunctions_Add(0, Function_Camera_Register); // first, as the runner has it: camera_get_view_x
            InitPSLFunctions_Add(1, Function_Game_Register); // instance_exists, collision_point
            InitPSLFunctions_Add(2, [] {
                if (MathRegistered()) Function_Math_Register(); // sin, round, abs
            });
            InitPSLFunctions_Add(3, Function_Graphics_Register);         // draw_sprite, surfaces
            InitPSLFunctions_Add(5, Function_File_Register);             // text files, ini files
            InitPSLFunctions_Add(6, Function_Resource_Register);         // sprite_get_width, sprite fonts
            InitPSLFunctions_Add(7, Function_Interaction_Register);      // keyboard_check
            InitPSLFunctions_Add(8, Function_D3D_Register);              // draw_texture_flush
            InitPSLFunctions_Add(10, Function_Misc_Register);            // variable_instance_exists, dates
            InitPSLFunctions_Add(11, Function_Data_Structures_Register); // ds_list_create
            InitPSLFunctions_Add(12, Audio_RegisterBuiltins);            // audio_play_sound, audio_master_gain
            InitPSLFunctions_Add(14, Gamepad_RegisterBuiltins);          // gamepad_button_check, the scan
            InitPSLFunctions_Add(17, Shader_RegisterBuiltins);           // shader_set, shader_reset
            InitPSLFunctions_Add(17, Steam_RegisterBuiltins);            // the store's state
            InitPSLFunctions_Add(18, Tobrin_Functions_Register);         // the array literal, base64
            InitPSLFunctions_Add(18, RoomLayers_Register);               // layer_get_id, tilemap_get_at_pixel
        }
        Game_Install();
    }
    ~GameLibraryLoad()
    {
        // Instances first: they leave their objects' lists.
        Instance_DeleteAll();
        while (CInstance* instance = RoomInstanceList.first)
            delete instance;
        Shader_Release();
        GR_Shader_DeleteAll();
        Script_Release();
        Object_Release();
        Sprite_Release();
        Font_Release();
        GameData_Release();
        // The data's format (version-2 data) goes with it.
        Runner.version2Data = false;
        // The game's data structures, the default camera its load made and the save area of its
        // project name go with it.
        DS_FreeAll();
        Cameras_Reset();
        SaveArea_Reset();
        Code_Variable_Reset();
        Function_Clear();
        Variable_FreeBuiltInTable();
        CompiledCode_SetFiller(nullptr);
        CompiledCode_SetBinder(nullptr);
        CompiledCode_FreeDescriptor();
        // The game's compiled table goes with its descriptor (a fresh process has none).
        CompiledCode_SetTable(nullptr, 0);
        Code_Load_Reset();
        InitPSLFunctions_Restore(std::move(m_savedGroups));
        // The gamepads' back end that the registration of their built-ins started.
        Gamepad_ResetState();
    }
    GameLibraryLoad(const GameLibraryLoad&) = delete;
    GameLibraryLoad& operator=(const GameLibraryLoad&) = delete;

    // The runner's order: the descriptor, the first pass, then the chunk walk. False when
    // either refused the file; codeLoaded tells whether the first pass accepted it.
    bool Load(const GameDataDescription& description)
    {
        CompiledCode_MakeDescriptor();
        std::vector<uint8_t> image = GameData_Write(description);
        GameData_SetImage(image.data(), image.size(), true);
        codeLoaded = Code_Load(GameDataImage, GameDataSize);
        if (!codeLoaded) return false;
        return LoadGameData();
    }
    bool codeLoaded = false;

  private:
    std::vector<std::vector<PSLRegistration>> m_savedGroups;

  public:

    // A file for this library: its code chunk names every compiled function in order, and it
    // holds every object the game names, placed in the reverse of the list's order (object
    // i of the list at index count - 1 - i) so that only a by-name binding finds them.
    static GameDataDescription Describe()
    {
        GameDataDescription d;
        for (int32_t i = 0; i < GAME_FUNCTION_COUNT; ++i)
            d.codes.push_back(GDCode{Game_Functions[i].name, {}, 0, 0});
        d.objects.resize(GAME_OBJECT_COUNT);
        for (int32_t i = 0; i < GAME_OBJECT_COUNT; ++i)
            d.objects[static_cast<size_t>(PlacedIndex(i))].name = Game_ObjectNames[i];
        return d;
    }
    static int32_t PlacedIndex(int32_t listed) { return GAME_OBJECT_COUNT - 1 - listed; }

    static bool& MathRegistered()
    {
        static bool on = true;
        return on;
    }

    // A new instance of the object at (x, y) in the running room.
    static CInstance* Spawn(int32_t objectIndex, float x, float y)
    {
        auto* instance = new CInstance(x, y, Instance_NextId(), objectIndex, true);
        Instance_AddToIdTable(instance);
        InstanceList::InsertByDepth(&RoomInstanceList, instance);
        return instance;
    }
};
