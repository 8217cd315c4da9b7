// A device for renderer tests: forwards every call to a null device and records, per draw,
// the primitive, the vertices drawn, the texture at stage 0 and the blend and depth-stencil
// descriptions bound at that moment.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "host/gfx/gfx_null.h"

// Lets renderer tests see what reached the device without a graphics card. RecordingDevice passes
// calls on to a null device it owns and notes some of them on the way: buffers and input layouts
// asked for, blend states, sampler binds, colour clears and draws. At each draw it joins the null
// device's record of the bound state with the blend description remembered from creation, and
// copies the vertices out. A test can also set a failing result for a kind of object, and creation
// then fails without reaching the null device.
struct RecordedDraw
{
    gfx::GfxPrimitive primitive;
    // The count passed to Draw; with stride it gives the length of vertices, unless that was left
    // empty.
    uint32_t vertexCount;
    uint32_t stride;
    // A copy of the bytes drawn, so it stays valid when the buffer is filled again for a later
    // draw. Empty when the buffer has no data or the range runs past its end.
    std::vector<uint8_t> vertices;
    gfx::GfxTexture texture0;
    // Holds default values when the bound blend state was not created through this device.
    gfx::GfxBlendDesc blend;
    gfx::GfxVertexShader vs;
};

// One element of an input layout made on the device.
struct RecordedInput
{
    // Copied from the caller's element, so the record outlives the array; empty when the element
    // has no semantic.
    std::string semantic;
    uint32_t index;
    gfx::GfxVertexFormat format;
    uint32_t offset;
};

// The recording fields are public and only grow: nothing here resets them, so a test that wants
// the effect of one step clears them or compares with an earlier count.
class RecordingDevice final : public gfx::GfxDevice
{
public:
    RecordingDevice() : inner(gfx::CreateNullDevice()) {}
    ~RecordingDevice() override { delete inner; }

    // Owned, and deleted with the recorder. The NullDevice_ functions are given this device and
    // not the recorder, as in Draw.
    gfx::GfxDevice* inner;
    std::vector<RecordedDraw> draws;
    // Descriptions by the id of the blend state. Entries stay after ReleaseBlendState, and a later
    // state with the same id replaces the entry.
    std::map<uint32_t, gfx::GfxBlendDesc> blends;
    // The state last given to SetBlendState; Draw looks its id up in blends.
    gfx::GfxBlendState boundBlend;
    // Every request is listed, the refused ones included.
    std::vector<gfx::GfxBufferDesc> buffersCreated;
    gfx::GfxResult constantBufferResult = gfx::kOk; // anything else refuses constant buffers
    // Anything other than kOk refuses that kind of object with the result.
    gfx::GfxResult vertexBufferResult = gfx::kOk;
    // These results are tested with gfx::Failed, so a refusal needs a failing code.
    gfx::GfxResult blendResult = gfx::kOk;
    gfx::GfxResult depthStencilResult = gfx::kOk;
    gfx::GfxResult rasterizerResult = gfx::kOk;
    gfx::GfxResult inputLayoutResult = gfx::kOk;
    gfx::GfxResult vertexShaderResult = gfx::kOk;
    gfx::GfxResult pixelShaderResult = gfx::kOk;
    // Counts calls, not samplers: one call that sets four stages adds one.
    int samplerBinds = 0;
    std::vector<std::array<float, 4>> colourClears; // the colour of every render-target clear
    std::vector<std::vector<RecordedInput>> layoutsCreated; // every input layout asked for
    // Runs after the draw has been added, so draws.back() is the current one inside the callback.
    std::function<void()> onDraw; // when set, called at every draw (to look at the engine's state then)

    using R = gfx::GfxResult;
    R CreateDevice(gfx::GfxDriver d, const int32_t* l, int c, int32_t* o) override { return inner->CreateDevice(d, l, c, o); }
    bool HasDevice() const override { return inner->HasDevice(); }
    void ReleaseDevice() override { inner->ReleaseDevice(); }
    int32_t FeatureLevel() const override { return inner->FeatureLevel(); }
    int32_t MaxTextureSize() const override { return inner->MaxTextureSize(); }
    uint32_t CheckMultisampleQualityLevels(gfx::GfxFormat f, int32_t s) override { return inner->CheckMultisampleQualityLevels(f, s); }
    const char* AdapterDescription() const override { return inner->AdapterDescription(); }
    R DeviceRemovedReason() const override { return inner->DeviceRemovedReason(); }
    void MakeCurrent() override { inner->MakeCurrent(); }
    R CreateSwapChain(SDL_Window* w, int32_t x, int32_t y, bool f) override { return inner->CreateSwapChain(w, x, y, f); }
    bool HasSwapChain() const override { return inner->HasSwapChain(); }
    void ReleaseSwapChain() override { inner->ReleaseSwapChain(); }
    R ResizeBuffers(int32_t w, int32_t h) override { return inner->ResizeBuffers(w, h); }
    R SetFullscreenState(bool f) override { return inner->SetFullscreenState(f); }
    bool GetFullscreenState() const override { return inner->GetFullscreenState(); }
    gfx::GfxTexture BackBuffer() const override { return inner->BackBuffer(); }
    R Present(int32_t i) override { return inner->Present(i); }
    void SetVSync(bool on) override { inner->SetVSync(on); }
    R GetContainingOutput(gfx::GfxOutputInfo* i) override { return inner->GetContainingOutput(i); }
    R WaitForVBlank() override { return inner->WaitForVBlank(); }
    R GetOutputInfo(int32_t o, gfx::GfxOutputInfo* i) override { return inner->GetOutputInfo(o, i); }
    R CreateTexture(const gfx::GfxTextureDesc& d, const void* p, uint32_t r, gfx::GfxTexture* o) override { return inner->CreateTexture(d, p, r, o); }
    void ReleaseTexture(gfx::GfxTexture t) override { inner->ReleaseTexture(t); }
    bool GetTextureDesc(gfx::GfxTexture t, gfx::GfxTextureDesc* o) const override { return inner->GetTextureDesc(t, o); }
    R UpdateTexture(gfx::GfxTexture t, int32_t l, int32_t x, int32_t y, int32_t w, int32_t h, const void* d, uint32_t p) override { return inner->UpdateTexture(t, l, x, y, w, h, d, p); }
    R CopyTextureRegion(gfx::GfxTexture d, int32_t dx, int32_t dy, gfx::GfxTexture s, int32_t sx, int32_t sy, int32_t w, int32_t h) override { return inner->CopyTextureRegion(d, dx, dy, s, sx, sy, w, h); }
    R ResolveTexture(gfx::GfxTexture d, gfx::GfxTexture s) override { return inner->ResolveTexture(d, s); }
    R ReadTexture(gfx::GfxTexture t, int32_t x, int32_t y, int32_t w, int32_t h, void* d, uint32_t p) override { return inner->ReadTexture(t, x, y, w, h, d, p); }
    // The request is noted before the refusals, so tests can count attempts. The constant-buffer
    // result is looked at first, which decides for a buffer with both flags. A refused vertex
    // buffer empties *o when there is one; a refused constant buffer leaves *o untouched.
    R CreateBuffer(const gfx::GfxBufferDesc& d, const void* i, gfx::GfxBuffer* o) override
    {
        buffersCreated.push_back(d);
        if ((d.bindFlags & gfx::kBindConstantBuffer) && gfx::Failed(constantBufferResult))
            return constantBufferResult;
        if ((d.bindFlags & gfx::kBindVertexBuffer) && gfx::Failed(vertexBufferResult))
        {
            if (o) *o = {};
            return vertexBufferResult;
        }
        return inner->CreateBuffer(d, i, o);
    }
    void ReleaseBuffer(gfx::GfxBuffer b) override { inner->ReleaseBuffer(b); }
    // The renderer writes straight into the null device's memory, the same bytes that Draw later
    // copies.
    void* Map(gfx::GfxBuffer b, gfx::GfxMap m) override { return inner->Map(b, m); }
    void Unmap(gfx::GfxBuffer b) override { inner->Unmap(b); }
    R UpdateBuffer(gfx::GfxBuffer b, const void* d, uint32_t n) override { return inner->UpdateBuffer(b, d, n); }
    // A refusal returns an empty handle and adds nothing to blends.
    R CreateBlendState(const gfx::GfxBlendDesc& d, gfx::GfxBlendState* o) override
    {
        if (gfx::Failed(blendResult))
        {
            *o = {};
            return blendResult;
        }
        R r = inner->CreateBlendState(d, o);
        // Files the description under the new id just when a handle came back, so a failure inside
        // the null device leaves no entry for an empty one.
        if (*o) blends[o->id] = d;
        return r;
    }
    R CreateDepthStencilState(const gfx::GfxDepthStencilDesc& d, gfx::GfxDepthStencilState* o) override
    {
        if (gfx::Failed(depthStencilResult))
        {
            *o = {};
            return depthStencilResult;
        }
        return inner->CreateDepthStencilState(d, o);
    }
    R CreateRasterizerState(const gfx::GfxRasterizerDesc& d, gfx::GfxRasterizerState* o) override
    {
        if (gfx::Failed(rasterizerResult))
        {
            *o = {};
            return rasterizerResult;
        }
        return inner->CreateRasterizerState(d, o);
    }
    R CreateSamplerState(const gfx::GfxSamplerDesc& d, gfx::GfxSamplerState* o) override { return inner->CreateSamplerState(d, o); }
    void ReleaseBlendState(gfx::GfxBlendState s) override { inner->ReleaseBlendState(s); }
    void ReleaseDepthStencilState(gfx::GfxDepthStencilState s) override { inner->ReleaseDepthStencilState(s); }
    void ReleaseRasterizerState(gfx::GfxRasterizerState s) override { inner->ReleaseRasterizerState(s); }
    void ReleaseSamplerState(gfx::GfxSamplerState s) override { inner->ReleaseSamplerState(s); }
    // When refused, the shader code is not looked at and the caller gets an empty handle with the
    // chosen result.
    R CreateVertexShader(const void* c, size_t n, gfx::GfxVertexShader* o) override
    {
        if (!gfx::Failed(vertexShaderResult)) return inner->CreateVertexShader(c, n, o);
        *o = {};
        return vertexShaderResult;
    }
    R CreatePixelShader(const void* c, size_t n, gfx::GfxPixelShader* o) override
    {
        if (!gfx::Failed(pixelShaderResult)) return inner->CreatePixelShader(c, n, o);
        *o = {};
        return pixelShaderResult;
    }
    void ReleaseVertexShader(gfx::GfxVertexShader s) override { inner->ReleaseVertexShader(s); }
    void ReleasePixelShader(gfx::GfxPixelShader s) override { inner->ReleasePixelShader(s); }
    const char* LastShaderLog() const override { return inner->LastShaderLog(); }
    R CreateInputLayout(const gfx::GfxInputElement* e, int c, gfx::GfxVertexShader s, gfx::GfxInputLayout* o) override
    {
        std::vector<RecordedInput> layout;
        // A null element array is recorded as an empty layout. A null semantic becomes an empty
        // string, since a std::string must not be built from a null pointer.
        for (int i = 0; e != nullptr && i < c; ++i)
            layout.push_back({e[i].semantic ? e[i].semantic : "", e[i].semanticIndex, e[i].format, e[i].byteOffset});
        // Done before the refusal below, so refused layouts are listed too.
        layoutsCreated.push_back(std::move(layout));
        if (gfx::Failed(inputLayoutResult))
        {
            *o = {};
            return inputLayoutResult;
        }
        return inner->CreateInputLayout(e, c, s, o);
    }
    void ReleaseInputLayout(gfx::GfxInputLayout l) override { inner->ReleaseInputLayout(l); }
    void SetVertexBuffer(gfx::GfxBuffer b, uint32_t s, uint32_t o) override { inner->SetVertexBuffer(b, s, o); }
    void SetPrimitive(gfx::GfxPrimitive k) override { inner->SetPrimitive(k); }
    void SetInputLayout(gfx::GfxInputLayout l) override { inner->SetInputLayout(l); }
    void SetVertexShader(gfx::GfxVertexShader s) override { inner->SetVertexShader(s); }
    void SetPixelShader(gfx::GfxPixelShader s) override { inner->SetPixelShader(s); }
    void SetVSConstantBuffer(int s, gfx::GfxBuffer b) override { inner->SetVSConstantBuffer(s, b); }
    void SetPSConstantBuffer(int s, gfx::GfxBuffer b) override { inner->SetPSConstantBuffer(s, b); }
    void SetTexture(int s, gfx::GfxTexture t) override { inner->SetTexture(s, t); }
    void SetSamplers(int f, int c, const gfx::GfxSamplerState* s) override
    {
        ++samplerBinds;
        inner->SetSamplers(f, c, s);
    }
    // The blend factor and sample mask are passed on but not recorded.
    void SetBlendState(gfx::GfxBlendState s, const float f[4], uint32_t m) override
    {
        boundBlend = s;
        inner->SetBlendState(s, f, m);
    }
    void SetDepthStencilState(gfx::GfxDepthStencilState s, uint32_t r) override { inner->SetDepthStencilState(s, r); }
    void SetRasterizerState(gfx::GfxRasterizerState s) override { inner->SetRasterizerState(s); }
    void SetRenderTargets(const gfx::GfxTexture* c, int n, gfx::GfxTexture d) override { inner->SetRenderTargets(c, n, d); }
    void SetViewport(const gfx::GfxViewport& v) override { inner->SetViewport(v); }
    void SetScissorRect(const gfx::GfxRect& r) override { inner->SetScissorRect(r); }
    void ClearRenderTarget(gfx::GfxTexture t, const float c[4]) override
    {
        // The four floats are copied, since the caller's array need not outlive the call.
        colourClears.push_back({c[0], c[1], c[2], c[3]});
        inner->ClearRenderTarget(t, c);
    }
    void ClearDepthStencil(gfx::GfxTexture d, uint32_t f, float z, uint8_t s) override { inner->ClearDepthStencil(d, f, z, s); }
    void Flush() override { inner->Flush(); }
    void Draw(uint32_t count, uint32_t first) override
    {
        // The draw has to go first: NullDevice_LastDraw then describes this draw and not the one
        // before.
        inner->Draw(count, first);
        const gfx::NullDrawRecord* last = gfx::NullDevice_LastDraw(inner);
        RecordedDraw d{};
        d.primitive = last->primitive;
        d.vertexCount = count;
        d.stride = last->stride;
        d.texture0 = last->textures[0];
        d.vs = last->vertexShader;
        uint32_t size = 0;
        const uint8_t* data = gfx::NullDevice_BufferData(inner, last->vertexBuffer, &size);
        // With a byte offset of 64, a first vertex of 3 and a stride of 24, the data begins at 64
        // + 72 = 136; six vertices take 144 bytes and end at 280. The casts make the products
        // size_t, so they do not wrap at 32 bits on a 64-bit build.
        size_t begin = last->byteOffset + static_cast<size_t>(first) * last->stride;
        size_t bytes = static_cast<size_t>(count) * last->stride;
        // A range beyond the buffer is not an error here: the draw is still recorded, just without
        // vertices.
        if (data != nullptr && begin + bytes <= size) d.vertices.assign(data + begin, data + begin + bytes);
        auto it = blends.find(boundBlend.id);
        if (it != blends.end()) d.blend = it->second;
        draws.push_back(std::move(d));
        // Comes last, so the callback finds the finished record and the renderer's state as it was
        // at the draw.
        if (onDraw) onDraw();
    }
};
