// The vertex batch on the null device: what reaches the device, in how many draws, with which states.
#include <cstring>
#include <string>

#include "Files/Graphics_API/ShaderM.h"
#include "tests/Files/Graphics_API/RendererFixture.h"
#include "tests/support/TestConsole.h"

namespace
{
// Distinct texture pointers; the batch only compares and passes them on.
DeviceTexture* FakeTexture(int n) { return reinterpret_cast<DeviceTexture*>(static_cast<uintptr_t>(0x1000 * n)); }

using Batch = RendererTest;

// A fresh batch is sized to its first reservation, so the second of two equal runs grows it
// (one flush); once grown, equal runs share one draw.
TEST_F(Batch, FreshBatchGrowsOnceThenMerges)
{
    FreshBatch();
    Quad(FakeTexture(1), 0xFFFFFFFFu);
    EXPECT_EQ(GR_Batch_Info().capacityBytes, 256);
    Quad(FakeTexture(1), 0xFFFFFFFFu);
    EXPECT_EQ(GR_Batch_Info().capacityBytes, 512);
    Quad(FakeTexture(1), 0xFFFFFFFFu);
    GR_Batch_Flush();
    ASSERT_EQ(device.draws.size(), 2u);
    EXPECT_EQ(device.draws[1].vertexCount, 12u);
    // A reservation that fills the grown batch to its last vertex still joins it.
    FreshBatch();
    for (int i = 0; i < 3; ++i)
        GR_Batch_Reserve(GR_PRIM_TRIANGLELIST, nullptr, GR_FORMAT_COLOUR, 8);
    EXPECT_EQ(GR_Batch_Info().capacityVertices, 16);
    GR_Batch_Flush();
    ASSERT_EQ(device.draws.size(), 2u);
    EXPECT_EQ(device.draws[1].vertexCount, 16u);
}

TEST_F(Batch, SameTextureReservationsMakeOneDraw)
{
    Quad(FakeTexture(1), 0xFF0000FFu, 0.0f);
    Quad(FakeTexture(1), 0xFF00FF00u, 10.0f);
    GR_Batch_Flush();
    ASSERT_EQ(device.draws.size(), 1u);
    const RecordedDraw& d = device.draws[0];
    EXPECT_EQ(d.primitive, gfx::GfxPrimitive::TriangleList);
    EXPECT_EQ(d.vertexCount, 12u);
    ASSERT_EQ(d.vertices.size(), 12u * 24u);
    GR_VertexTextured v[12];
    std::memcpy(v, d.vertices.data(), sizeof v);
    EXPECT_EQ(v[0].colour, 0xFF0000FFu);
    EXPECT_EQ(v[6].colour, 0xFF00FF00u);
    EXPECT_FLOAT_EQ(v[7].x, 11.0f);
}

TEST_F(Batch, BlendChangeBetweenDrawsSplitsAndFirstKeepsOldMode)
{
    Quad(FakeTexture(1), 0xFFFFFFFFu);
    GR_SetBlendModePreset(1); // additive: destination factor one
    Quad(FakeTexture(1), 0xFFFFFFFFu);
    GR_Batch_Flush();
    ASSERT_EQ(device.draws.size(), 2u);
    EXPECT_EQ(device.draws[0].blend.destBlend, 6); // inverse source alpha
    EXPECT_EQ(device.draws[1].blend.destBlend, 2); // one
    EXPECT_EQ(device.draws[0].blend.srcBlend, 5);
    EXPECT_EQ(device.draws[1].blend.srcBlend, 5);
}

TEST_F(Batch, StateSetBackBeforeTheNextDrawDoesNotFlush)
{
    Quad(FakeTexture(1), 0xFFFFFFFFu);
    GR_SetBlendModePreset(1);
    GR_SetBlendModePreset(0);
    GR_SetAlphaTestRef(40);
    GR_SetAlphaTestRef(0);
    Quad(FakeTexture(1), 0xFFFFFFFFu);
    GR_Batch_Flush();
    EXPECT_EQ(device.draws.size(), 1u);
}

TEST_F(Batch, TextureChangeSplitsDraws)
{
    Quad(FakeTexture(1), 0xFFFFFFFFu);
    Quad(FakeTexture(2), 0xFFFFFFFFu);
    Quad(FakeTexture(2), 0xFFFFFFFFu);
    GR_Batch_Flush();
    ASSERT_EQ(device.draws.size(), 2u);
    EXPECT_EQ(device.draws[0].vertexCount, 6u);
    EXPECT_EQ(device.draws[1].vertexCount, 12u);
}

TEST_F(Batch, StripsNeverMerge)
{
    for (int32_t kind : {GR_PRIM_LINESTRIP, GR_PRIM_TRIANGLESTRIP, GR_PRIM_TRIANGLEFAN})
    {
        device.draws.clear();
        for (int i = 0; i < 3; ++i)
        {
            auto* v = static_cast<GR_VertexColour*>(GR_Batch_Reserve(kind, nullptr, GR_FORMAT_COLOUR, 4));
            for (int k = 0; k < 4; ++k) v[k] = {float(k), float(i), 0.0f, 0xFFFFFFFFu};
        }
        GR_Batch_Flush();
        EXPECT_EQ(device.draws.size(), 3u) << "kind " << kind;
    }
}

TEST_F(Batch, ListsOfEachKindMerge)
{
    for (int32_t kind : {GR_PRIM_POINTLIST, GR_PRIM_LINELIST, GR_PRIM_TRIANGLELIST})
    {
        device.draws.clear();
        for (int i = 0; i < 3; ++i)
        {
            auto* v = static_cast<GR_VertexColour*>(GR_Batch_Reserve(kind, nullptr, GR_FORMAT_COLOUR, 6));
            for (int k = 0; k < 6; ++k) v[k] = {float(k), float(i), 0.0f, 0xFFFFFFFFu};
        }
        GR_Batch_Flush();
        ASSERT_EQ(device.draws.size(), 1u) << "kind " << kind;
        EXPECT_EQ(static_cast<int32_t>(device.draws[0].primitive), kind);
        EXPECT_EQ(device.draws[0].vertexCount, 18u);
    }
}

TEST_F(Batch, FanOfNVerticesIsNMinusTwoTrianglesSharingVertexZero)
{
    for (int n : {3, 4, 5, 9})
    {
        device.draws.clear();
        auto* v = static_cast<GR_VertexColour*>(GR_Batch_Reserve(GR_PRIM_TRIANGLEFAN, nullptr, GR_FORMAT_COLOUR, n));
        for (int k = 0; k < n; ++k) v[k] = {float(k), float(k * 2), 0.0f, 0xFF000000u | uint32_t(k)};
        GR_Batch_Flush();
        ASSERT_EQ(device.draws.size(), 1u);
        const RecordedDraw& d = device.draws[0];
        EXPECT_EQ(d.primitive, gfx::GfxPrimitive::TriangleList);
        ASSERT_EQ(d.vertexCount, uint32_t(3 * (n - 2))) << n;
        std::vector<GR_VertexColour> out(d.vertexCount);
        std::memcpy(out.data(), d.vertices.data(), d.vertices.size());
        for (int t = 0; t < n - 2; ++t)
        {
            EXPECT_EQ(out[3 * t].colour & 0xFF, 0u);
            EXPECT_EQ(out[3 * t + 1].colour & 0xFF, uint32_t(t + 1));
            EXPECT_EQ(out[3 * t + 2].colour & 0xFF, uint32_t(t + 2));
        }
    }
}

TEST_F(Batch, FanOfFewerThanThreeVerticesDrawsNothing)
{
    for (int n : {0, 1, 2})
    {
        GR_Batch_Reserve(GR_PRIM_TRIANGLEFAN, nullptr, GR_FORMAT_COLOUR, n);
        GR_Batch_Flush();
    }
    EXPECT_TRUE(device.draws.empty());
    EXPECT_EQ(GR_Batch_Info().kind, -1);
}

TEST_F(Batch, LargeReservationGrowsToPowerOfTwo)
{
    struct Case
    {
        int32_t format;
        int32_t expectedBytes;
    };
    for (Case c : {Case{GR_FORMAT_TEXTURED, 524288}, Case{GR_FORMAT_COLOUR, 524288}, Case{GR_FORMAT_NORMAL, 1048576}})
    {
        FreshBatch();
        auto* p = static_cast<uint8_t*>(GR_Batch_Reserve(GR_PRIM_TRIANGLELIST, nullptr, c.format, 20000));
        ASSERT_NE(p, nullptr);
        std::memset(p, 0, size_t(20000) * c.format);
        GR_BatchInfo info = GR_Batch_Info();
        EXPECT_EQ(info.capacityBytes, c.expectedBytes) << c.format;
        EXPECT_EQ(info.capacityVertices, c.expectedBytes / c.format);
        EXPECT_EQ(info.count, 20000);
        GR_Batch_Flush();
        ASSERT_EQ(device.draws.size(), 1u);
        EXPECT_EQ(device.draws[0].vertexCount, 20000u);
    }
}

// The capacity in vertices follows the stride of the format in use: a smaller block must not
// be taken as room for more of the wider vertices than fit.
TEST_F(Batch, CapacityInVerticesFollowsTheStride)
{
    FreshBatch();
    GR_Batch_Reserve(GR_PRIM_TRIANGLELIST, nullptr, GR_FORMAT_COLOUR, 64); // 1024 bytes
    GR_Batch_Flush();
    GR_Batch_Reserve(GR_PRIM_TRIANGLELIST, nullptr, GR_FORMAT_TEXTURED, 40); // 960 bytes
    GR_BatchInfo info = GR_Batch_Info();
    EXPECT_EQ(info.capacityBytes, 1024);
    EXPECT_LE(info.capacityVertices * info.stride, info.capacityBytes);
    auto* more = static_cast<uint8_t*>(GR_Batch_Reserve(GR_PRIM_TRIANGLELIST, nullptr, GR_FORMAT_TEXTURED, 10));
    info = GR_Batch_Info();
    EXPECT_LE(int64_t(info.count) * info.stride, info.capacityBytes);
    std::memset(more, 0, 10 * 24);
}

TEST_F(Batch, UnreserveGivesBackVertices)
{
    GR_Batch_Reserve(GR_PRIM_TRIANGLELIST, nullptr, GR_FORMAT_COLOUR, 12);
    GR_Batch_Unreserve(6);
    GR_Batch_Flush();
    ASSERT_EQ(device.draws.size(), 1u);
    EXPECT_EQ(device.draws[0].vertexCount, 6u);
}

TEST_F(Batch, RingReusesItsRecordsFromFrameToFrame)
{
    for (int frame = 0; frame < 3; ++frame)
    {
        for (int i = 0; i < 20; ++i)
        {
            Quad(FakeTexture(1 + i % 2), 0xFFFFFFFFu);
        }
        GR_Batch_Flush();
        GR_Batch_EndFrame();
    }
    EXPECT_EQ(GR_Batch_Counters().ringRecords, 1);
    EXPECT_EQ(device.draws.size(), 60u);
    // One draw larger than a record's room makes a second record.
    GR_Batch_Reserve(GR_PRIM_POINTLIST, nullptr, GR_FORMAT_TEXTURED, 0x90000 / 24 + 1);
    GR_Batch_Flush();
    EXPECT_EQ(GR_Batch_Counters().ringRecords, 2);
    // A second one in the same frame makes a third: the second record is still in use.
    GR_Batch_Reserve(GR_PRIM_POINTLIST, nullptr, GR_FORMAT_TEXTURED, 0x90000 / 24 + 1);
    GR_Batch_Flush();
    EXPECT_EQ(GR_Batch_Counters().ringRecords, 3);
}

// A record's room is used to its last byte: a flush that fills what the current record has
// left stays in it, and a record of an earlier frame is taken again for a flush of its size.
TEST_F(Batch, ARecordIsUsedToItsLastByte)
{
    ASSERT_EQ(GR_Batch_MinDynamicBufferBytes() % 24, 0);
    const int32_t whole = GR_Batch_MinDynamicBufferBytes() / 24;
    GR_Batch_Reserve(GR_PRIM_POINTLIST, nullptr, GR_FORMAT_TEXTURED, whole / 2);
    GR_Batch_Flush();
    GR_Batch_Reserve(GR_PRIM_POINTLIST, nullptr, GR_FORMAT_TEXTURED, whole - whole / 2);
    GR_Batch_Flush();
    EXPECT_EQ(GR_Batch_Counters().ringRecords, 1);
    GR_Batch_EndFrame();
    GR_Batch_Reserve(GR_PRIM_POINTLIST, nullptr, GR_FORMAT_TEXTURED, whole);
    GR_Batch_Flush();
    EXPECT_EQ(GR_Batch_Counters().ringRecords, 1);
    EXPECT_EQ(device.draws.size(), 3u);
}

// The batch forgets a texture that goes (its address may come back as another texture), and
// only that one.
TEST_F(Batch, AForgottenTextureStartsANewBatch)
{
    Quad(FakeTexture(1), 0xFFFFFFFFu);
    GR_Batch_ForgetTexture(FakeTexture(2));
    Quad(FakeTexture(1), 0xFFFFFFFFu);
    GR_Batch_ForgetTexture(FakeTexture(1));
    Quad(FakeTexture(1), 0xFFFFFFFFu);
    GR_Batch_Flush();
    ASSERT_EQ(device.draws.size(), 2u);
    EXPECT_EQ(device.draws[0].vertexCount, 12u);
    EXPECT_EQ(device.draws[1].vertexCount, 6u);
}

// An input layout, a ring buffer or a default program the device refuses is reported as every
// failed device call is, in a message box naming the call (none for the programs) and its result.
TEST_F(Batch, RefusedLayoutsAndBuffersAreReportedInAMessageBox)
{
    struct Case
    {
        gfx::GfxResult RecordingDevice::*refusal;
        const char* call;
        size_t boxes;
    };
    const Case cases[] = {
        {&RecordingDevice::inputLayoutResult, "GR_D3D_Device->CreateInputLayout", 4}, // one per default pair
        {&RecordingDevice::vertexBufferResult, "GR_D3D_Device->CreateBuffer", 1},
        // Two vertex programs per pair (no layout is asked for without one); the colour and
        // textured pairs' pixel programs, one per variant.
        {&RecordingDevice::vertexShaderResult, "", 2 * GR_PAIR_COUNT},
        {&RecordingDevice::pixelShaderResult, "", 2 * GR_VARIANT_COUNT},
    };
    CapturedConsole console;
    RecordedMessageBoxes boxes;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.call);
        device.*c.refusal = gfx::kErrInvalidArg;
        FreshBatch();
        Quad(FakeTexture(1), 0xFFFFFFFFu);
        GR_Batch_Flush();
        device.*c.refusal = gfx::kOk;
        FreshBatch();
        ASSERT_EQ(boxes.texts.size(), c.boxes);
        const std::string head =
            std::string("Win32 function failed: HRESULT: 0x80070057\n\nCall: ") + c.call + " at line ";
        for (const std::string& box : boxes.texts)
        {
            EXPECT_EQ(box.rfind(head, 0), 0u) << box;
            EXPECT_NE(box.find(" in file /VertexBuilderM.cpp"), std::string::npos) << box;
        }
        boxes.texts.clear();
    }
}

// A ring buffer the device refuses loses only the draw that needed it: the flushes after it ask
// for a buffer again and draw, in the same frame and in later ones.
TEST_F(Batch, RefusedRingBufferIsAskedForAgainByTheNextFlush)
{
    RecordedMessageBoxes boxes;
    FreshBatch();
    device.vertexBufferResult = gfx::kErrOutOfMemory;
    Quad(FakeTexture(1), 0xFFFFFFFFu);
    GR_Batch_Flush();
    device.vertexBufferResult = gfx::kOk;
    EXPECT_TRUE(device.draws.empty());
    EXPECT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(GR_Batch_Counters().ringRecords, 0);
    for (int frame = 0; frame < 2; ++frame)
    {
        Quad(FakeTexture(1), 0xFF00FF00u);
        GR_Batch_Flush();
        GR_Batch_EndFrame();
    }
    ASSERT_EQ(device.draws.size(), 2u);
    for (const RecordedDraw& draw : device.draws)
    {
        EXPECT_EQ(draw.vertexCount, 6u);
        ASSERT_EQ(draw.vertices.size(), 6 * sizeof(GR_VertexTextured));
        GR_VertexTextured first;
        std::memcpy(&first, draw.vertices.data(), sizeof first);
        EXPECT_EQ(first.colour, 0xFF00FF00u);
    }
    EXPECT_EQ(GR_Batch_Counters().ringRecords, 1);
}

TEST_F(Batch, EndFrameDropsTheBatchWithoutDrawing)
{
    Quad(FakeTexture(1), 0xFFFFFFFFu);
    GR_Batch_EndFrame();
    GR_Batch_Flush();
    EXPECT_TRUE(device.draws.empty());
}

TEST_F(Batch, NormalFormatUsesLitProgramOnlyWithLighting)
{
    auto draw36 = [] {
        auto* v = static_cast<GR_VertexNormal*>(GR_Batch_Reserve(GR_PRIM_TRIANGLELIST, nullptr, GR_FORMAT_NORMAL, 3));
        for (int k = 0; k < 3; ++k) v[k] = {float(k), 0, 0, 0, 0, -1, 0xFFFFFFFFu, 0, 0};
        GR_Batch_Flush();
    };
    draw36();
    GR_SetLighting(true);
    draw36(); // the lighting change reaches the state manager when this batch is collected
    draw36();
    GR_SetLighting(false);
    draw36();
    draw36();
    ASSERT_EQ(device.draws.size(), 5u);
    EXPECT_EQ(device.draws[0].vs.id, device.draws[4].vs.id);
    EXPECT_NE(device.draws[0].vs.id, device.draws[2].vs.id);
}

TEST_F(Batch, UnknownUserFormatIsReportedAndNotDrawn)
{
    CapturedConsole console;
    GR_Batch_Reserve(GR_PRIM_TRIANGLELIST, nullptr, GR_FORMAT_USER_BIT | 5, 3);
    EXPECT_EQ(GR_Batch_Info().stride, 1);
    GR_Batch_Flush();
    EXPECT_TRUE(console.Contains("Invalid vertex format: 0x1000005\n"));
    EXPECT_TRUE(console.Contains("Draw failed due to invalid input layout\n"));
    EXPECT_TRUE(device.draws.empty());
    EXPECT_EQ(GR_Batch_Info().kind, -1);
}

TEST_F(Batch, TextureIsBoundAtStageZeroBeforeEachDraw)
{
    static gfx::GfxDevice* s_dev = nullptr;
    static gfx::GfxTexture s_tex[3];
    s_dev = &device;
    gfx::GfxTextureDesc desc;
    desc.width = desc.height = 2;
    for (int i = 1; i <= 2; ++i) ASSERT_EQ(device.CreateTexture(desc, nullptr, 0, &s_tex[i]), gfx::kOk);
    GR_Batch_SetTextureBinder([](int stage, DeviceTexture* t) {
        s_dev->SetTexture(stage, t == nullptr ? gfx::GfxTexture{} : s_tex[reinterpret_cast<uintptr_t>(t) / 0x1000]);
    });
    Quad(FakeTexture(1), 0xFFFFFFFFu);
    Quad(FakeTexture(2), 0xFFFFFFFFu);
    Quad(nullptr, 0xFFFFFFFFu);
    GR_Batch_Flush();
    ASSERT_EQ(device.draws.size(), 3u);
    EXPECT_EQ(device.draws[0].texture0.id, s_tex[1].id);
    EXPECT_EQ(device.draws[1].texture0.id, s_tex[2].id);
    EXPECT_EQ(device.draws[2].texture0.id, 0u);
}

TEST_F(Batch, MatricesKeepTheirProducts)
{
    float world[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 5, 0, 0, 1};
    float view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 7, 0, 1};
    GR_SetMatrices(world, view, nullptr);
    float wv[16], wvp[16];
    GR_GetMatrix(GR_MATRIX_WORLDVIEW, wv);
    GR_GetMatrix(GR_MATRIX_WORLDVIEWPROJ, wvp);
    EXPECT_FLOAT_EQ(wv[0], 2.0f);
    EXPECT_FLOAT_EQ(wv[12], 5.0f);
    EXPECT_FLOAT_EQ(wv[13], 7.0f);
    EXPECT_FLOAT_EQ(wvp[13], 7.0f); // projection is the identity
    EXPECT_NE(g_StateManager.dirty & SM_DIRTY_MATRICES, 0u);
}

TEST_F(Batch, ClearCountsAndLeavesSettings)
{
    g_StateManager.settings.colourWriteMask = 3;
    GR_D3D_Clear(0xFF00FF00u, 1.0f, 0, 1);
    EXPECT_EQ(g_StateManager.settings.colourWriteMask, 3);
    EXPECT_EQ(GR_Batch_Counters().clears, 1);
    GR_D3D_Clear(0, 1.0f, 0, 0);
    EXPECT_EQ(GR_Batch_Counters().clears, 1);
}

TEST(VertexFormatElements, SemanticsIndicesFormatsAndOffsets)
{
    const GR_VertexElement elements[] = {{3, 1, 0}, {5, 2, 12}, {2, 4, 16}, {2, 4, 24}, {6, 6, 32}, {4, 8, 36}, {1, 99, 52}};
    gfx::GfxInputElement out[7];
    GR_VertexFormat_BuildInputElements(elements, 7, out);
    struct Expect
    {
        const char* semantic;
        uint32_t index;
        gfx::GfxVertexFormat format;
        uint32_t offset;
    };
    const Expect expect[] = {{"POSITION", 0, gfx::GfxVertexFormat::Float3, 0},
                             {"COLOR", 0, gfx::GfxVertexFormat::UByte4Norm, 12},
                             {"TEXCOORD", 0, gfx::GfxVertexFormat::Float2, 16},
                             {"TEXCOORD", 1, gfx::GfxVertexFormat::Float2, 24},
                             {"BLENDINDICES", 0, gfx::GfxVertexFormat::UByte4, 32},
                             {"TANGENT", 0, gfx::GfxVertexFormat::Float4, 36},
                             {"INVALID", 0, gfx::GfxVertexFormat::Float1, 52}};
    for (int i = 0; i < 7; ++i)
    {
        EXPECT_STREQ(out[i].semantic, expect[i].semantic) << i;
        EXPECT_EQ(out[i].semanticIndex, expect[i].index) << i;
        EXPECT_EQ(out[i].format, expect[i].format) << i;
        EXPECT_EQ(out[i].byteOffset, expect[i].offset) << i;
    }
}
} // namespace
