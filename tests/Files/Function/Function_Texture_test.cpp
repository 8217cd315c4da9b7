// The texture built-ins, the vector-shape built-ins and the skeleton built-ins through the
// drawing family's table, with a sprite loaded from a written game-data file whose frames lie
// on a texture page; and the shared value and pixel helpers.
#include "Files/Function/Function_Texture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Function/Function_Graphics.h"
#include "Files/Function/Function_Resource.h"
#include "Files/Graphics/Graphics_Primitive.h"
#include "Files/Graphics/Graphics_Texture.h"
#include "Files/Graphics_API/DeviceTextureM.h"
#include "Files/Graphics_API/PNG_Main.h"
#include "Files/Graphics_API/RenderStateM.h"
#include "Files/Graphics_API/TexturesM.h"
#include "Files/Javascript/Javascript_Function.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Platform/MemoryManager.h"
#include "tests/Files/Graphics_API/RendererFixture.h"
#include "tests/support/TestAsmBytecode.h"
#include "tests/support/TestBuiltins.h"
#include "tests/support/TestScriptObjects.h"
#include "tests/support/TestCode.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestGameData.h"
#include "tests/support/TestValues.h"
#include "tests/support/TestVector.h"

using testvalues::Real;

namespace
{
// The numbers are positions in the sprite list that TexRegSample fills, so reordering that list
// means changing these too. It holds two sprites, which leaves 7 past its end.
constexpr int32_t TEXREG_FRAMED = 0;  // 2 frames of 16 x 8 on a 64 x 16 page
constexpr int32_t TEXREG_VECTOR = 1;  // a vector sprite
constexpr int32_t TEXREG_MISSING = 7; // no sprite

// Describes the game data the tests load. Sprites name their frames by position in pageEntries,
// and each entry names its texture by position in textures (the last number, 0 here), so the order
// of the pushes matters.
GameDataDescription TexRegSample()
{
    GameDataDescription d = TestGameData::Describe();
    // The page size is the divisor behind the coordinates the tests expect: x values are divided
    // by 64 and y values by 16.
    d.textures = {{0, 0, TestGameData::WhiteRawPage(64, 16)}};
    // Frame 0 at (16, 8), trimmed to 12 x 6 at (2, 1) of its 16 x 8 frame; frame 1 untrimmed.
    d.pageEntries.push_back({16, 8, 12, 6, 2, 1, 12, 6, 16, 8, 0});
    // Frame 1 fills its whole 16 x 8 frame from the page's top left corner, so it has no offset.
    d.pageEntries.push_back({0, 0, 16, 8, 0, 0, 16, 8, 16, 8, 0});
    GDSprite framed;
    framed.name = "spr_texreg";
    framed.width = 16;
    framed.height = 8;
    framed.frames = {0, 1};
    GDSprite vector;
    vector.name = "spr_texreg_vector";
    // The vector sprite has no page entries; its content is the body below. The body is empty,
    // which is why the shape tests can expect no hit and no draw calls from a sprite that does
    // exist.
    vector.extended = true;
    vector.kind = 1;
    vector.body = TestVector_EmptyBody();
    d.sprites = {framed, vector};
    return d;
}

// The elements of an array value.
std::vector<ScriptValue> TexRegElements(ScriptValue* array, int32_t count)
{
    // The caller owns the elements returned and must release each of them.
    std::vector<ScriptValue> out;
    for (int32_t i = 0; i < count; ++i)
    {
        ScriptValue v;
        // Gives the value a defined state before GetElement gets to write to it.
        ScriptValue_SetReal(&v, 0.0);
        // Stops at the first index the array does not have. Asking for more than expected
        // therefore checks the length too: a request for 4 from an array of 3 gives 3 elements.
        if (!ScriptValue_GetElement(&v, array, i)) break;
        out.push_back(v);
    }
    return out;
}

// Copies an array's numbers into plain doubles, releasing each element it fetched but leaving the
// array to the caller. With the default count of 8, elements past the eighth would go unseen.
std::vector<double> TexRegReals(ScriptValue* array, int32_t count = 8)
{
    std::vector<double> out;
    for (ScriptValue& v : TexRegElements(array, count))
    {
        // An element of another kind becomes -999, which no expected list contains, so a wrong
        // kind shows up as a failed comparison instead of an accidental match.
        out.push_back(v.Is(ValueKind::Real) ? v.real : -999.0);
        ScriptValue_Release(&v);
    }
    return out;
}

// Fixture with the renderer, the texture hooks, the sample game and the drawing built-ins in
// place. Tests reach the built-ins by name through the function table, as a script would, rather
// than by calling the C++ functions.
class TextureBuiltins : public RendererTest
{
  protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        GR_D3D_InstallTextureHooks();
        GR_Texture_InstallHooks();
        // The hooks are installed before the load, because loading the game brings in the texture
        // page.
        ASSERT_TRUE(game.Load(GameData_Write(TexRegSample()))) << console.Text();
        ASSERT_TRUE(Sprite_Exists(TEXREG_FRAMED));
        Function_Graphics_Register();
        // Drops whatever was drawn during the set-up, so a test counts only its own draw calls.
        device.draws.clear();
    }
    void TearDown() override
    {
        Function_Clear();
        Sprite_Release();
        GR_Quad_Reset();
        // The scale is a global that outlives the fixture. The global scale test ends with 64 in
        // it, which later tests would otherwise inherit.
        g_TextureGlobalScale = 1;
        RendererTest::TearDown();
    }

    // Looks the built-in up by name and calls it without a self or other instance. The arguments
    // are not released here, so pass only values that own nothing, such as numbers and pointers.
    // The caller releases the result if it is a string or an array.
    ScriptValue Call(const char* name, std::initializer_list<ScriptValue> list)
    {
        int32_t id = -1;
        EXPECT_TRUE(Function_Find(name, &id)) << name;
        // The pointers taken below refer into this vector, so it must be complete before the first
        // one is taken and must not grow afterwards.
        std::vector<ScriptValue> values(list);
        std::vector<ScriptValue*> pointers;
        for (ScriptValue& v : values)
            pointers.push_back(&v);
        // Starts as undefined so that a built-in which sets no result can be told from one that
        // answers 0.
        ScriptValue result = testvalues::Undefined();
        VM_CallBuiltin(nullptr, nullptr, &result, static_cast<int>(values.size()), id, pointers.data());
        return result;
    }
    double CallReal(const char* name, std::initializer_list<ScriptValue> list)
    {
        ScriptValue r = Call(name, list);
        EXPECT_TRUE(r.Is(ValueKind::Real)) << name;
        return r.real;
    }
    // Returns the eight numbers of texture_get_uvs: left, top, right and bottom on the texture,
    // then the x and y offset, then the shares of the frame's width and height that are stored.
    // The array is released once its numbers are copied.
    std::vector<double> CallUvs(ScriptValue texture)
    {
        ScriptValue r = Call("texture_get_uvs", {texture});
        EXPECT_TRUE(r.Is(ValueKind::Array));
        std::vector<double> uvs = TexRegReals(&r);
        ScriptValue_Release(&r);
        return uvs;
    }
    // The texture value sprite_get_texture answers for a frame.
    ScriptValue FrameTexture(int32_t frame)
    {
        ScriptValue t = Call("sprite_get_texture", {Real(TEXREG_FRAMED), Real(frame)});
        EXPECT_TRUE(t.Is(ValueKind::Pointer));
        return t;
    }

    // Members are destroyed in reverse order, so the game goes first, while the console and the
    // code state still exist. All of that happens after TearDown.
    TestCode code;
    CapturedConsole console;
    TestGameData game;
};

// Builds a pointer value from its raw 64 bits, so large numbers arrive exactly, without passing
// through a double.
ScriptValue TexRegPointer(int64_t value)
{
    ScriptValue v;
    v.i64 = value;
    v.flags = 0;
    v.kind = static_cast<uint32_t>(ValueKind::Pointer);
    return v;
}

// Frame 0 lies at (16, 8) and is 12 x 6, so its corners are 16/64 = 0.25, 8/16 = 0.5, (16+12)/64
// and (8+6)/16. The offset is (2, 1), and the shares are 12/16 and 6/8, both 0.75.
TEST_F(TextureBuiltins, TextureValuesAreIdsOrPageEntryHandles)
{
    const ScriptValue entry = FrameTexture(0);
    // Handles start at this base, which is how one number can stand for either a texture id or a
    // page entry.
    ASSERT_GE(entry.i64, GR_PAGE_ENTRY_HANDLE_BASE);
    const int32_t page = Sprite_Get(TEXREG_FRAMED)->pageEntries[0]->tp;
    ASSERT_TRUE(GR_Texture_Exists(page));
    // The entry's rectangle on the 64 x 16 page (single-precision quotients), its offset and
    // its share of the frame.
    EXPECT_EQ(CallUvs(entry),
              (std::vector<double>{0.25, 0.5, 28.0f / 64.0f, 14.0f / 16.0f, 2, 1, 0.75, 0.75}));

    // An image that covers 48 x 4 of its 64 x 16 texture: ids answer the parts it covers,
    // while an entry's coordinates still measure in the 64 x 16 the texture is stored in.
    GR_Texture_GetEntry(page)->width = 48;
    // With the stored size still 64 x 16, the width answer becomes 48/64 = 0.75 and the height
    // answer 4/16 = 0.25. Sizes are answered as shares of the stored texture, not in pixels.
    GR_Texture_GetEntry(page)->height = 4;

    struct Case
    {
        const char* what;
        ScriptValue texture;
        // A page-entry handle answers 0 for exists even while it is valid, since only texture ids
        // count there. Its width and height are 1, the same as for a value that names nothing.
        double exists, width, height;
        std::vector<double> uvs;
    };
    // The fallback for everything but a live page entry: the full texture, no offset and nothing
    // trimmed. Texture ids get it too, even when their image covers only part of the texture.
    const std::vector<double> whole = {0, 0, 1, 1, 0, 0, 1, 1};
    const Case cases[] = {
        {"page-entry handle", entry, 0, 1, 1, {0.25, 0.5, 28.0f / 64.0f, 14.0f / 16.0f, 2, 1, 0.75, 0.75}},
        {"texture id", Real(page), 1, 0.75, 0.25, whole},
        {"texture id as a pointer", TexRegPointer(page), 1, 0.75, 0.25, whole},
        {"texture id as an int32", testvalues::Int32(page), 1, 0.75, 0.25, whole},
        {"none as an int32", testvalues::Int32(-1), 0, 1, 1, whole},
        {"unused id as an int32", testvalues::Int32(page + 50), 0, 1, 1, whole},
        {"none", Real(-1), 0, 1, 1, whole},
        {"none as a pointer", TexRegPointer(-1), 0, 1, 1, whole},
        {"unused id", Real(page + 50), 0, 1, 1, whole},
        {"unused handle", Real(static_cast<double>(entry.i64 + 1000)), 0, 1, 1, whole},
        {"address-sized number", TexRegPointer(0x7f0000001000), 0, 1, 1, whole},
        // Read whole: nothing past 32 bits lands on the id or the handle in its low bits.
        {"2^32 + texture id", Real(4294967296.0 + page), 0, 1, 1, whole},
        {"int64 2^32 + texture id", testvalues::Int64((int64_t{1} << 32) + page), 0, 1, 1, whole},
        {"2^32 + handle", Real(4294967296.0 + static_cast<double>(entry.i64)), 0, 1, 1, whole},
        {"not a number", Real(std::nan("")), 0, 1, 1, whole},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CallReal("texture_exists", {c.texture}), c.exists);
        EXPECT_EQ(CallReal("texture_get_width", {c.texture}), c.width);
        EXPECT_EQ(CallReal("texture_get_height", {c.texture}), c.height);
        EXPECT_EQ(CallUvs(c.texture), c.uvs);
    }
    // A freed entry's handle names nothing any more.
    GR_PageEntry_ReleaseHandle(Sprite_Get(TEXREG_FRAMED)->pageEntries[0]);
    // The number in entry has not changed; only its registration is gone, so the lookup must fail
    // quietly and give the fallback.
    EXPECT_EQ(CallUvs(entry), whole);
}

// Reads the sampler states back after each call instead of looking at drawn output. Stages 0 to 7
// are the valid ones.
TEST_F(TextureBuiltins, SamplerStagesFollowInterpolationAndRepeat)
{
    auto filters = [](int stage)
    {
        return std::vector<int32_t>{GR_SamplerState_Get(stage, GR_SS_MAGFILTER),
                                    GR_SamplerState_Get(stage, GR_SS_MINFILTER)};
    };
    auto address = [](int stage)
    {
        return std::vector<int32_t>{GR_SamplerState_Get(stage, GR_SS_ADDRESSU),
                                    GR_SamplerState_Get(stage, GR_SS_ADDRESSV)};
    };
    // The two settings run in opposite directions: interpolation 1 gives filter 1, while repeat 1
    // gives address mode 0 (wrap) and repeat 0 gives mode 1 (clamp).
    const std::vector<int32_t> point = {0, 0}, linear = {1, 1}, wrap = {0, 0}, clamp = {1, 1};

    // The forms without a stage argument set all eight stages at once.
    Call("texture_set_interpolation", {Real(1)});
    Call("texture_set_repeat", {Real(1)});
    for (int s = 0; s < 8; ++s)
    {
        EXPECT_EQ(filters(s), linear) << s;
        EXPECT_EQ(address(s), wrap) << s;
    }
    // Everything is switched off first, so that a call with an invalid stage that still wrote its
    // 1 somewhere would be visible below.
    Call("texture_set_interpolation", {Real(0)});
    Call("texture_set_repeat", {Real(0)});
    // Stage 8 and -1 are no stages: nothing changes.
    for (double stage : {8.0, -1.0})
    {
        Call("texture_set_interpolation_ext", {Real(stage), Real(1)});
        Call("texture_set_repeat_ext", {Real(stage), Real(1)});
    }
    for (int s = 0; s < 8; ++s)
    {
        EXPECT_EQ(filters(s), point) << s;
        EXPECT_EQ(address(s), clamp) << s;
    }
    // One stage alone.
    Call("texture_set_interpolation_ext", {Real(3), Real(1)});
    // Different stages are used for the two settings, so the loop also shows that changing one
    // leaves the other alone. Stage 7 is the last valid one.
    Call("texture_set_repeat_ext", {Real(7), Real(1)});
    for (int s = 0; s < 8; ++s)
    {
        EXPECT_EQ(filters(s), s == 3 ? linear : point) << s;
        EXPECT_EQ(address(s), s == 7 ? wrap : clamp) << s;
    }
}

TEST_F(TextureBuiltins, BlendingFlushesTheBatchAndLeavesTheResult)
{
    // The quad is only queued at this point, so no draw call has reached the device yet.
    Quad(nullptr, 0xFFFFFFFF);
    ASSERT_TRUE(device.draws.empty());
    // A state change must not affect quads that are already queued, so the batch is sent out
    // first; that is the one draw call counted below.
    ScriptValue r = Call("texture_set_blending", {Real(0)});
    EXPECT_EQ(device.draws.size(), 1u);
    EXPECT_TRUE(r.Is(ValueKind::Undefined)); // no result set
    // Preload and priority accept ids, handles and nonsense alike and change nothing.
    for (ScriptValue t : {FrameTexture(1), Real(0), Real(-1), Real(99999)})
    {
        EXPECT_TRUE(Call("texture_preload", {t}).Is(ValueKind::Undefined));
        EXPECT_TRUE(Call("texture_set_priority", {t, Real(5)}).Is(ValueKind::Undefined));
    }
}

// The built-ins of two values convert both in argument order, whatever the first names, so that a
// type error names the first wrong one (stage 8 is no stage, texture -1 none).
TEST_F(TextureBuiltins, ValuesAreReadInArgumentOrder)
{
    RuntimeErrorTrap trap;
    for (const char* name : {"texture_set_interpolation_ext", "texture_set_repeat_ext"})
        testbuiltins::ExpectValuesReadInArgumentOrder(trap, name, testbuiltins::Numbers({8, 1}), 0);
    testbuiltins::ExpectValuesReadInArgumentOrder(trap, "texture_set_priority", testbuiltins::Numbers({-1, 5}), 0);
}

TEST_F(TextureBuiltins, GlobalScaleAcceptsOnlyPositivePowersOfTwo)
{
    struct Case
    {
        double scale;
        bool accepted;
    };
    const Case cases[] = {{4, true}, {1, true}, {64, true}, {6, false}, {3, false}, {0, false}, {-2, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.scale);
        // Accepted values carry over from case to case: when 6 is refused, the value to be kept is
        // the 64 set just before it.
        const int32_t before = g_TextureGlobalScale;
        // While this flag is set, an error is left pending with its text, where the checks below
        // can read it. It is cleared again straight after the call.
        ErrorCaptureFlag = true;
        RuntimeErrorPending = false;
        Call("texture_global_scale", {Real(c.scale)});
        ErrorCaptureFlag = false;
        EXPECT_EQ(RuntimeErrorPending, !c.accepted);
        if (c.accepted)
        {
            EXPECT_EQ(g_TextureGlobalScale, static_cast<int32_t>(c.scale));
        }
        else
        {
            // The script gets this exact wording, so a change to the message has to be made here
            // as well.
            EXPECT_STREQ(
                VM_GetPendingErrorText(),
                "texture global scale needs to be a positive power of 2 integer (i.e. 1, 2, 4, 8....)");
            EXPECT_EQ(g_TextureGlobalScale, before); // the refused value is not kept
        }
        RuntimeErrorPending = false;
        VM_SetPendingErrorText(nullptr); // the next error report starts without this text
    }
}

// Runs each built-in twice, with a missing sprite and then with the empty vector sprite, so that
// the difference in reports comes from the sprite alone.
TEST_F(TextureBuiltins, VectorShapesCheckTheirSpriteFirst)
{
    RuntimeErrorTrap trap;
    struct Case
    {
        const char* name;
        std::vector<double> rest; // the arguments after the sprite
    };
    const Case cases[] = {
        {"collision_shape", {0, 1, 2, 3, 4, 5, 6, 7}},
        {"draw_shape", {1, 0, 0, 10, 10, 1, 1, 0, 0xFFFFFF, 0xFFFFFF, 1}},
        {"draw_shape_string", {0, 0, 10, 10, 1, 1, 0, 0xFFFFFF, 0xFFFFFF, 1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto call = [&](int32_t sprite)
        {
            int32_t id = -1;
            EXPECT_TRUE(Function_Find(c.name, &id));
            std::vector<ScriptValue> values = {Real(sprite)};
            for (double a : c.rest)
                values.push_back(Real(a));
            // Index 0 is the sprite and index 1 the frame, so index 2 is the text. The table holds
            // only numbers and has a 0 in that place.
            if (std::string(c.name) == "draw_shape_string") values[2] = testvalues::Str("text");
            std::vector<ScriptValue*> pointers;
            for (ScriptValue& v : values)
                pointers.push_back(&v);
            ScriptValue result = testvalues::Undefined();
            VM_CallBuiltin(nullptr, nullptr, &result, static_cast<int>(values.size()), id, pointers.data());
            // Unlike Call, this releases its arguments, because the text argument owns a string.
            for (ScriptValue& v : values)
                ScriptValue_Release(&v);
            return result;
        };
        // A missing sprite: reported (not fatal), nothing else, the result left as it was.
        trap.Next();
        ScriptValue r = call(TEXREG_MISSING);
        EXPECT_TRUE(trap.Reported());
        EXPECT_NE(trap.LastReport().find("Trying to draw non-existing sprite."), std::string::npos);
        EXPECT_EQ(trap.LastReport().find("FATAL"), std::string::npos);
        EXPECT_FALSE(trap.exits.Exited());
        EXPECT_TRUE(r.Is(ValueKind::Undefined));

        // An existing sprite: no report; collision_shape answers a bool.
        trap.Next();
        r = call(TEXREG_VECTOR);
        EXPECT_FALSE(trap.Reported());
        if (std::string(c.name) == "collision_shape")
        {
            EXPECT_TRUE(r.Is(ValueKind::Bool));
            // A bool keeps its value in the real field. The answer is false because an empty shape
            // has nothing to hit.
            EXPECT_EQ(r.real, 0.0);
        }
        else
        {
            EXPECT_TRUE(r.Is(ValueKind::Undefined));
        }
        // Queued shapes reach device.draws only on a flush; without it the check below would pass
        // even if something had been batched.
        GR_Batch_Flush();
        EXPECT_TRUE(device.draws.empty());
    }
}

// The fixture without its game: each case loads the sample with a bytecode program.
class TextureShapeConversions : public TextureBuiltins
{
  protected:
    // Calls RendererTest::SetUp rather than the direct parent's, which would load the sample and
    // register the built-ins too early for these tests.
    void SetUp() override
    {
        RendererTest::SetUp();
        GR_D3D_InstallTextureHooks();
        GR_Texture_InstallHooks();
    }
    void TearDown() override
    {
        // The parent's clean-up also suits this fixture. The script objects that the programs
        // created are freed after it.
        TextureBuiltins::TearDown();
        TestScriptObjects_FreeAll();
    }
};

// A later argument of a vector-shape built-in is a script object whose valueOf deletes the
// vector sprite the first argument names: the built-in answers as for a missing sprite (no
// result, nothing drawn). Before, it tested or drew the shape of the deleted record.
TEST_F(TextureShapeConversions, ASpriteDeletedByAConvertedArgumentCountsAsMissing)
{
    // The first argument, 1, is the vector sprite. The object is placed once in the middle and
    // once at the very end of each list, so a sprite looked up before the last conversion would be
    // caught.
    const struct
    {
        const char* call;
        std::vector<std::string> args; // in order; OBJ is the object
    } cases[] = {
        {"collision_shape", {"1", "0", "OBJ", "0", "0", "1", "1", "0", "0"}},
        {"collision_shape", {"1", "0", "0", "0", "0", "1", "1", "0", "OBJ"}},
        {"draw_shape", {"1", "0", "0", "0", "OBJ", "0", "1", "1", "0", "16777215", "16777215"}},
        {"draw_shape", {"1", "0", "0", "0", "0", "0", "1", "1", "0", "16777215", "OBJ"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.call) + " " + std::to_string(c.args.size()));
        // The object's method deletes the vector sprite and gives 0.
        std::string source = ".code convert\n.script convert\n    push.d " + std::to_string(TEXREG_VECTOR) +
                             "\n    conv.d.v\n    call.i sprite_delete 1\n    popz.v\n    push.d 0\n"
                             "    conv.d.v\n    ret.v\n.code main\n";
        // The main code returns what the built-in left as its result, so Run hands it to the
        // checks below.
        source += CallLinesWithObject(c.call, c.args) + "    ret.v\n";
        // Each load's end takes the built-ins with it.
        JS_RegisterCompilerBuiltins();
        // Registration comes before the load because the program refers to its built-ins by name,
        // sprite_delete among them.
        Function_Resource_Register();
        Function_Graphics_Register();
        // The program lives for one pass of the loop, so each case starts from a fresh copy of the
        // sample in which the vector sprite exists again.
        TestBytecode bc(source, TexRegSample());
        ASSERT_TRUE(bc.loaded) << bc.error;
        ASSERT_TRUE(Sprite_Exists(TEXREG_VECTOR));
        ScriptValue r = bc.Run("main");
        EXPECT_TRUE(r.Is(ValueKind::Undefined));
        ScriptValue_Release(&r);
        GR_Batch_Flush();
        EXPECT_TRUE(device.draws.empty());
        // Confirms that the object's method really ran. Without this, an undefined result and no
        // drawing could have some other cause.
        EXPECT_FALSE(Sprite_Exists(TEXREG_VECTOR));
    }
}

// Without a skeleton these built-ins still answer quietly: names come back as empty text, and the
// other answers are 0 or -1 depending on the built-in. The table fixes that choice along with each
// argument count.
TEST_F(TextureBuiltins, SkeletonNamesAnswerAsWithoutASkeleton)
{
    struct Case
    {
        const char* name;
        int argc;
        const char* text; // the text answer, or null for a real
        // Compared only when text is null; the 0 in the text rows is filler.
        double real;
    };
    const Case reals[] = {
        {"skeleton_animation_set", 1, nullptr, 0},
        {"skeleton_animation_set_ext", 2, nullptr, -1},
        {"skeleton_animation_get", 0, "", 0},
        {"skeleton_animation_get_ext", 1, "", 0},
        {"skeleton_skin_get", 2, "", 0},
        {"skeleton_attachment_get", 2, "", 0},
        {"skeleton_animation_get_duration", 1, nullptr, 0},
        {"skeleton_animation_get_frame", 1, nullptr, -1},
        {"skeleton_animation_set_frame", 2, nullptr, 0},
        {"skeleton_bone_data_get", 2, nullptr, -1},
        {"skeleton_slot_colour_get", 1, nullptr, -1},
        {"skeleton_slot_color_set", 3, nullptr, -1},
        {"skeleton_animation_list", 2, nullptr, -1},
        {"draw_skeleton", 11, nullptr, -1},
        {"draw_skeleton_instance", 4, nullptr, -1},
        {"skeleton_get_num_bounds", 0, nullptr, 0},
    };
    for (const Case& c : reals)
    {
        SCOPED_TRACE(c.name);
        // Otherwise a message printed by an earlier built-in would be blamed on this one.
        console.Clear();
        int32_t id = -1;
        ASSERT_TRUE(Function_Find(c.name, &id));
        EXPECT_EQ(BuiltinFunctions[id].argumentCount, c.argc);
        // Zeros are enough for every argument, as the answers expected here do not depend on them.
        std::vector<ScriptValue> values(static_cast<size_t>(c.argc), Real(0));
        std::vector<ScriptValue*> pointers;
        for (ScriptValue& v : values)
            pointers.push_back(&v);
        ScriptValue r = testvalues::Undefined();
        VM_CallBuiltin(nullptr, nullptr, &r, c.argc, id, pointers.data());
        // A built-in that merely reports itself as unsupported could also leave a plausible value
        // behind, so the console is checked as well.
        EXPECT_FALSE(console.Contains("not available on this platform")) << console.Text();
        if (c.text)
        {
            ASSERT_TRUE(r.Is(ValueKind::String));
            EXPECT_STREQ(ScriptValue_GetStringText(&r), c.text);
        }
        else
        {
            ASSERT_TRUE(r.Is(ValueKind::Real));
            EXPECT_EQ(r.real, c.real);
        }
        ScriptValue_Release(&r);
    }

    // The arrays: [0, 0, 0, 0] and [0, ""]; skeleton_find_slot answers -1 (its output is the list).
    ScriptValue minmax = Call("skeleton_get_minmax", {});
    // The helper asks for up to eight elements, so this also proves that there are exactly four.
    EXPECT_EQ(TexRegReals(&minmax), (std::vector<double>{0, 0, 0, 0}));
    ScriptValue_Release(&minmax);
    ScriptValue bounds = Call("skeleton_get_bounds", {Real(0)});
    // Three are requested and two expected, which checks the length as well as the contents.
    std::vector<ScriptValue> items = TexRegElements(&bounds, 3);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_TRUE(items[0].Is(ValueKind::Real));
    EXPECT_TRUE(items[1].Is(ValueKind::String));
    EXPECT_STREQ(ScriptValue_GetStringText(&items[1]), "");
    for (ScriptValue& v : items)
        ScriptValue_Release(&v);
    ScriptValue_Release(&bounds);
    ScriptValue found = Call("skeleton_find_slot", {Real(1), Real(2), Real(0)});
    ASSERT_TRUE(found.Is(ValueKind::Real));
    EXPECT_EQ(found.real, -1.0);
}

// ---- Shared helpers --------------------------------------------------------------------------

TEST(TextureSharedHelpers, ArraysHoldTheirElementsInOrder)
{
    ScriptValue a;
    ScriptValue_MakeString(&a, "replaced"); // the old value is released
    Value_MakeRealArray(&a, {1.5, -2.0, 3.0});
    ASSERT_TRUE(a.Is(ValueKind::Array));
    // Asks for a fourth element to show that the array ends after three.
    EXPECT_EQ(TexRegReals(&a, 4), (std::vector<double>{1.5, -2.0, 3.0}));

    // A null text makes the item a number; otherwise the text is used and the number beside it,
    // 0.0 for "bone", is ignored.
    const MixedArrayItem items[] = {{4.0, nullptr}, {0.0, "bone"}, {-1.0, nullptr}};
    // The variable still holds the array made above, which this call replaces.
    Value_MakeMixedArray(&a, 3, items);
    std::vector<ScriptValue> got = TexRegElements(&a, 4);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].real, 4.0);
    ASSERT_TRUE(got[1].Is(ValueKind::String));
    EXPECT_STREQ(ScriptValue_GetStringText(&got[1]), "bone");
    EXPECT_EQ(got[2].real, -1.0);
    for (ScriptValue& v : got)
        ScriptValue_Release(&v);
    ScriptValue_Release(&a);

    // A count of 0 allows a null pointer for the numbers.
    Value_MakeRealArray(&a, 0, nullptr); // an empty array, still an array
    EXPECT_TRUE(a.Is(ValueKind::Array));
    ScriptValue_Release(&a);
}

TEST(TextureSharedHelpers, TextOfAValueGrowsFromItsStartingSizeAndIsShrunk)
{
    // Longer than the starting sizes of 4 and 0 it is used with, so the buffer has to grow before
    // the text fits.
    const std::string longText(300, 'x');
    struct Case
    {
        ScriptValue value;
        size_t start;
        std::string text;
    };
    ScriptValue longValue;
    ScriptValue_MakeString(&longValue, longText.c_str());
    // Whole numbers print without decimals and others with two, so 2.5 becomes "2.50". The
    // starting size of 0 matters because a buffer that grew only by doubling would stay at 0
    // forever.
    const Case cases[] = {
        {Real(3), 1, "3"}, {Real(2.5), 256, "2.50"}, {longValue, 4, longText}, {longValue, 0, longText}};
    for (const Case& c : cases)
    {
        char* text = nullptr;
        Value_ToNewStringSized(&c.value, c.start, &text);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text, c.text) << c.start;
        // The new text belongs to the caller and comes from the memory manager, so it has to go
        // back there.
        MemoryManager::Free(text);
    }
    // Released once for both cases that use it, and only after the loop has finished with them.
    ScriptValue_Release(&longValue);
}

TEST(TextureSharedHelpers, PixelsSwapRedAndBlueAndBecomeOpaque)
{
    // Four bytes per pixel. The swap exchanges the first and third byte, so 1, 2, 3, 4 becomes 3,
    // 2, 1, 4, and the fourth byte stays as it is even when it is 0.
    std::vector<uint8_t> px = {1, 2, 3, 4, 5, 6, 7, 0, 9, 9, 9, 9};
    Bitmap_SwapRedBlue(px.data(), 2, 1); // the third pixel lies outside 2 x 1
    EXPECT_EQ(px, (std::vector<uint8_t>{3, 2, 1, 4, 7, 6, 5, 0, 9, 9, 9, 9}));
    // The same two pixels seen as 1 wide and 2 high: the fourth byte of each becomes 255, and the
    // third pixel again lies outside.
    Bitmap_MakeOpaque(px.data(), 1, 2);
    EXPECT_EQ(px, (std::vector<uint8_t>{3, 2, 1, 255, 7, 6, 5, 255, 9, 9, 9, 9}));
    Bitmap_MakeOpaque(px.data(), -1, 3); // no pixels
    Bitmap_SwapRedBlue(nullptr, 4, 4);
    // The last byte is the fourth of the third pixel. It would be 255 if the negative width had
    // been taken as a real amount of pixels.
    EXPECT_EQ(px[11], 9);
}
} // namespace
