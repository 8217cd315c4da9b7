// Room drawing for one view: written games are loaded and their first room started, then the
// room is drawn and the vertex batch of a recording null device, the calls of the test code
// (draw events, layer scripts) and the console are checked. Covers the layer order, the
// element kinds and their culling, the legacy depth walk, tilemaps with their cell bits,
// scrolling and bad cells, single tiles, the draw-event passes and layer scripts.
#include "Files/Room/Room_Draw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_GC.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Function/Function_Camera.h"
#include "Files/Function/Function_Game.h"
#include "Files/Function/Function_Graphics.h"
#include "Files/Graphics/Graphics_Support.h"
#include "Files/Graphics/Graphics_Surface.h"
#include "Files/Graphics/Graphics_Texture.h"
#include "Files/Graphics/Graphics_Window.h"
#include "Files/Graphics_API/DeviceTextureM.h"
#include "Files/Graphics_API/Graphics_DisplayM.h"
#include "Files/Graphics_API/Graphics_Transform.h"
#include "Files/Graphics_API/ShaderM.h"
#include "Files/Graphics_API/TexturesM.h"
#include "Files/IO/IO_Pointer.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Object_Main.h"
#include "Files/Particle/Function_Particle.h"
#include "Files/Particle/Particle_Main.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_DrawTilemap.h"
#include "Files/Room/Room_Frame.h"
#include "Files/Room/Room_LayerFunctions.h"
#include "Files/Room/Room_Layers.h"
#include "Files/Room/Room_Main.h"
#include "Files/Room/Room_Mainloop.h"
#include "Files/Room/Room_Tilemap.h"
#include "Files/Run/Run_Command.h"
#include "Files/Run/Run_Main.h"
#include "Files/Runner/Runner_Form.h"
#include "Files/Script/Script_Main.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Pondrel.h"
#include "tests/Files/Graphics_API/RendererFixture.h"
#include "tests/support/TestBuiltins.h"
#include "tests/support/TestClock.h"
#include "tests/support/TestCode.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestDisplay.h"
#include "tests/support/TestGameData.h"
#include "tests/support/TestValues.h"

using testbuiltins::CallReal;
using testvalues::Real;

namespace
{
// The texture page: 64 x 64. Sprite frame at (0, 0); the tile set's image (4 x 2 tiles of
// 16 x 16) at (0, 16).
constexpr int32_t PAGE = 64;
constexpr int32_t SPR = 0;     // sprite 16 x 16
constexpr int32_t TILES = 0;   // tile set, untrimmed entry
constexpr int32_t TRIMMED = 1; // the same tiles on a trimmed entry
constexpr int32_t DRAWER = 0;  // object with draw, draw begin and draw end events
constexpr int32_t PLAIN = 1;   // object drawn by its sprite
// Test-code entries.
constexpr int32_t ENTRY_DRAW = 0, ENTRY_BEGIN = 1, ENTRY_END = 2, ENTRY_PRE = 3;
const int32_t BEGIN_SCRIPT = 0, END_SCRIPT = 1; // script indices

GDLayer InstanceLayer(int32_t id, int32_t depth, std::vector<int32_t> instances)
{
    GDLayer l;
    l.name = "I" + std::to_string(id);
    l.id = id;
    l.kind = 2;
    l.depth = depth;
    l.instances = std::move(instances);
    return l;
}

GDLayer TilemapLayer(int32_t id, int32_t depth, int32_t tileSet, int32_t w, int32_t h,
                     std::vector<uint32_t> cells)
{
    GDLayer l;
    l.name = "T" + std::to_string(id);
    l.id = id;
    l.kind = 4;
    l.depth = depth;
    l.tileSet = tileSet;
    l.tilemapWidth = w;
    l.tilemapHeight = h;
    l.cells = std::move(cells);
    return l;
}

GDRoomTile SpriteTile(int32_t x, int32_t y)
{
    GDRoomTile t;
    t.x = x;
    t.y = y;
    t.source = SPR;
    t.width = 16;
    t.height = 16;
    return t;
}

class RoomDraw : public RendererTest
{
  protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        RoomLayers_InstallHooks();
        RoomDrawTilemap_InstallHooks();
        GR_D3D_InstallTextureHooks();
        GR_Texture_InstallHooks();
        LayerHighestDataLayerId = 0;
        LayerLastRuntimeLayerId = 0;
        for (int32_t entry : {ENTRY_DRAW, ENTRY_BEGIN, ENTRY_END, ENTRY_PRE})
            code.SetAction(entry,
                           [this, entry](CInstance* self, CInstance*)
                           {
                               static const char* names[] = {"draw", "begin", "end", "pre"};
                               trace.push_back(std::string(names[entry]) + ":" + std::to_string(self->id));
                           });
        for (int32_t script : {BEGIN_SCRIPT, END_SCRIPT})
            code.SetAction(TestCode::Script(script),
                           [this, script](CInstance*, CInstance*)
                           {
                               trace.push_back(std::string(script == BEGIN_SCRIPT ? "lb:" : "le:") +
                                               std::to_string(CurrentEventObject));
                           });
    }
    void TearDown() override
    {
        // What a drawn frame (Frame) leaves: the application surface, the frame's state and
        // hooks, the pointer's view mappings and the window's size.
        Draw_RoomToPixel = nullptr;
        Surface_Reset();
        ApplicationSurfaceId = SURFACE_NO_APPLICATION_SURFACE;
        RoomFrame_Reset();
        IO_PointerReset();
        g_Display.windowWidth = g_Display.windowHeight = 0;
        g_Display.backWidth = g_Display.backHeight = 0;
        Room_ReleaseLive();
        Function_Clear();
        RoomHooks = RoomSystemHooks{};
        RoomLayers = RoomLayerServices{};
        LayerDepthChangedHook = nullptr;
        Mainloop_Reset();
        Run_Command_Reset();
        Object_ResetEventGlobals();
        Layer_DeleteScriptInstance();
        // A collector game's script objects go now, while the collector still knows it is on.
        if (GC_Enabled) GC_FreeAllObjects();
        GC_Enabled = false;
        LayerForceDrawDepth = false;
        LayerForcedDrawDepth = 0.0f;
        Runner = RunnerGlobals{};
        RoomSwitchCode = ROOM_SWITCH_NONE;
        CurrentRoomIndex = -1;
        Cameras_Reset();
        GR_Transform_Reset();
        GR_Quad_Reset();
        Tilemap_ResetGlobalMask();
        RendererTest::TearDown();
        TestDisplay_Reset();
    }

    // The shared resources; rooms come from each test.
    static GameDataDescription Base(uint32_t major)
    {
        GameDataDescription d = TestGameData::Describe();
        d.general.major = major;
        d.general.roomOrder = {0};
        d.textures = {{0, 0, TestGameData::WhiteRawPage(PAGE, PAGE)}};
        d.pageEntries = {{0, 0, 16, 16, 0, 0, 16, 16, 16, 16, 0},
                         {0, 16, 64, 32, 0, 0, 64, 32, 64, 32, 0},
                         {0, 16, 64, 32, 0, 0, 64, 32, 64, 48, 0}};
        GDSprite spr;
        spr.name = "spr";
        spr.width = spr.height = 16;
        spr.frames = {0};
        d.sprites = {spr};
        GDBackground tiles;
        tiles.name = "tiles";
        tiles.pageEntry = 1;
        tiles.tileWidth = tiles.tileHeight = 16;
        tiles.tileColumns = 4;
        tiles.framesPerTile = 2;
        tiles.tileCount = 8;
        tiles.frameTime = 100000;
        // Frame 0 draws the tile itself, frame 1 the next one.
        for (uint32_t t = 0; t < 8; ++t)
            tiles.tileIds.insert(tiles.tileIds.end(), {t, t == 0 ? 0 : (t + 1) % 8});
        GDBackground trimmed = tiles;
        trimmed.name = "trimmed";
        trimmed.pageEntry = 2;
        d.backgrounds = {tiles, trimmed};
        GDObject drawer;
        drawer.name = "drawer";
        drawer.events = {{8, 0, {ENTRY_DRAW}}, {8, 72, {ENTRY_BEGIN}}, {8, 73, {ENTRY_END}}, {8, 76, {ENTRY_PRE}}};
        GDObject plain;
        plain.name = "plain";
        plain.sprite = SPR;
        d.objects = {drawer, plain};
        d.scripts = {GDScript{true, "layer_begin", TestCode::Script(0)},
                     GDScript{true, "layer_end", TestCode::Script(1)}};
        return d;
    }

    void Start(GameDataDescription d, const GDRoom& room)
    {
        d.rooms = {room};
        ASSERT_TRUE(game.Load(GameData_Write(d))) << console.Text();
        // The built-in families the tests call by name.
        Function_Game_Register();
        RoomLayers_Register();
        ASSERT_TRUE(Script_Prepare());
        StartGame();
        ASSERT_NE(CurrentRoom, nullptr);
        trace.clear();
        GR_SetViewArea(0, 0, 100, 100, 0);
        GR_InvalidateCullRect();
        DrawnTexturedVertices();
    }
    static GDRoom Room()
    {
        GDRoom r;
        r.name = "r";
        r.width = r.height = 100;
        r.showColour = false;
        return r;
    }

    // A room whose one view is drawn through the whole 200 x 150 window.
    static GDRoom WideViewRoom()
    {
        GDRoom r = Room();
        r.viewsEnabled = true;
        GDRoomView view;
        view.visible = true;
        view.wview = view.hview = 100;
        view.wport = 200;
        view.hport = 150;
        r.views = {view};
        return r;
    }
    // Whether one quad (six vertices) of the textured vertices covers (0, 0) to (w, h).
    static bool HasQuadFromOrigin(const std::vector<GR_VertexTextured>& v, float w, float h)
    {
        for (size_t i = 0; i + 6 <= v.size(); i += 6)
        {
            float box[4] = {1e30f, 1e30f, -1e30f, -1e30f};
            for (size_t k = i; k < i + 6; ++k)
            {
                box[0] = std::min(box[0], v[k].x), box[1] = std::min(box[1], v[k].y);
                box[2] = std::max(box[2], v[k].x), box[3] = std::max(box[3], v[k].y);
            }
            if (box[0] == 0 && box[1] == 0 && box[2] == w && box[3] == h) return true;
        }
        return false;
    }

    // One whole frame as the main loop draws it, in a 200 x 150 window.
    void Frame()
    {
        g_Display.windowWidth = g_Display.backWidth = 200;
        g_Display.windowHeight = g_Display.backHeight = 150;
        device.ReleaseSwapChain();
        ASSERT_EQ(device.CreateSwapChain(nullptr, 200, 150, false), gfx::kOk);
        RoomFrame_InstallHooks();
        ASSERT_NE(Mainloop.drawRoom, nullptr);
        Mainloop.drawRoom();
    }

    static RoomCullRect Cull(int32_t l, int32_t t, int32_t r, int32_t b)
    {
        RoomCullRect c;
        c.left = l;
        c.top = t;
        c.right = r;
        c.bottom = b;
        return c;
    }

    TestCode code;
    CapturedConsole console;
    TestGameData game;
    std::vector<std::string> trace;
};
} // namespace

// ---- Layers ---------------------------------------------------------------------------------

TEST_F(RoomDraw, LayersDrawFromTheDeepestAndEqualDepthsDrawTheLaterLayerFirst)
{
    GDRoom r = Room();
    r.instances = {TestGameData_Placed(DRAWER, 100001), TestGameData_Placed(DRAWER, 100002),
                   TestGameData_Placed(DRAWER, 100003)};
    r.layers = {InstanceLayer(1, 0, {100002}), InstanceLayer(2, -100, {100003}),
                InstanceLayer(3, 100, {100001})};
    Start(Base(2), r);
    for (CLayer* l = CurrentRoom->layers.first; l; l = l->next)
        CallReal("layer_script_begin", {Real(l->id), Real(BEGIN_SCRIPT)});

    DrawTheRoom(Cull(0, 0, 100, 100));
    // Depth 100 (layer 3), 0 (layer 1), -100 (layer 2) in each pass: draw begin, the layer
    // walk with the draw events, draw end; each layer's begin script before its instances.
    EXPECT_EQ(trace, (std::vector<std::string>{"lb:3", "begin:100001", "lb:1", "begin:100002", "lb:2",
                                               "begin:100003", "lb:3", "draw:100001", "lb:1", "draw:100002",
                                               "lb:2", "draw:100003", "lb:3", "end:100001", "lb:1",
                                               "end:100002", "lb:2", "end:100003"}));

    // Two layers made at one depth: the one made later is drawn first, beneath the other.
    const double first = CallReal("layer_create", {Real(50), testvalues::Str("first")});
    const double second = CallReal("layer_create", {Real(50), testvalues::Str("second")});
    CallReal("layer_script_begin", {Real(first), Real(BEGIN_SCRIPT)});
    CallReal("layer_script_begin", {Real(second), Real(BEGIN_SCRIPT)});
    trace.clear();
    Room_DrawLayers(Cull(0, 0, 100, 100));
    EXPECT_EQ(trace, (std::vector<std::string>{"lb:3", "draw:100001", "lb:" + std::to_string(int(second)),
                                               "lb:" + std::to_string(int(first)), "lb:1", "draw:100002",
                                               "lb:2", "draw:100003"}));
}

TEST_F(RoomDraw, EachLayerDrawsAtItsDepthOrTheForcedDepth)
{
    GDRoom r = Room();
    r.instances = {TestGameData_Placed(DRAWER, 100001), TestGameData_Placed(DRAWER, 100002)};
    r.layers = {InstanceLayer(1, 250, {100001}), InstanceLayer(2, -40, {100002})};
    Start(Base(2), r);
    std::vector<float> depths;
    code.SetAction(ENTRY_DRAW, [&](CInstance*, CInstance*) { depths.push_back(GR_GetDrawDepth()); });
    Room_DrawLayers(Cull(0, 0, 100, 100));
    EXPECT_EQ(depths, (std::vector<float>{250.0f, -40.0f}));
    depths.clear();
    CallReal("layer_force_draw_depth", {Real(1), Real(7)});
    Room_DrawLayers(Cull(0, 0, 100, 100));
    EXPECT_EQ(depths, (std::vector<float>{7.0f, 7.0f}));
}

TEST_F(RoomDraw, ADeactivatedInstanceElementEndsItsLayersWalk)
{
    GDRoom r = Room();
    r.instances = {TestGameData_Placed(PLAIN, 100001, 10, 10), TestGameData_Placed(PLAIN, 100002, 40, 10)};
    r.layers = {InstanceLayer(1, 0, {100001, 100002})};
    Start(Base(2), r);
    CallReal("layer_sprite_create", {Real(1), Real(70), Real(10), Real(SPR)});
    // Both instances and the sprite draw: three quads.
    DrawTheRoom(Cull(0, 0, 100, 100));
    ASSERT_EQ(DrawnTexturedVertices().size(), 18u);

    // Deactivated during the step: its element keeps its place until the end of the pass, so
    // neither the instance after it nor the sprite element is drawn.
    CallReal("instance_deactivate_object", {Real(100001)});
    DrawTheRoom(Cull(0, 0, 100, 100));
    EXPECT_EQ(DrawnTexturedVertices().size(), 0u);

    // Once the deactivated element has moved to the end, the rest draws again.
    CurrentRoom->UpdateActivation();
    DrawTheRoom(Cull(0, 0, 100, 100));
    std::vector<GR_VertexTextured> v = DrawnTexturedVertices();
    ASSERT_EQ(v.size(), 12u);
    EXPECT_EQ(v[0].x, 40.0f);
    EXPECT_EQ(v[6].x, 70.0f);
}

// An instance's draw event removes the element after its own on the layer: a sprite element
// (layer_sprite_destroy) or a particle system's element (part_system_destroy), and makes a sprite
// element on another layer, which takes the removed record back from its pool. The walk goes
// on with what is still on the layer: the last sprite element draws, and the new one only
// with its own layer (drawn after, being less deep).
TEST_F(RoomDraw, AnElementRemovedByADrawEventLeavesTheRestOfItsLayerDrawn)
{
    GDRoom r = Room();
    r.instances = {TestGameData_Placed(DRAWER, 100001, 10, 10)};
    r.layers = {InstanceLayer(1, 0, {100001}), InstanceLayer(2, -100, {})};
    Start(Base(2), r);
    Particle_RegisterBuiltins();
    for (const char* removal : {"layer_sprite_destroy", "part_system_destroy"})
    {
        SCOPED_TRACE(removal);
        const bool system = std::string(removal) == "part_system_destroy";
        // Each new element goes right after the instances: the removed one lies between.
        const double last = CallReal("layer_sprite_create", {Real(1), Real(70), Real(10), Real(SPR)});
        const double removed =
            system ? CallReal("part_system_create_layer", {Real(1)})
                   : CallReal("layer_sprite_create", {Real(1), Real(40), Real(10), Real(SPR)});
        double made = -1;
        code.SetAction(ENTRY_DRAW,
                       [&](CInstance*, CInstance*)
                       {
                           CallReal(removal, {Real(removed)});
                           made = CallReal("layer_sprite_create", {Real(2), Real(20), Real(50), Real(SPR)});
                       });
        DrawTheRoom(Cull(0, 0, 100, 100));
        std::vector<GR_VertexTextured> v = DrawnTexturedVertices();
        ASSERT_EQ(v.size(), 12u);
        EXPECT_EQ(v[0].x, 70.0f);
        EXPECT_EQ(v[6].x, 20.0f);
        code.SetAction(ENTRY_DRAW, nullptr);
        CallReal("layer_sprite_destroy", {Real(last)});
        CallReal("layer_sprite_destroy", {Real(made)});
    }
    Particle_ResetTables();
}

// A particle system made without a layer sits alone on a managed layer at depth 0, which goes
// with it when it is destroyed. Destroyed by the draw-begin or the draw event of an instance on
// a deeper layer, just before that managed layer's turn, it leaves the walk going on to the
// layer after: the instance there gets its event too.
TEST_F(RoomDraw, AManagedLayerThatGoesWithAParticleSystemLeavesTheLaterLayersWalked)
{
    GDRoom r = Room();
    r.instances = {TestGameData_Placed(DRAWER, 100001), TestGameData_Placed(DRAWER, 100002)};
    r.layers = {InstanceLayer(1, 100, {100001}), InstanceLayer(2, -100, {100002})};
    Start(Base(2), r);
    Particle_RegisterBuiltins();
    for (const auto& [entry, name] : {std::pair{ENTRY_BEGIN, "begin"}, std::pair{ENTRY_DRAW, "draw"}})
    {
        SCOPED_TRACE(name);
        const double system = CallReal("part_system_create", {});
        const int32_t layers = CurrentRoom->layers.count;
        code.SetAction(entry,
                       [&, name = std::string(name)](CInstance* self, CInstance*)
                       {
                           trace.push_back(name + ":" + std::to_string(self->id));
                           if (self->id == 100001) CallReal("part_system_destroy", {Real(system)});
                       });
        trace.clear();
        DrawTheRoom(Cull(0, 0, 100, 100));
        EXPECT_EQ(CurrentRoom->layers.count, layers - 1) << "the managed layer went with the system";
        std::string seen;
        for (const std::string& t : trace)
            seen += t + " ";
        EXPECT_NE(seen.find(std::string(name) + ":100002"), std::string::npos) << seen;
        code.SetAction(entry, [this, name = std::string(name)](CInstance* self, CInstance*)
                       { trace.push_back(name + ":" + std::to_string(self->id)); });
    }
    Particle_ResetTables();
}

// A layer's begin script destroys its own layer and makes a nearer one, which takes the
// destroyed layer's record from the pool, with a sprite element, the drawing instance and an
// end script. The walks do nothing more for the destroyed layer and reach the new one in its
// own turn: the sprite is drawn once, the instance gets its draw or draw-begin event once and
// the new layer's end script runs once, after it. Before, the new layer was also drawn, and
// its instance given the event, at the destroyed layer's turn, and its end script ran there.
TEST_F(RoomDraw, ALayerDestroyedByItsBeginScriptDrawsNothingMore)
{
    GDRoom r = Room();
    r.instances = {TestGameData_Placed(DRAWER, 100001)};
    r.layers = {InstanceLayer(1, 0, {100001})};
    Start(Base(2), r);
    double doomed = -1, made = -1;
    code.SetAction(TestCode::Script(BEGIN_SCRIPT),
                   [&](CInstance*, CInstance*)
                   {
                       trace.push_back("lb:" + std::to_string(CurrentEventObject));
                       if (CurrentEventObject != static_cast<int32_t>(doomed)) return;
                       CallReal("layer_destroy", {Real(doomed)});
                       made = CallReal("layer_create", {Real(-50)});
                       CallReal("layer_sprite_create", {Real(made), Real(20), Real(50), Real(SPR)});
                       CallReal("layer_add_instance", {Real(made), Real(100001)});
                       CallReal("layer_script_end", {Real(made), Real(END_SCRIPT)});
                   });
    for (const char* pass : {"draw", "begin"})
    {
        SCOPED_TRACE(pass);
        const bool drawing = std::string(pass) == "draw";
        CallReal("layer_add_instance", {Real(1), Real(100001)});
        if (made != -1) CallReal("layer_destroy", {Real(made)});
        doomed = CallReal("layer_create", {Real(100)});
        CallReal("layer_script_begin", {Real(doomed), Real(BEGIN_SCRIPT)});
        trace.clear();
        if (drawing)
            Room_DrawLayers(Cull(0, 0, 100, 100));
        else
            Room_RunDrawEvent(Cull(0, 0, 100, 100), 8, 72); // draw begin
        std::vector<GR_VertexTextured> v = DrawnTexturedVertices();
        ASSERT_EQ(v.size(), drawing ? 6u : 0u);
        if (drawing)
        {
            EXPECT_EQ(v[0].x, 20.0f);
        }
        EXPECT_EQ(trace, (std::vector<std::string>{"lb:" + std::to_string(int(doomed)),
                                                   std::string(pass) + ":100001",
                                                   "le:" + std::to_string(int(made))}));
    }
}

// A shaded layer's begin script destroys its own layer and makes a new one, which takes the
// destroyed layer's record without a shader. Each walk resets the shader it set for the layer:
// no shader is left selected after the walk. Before, the reset asked the record, which named no
// shader by then, and the layer's shader stayed on for everything drawn after.
TEST_F(RoomDraw, AShadedLayerDestroyedByItsBeginScriptLeavesNoShaderSet)
{
    GameDataDescription d = Base(2);
    GDShader shader;
    shader.name = "shd_layer";
    shader.type = 2;
    shader.vertex.code = shader.pixel.code = "#version 330 core\nvoid main() {}\n";
    d.shaders = {shader};
    GDRoom r = Room();
    r.instances = {TestGameData_Placed(DRAWER, 100001)};
    r.layers = {InstanceLayer(1, 0, {100001})};
    Start(d, r);
    ASSERT_EQ(Shader_Count(), 1);
    double doomed = -1, made = -1;
    code.SetAction(TestCode::Script(BEGIN_SCRIPT),
                   [&](CInstance*, CInstance*)
                   {
                       if (CurrentEventObject != static_cast<int32_t>(doomed)) return;
                       CallReal("layer_destroy", {Real(doomed)});
                       made = CallReal("layer_create", {Real(-50)});
                   });
    for (const char* pass : {"draw", "begin"})
    {
        SCOPED_TRACE(pass);
        if (made != -1) CallReal("layer_destroy", {Real(made)});
        doomed = CallReal("layer_create", {Real(100)});
        CallReal("layer_script_begin", {Real(doomed), Real(BEGIN_SCRIPT)});
        CallReal("layer_shader", {Real(doomed), Real(0)});
        if (std::string(pass) == "draw")
            Room_DrawLayers(Cull(0, 0, 100, 100));
        else
            Room_RunDrawEvent(Cull(0, 0, 100, 100), 8, 72); // draw begin
        EXPECT_EQ(Shader_GetRequested(), -1);
        Shader_Reset();
    }
}

// The draw-begin event of the first instance of a layer moves the instance after it to a
// nearer layer (layer_add_instance), which frees its element and takes the record again for
// the element on the other layer. The pass goes on with what is still on the first layer:
// every instance gets the event once, the moved one in the nearer layer's turn. Before, the
// pass followed the record onto the nearer layer, giving its instances the event at the first
// layer's turn and again in their own.
TEST_F(RoomDraw, AnInstanceMovedAwayByADrawBeginEventGetsTheEventOnceOnItsNewLayer)
{
    GDRoom r = Room();
    r.instances = {TestGameData_Placed(DRAWER, 100001), TestGameData_Placed(DRAWER, 100002),
                   TestGameData_Placed(DRAWER, 100003)};
    r.layers = {InstanceLayer(1, 0, {100001, 100002}), InstanceLayer(2, -100, {100003})};
    Start(Base(2), r);
    int32_t mover = -1;
    code.SetAction(ENTRY_BEGIN,
                   [&](CInstance* self, CInstance*)
                   {
                       trace.push_back("begin:" + std::to_string(self->id));
                       if (mover != -1) return;
                       mover = self->id;
                       CallReal("layer_add_instance", {Real(2), Real(self->id == 100001 ? 100002 : 100001)});
                   });
    trace.clear();
    Room_RunDrawEvent(Cull(0, 0, 100, 100), 8, 72); // draw begin
    std::vector<std::string> sorted = trace;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<std::string>{"begin:100001", "begin:100002", "begin:100003"}));
    EXPECT_EQ(trace.front(), "begin:" + std::to_string(mover));
}

// An element of a kind that is not drawn.
struct OddElement : CLayerElementBase
{
    explicit OddElement(uint32_t kind) : CLayerElementBase(kind) {}
};

TEST_F(RoomDraw, ElementsOfUnknownKindsAreSkipped)
{
    GDRoom r = Room();
    GDLayer assets;
    assets.name = "assets";
    assets.id = 1;
    assets.kind = 3;
    assets.tiles = {SpriteTile(10, 10), SpriteTile(50, 10)};
    r.layers = {assets};
    Start(Base(2), r);
    CLayer* layer = Room_FindLayerById(CurrentRoom, 1);
    ASSERT_NE(layer, nullptr);
    ASSERT_NE(layer->first, nullptr);
    // Kinds 3, 0 and 8 spliced between the two tiles (no game data or built-in makes them).
    OddElement odd[] = {OddElement(3), OddElement(0), OddElement(8)};
    CLayerElementBase* second = layer->first->next;
    CLayerElementBase* prev = layer->first;
    for (OddElement& e : odd)
    {
        prev->next = &e;
        e.prev = prev;
        e.layer = layer;
        prev = &e;
    }
    prev->next = second;
    second->prev = prev;

    DrawTheRoom(Cull(0, 0, 100, 100));
    std::vector<GR_VertexTextured> v = DrawnTexturedVertices();
    layer->first->next = second;
    second->prev = layer->first;
    ASSERT_EQ(v.size(), 12u);
    EXPECT_EQ(v[0].x, 10.0f);
    EXPECT_EQ(v[6].x, 50.0f);
}

TEST_F(RoomDraw, TileElementsAreCulledByTheirRectangleWithTheLayerOffset)
{
    GDRoom r = Room();
    GDLayer assets;
    assets.name = "assets";
    assets.id = 1;
    assets.kind = 3;
    // With the layer's offset of (100, 0): (-10..6) meets the view; (90..106) does not.
    assets.tiles = {SpriteTile(-110, 10), SpriteTile(-10, 10)};
    assets.xOffset = 100.0f;
    r.layers = {assets};
    Start(Base(2), r);
    DrawTheRoom(Cull(0, 0, 80, 80));
    std::vector<GR_VertexTextured> v = DrawnTexturedVertices();
    ASSERT_EQ(v.size(), 6u);
    EXPECT_EQ(v[0].x, -10.0f);

    // Without the offset the first tile lies left of the view and the second meets it.
    CallReal("layer_x", {Real(1), Real(0)});
    DrawTheRoom(Cull(0, 0, 80, 80));
    v = DrawnTexturedVertices();
    ASSERT_EQ(v.size(), 6u);
    EXPECT_EQ(v[0].x, -10.0f);
    CallReal("layer_x", {Real(1), Real(-20)});
    DrawTheRoom(Cull(0, 0, 80, 80));
    EXPECT_EQ(DrawnTexturedVertices().size(), 0u);
    // The vertical offset moves the tile alike.
    CallReal("layer_x", {Real(1), Real(0)});
    CallReal("layer_y", {Real(1), Real(50)});
    DrawTheRoom(Cull(0, 0, 80, 80));
    v = DrawnTexturedVertices();
    ASSERT_EQ(v.size(), 6u);
    EXPECT_EQ(v[0].y, 60.0f);
}

TEST_F(RoomDraw, SpriteAndBackgroundElementsDrawWithTheLayerOffset)
{
    GDRoom r = Room();
    GDLayer back;
    back.name = "back";
    back.id = 1;
    back.kind = 1;
    back.depth = 100;
    back.background.sprite = SPR;
    back.background.stretch = true; // the room is 100 x 100: scale 6.25
    GDLayer assets;
    assets.name = "assets";
    assets.id = 2;
    assets.kind = 3;
    assets.xOffset = 5.0f;
    GDLayerSprite s;
    s.name = "s";
    s.sprite = SPR;
    s.x = 20;
    s.y = 30;
    assets.sprites = {s};
    r.layers = {back, assets};
    Start(Base(2), r);
    DrawTheRoom(Cull(0, 0, 100, 100));
    std::vector<GR_VertexTextured> v = DrawnTexturedVertices();
    ASSERT_EQ(v.size(), 12u);
    // The background first (deeper), stretched over the room from the layer's position.
    EXPECT_EQ(v[0].x, 0.0f);
    EXPECT_FLOAT_EQ(v[2].x, 100.0f);
    EXPECT_FLOAT_EQ(v[2].y, 100.0f);
    EXPECT_EQ(v[6].x, 25.0f);
    EXPECT_EQ(v[6].y, 30.0f);
    // And the layer's vertical offset.
    CallReal("layer_y", {Real(2), Real(4)});
    DrawTheRoom(Cull(0, 0, 100, 100));
    v = DrawnTexturedVertices();
    ASSERT_EQ(v.size(), 12u);
    EXPECT_EQ(v[6].y, 34.0f);
    // The background element without a sprite fills the whole target with its colour.
    CallReal("layer_background_sprite", {Real(CallReal("layer_background_get_id", {Real(1)})), Real(-1)});
    DrawTheRoom(Cull(0, 0, 100, 100));
    GR_Batch_Flush();
    bool filled = false;
    for (const RecordedDraw& d : device.draws)
        filled |= d.stride == sizeof(GR_VertexColour) && d.vertices.size() == 4 * sizeof(GR_VertexColour);
    EXPECT_TRUE(filled);
}

// A sprite element's image index that reaches the image count wraps to the start in the step
// update, and one that goes below 0 wraps from the end (a one-image sprite: every whole step
// comes back to image 0).
TEST_F(RoomDraw, SpriteElementsWrapTheirImageAtTheImageCount)
{
    GDRoom r = Room();
    GDLayer assets;
    assets.name = "assets";
    assets.id = 2;
    assets.kind = 3;
    GDLayerSprite s;
    s.name = "s";
    s.sprite = SPR;
    s.imageSpeed = 1.0f;
    s.speedType = 1; // images per step
    assets.sprites = {s};
    r.layers = {assets};
    Start(Base(2), r);
    ASSERT_TRUE(Runner.version2Data);
    const double element = CallReal("layer_sprite_get_id", {Real(2), testvalues::Str("s")});
    Room_UpdateLayers(CurrentRoom);
    EXPECT_EQ(CallReal("layer_sprite_get_index", {Real(element)}), 0.0);
    CallReal("layer_sprite_speed", {Real(element), Real(0.5)});
    Room_UpdateLayers(CurrentRoom);
    EXPECT_EQ(CallReal("layer_sprite_get_index", {Real(element)}), 0.5);
    CallReal("layer_sprite_speed", {Real(element), Real(-0.5)}); // back to the first image, not past it
    Room_UpdateLayers(CurrentRoom);
    EXPECT_EQ(CallReal("layer_sprite_get_index", {Real(element)}), 0.0);
    // Below the first image the index wraps from the end (one image: -0.5 is 0.5).
    Room_UpdateLayers(CurrentRoom);
    EXPECT_EQ(CallReal("layer_sprite_get_index", {Real(element)}), 0.5);
}

// A view moved 2e9 to the left and made 4e9 wide: the cull rectangle's edges lie further apart
// than a 32-bit difference holds, and a background at (0, 0) is still drawn there, its whole
// image. Through the camera built-ins in a room with layers, through the view variables in a
// room without them.
TEST_F(RoomDraw, ABackgroundLayerDrawsInACameraViewWiderThanTheIntRange)
{
    GDRoom r = WideViewRoom();
    GDLayer back;
    back.name = "back";
    back.id = 1;
    back.kind = 1;
    back.background.sprite = SPR;
    r.layers = {back};
    Start(Base(2), r);
    Function_Camera_Register();
    const double camera = CallReal("view_get_camera", {Real(0)});
    ASSERT_GE(camera, 0);
    CallReal("camera_set_view_pos", {Real(camera), Real(-2e9), Real(0)});
    CallReal("camera_set_view_size", {Real(camera), Real(4e9), Real(100)});
    Frame();
    EXPECT_TRUE(HasQuadFromOrigin(DrawnTexturedVertices(), 16, 16));
}

TEST_F(RoomDraw, ALegacyBackgroundDrawsInAViewWiderThanTheIntRange)
{
    GDRoom r = WideViewRoom();
    r.recordFormat = 0;
    GDRoomBackground back;
    back.visible = true;
    back.index = TILES;
    back.htiled = back.vtiled = false;
    r.backgrounds = {back};
    Start(Base(1), r);
    // The built-in variables game code sets the view with, for this test only.
    struct BuiltinTable
    {
        bool owned = BuiltinVariableCount == 0;
        BuiltinTable()
        {
            if (owned) Variable_BuiltIn_Init();
        }
        ~BuiltinTable()
        {
            if (owned) Variable_FreeBuiltInTable();
        }
    } table;
    ScriptValue x = Real(-2e9), w = Real(4e9);
    ASSERT_TRUE(Variable_SetValue(GlobalObject, Variable_BuiltIn_Find("view_xview"), 0, &x));
    ASSERT_TRUE(Variable_SetValue(GlobalObject, Variable_BuiltIn_Find("view_wview"), 0, &w));
    Frame();
    EXPECT_TRUE(HasQuadFromOrigin(DrawnTexturedVertices(), 64, 32));
}

// ---- Legacy rooms ---------------------------------------------------------------------------

TEST_F(RoomDraw, LegacyRoomsDrawInstancesBeforeTilesOfTheSameDepth)
{
    GDRoom r = Room();
    r.recordFormat = 0;
    r.instances = {TestGameData_Placed(PLAIN, 100001, 10, 10), TestGameData_Placed(PLAIN, 100002, 30, 10)};
    GDRoomTile near;
    near.x = 50;
    near.y = 10;
    near.source = TILES;
    near.width = near.height = 16;
    near.depth = -10;
    GDRoomTile level = near;
    level.x = 70;
    level.depth = 0;
    GDRoomTile deep = near;
    deep.x = 90;
    deep.depth = 10;
    r.tiles = {near, level, deep};
    GameDataDescription d = Base(1);
    Start(d, r);
    CInstance* second = Instance_FindByID(100002);
    ASSERT_NE(second, nullptr);
    second->depth = 5; // as a depth change during the step
    DirtyLayerList_Add(second);
    Instances_ApplyDepthChanges();
    CurrentRoom->SortTiles();

    DrawTheRoom(Cull(0, 0, 200, 100));
    std::vector<float> xs;
    std::vector<GR_VertexTextured> v = DrawnTexturedVertices();
    for (size_t i = 0; i < v.size(); i += 6)
        xs.push_back(v[i].x);
    // Tile depth 10, instance 5, instance 0, then the tile at 0, then the tile at -10.
    EXPECT_EQ(xs, (std::vector<float>{90, 30, 10, 70, 50}));
}

TEST_F(RoomDraw, LegacyBackgroundsDrawBehindAndForegroundsInFront)
{
    GDRoom r = Room();
    r.recordFormat = 0;
    r.instances = {TestGameData_Placed(PLAIN, 100001, 40, 40)};
    GDRoomBackground back;
    back.visible = true;
    back.index = TILES;
    back.x = 5;
    back.htiled = back.vtiled = false;
    GDRoomBackground front = back;
    front.foreground = true;
    front.x = 7;
    GDRoomBackground hidden = back;
    hidden.visible = false;
    GDRoomBackground missing = back;
    missing.index = 9;
    r.backgrounds = {front, hidden, back, missing};
    Start(Base(1), r);
    DrawTheRoom(Cull(0, 0, 100, 100));
    std::vector<float> xs;
    std::vector<GR_VertexTextured> v = DrawnTexturedVertices();
    for (size_t i = 0; i < v.size(); i += 6)
        xs.push_back(v[i].x);
    EXPECT_EQ(xs, (std::vector<float>{5, 40, 7}));
}

// ---- Tilemaps -------------------------------------------------------------------------------

namespace
{
// The expected texture corner of tile 3 (column 3, row 0 of the tile set's image).
constexpr float U0 = 48.0f / PAGE, U1 = 64.0f / PAGE, V0 = 16.0f / PAGE, V1 = 32.0f / PAGE;
} // namespace

TEST_F(RoomDraw, TilemapCellBitsMirrorThenFlipThenRotate)
{
    struct Case
    {
        uint32_t bits;
        // u, v of the top-left, top-right, bottom-left and bottom-right vertices.
        float uv[4][2];
    };
    const uint32_t M = TILE_MIRROR_BIT, F = TILE_FLIP_BIT, R = TILE_ROTATE_BIT;
    const Case cases[] = {
        {0, {{U0, V0}, {U1, V0}, {U0, V1}, {U1, V1}}},
        {M, {{U1, V0}, {U0, V0}, {U1, V1}, {U0, V1}}},
        {F, {{U0, V1}, {U1, V1}, {U0, V0}, {U1, V0}}},
        // Each corner takes the coordinates of the one before it clockwise.
        {R, {{U0, V1}, {U0, V0}, {U1, V1}, {U1, V0}}},
        {M | R, {{U1, V1}, {U1, V0}, {U0, V1}, {U0, V0}}},
        // Flipped first (TL = (U0, V1), TR = (U1, V1), BR = (U1, V0), BL = (U0, V0)), then each
        // corner takes the coordinates of the one before it clockwise.
        {F | R, {{U0, V0}, {U0, V1}, {U1, V0}, {U1, V1}}},
        {M | F | R, {{U1, V0}, {U1, V1}, {U0, V0}, {U0, V1}}},
    };
    GDRoom r = Room();
    r.layers = {TilemapLayer(1, 0, TILES, 1, 1, {3})};
    Start(Base(2), r);
    const double map = CallReal("layer_tilemap_get_id", {Real(1)});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.bits);
        CallReal("tilemap_set", {Real(map), Real(3 | c.bits), Real(0), Real(0)});
        DrawTheRoom(Cull(0, 0, 100, 100));
        std::vector<GR_VertexTextured> v = DrawnTexturedVertices();
        ASSERT_EQ(v.size(), 6u);
        const int corner[6] = {0, 1, 2, 2, 1, 3}; // TL, TR, BL, BL, TR, BR
        const float xs[4] = {0, 16, 0, 16}, ys[4] = {0, 0, 16, 16};
        for (int i = 0; i < 6; ++i)
        {
            EXPECT_FLOAT_EQ(v[i].u, c.uv[corner[i]][0]) << i;
            EXPECT_FLOAT_EQ(v[i].v, c.uv[corner[i]][1]) << i;
            EXPECT_EQ(v[i].x, xs[corner[i]]);
            EXPECT_EQ(v[i].y, ys[corner[i]]);
            EXPECT_EQ(v[i].colour, 0xFFFFFFFFu);
        }
    }
}

TEST_F(RoomDraw, AScrolledTilemapWritesOnlyTheCellsInView)
{
    GDRoom r = Room();
    // 4 x 2 cells, all tile 1, the layer moved left so that only column 3 meets the view.
    GDLayer map = TilemapLayer(1, 0, TILES, 4, 2, std::vector<uint32_t>(8, 1));
    map.xOffset = -48.0f;
    r.layers = {map};
    Start(Base(2), r);
    DrawTheRoom(Cull(0, 0, 100, 100));
    std::vector<GR_VertexTextured> v = DrawnTexturedVertices();
    ASSERT_EQ(v.size(), 12u);
    for (const GR_VertexTextured& p : v)
        EXPECT_TRUE(p.x == 0.0f || p.x == 16.0f) << p.x;

    // The whole map in view: eight cells in one draw.
    CallReal("layer_x", {Real(1), Real(0)});
    DrawTheRoom(Cull(0, 0, 100, 100));
    EXPECT_EQ(DrawnTexturedVertices().size(), 48u);
    // A column that only begins in view is written too.
    CallReal("layer_x", {Real(1), Real(90)});
    DrawTheRoom(Cull(0, 0, 100, 100));
    EXPECT_EQ(DrawnTexturedVertices().size(), 12u);
    // A row that only begins in view is written too; rows and columns before the view's top
    // and left edges are not.
    CallReal("layer_x", {Real(1), Real(0)});
    CallReal("layer_y", {Real(1), Real(90)});
    DrawTheRoom(Cull(0, 0, 100, 100));
    EXPECT_EQ(DrawnTexturedVertices().size(), 24u);
    CallReal("layer_y", {Real(1), Real(0)});
    DrawTheRoom(Cull(0, 20, 100, 100));
    v = DrawnTexturedVertices();
    ASSERT_EQ(v.size(), 24u);
    EXPECT_EQ(v[0].y, 16.0f);
    DrawTheRoom(Cull(20, 0, 100, 100));
    v = DrawnTexturedVertices();
    ASSERT_EQ(v.size(), 36u);
    EXPECT_EQ(v[0].x, 16.0f);
    CallReal("layer_x", {Real(1), Real(90)});
    // Out of view, or at a place that is not a number: nothing written.
    CallReal("layer_y", {Real(1), Real(200)});
    DrawTheRoom(Cull(0, 0, 100, 100));
    EXPECT_EQ(DrawnTexturedVertices().size(), 0u);
    CallReal("layer_y", {Real(1), Real(std::nan(""))});
    DrawTheRoom(Cull(0, 0, 100, 100));
    EXPECT_EQ(DrawnTexturedVertices().size(), 0u);
}

TEST_F(RoomDraw, TilemapCellsOutsideTheTileSetOrMaskedAwayDrawNothing)
{
    GDRoom r = Room();
    // Empty, tile 2, index 8 (the tile set has 8 tiles), a huge index, bit 31 with tile 2,
    // tile 2 with bits beyond the index.
    r.layers = {TilemapLayer(1, 0, TILES, 6, 1, {0, 2, 8, 0x7FFFF, 0x80000002u, 0x00080002u})};
    Start(Base(2), r);
    DrawTheRoom(Cull(0, 0, 200, 100));
    std::vector<GR_VertexTextured> v = DrawnTexturedVertices();
    std::vector<float> xs;
    for (size_t i = 0; i < v.size(); i += 6)
        xs.push_back(v[i].x);
    EXPECT_EQ(xs, (std::vector<float>{16, 64, 80}));

    // The animation frame picks the next tile; the tilemap mask can hide the index bits.
    const double map = CallReal("layer_tilemap_get_id", {Real(1)});
    CallReal("tilemap_set_mask", {Real(map), Real(0x7FFFFFFC)});
    DrawTheRoom(Cull(0, 0, 200, 100));
    EXPECT_EQ(DrawnTexturedVertices().size(), 0u); // tile 2 masked to 0 everywhere
    CallReal("tilemap_set_mask", {Real(map), Real(0x7FFFFFFF)});
    for (CLayerElementBase* e = Room_FindLayerById(CurrentRoom, 1)->first; e; e = e->next)
        if (e->type == LAYER_ELEMENT_TILEMAP) static_cast<CLayerTilemapElement*>(e)->frameTime = 1.5f;
    DrawTheRoom(Cull(0, 0, 200, 100));
    v = DrawnTexturedVertices();
    ASSERT_FALSE(v.empty());
    EXPECT_FLOAT_EQ(v[0].u, 48.0f / PAGE); // tile 2 at frame 1 draws tile 3
}

TEST_F(RoomDraw, TrimmedTileSetsDrawEveryCellThroughTheGeneralQuad)
{
    GDRoom r = Room();
    r.layers = {TilemapLayer(1, 0, TRIMMED, 3, 1, {1, 0, 1 | TILE_MIRROR_BIT})};
    Start(Base(2), r);
    DrawTheRoom(Cull(0, 0, 20, 20)); // not culled: both tiles draw
    std::vector<GR_VertexTextured> v = DrawnTexturedVertices();
    ASSERT_EQ(v.size(), 12u);
    EXPECT_FLOAT_EQ(v[0].x, 0.0f);
    // The mirrored cell at column 2 is drawn from its right edge, with a negative scale.
    float minX = 1e9f, maxX = -1e9f;
    for (size_t i = 6; i < 12; ++i)
    {
        minX = std::min(minX, v[i].x);
        maxX = std::max(maxX, v[i].x);
    }
    EXPECT_FLOAT_EQ(minX, 32.0f);
    EXPECT_FLOAT_EQ(maxX, 48.0f);
}

TEST_F(RoomDraw, DrawTileAndDrawTilemapDrawThroughTheBuiltIns)
{
    GDRoom r = Room();
    r.layers = {TilemapLayer(1, 0, TILES, 2, 1, {1, 2})};
    Start(Base(2), r);
    CallReal("draw_tile", {Real(TILES), Real(3 | TILE_MIRROR_BIT), Real(0), Real(30), Real(40)});
    std::vector<GR_VertexTextured> v = DrawnTexturedVertices();
    ASSERT_EQ(v.size(), 6u);
    EXPECT_EQ(v[0].x, 30.0f);
    EXPECT_EQ(v[0].y, 40.0f);
    EXPECT_FLOAT_EQ(v[0].u, U1); // mirrored
    EXPECT_EQ(v[5].x, 46.0f);
    // Frame 3 is frame 1 of two: the next tile.
    CallReal("draw_tile", {Real(TILES), Real(3), Real(3), Real(0), Real(0)});
    v = DrawnTexturedVertices();
    ASSERT_EQ(v.size(), 6u);
    EXPECT_FLOAT_EQ(v[0].u, 0.0f); // tile 4: column 0, row 1
    EXPECT_FLOAT_EQ(v[0].v, 32.0f / PAGE);

    // A tile set on a trimmed entry draws the one cell through the general quad, in its cell
    // whatever its bits.
    for (uint32_t bits : {0u, TILE_MIRROR_BIT, TILE_FLIP_BIT, TILE_ROTATE_BIT,
                          TILE_ROTATE_BIT | TILE_FLIP_BIT, TILE_MIRROR_BIT | TILE_FLIP_BIT | TILE_ROTATE_BIT})
    {
        SCOPED_TRACE(bits);
        CallReal("draw_tile", {Real(TRIMMED), Real(1 | bits), Real(0), Real(30), Real(40)});
        v = DrawnTexturedVertices();
        ASSERT_EQ(v.size(), 6u);
        float box[4] = {1e9f, 1e9f, -1e9f, -1e9f};
        for (const GR_VertexTextured& p : v)
        {
            box[0] = std::min(box[0], p.x);
            box[1] = std::min(box[1], p.y);
            box[2] = std::max(box[2], p.x);
            box[3] = std::max(box[3], p.y);
        }
        EXPECT_NEAR(box[0], 30.0f, 1e-3);
        EXPECT_NEAR(box[1], 40.0f, 1e-3);
        EXPECT_NEAR(box[2], 46.0f, 1e-3);
        EXPECT_NEAR(box[3], 56.0f, 1e-3);
    }

    console.Clear();
    CallReal("draw_tile", {Real(TILES), Real(8), Real(0), Real(0), Real(0)});
    EXPECT_EQ(console.Text(), "draw_tile() - tile index outside tile set count\n");
    EXPECT_EQ(DrawnTexturedVertices().size(), 0u);

    // The tilemap at a given place without the layer's offset, culled by the room's area.
    Room_SetCullRect(Cull(0, 0, 100, 100));
    CallReal("layer_x", {Real(1), Real(500)});
    CallReal("draw_tilemap", {Real(CallReal("layer_tilemap_get_id", {Real(1)})), Real(10), Real(20)});
    v = DrawnTexturedVertices();
    ASSERT_EQ(v.size(), 12u);
    EXPECT_EQ(v[0].x, 10.0f);
    EXPECT_EQ(v[0].y, 20.0f);
}

// Tile sets whose image is stored scaled on its page, or has borders around every tile, take
// each tile from its own place: batched from the texture coordinates, and on trimmed entries
// through the general quad, which keeps the cell's size on screen.
TEST_F(RoomDraw, ScaledAndBorderedTileSetsTakeEachTileFromItsOwnPlace)
{
    GameDataDescription d = Base(2);
    // 3: the image stored at half its width; 4: two columns of tiles with borders of 2 across
    // and 1 down; 5 and 6: those two on trimmed entries (a taller untrimmed height); 7: an entry
    // trimmed only by its x offset; 8: one trimmed only by a crop narrower than a tile.
    d.pageEntries.push_back({0, 16, 32, 32, 0, 0, 64, 32, 64, 32, 0});
    d.pageEntries.push_back({0, 16, 40, 36, 0, 0, 40, 36, 40, 36, 0});
    d.pageEntries.push_back({0, 16, 32, 32, 0, 0, 64, 32, 64, 48, 0});
    d.pageEntries.push_back({0, 16, 40, 36, 0, 0, 40, 36, 40, 40, 0});
    d.pageEntries.push_back({0, 16, 64, 32, 16, 0, 64, 32, 64, 32, 0});
    d.pageEntries.push_back({0, 16, 64, 32, 0, 0, 8, 32, 64, 32, 0});
    for (int32_t entry = 3; entry <= 8; ++entry)
    {
        GDBackground set = d.backgrounds[TILES];
        set.name = "set" + std::to_string(entry);
        set.pageEntry = entry;
        if (entry == 4 || entry == 6)
        {
            set.tileBorderX = 2;
            set.tileBorderY = 1;
            set.tileColumns = 2;
            set.tileCount = 4;
            set.framesPerTile = 1;
            set.tileIds = {0, 1, 2, 3};
        }
        d.backgrounds.push_back(set);
    }
    Start(d, Room());
    const struct
    {
        int32_t set; // background index: page entry - 1
        uint32_t tile;
        float u0, v0, u1, v1; // the texture box
        float width;          // on screen
    } cases[] = {
        // Half as wide: a tile takes 8 texels across and 16 down.
        {2, 1, 8.0f / PAGE, 16.0f / PAGE, 16.0f / PAGE, 32.0f / PAGE, 16},
        // Column 1, row 1: past one bordered tile (20 across, 18 down) and its own border.
        {3, 3, 22.0f / PAGE, 35.0f / PAGE, 38.0f / PAGE, 51.0f / PAGE, 16},
        {4, 1, 8.0f / PAGE, 16.0f / PAGE, 16.0f / PAGE, (16.0f + 32.0f / 3.0f) / PAGE, 16},
        // Trimmed to 36 of 40 rows: each row of the frame is 0.9 of a texel.
        {5, 3, 22.0f / PAGE, (16.0f + 18.0f * 0.9f + 0.9f) / PAGE, 38.0f / PAGE,
         (16.0f + 18.0f * 0.9f + 0.9f + 16.0f * 0.9f) / PAGE, 16},
        // The image begins 16 pixels into the frame: tile 1 is its first 16 texels.
        {6, 1, 0.0f, 16.0f / PAGE, 16.0f / PAGE, 32.0f / PAGE, 16},
        // Only the 8 pixels the crop keeps.
        {7, 1, 16.0f / PAGE, 16.0f / PAGE, 24.0f / PAGE, 32.0f / PAGE, 8},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.set);
        CallReal("draw_tile", {Real(c.set), Real(c.tile), Real(0), Real(30), Real(40)});
        std::vector<GR_VertexTextured> v = DrawnTexturedVertices();
        ASSERT_EQ(v.size(), 6u);
        float box[4] = {1e9f, 1e9f, -1e9f, -1e9f}, uv[4] = {1e9f, 1e9f, -1e9f, -1e9f};
        for (const GR_VertexTextured& p : v)
        {
            box[0] = std::min(box[0], p.x), box[1] = std::min(box[1], p.y);
            box[2] = std::max(box[2], p.x), box[3] = std::max(box[3], p.y);
            uv[0] = std::min(uv[0], p.u), uv[1] = std::min(uv[1], p.v);
            uv[2] = std::max(uv[2], p.u), uv[3] = std::max(uv[3], p.v);
        }
        EXPECT_NEAR(uv[0], c.u0, 1e-6);
        EXPECT_NEAR(uv[1], c.v0, 1e-6);
        EXPECT_NEAR(uv[2], c.u1, 1e-6);
        EXPECT_NEAR(uv[3], c.v1, 1e-6);
        EXPECT_NEAR(box[0], 30.0f, 1e-3);
        EXPECT_NEAR(box[1], 40.0f, 1e-3);
        EXPECT_NEAR(box[2], 30.0f + c.width, 1e-3);
        EXPECT_NEAR(box[3], 56.0f, 1e-3);
    }
}

// Tiles wider than they are tall: every cell is a tile's width across and its height down,
// batched, through the general quad and alone.
TEST_F(RoomDraw, TilesOfOtherWidthThanHeightKeepTheirShape)
{
    GameDataDescription d = Base(2);
    for (GDBackground& set : d.backgrounds)
        set.tileHeight = 8;
    GDRoom r = Room();
    r.layers = {TilemapLayer(1, 0, TILES, 2, 2, {1, 1, 1, 1}), TilemapLayer(2, 0, TRIMMED, 2, 1, {1, 1})};
    r.layers[1].yOffset = 50.0f;
    Start(d, r);
    DrawTheRoom(Cull(0, 0, 100, 100));
    std::vector<GR_VertexTextured> v = DrawnTexturedVertices();
    std::vector<std::vector<float>> boxes;
    for (size_t i = 0; i + 6 <= v.size(); i += 6)
    {
        float box[4] = {1e9f, 1e9f, -1e9f, -1e9f};
        for (size_t k = i; k < i + 6; ++k)
        {
            box[0] = std::min(box[0], v[k].x), box[1] = std::min(box[1], v[k].y);
            box[2] = std::max(box[2], v[k].x), box[3] = std::max(box[3], v[k].y);
        }
        boxes.push_back({std::round(box[0]), std::round(box[1]), std::round(box[2]), std::round(box[3])});
    }
    std::sort(boxes.begin(), boxes.end());
    EXPECT_EQ(boxes, (std::vector<std::vector<float>>{{0, 0, 16, 8},
                                                      {0, 8, 16, 16},
                                                      {0, 50, 16, 58},
                                                      {16, 0, 32, 8},
                                                      {16, 8, 32, 16},
                                                      {16, 50, 32, 58}}));
    CallReal("draw_tile", {Real(TILES), Real(1), Real(0), Real(30), Real(40)});
    v = DrawnTexturedVertices();
    ASSERT_EQ(v.size(), 6u);
    EXPECT_EQ(v[0].x, 30.0f);
    EXPECT_EQ(v[0].y, 40.0f);
    EXPECT_EQ(v[5].x, 46.0f);
    EXPECT_EQ(v[5].y, 48.0f);
}

// The global tile mask hides cell bits of tilemaps and single tiles alike; cell index 0 is
// empty whatever the tile set's table says for it; a tilemap draws at its layer's depth; a
// cell through the general quad leaves the caller's draw depth as it was.
TEST_F(RoomDraw, MasksEmptyCellsAndDepthsOfTileDrawing)
{
    GameDataDescription d = Base(2);
    d.backgrounds[TILES].tileIds[0] = d.backgrounds[TILES].tileIds[1] = 5;
    GDRoom r = Room();
    r.layers = {TilemapLayer(1, 30, TILES, 3, 1, {0, 3, 0})};
    Start(d, r);
    Room_DrawLayers(Cull(0, 0, 100, 100));
    std::vector<GR_VertexTextured> v = DrawnTexturedVertices();
    ASSERT_EQ(v.size(), 6u);
    EXPECT_EQ(v[0].x, 16.0f);
    for (const GR_VertexTextured& p : v)
        EXPECT_EQ(p.z, 30.0f);

    CallReal("tilemap_set_global_mask", {Real(0x7FFFFFFC)}); // tile 3 becomes 0
    Room_DrawLayers(Cull(0, 0, 100, 100));
    EXPECT_EQ(DrawnTexturedVertices().size(), 0u);
    CallReal("draw_tile", {Real(TILES), Real(3), Real(0), Real(30), Real(40)});
    EXPECT_EQ(DrawnTexturedVertices().size(), 0u);
    CallReal("tilemap_set_global_mask", {Real(0x7FFFFFFF)});
    CallReal("draw_tile", {Real(TILES), Real(3), Real(0), Real(30), Real(40)});
    EXPECT_EQ(DrawnTexturedVertices().size(), 6u);

    const float saved = GR_GetDrawDepth();
    GR_SetCurrentDrawDepth(25.0f);
    CallReal("draw_tile", {Real(TRIMMED), Real(1), Real(0), Real(30), Real(40)});
    EXPECT_EQ(DrawnTexturedVertices().size(), 6u);
    EXPECT_EQ(GR_GetDrawDepth(), 25.0f);
    GR_SetCurrentDrawDepth(saved);
}

// ---- Draw-event passes and layer scripts ------------------------------------------------------

TEST_F(RoomDraw, DrawEventPassesWalkLayersAndSkipHiddenInstances)
{
    GDRoom r = Room();
    r.instances = {TestGameData_Placed(DRAWER, 100001), TestGameData_Placed(DRAWER, 100002),
                   TestGameData_Placed(DRAWER, 100003)};
    r.layers = {InstanceLayer(1, 0, {100001}), InstanceLayer(2, 10, {100002, 100003})};
    Start(Base(2), r);
    Instance_FindByID(100003)->instFlags &= ~INSTANCE_FLAG_VISIBLE;
    CallReal("layer_script_end", {Real(2), Real(END_SCRIPT)});
    Room_RunDrawEvent(Cull(0, 0, 10, 10), 8, 72);
    EXPECT_EQ(trace, (std::vector<std::string>{"begin:100002", "le:2", "begin:100001"}));
    // The cull rectangle is the pass's.
    EXPECT_EQ(RoomDrawCull.right, 10);

    // An instance deactivated during the step keeps its element's place until the activation
    // update, and ends its layer's run of instances there.
    trace.clear();
    CInstance* deactivated = Instance_FindByID(100002);
    Instance_FindByID(100003)->instFlags |= INSTANCE_FLAG_VISIBLE;
    deactivated->instFlags |= INSTANCE_FLAG_DEACTIVATED;
    Room_RunDrawEvent(Cull(0, 0, 10, 10), 8, 72);
    deactivated->instFlags &= ~INSTANCE_FLAG_DEACTIVATED;
    EXPECT_EQ(trace, (std::vector<std::string>{"le:2", "begin:100001"}));

    // A hidden layer runs nothing.
    trace.clear();
    CallReal("layer_set_visible", {Real(2), Real(0)});
    Room_RunDrawEvent(Cull(0, 0, 10, 10), 8, 73);
    EXPECT_EQ(trace, (std::vector<std::string>{"end:100001"}));
}

TEST_F(RoomDraw, TheOnlyHandlerRunsOnItsOwnLayer)
{
    GDRoom r = Room();
    r.instances = {TestGameData_Placed(DRAWER, 100001), TestGameData_Placed(PLAIN, 100002)};
    r.layers = {InstanceLayer(1, 30, {100001}), InstanceLayer(2, 10, {100002})};
    Start(Base(2), r);
    float depth = 0;
    code.SetAction(ENTRY_BEGIN, [&](CInstance*, CInstance*) { depth = GR_GetDrawDepth(); });
    Room_RunDrawEvent(Cull(0, 0, 10, 10), 8, 72);
    EXPECT_EQ(depth, 30.0f);
    // Pre-draw sets no depth.
    depth = 0;
    GR_SetDrawDepth(0);
    code.SetAction(ENTRY_PRE, [&](CInstance*, CInstance*) { depth = GR_GetDrawDepth(); });
    Room_RunPreDrawEvent(Cull(0, 0, 10, 10), 8, 76, false);
    EXPECT_EQ(depth, 0.0f);
    // A hidden layer keeps its only handler from running.
    CallReal("layer_set_visible", {Real(1), Real(0)});
    code.ClearCalls();
    Room_RunDrawEvent(Cull(0, 0, 10, 10), 8, 72);
    EXPECT_TRUE(code.Calls().empty());
}

TEST_F(RoomDraw, PreDrawClearsOnceBeforeTheFirstHandler)
{
    GDRoom r = Room();
    r.instances = {TestGameData_Placed(DRAWER, 100001), TestGameData_Placed(DRAWER, 100002)};
    r.layers = {InstanceLayer(1, 0, {100001, 100002})};
    Start(Base(2), r);
    GR_Batch_ResetCounters();
    int64_t clearsAtFirst = -1;
    code.SetAction(ENTRY_PRE,
                   [&](CInstance*, CInstance*)
                   {
                       if (clearsAtFirst < 0) clearsAtFirst = GR_Batch_Counters().clears;
                   });
    EXPECT_TRUE(Room_RunPreDrawEvent(Cull(0, 0, 10, 10), 8, 76, true));
    EXPECT_EQ(clearsAtFirst, 1);
    EXPECT_EQ(GR_Batch_Counters().clears, 1);
    // Without the flag, or without a handler, nothing is cleared.
    EXPECT_FALSE(Room_RunPreDrawEvent(Cull(0, 0, 10, 10), 8, 76, false));
    EXPECT_FALSE(Room_RunPreDrawEvent(Cull(0, 0, 10, 10), 8, 77, true));
    EXPECT_EQ(GR_Batch_Counters().clears, 1);
}

TEST_F(RoomDraw, LayerScriptsRunOnTheLayerInstanceWithTheEventGlobals)
{
    GDRoom r = Room();
    r.layers = {InstanceLayer(4, 0, {})};
    Start(Base(2), r);
    CurrentEventObject = 11;
    CurrentEventType = 3;
    CurrentEventSubtype = 2;
    Layer_RunScript(4, -1, 8, 0);
    EXPECT_TRUE(code.Calls().empty());
    Layer_RunScript(4, BEGIN_SCRIPT, 8, 64);
    ASSERT_EQ(code.Calls().size(), 1u);
    const RecordedCall& call = code.Calls()[0];
    EXPECT_EQ(call.self, LayerScriptInstance);
    EXPECT_EQ(call.eventObject, 4);
    EXPECT_EQ(call.eventType, 8);
    EXPECT_EQ(call.eventSubtype, 64);
    EXPECT_EQ(LayerScriptInstance->layer, 4);
    EXPECT_EQ(LayerScriptInstance->instFlags & INSTANCE_FLAG_ON_LAYER, 0u);
    EXPECT_EQ(CurrentEventObject, 11);
    EXPECT_EQ(CurrentEventType, 3);
    EXPECT_EQ(CurrentEventSubtype, 2);
}

TEST_F(RoomDraw, LayerScriptsRunOnTheGlobalInstanceWhenTheCollectorIsOn)
{
    // The game data's header asks for the generational collector: layer scripts then run on
    // the global instance, not on the layer-script instance.
    GameDataDescription d = Base(2);
    d.general.flags |= GAMEINFO_FLAG_GENERATIONAL_GC;
    GDRoom r = Room();
    r.instances = {TestGameData_Placed(DRAWER, 100001)};
    r.layers = {InstanceLayer(4, 0, {100001})};
    Start(d, r);
    ASSERT_TRUE(GC_Enabled);
    ASSERT_EQ(CallReal("layer_script_begin", {Real(4), Real(BEGIN_SCRIPT)}), -1.0);
    uint32_t flagsDuringCall = 0;
    int32_t layerDuringCall = 0;
    code.SetAction(TestCode::Script(BEGIN_SCRIPT),
                   [&](CInstance* self, CInstance*)
                   {
                       flagsDuringCall = self->instFlags;
                       layerDuringCall = self->layer;
                   });
    code.ClearCalls();
    CurrentEventObject = 11;
    DrawTheRoom(Cull(0, 0, 100, 100));
    const std::vector<RecordedCall> calls = code.Calls();
    // The layer pass runs it for the draw event itself (the draw-begin pass runs it too).
    const auto script = std::find_if(calls.begin(), calls.end(), [](const RecordedCall& c)
                                     { return c.function == TestCode::Script(BEGIN_SCRIPT) && c.eventSubtype == 0; });
    ASSERT_NE(script, calls.end());
    EXPECT_NE(script->self, nullptr);
    EXPECT_NE(script->self, LayerScriptInstance);
    EXPECT_EQ(script->other, script->self);
    EXPECT_NE(script->self, Instance_FindByID(100001));
    EXPECT_EQ(script->eventObject, 4);
    EXPECT_EQ(script->eventType, 8);
    EXPECT_EQ(flagsDuringCall & INSTANCE_FLAG_ON_LAYER, 0u);
    EXPECT_NE(layerDuringCall, 4);
    EXPECT_EQ(CurrentEventObject, 11);
    // The layer-script instance was not used.
    ASSERT_NE(LayerScriptInstance, nullptr);
    EXPECT_NE(LayerScriptInstance->layer, 4);
}

TEST_F(RoomDraw, TheRoomClearsToItsColourWhenItShowsIt)
{
    GDRoom r = Room();
    r.showColour = true;
    r.colour = 0x123456;
    r.layers = {InstanceLayer(1, 0, {})};
    Start(Base(2), r);
    GR_Batch_ResetCounters();
    DrawTheRoom(Cull(0, 0, 10, 10));
    EXPECT_EQ(GR_Batch_Counters().clears, 1);
}

TEST_F(RoomDraw, TheRoomsClearCountsTowardsTheClearAndTargetTime)
{
    GDRoom r = Room();
    r.showColour = true;
    r.layers = {InstanceLayer(1, 0, {})};
    Start(Base(2), r);
    TestClock clock; // every read moves it on by a microsecond
    const int64_t before = RoomFrame.clearTargetTime;
    DrawTheRoom(Cull(0, 0, 10, 10));
    EXPECT_GT(RoomFrame.clearTargetTime, before);
}

TEST_F(RoomDraw, ALayerNamingAMissingShaderDrawsWithoutOne)
{
    GDRoom r = Room();
    r.instances = {TestGameData_Placed(PLAIN, 100001, 10, 10)};
    r.layers = {InstanceLayer(1, 0, {100001})};
    Start(Base(2), r);
    RuntimeErrorTrap trap;
    CallReal("layer_shader", {Real(1), Real(2)}); // no shader has that index
    DrawTheRoom(Cull(0, 0, 100, 100));
    EXPECT_EQ(DrawnTexturedVertices().size(), 6u);
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
    EXPECT_EQ(Shader_GetApplied(), -1);
}

TEST_F(RoomDraw, LegacyRoomsRunDrawEventsFromTheDeepestInstance)
{
    GDRoom r = Room();
    r.recordFormat = 0;
    r.instances = {TestGameData_Placed(DRAWER, 100001), TestGameData_Placed(DRAWER, 100002),
                   TestGameData_Placed(PLAIN, 100003), TestGameData_Placed(DRAWER, 100004)};
    Start(Base(1), r);
    Instance_FindByID(100002)->depth = 5; // as a depth change during the step
    DirtyLayerList_Add(Instance_FindByID(100002));
    Instances_ApplyDepthChanges();
    // A hidden instance runs no draw event.
    Instance_FindByID(100004)->instFlags &= ~INSTANCE_FLAG_VISIBLE;
    DrawTheRoom(Cull(0, 0, 100, 100));
    EXPECT_EQ(trace, (std::vector<std::string>{"begin:100002", "begin:100001", "draw:100002", "draw:100001",
                                               "end:100002", "end:100001"}));
    // Pre-draw clears before its first handler in rooms without layers too.
    GR_Batch_ResetCounters();
    EXPECT_TRUE(Room_RunPreDrawEvent(Cull(0, 0, 10, 10), 8, 76, true));
    EXPECT_EQ(GR_Batch_Counters().clears, 1);
}
