// OpenGL 3.3 core graphics device over SDL2.
//
// Every image is kept top-down in memory: row 0 of a texture, a render target and the back
// buffer is the top row. Vertex programs get a wrapper that negates clip-space y, so that a
// top-left-origin picture lands with its top row at memory row 0; viewports and scissors then
// map straight onto GL window coordinates, read-back needs no flip, and the one flip happens
// when the back buffer is shown on the window at present.
#define GL_GLEXT_PROTOTYPES 1
#include "host/gfx/gfx_device.h"
#include "host/gfx/gfx_common.h"
#include "host/os/os_library.h"
#include "host/window/window.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_opengl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace gfx
{
namespace
{

// Vertex and pixel constant slots share GL's single list of uniform-buffer binding points. Each
// stage has slots 0 to 13, so vertex blocks take bindings 0..13 and pixel blocks 14..27 without
// overlapping; `ps_cb2`, for example, sits at 16. Program() and BindBlock() must both use these
// bases, or a shader reads the wrong buffer.
constexpr int kVSBlockBase = 0;   // vertex constant slot n -> binding n
constexpr int kPSBlockBase = 14;  // pixel constant slot n -> binding 14 + n
constexpr int kMaxAttribs = 16;

// A GL texture with the description it was made from. `target` is settled at creation from the
// sample count, and later code tests it to refuse multisampled images where only a plain 2D one
// will do.
struct GLTexture
{
    GfxTextureDesc desc;
    GLuint name = 0;
    GLenum target = GL_TEXTURE_2D;
    bool compressed = false; // a block format kept compressed (else decoded to RGBA8)
};

// S3TC internal formats of the block-compressed formats.
GLenum CompressedFormat(GfxFormat f)
{
    // Gives 0 for a format without blocks. The upload code calls this only for a texture whose
    // `compressed` flag is set, and that flag is set solely on the block-format path. BC1 takes
    // the RGBA variant, so its one-bit alpha survives.
    switch (f)
    {
    case GfxFormat::BC1: return 0x83F1; // COMPRESSED_RGBA_S3TC_DXT1
    case GfxFormat::BC2: return 0x83F2; // COMPRESSED_RGBA_S3TC_DXT3
    case GfxFormat::BC3: return 0x83F3; // COMPRESSED_RGBA_S3TC_DXT5
    default: return 0;
    }
}

// Two GL samplers behind one handle, made and deleted together. BindSampler() picks between them
// by the level count of the texture on the same stage.
struct GLSampler
{
    GLuint mip = 0, flat = 0;
};

struct GLBuffer
{
    GfxBufferDesc desc;
    GLuint name = 0;
    // Lets Map() refuse a buffer that is already mapped and Unmap() ignore one that is not.
    bool mapped = false;
};

// A compiled shader and the text it was compiled from. For a vertex program that is the wrapped
// text, which CreateInputLayout() later scans for declared inputs.
struct GLShader
{
    GLuint name = 0;
    bool vertex = true;
    std::string source;
};

// The two vectors run in parallel: names[i] is the program input fed by elements[i]. Attribute
// locations are not kept here, because they belong to a linked program and one layout may be drawn
// with several.
struct GLLayout
{
    std::vector<std::string> names; // "in_" + semantic + index
    std::vector<GfxInputElement> elements;
};

// The storage format, then the component order and type of the bytes handed over at upload. An
// `internal` of 0 marks a format this device does not take, which is what CreateTexture() and the
// multisample query test.
struct GLFormat
{
    GLenum internal = 0, format = 0, type = 0;
};

// BGRA8 differs from RGBA8 only in the upload order: GL swaps red and blue on the way in, so the
// stored image is RGBA8 and read-back needs no swap. In B5G6R5 the packed type puts red in the
// high five bits and blue in the low five.
GLFormat ToGL(GfxFormat f)
{
    switch (f)
    {
    case GfxFormat::RGBA8: return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE};
    case GfxFormat::BGRA8: return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE};
    case GfxFormat::R16F: return {GL_R16F, GL_RED, GL_HALF_FLOAT};
    case GfxFormat::R32F: return {GL_R32F, GL_RED, GL_FLOAT};
    case GfxFormat::B5G6R5: return {GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5};
    case GfxFormat::D24S8: return {GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8};
    case GfxFormat::BC1:
    case GfxFormat::BC2:
    case GfxFormat::BC3: return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE}; // when decoded
    default: return {};
    }
}

// Codes without a case, such as 0, 12 and 13, give GL_ONE. Codes 16 to 19 read the second colour
// output of the pixel program.
GLenum BlendFactor(int32_t v)
{
    switch (v)
    {
    case 1: return GL_ZERO;
    case 2: return GL_ONE;
    case 3: return GL_SRC_COLOR;
    case 4: return GL_ONE_MINUS_SRC_COLOR;
    case 5: return GL_SRC_ALPHA;
    case 6: return GL_ONE_MINUS_SRC_ALPHA;
    case 7: return GL_DST_ALPHA;
    case 8: return GL_ONE_MINUS_DST_ALPHA;
    case 9: return GL_DST_COLOR;
    case 10: return GL_ONE_MINUS_DST_COLOR;
    case 11: return GL_SRC_ALPHA_SATURATE;
    case 14: return GL_CONSTANT_COLOR;
    case 15: return GL_ONE_MINUS_CONSTANT_COLOR;
    case 16: return GL_SRC1_COLOR;
    case 17: return GL_ONE_MINUS_SRC1_COLOR;
    case 18: return GL_SRC1_ALPHA;
    case 19: return GL_ONE_MINUS_SRC1_ALPHA;
    default: return GL_ONE;
    }
}

GLenum BlendOp(int32_t v)
{
    switch (v)
    {
    case 2: return GL_FUNC_SUBTRACT;
    case 3: return GL_FUNC_REVERSE_SUBTRACT;
    case 4: return GL_MIN;
    case 5: return GL_MAX;
    default: return GL_FUNC_ADD;
    }
}

// Codes start at 1, so code v is entry v - 1: code 4 gives table[3], GL_LEQUAL. A code outside
// 1..8 passes the test unconditionally instead of reading past the table.
GLenum Compare(int32_t v)
{
    static const GLenum table[] = {GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    return v >= 1 && v <= 8 ? table[v - 1] : GL_ALWAYS;
}

// Same indexing as Compare(). GL_INCR and GL_DECR stop at the ends of the range (codes 4 and 5),
// while the _WRAP forms roll over (codes 7 and 8). An unknown code keeps the stencil value.
GLenum StencilOp(int32_t v)
{
    static const GLenum table[] = {GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
    return v >= 1 && v <= 8 ? table[v - 1] : GL_KEEP;
}

// Code 3 and values without a case clamp to the edge. Code 5, mirror once, is among them.
GLenum Address(int32_t v)
{
    switch (v)
    {
    case 1: return GL_REPEAT;
    case 2: return GL_MIRRORED_REPEAT;
    case 4: return GL_CLAMP_TO_BORDER;
    default: return GL_CLAMP_TO_EDGE;
    }
}

GLenum Topology(GfxPrimitive p)
{
    switch (p)
    {
    case GfxPrimitive::LineList: return GL_LINES;
    case GfxPrimitive::LineStrip: return GL_LINE_STRIP;
    case GfxPrimitive::TriangleList: return GL_TRIANGLES;
    case GfxPrimitive::TriangleStrip: return GL_TRIANGLE_STRIP;
    case GfxPrimitive::TriangleFan: return GL_TRIANGLE_FAN;
    default: return GL_POINTS;
    }
}



// The names of the program's inputs: words `in_...` declared as `in [qualifiers] type name`.
std::vector<std::string> DeclaredInputs(const std::string& src)
{
    // A small tokeniser rather than a parser: it gathers words and judges them when a declaration
    // ends. For `layout(location = 0) in vec3 in_POSITION0;` the brackets and `=` throw away the
    // layout part, leaving `in`, `vec3`, `in_POSITION0` at the semicolon, and the last word is
    // recorded.
    std::vector<std::string> words;
    std::vector<std::string> inputs;
    size_t i = 0;
    auto isWord = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; };
    while (i < src.size())
    {
        if (isWord(src[i]))
        {
            size_t j = i;
            while (j < src.size() && isWord(src[j]))
                ++j;
            words.push_back(src.substr(i, j - i));
            i = j;
            continue;
        }
        if (src[i] == ';' || src[i] == '{' || src[i] == '}')
        {
            // A declaration ends: `in` then qualifiers, a type and the name.
            auto at = std::find(words.begin(), words.end(), "in");
            // `in` is searched for instead of expected first, since qualifiers such as `flat` and
            // the words of preprocessor lines, which end without a semicolon, may stand before it.
            // At least three words from there on are needed: `in`, a type and a name.
            if (at != words.end() && words.end() - at >= 3 && words.back().rfind("in_", 0) == 0)
                inputs.push_back(words.back());
            // Starting afresh after a statement or brace keeps an `in` from one declaration from
            // pairing with a name in the next. Brackets clear the list too, so `in` parameters of
            // a function are not taken for program inputs.
            words.clear();
        }
        else if (src[i] == '(' || src[i] == ')' || src[i] == '=')
            words.clear();
        ++i;
    }
    return inputs;
}

// Adds the clip-space flip around the program's own main.
std::string WrapVertexProgram(const char* code, size_t size)
{
    // The program's `main` is renamed by a macro and called from a new `main` that negates y
    // afterwards. A vertex at clip y = +1, the top of the picture, becomes -1 and so lands at
    // window row 0, the first row in memory.
    std::string src(code, size);
    std::string head, body = src;
    if (src.rfind("#version", 0) == 0)
    {
        size_t eol = src.find('\n');
        head = eol == std::string::npos ? src + "\n" : src.substr(0, eol + 1);
        body = eol == std::string::npos ? std::string() : src.substr(eol + 1);
    }
    else
        head = "#version 330 core\n";
    // The #undef has to come before the added `main`, or the macro would rename that one as well
    // and leave the program without an entry point.
    return head + "#define main gfx_program_main\n" + body +
           "\n#undef main\nvoid main() { gfx_program_main(); gl_Position.y = -gl_Position.y; }\n";
}

// Objects live in maps keyed by handle id, and stale ids simply find nothing. Blend, depth and
// rasterizer settings go to GL when set, while the vertex buffer, layout and shaders are noted and
// resolved at Draw(). Operations that borrow the scratch framebuffers end in
// RestoreAfterScratch(), which relies on the fields mirroring scissor, write-mask and stencil
// state, so the Apply functions must keep those fields current.
class GLDevice final : public SwapChainDevice
{
public:
    ~GLDevice() override
    {
        // The device goes first because its hidden window and context belong to SDL's video
        // subsystem, which is shut down next. The flag makes the shutdown balance exactly one
        // successful start.
        ReleaseDevice();
        if (m_videoInit)
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // ---- device ----
    GfxResult CreateDevice(GfxDriver driver, const int32_t* levels, int count, int32_t* obtained) override
    {
        if (levels == nullptr || count <= 0)
            return kErrInvalidArg;
        // Calling this on a live device starts over: the old context and its objects go first, and
        // their handles become stale.
        ReleaseDevice();
        [[maybe_unused]] LibraryAllocations library;
        // The video subsystem is started once and kept across device re-creation, since SDL counts
        // starts and the destructor undoes a single one.
        if (!m_videoInit)
        {
            if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
                return kErrFail;
            m_videoInit = true;
        }
        hostwin::DriverLibrariesKept kept;
        // SDL reads the GL attributes when it makes the window and the context, so they have to be
        // settled before both. The reset comes first, or it would wipe out the pixel format and
        // acceleration choices that follow.
        SDL_GL_ResetAttributes();
        hostwin::SetGLPixelFormat();
        // Other driver kinds leave this attribute at SDL's default, which accepts either an
        // accelerated or a software renderer.
        if (driver == GfxDriver::Hardware)
            SDL_GL_SetAttribute(SDL_GL_ACCELERATED_VISUAL, 1);
        // A context needs a window to be current on. This hidden 1 x 1 one serves while there is
        // no swap chain and for headless swap chains, so textures and buffers can be made before a
        // real window exists.
        m_hidden = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!m_hidden)
            return kErrUnsupported;
        m_context = SDL_GL_CreateContext(m_hidden);
        if (!m_context)
        {
            SDL_DestroyWindow(m_hidden);
            m_hidden = nullptr;
            return kErrUnsupported;
        }
        m_current = m_hidden;
        SDL_GL_MakeCurrent(m_hidden, m_context);
        if (driver == GfxDriver::Hardware)
        {
            const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
            m_adapter = renderer ? renderer : "OpenGL";
        }
        else
            m_adapter = "OpenGL (software)";
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &m_maxTexture);
        glGetIntegerv(GL_MAX_SAMPLES, &m_maxSamples);
        m_s3tc = false;
        GLint extensions = 0;
        glGetIntegerv(GL_NUM_EXTENSIONS, &extensions);
        // A core profile has no single extension string, so the names are fetched by index.
        // Without S3TC the block formats are decoded to RGBA8 at upload.
        for (GLint i = 0; i < extensions; ++i)
        {
            const char* name = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
            if (name && std::strcmp(name, "GL_EXT_texture_compression_s3tc") == 0)
                m_s3tc = true;
        }
        // The feature level is judged by the largest texture size alone. A limit of 8192 gives
        // 10_1, and 16384 or more gives 11_1.
        int32_t ours = m_maxTexture >= 16384 ? kFeatureLevel_11_1
                       : m_maxTexture >= 8192 ? kFeatureLevel_10_1
                       : m_maxTexture >= 4096 ? kFeatureLevel_9_3
                                              : kFeatureLevel_9_1;
        m_level = 0;
        // Takes the first entry in the caller's list that does not exceed our level, so the list's
        // order is its preference. With `ours` at 0xa100 and the list 0xb000, 0xa100, 0x9300, the
        // first is passed over and 0xa100 is chosen.
        for (int i = 0; i < count && m_level == 0; ++i)
            if (levels[i] <= ours)
                m_level = levels[i];
        if (m_level == 0)
        {
            // The context already exists here, so giving up means tearing it down again;
            // HasDevice() is then false and a retry starts from nothing.
            ReleaseDevice();
            return kErrUnsupported;
        }
        if (obtained)
            *obtained = m_level;
        // Core GL refuses to draw without a vertex array object. One stays bound for the life of
        // the device, because Draw() sets up the attributes anew on each call.
        glGenVertexArrays(1, &m_vao);
        glBindVertexArray(m_vao);
        // m_drawFbo holds the targets the caller has bound. The scratch pair serves copies,
        // resolves, read-back, present and out-of-place clears, so those need not disturb the
        // caller's attachments.
        glGenFramebuffers(1, &m_drawFbo);
        glGenFramebuffers(1, &m_scratchRead);
        glGenFramebuffers(1, &m_scratchDraw);
        // GL assumes rows padded to 4 bytes unless told otherwise. A three-pixel row of 16-bit
        // texels is 6 bytes, and with the default GL would step 8 and skew the image.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glEnable(GL_SCISSOR_TEST); // the scissor follows the rasterizer state below
        // Pushing the default descriptions brings GL and the mirrored fields into step before
        // anything can call RestoreAfterScratch().
        ApplyRasterizer(GfxRasterizerDesc{});
        ApplyBlend(GfxBlendDesc{}, nullptr);
        ApplyDepthStencil(GfxDepthStencilDesc{}, 0);
        return kOk;
    }
    bool HasDevice() const override { return m_context != nullptr; }
    void ReleaseDevice() override
    {
        // Doing nothing without a context lets the destructor and CreateDevice() call this
        // unconditionally.
        if (!m_context)
            return;
        // GL deletes act on the current context, which on this thread may be another one.
        MakeCurrent();
        // The swap chain goes before the texture map is emptied, because its back buffer is
        // released through that map. This also takes the caller's window out of fullscreen while
        // it is still known.
        ReleaseSwapChain();
        for (auto& [id, t] : m_textures)
            glDeleteTextures(1, &t.name);
        for (auto& [id, b] : m_buffers)
            glDeleteBuffers(1, &b.name);
        for (auto& [id, s] : m_samplers)
        {
            glDeleteSamplers(1, &s.mip);
            glDeleteSamplers(1, &s.flat);
        }
        for (auto& [id, s] : m_shaders)
            glDeleteShader(s.name);
        for (auto& [key, p] : m_programs)
            glDeleteProgram(p);
        glDeleteFramebuffers(1, &m_drawFbo);
        glDeleteFramebuffers(1, &m_scratchRead);
        glDeleteFramebuffers(1, &m_scratchDraw);
        glDeleteVertexArrays(1, &m_vao);
        m_textures.clear();
        m_buffers.clear();
        m_samplers.clear();
        // The textures on the stages and the render targets are not reset here. Their ids no
        // longer match anything, and m_next is not rewound, so a later device does not hand the
        // same numbers out again.
        std::fill(std::begin(m_stageSampler), std::end(m_stageSampler), 0u);
        m_shaders.clear();
        m_programs.clear();
        m_blends.clear();
        m_depths.clear();
        m_rasters.clear();
        m_layouts.clear();
        m_stats.liveTextures = m_stats.liveBuffers = m_stats.liveStates = 0;
        // The context is detached from the thread before it is deleted, and the hidden window goes
        // after the context that was made on it.
        SDL_GL_MakeCurrent(nullptr, nullptr);
        SDL_GL_DeleteContext(m_context);
        m_context = nullptr;
        if (m_hidden)
            SDL_DestroyWindow(m_hidden);
        m_hidden = nullptr;
        m_current = nullptr;
        m_level = 0;
        m_vs = {};
        m_ps = {};
        m_layout = {};
        m_vertexBuffer = {};
    }
    int32_t FeatureLevel() const override { return m_level; }
    int32_t MaxTextureSize() const override { return m_maxTexture; }
    uint32_t CheckMultisampleQualityLevels(GfxFormat format, int32_t samples) override
    {
        // One quality level is reported for a usable sample count, 0 otherwise. The limit is the
        // device-wide GL_MAX_SAMPLES, not a figure for this particular format.
        if (!m_context || ToGL(format).internal == 0 || samples < 1)
            return 0;
        return samples <= m_maxSamples ? 1 : 0;
    }
    const char* AdapterDescription() const override { return m_adapter.c_str(); }
    GfxResult DeviceRemovedReason() const override { return kOk; }
    void MakeCurrent() override
    {
        // m_current is the swap chain's window, or the hidden one when there is none, so the call
        // does not need to know which applies.
        if (m_context && m_current)
            SDL_GL_MakeCurrent(m_current, m_context);
    }

    // ---- swap chain ----
    GfxResult CreateSwapChain(SDL_Window* window, int32_t width, int32_t height, bool fullscreen) override
    {
        if (!m_context)
            return kErrInvalidCall;
        ReleaseSwapChain();
        m_window = window;
        // Without a window the context stays on the hidden one, and the back buffer is then just
        // an off-screen texture.
        m_current = window ? window : m_hidden;
        // If the window cannot take the context, it goes back to the hidden window, so the device
        // stays usable without a swap chain.
        if (SDL_GL_MakeCurrent(m_current, m_context) != 0)
        {
            m_window = nullptr;
            m_current = m_hidden;
            SDL_GL_MakeCurrent(m_current, m_context);
            return kErrFail;
        }
        // The swap interval belongs to whatever is current, so it can be set only after the
        // switch. m_interval remembers the value so that Present() can skip redundant calls.
        SDL_GL_SetSwapInterval(m_vsync ? 1 : 0);
        m_interval = m_vsync ? 1 : 0;
        GfxResult r = OpenSwapChain(width, height);
        if (Failed(r))
            return r;
        m_fullscreen = false;
        // A refusal to go fullscreen does not fail the creation: the swap chain opens windowed and
        // GetFullscreenState() reports false.
        if (fullscreen)
            SetFullscreenState(true);
        return kOk;
    }
    void ReleaseSwapChain() override
    {
        // Has to run while m_window is still known, so that the caller gets the window back in its
        // normal state.
        if (m_window && m_fullscreen)
            SDL_SetWindowFullscreen(m_window, 0);
        CloseSwapChain();
        m_window = nullptr;
        m_fullscreen = false;
        // Moving the context back to the hidden window lets go of the caller's window, which may
        // be destroyed after this, while textures and buffers remain usable.
        if (m_context)
        {
            m_current = m_hidden;
            SDL_GL_MakeCurrent(m_current, m_context);
        }
    }
    GfxResult Present(int32_t interval) override
    {
        if (!m_swapChain)
            return kErrInvalidCall;
        // A back buffer released through its handle leaves nothing to show: refused.
        GLTexture* bb = FindTex(m_backBuffer);
        if (!bb) return kErrInvalidCall;
        ++m_stats.presents;
        if (!m_window)
            return kOk; // headless: the back buffer stays readable
        // An interval above 1 is treated as 1. The driver is told only when the value changes.
        int want = interval > 0 ? 1 : 0;
        if (want != m_interval)
        {
            SDL_GL_SetSwapInterval(want);
            m_interval = want;
        }
        // The drawable size is in pixels, which on a high-density display differs from the window
        // size. The blit scales the back buffer to it, so the two need not match.
        int ww = 0, wh = 0;
        SDL_GL_GetDrawableSize(m_window, &ww, &wh);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_scratchRead);
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, bb->name, 0);
        // Framebuffer 0 is the window. GL counts its rows from the bottom, so the blit below runs
        // the destination from wh down to 0: in a window 600 pixels high, source row 0 lands at y
        // = 600, the top edge.
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        // A blit obeys the scissor test, so a rectangle left over from drawing would cut the
        // picture. RestoreAfterScratch() turns the test back on if the rasterizer state wants it.
        glDisable(GL_SCISSOR_TEST);
        // The one flip: memory row 0 (the top) goes to the window's top.
        glBlitFramebuffer(0, 0, bb->desc.width, bb->desc.height, 0, wh, ww, 0, GL_COLOR_BUFFER_BIT,
                          GL_LINEAR);
        SDL_GL_SwapWindow(m_window);
        RestoreAfterScratch();
        return kOk;
    }
    void SetVSync(bool on) override
    {
        m_vsync = on;
        if (m_context && m_window)
        {
            SDL_GL_SetSwapInterval(on ? 1 : 0);
            m_interval = on ? 1 : 0;
        }
    }
    // SDL cannot wait for a vertical blank on its own, so the output query fails and the
    // caller falls back to timing by sleeping.
    GfxResult GetContainingOutput(GfxOutputInfo*) override { return kErrUnsupported; }
    GfxResult WaitForVBlank() override { return kErrUnsupported; }
    GfxResult GetOutputInfo(int32_t output, GfxOutputInfo* info) override
    {
        SDL_Rect bounds;
        if (SDL_GetDisplayBounds(output, &bounds) != 0)
            return kErrNotFound;
        SDL_DisplayMode mode;
        float hz = 0.0f;
        if (SDL_GetCurrentDisplayMode(output, &mode) == 0)
            hz = static_cast<float>(mode.refresh_rate);
        if (info)
        {
            // Edges are in desktop coordinates, not sizes: a 1280-wide display that starts at x =
            // 1920 has its right edge at 3200.
            info->desktopRight = bounds.x + bounds.w;
            info->desktopBottom = bounds.y + bounds.h;
            info->refreshRate = hz;
            info->index = output;
        }
        return kOk;
    }

    // ---- textures ----
    GfxResult CreateTexture(const GfxTextureDesc& desc, const void* data, uint32_t rowPitch,
                            GfxTexture* out) override
    {
        // Cleared before the checks, so a failed call leaves the handle at "none".
        if (out)
            *out = {};
        if (!m_context || out == nullptr)
            return kErrInvalidCall;
        GLFormat f = ToGL(desc.format);
        if (f.internal == 0)
            return kErrUnsupported;
        // The size and sample limits were read from the context at device creation. `std::max`
        // keeps a single-sample texture acceptable whatever the driver reports for samples.
        if (desc.width <= 0 || desc.height <= 0 || desc.width > m_maxTexture ||
            desc.height > m_maxTexture || desc.mipLevels < 1 || desc.sampleCount < 1 ||
            desc.sampleCount > std::max(1, m_maxSamples))
            return kErrInvalidArg;
        GLTexture t;
        t.desc = desc;
        glGenTextures(1, &t.name);
        if (desc.sampleCount > 1)
        {
            // Multisampled storage cannot be filled from memory, so `data` plays no part here.
            // There is one level and no sampler state to set.
            t.target = GL_TEXTURE_2D_MULTISAMPLE;
            glBindTexture(t.target, t.name);
            glTexImage2DMultisample(t.target, desc.sampleCount, f.internal, desc.width, desc.height, GL_TRUE);
        }
        else if (FormatBlockBytes(desc.format) > 0 && !(desc.bindFlags & (kBindRenderTarget | kBindDepthStencil)))
        {
            glBindTexture(GL_TEXTURE_2D, t.name);
            // The choice is recorded per texture, since updates and read-back must later follow
            // the way this image was stored.
            t.compressed = m_s3tc;
            UploadBlockLevels(t, static_cast<const uint8_t*>(data), rowPitch);
        }
        else
        {
            glBindTexture(GL_TEXTURE_2D, t.name);
            int bpp = FormatBytesPerPixel(desc.format);
            const uint8_t* src = static_cast<const uint8_t*>(data);
            uint32_t pitch = rowPitch;
            // A render target starts zeroed (a new surface is fully transparent), as the device
            // interface promises; GL alone would leave its contents undefined.
            std::vector<uint8_t> zeros;
            // The buffer is sized for level 0, the largest level, and is reused for the smaller
            // ones, which read just its beginning.
            if (!src && bpp > 0 && (desc.bindFlags & kBindRenderTarget)) zeros.assign(static_cast<size_t>(desc.width) * desc.height * bpp, 0);
            for (int l = 0; l < desc.mipLevels; ++l)
            {
                int w = LevelSize(desc.width, l), h = LevelSize(desc.height, l);
                // GL takes the row stride in pixels. A pitch of 256 bytes in RGBA8 gives 64, even
                // for an image 50 pixels wide; 0 means tightly packed rows, as in the zero buffer.
                glPixelStorei(GL_UNPACK_ROW_LENGTH, src && bpp ? static_cast<GLint>(pitch / bpp) : 0);
                glTexImage2D(GL_TEXTURE_2D, l, static_cast<GLint>(f.internal), w, h, 0, f.format, f.type,
                             src ? src : (zeros.empty() ? nullptr : zeros.data()));
                if (src)
                {
                    // The levels follow one another in the caller's memory. The pitch halves from
                    // level to level but does not drop below one pixel: with RGBA8, a pitch of 16
                    // goes to 8, 4 and then stays at 4.
                    src += static_cast<size_t>(pitch) * h;
                    pitch = std::max<uint32_t>(static_cast<uint32_t>(bpp), pitch / 2);
                }
            }
            // Row length is context-wide state, and later uploads that rely on packed rows would
            // be read with the wrong stride if it stayed set.
            glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
            // GL otherwise expects a chain down to 1 x 1. A texture with fewer levels would count
            // as incomplete and could not be sampled with a mipmapping filter.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, desc.mipLevels - 1);
        }
        // The error is checked once, after the uploads of whichever branch ran, and before the
        // object gets a handle, so a failed texture does not enter the map or the live count.
        GLenum err = glGetError();
        // The upload borrowed the binding of unit 0; this gives it back to the texture the caller
        // set there.
        RebindStage(0);
        if (err != GL_NO_ERROR)
        {
            glDeleteTextures(1, &t.name);
            return err == GL_OUT_OF_MEMORY ? kErrOutOfMemory : kErrInvalidArg;
        }
        out->id = AddByHandle(m_textures, m_next, m_stats.liveTextures, t);
        return kOk;
    }
    // Every level of a block-format texture (bound at GL_TEXTURE_2D): compressed as given, or
    // decoded to RGBA8. Without data the levels are allocated with undefined contents.
    void UploadBlockLevels(const GLTexture& t, const uint8_t* src, uint32_t rowPitch)
    {
        const GfxFormat format = t.desc.format;
        // A pitch of 0 means rows of blocks packed end to end. Pitches here count bytes per row of
        // blocks, so one step covers four pixel rows.
        uint32_t pitch = rowPitch ? rowPitch : BlockRowPitch(format, t.desc.width);
        std::vector<uint8_t> scratch;
        for (int l = 0; l < t.desc.mipLevels; ++l)
        {
            int w = LevelSize(t.desc.width, l), h = LevelSize(t.desc.height, l);
            if (t.compressed)
            {
                size_t bytes = BlockImageBytes(format, w, h);
                // Rows are gathered into a tight copy because the compressed upload takes one
                // contiguous image of exactly `bytes` bytes. Without source data, this storage
                // receives zero blocks.
                scratch.assign(bytes, 0);
                if (src)
                    for (int row = 0; row < (h + 3) / 4; ++row)
                        std::memcpy(&scratch[row * BlockRowPitch(format, w)], src + static_cast<size_t>(row) * pitch,
                                    BlockRowPitch(format, w));
                glCompressedTexImage2D(GL_TEXTURE_2D, l, CompressedFormat(format), w, h, 0,
                                       static_cast<GLsizei>(bytes), scratch.data());
            }
            else
            {
                if (src)
                {
                    // The decoder writes packed RGBA8, matching the unpack state the rest of the
                    // code leaves behind.
                    scratch.resize(static_cast<size_t>(w) * h * 4);
                    DecodeBlockImage(format, src, pitch, w, h, scratch.data());
                }
                glTexImage2D(GL_TEXTURE_2D, l, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                             src ? scratch.data() : nullptr);
            }
            if (src)
            {
                // Partial blocks count as whole ones: a level 10 pixels high has (10 + 3) / 4 = 3
                // rows of blocks. The pitch then halves but stays at one block or more, so a BC1
                // pitch of 32 runs 32, 16, 8, 8.
                src += static_cast<size_t>(pitch) * ((h + 3) / 4);
                pitch = std::max<uint32_t>(static_cast<uint32_t>(FormatBlockBytes(format)), pitch / 2);
            }
        }
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, t.desc.mipLevels - 1);
    }
    // A box of blocks: it must start on a block corner; compressed storage also needs it to end
    // on one or at the level's edge.
    GfxResult UpdateBlocks(const GLTexture& t, int32_t level, int32_t x, int32_t y, int32_t width, int32_t height,
                           const uint8_t* data, uint32_t rowPitch, int32_t lw, int32_t lh)
    {
        const GfxFormat format = t.desc.format;
        // On a level 10 pixels wide, x = 8 with width 2 is accepted in compressed storage because
        // 8 + 2 reaches the edge, while x = 4 with width 2 is refused as it would split a block.
        // Decoded storage takes both, since it is written in pixels.
        if ((x & 3) || (y & 3) || (t.compressed && (((width & 3) && x + width != lw) || ((height & 3) && y + height != lh))))
            return kErrInvalidArg;
        uint32_t packed = BlockRowPitch(format, width);
        uint32_t pitch = rowPitch ? rowPitch : packed;
        std::vector<uint8_t> scratch;
        glBindTexture(GL_TEXTURE_2D, t.name);
        if (t.compressed)
        {
            // As in UploadBlockLevels(), the rows of blocks are packed first so the caller's pitch
            // does not reach GL.
            scratch.resize(BlockImageBytes(format, width, height));
            for (int row = 0; row < (height + 3) / 4; ++row)
                std::memcpy(&scratch[row * packed], data + static_cast<size_t>(row) * pitch, packed);
            glCompressedTexSubImage2D(GL_TEXTURE_2D, level, x, y, width, height, CompressedFormat(format),
                                      static_cast<GLsizei>(scratch.size()), scratch.data());
        }
        else
        {
            scratch.resize(static_cast<size_t>(width) * height * 4);
            DecodeBlockImage(format, data, pitch, width, height, scratch.data());
            glTexSubImage2D(GL_TEXTURE_2D, level, x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, scratch.data());
        }
        GLenum err = glGetError();
        RebindStage(0);
        ++m_stats.textureUploads;
        return err == GL_NO_ERROR ? kOk : kErrInvalidArg;
    }
    void ReleaseTexture(GfxTexture texture) override
    {
        auto it = m_textures.find(texture.id);
        if (it == m_textures.end())
            return;
        // Release may come while another context is current, and the delete has to reach this
        // device's own.
        MakeCurrent();
        glDeleteTextures(1, &it->second.name);
        m_textures.erase(it);
        --m_stats.liveTextures;
        // A found texture has an id other than 0, so empty stages do not match here.
        for (auto& t : m_stageTex)
            if (t == texture)
                t = {};
        bool wasTarget = false;
        for (auto& t : m_targets)
            if (t == texture)
            {
                t = {};
                wasTarget = true;
            }
        if (m_depth == texture)
        {
            m_depth = {};
            wasTarget = true;
        }
        // GL drops a deleted texture only from the framebuffer bound at that moment, so the draw
        // framebuffer is rebuilt when it held this one. The map entry is already gone, so
        // AttachTargets() leaves the slot empty.
        if (wasTarget)
            AttachTargets();
    }
    bool GetTextureDesc(GfxTexture texture, GfxTextureDesc* out) const override
    {
        auto it = m_textures.find(texture.id);
        if (it == m_textures.end())
            return false;
        if (out)
            *out = it->second.desc;
        return true;
    }
    GfxResult UpdateTexture(GfxTexture texture, int32_t level, int32_t x, int32_t y, int32_t width,
                            int32_t height, const void* data, uint32_t rowPitch) override
    {
        GLTexture* t = FindTex(texture);
        // The lookup also covers a missing device, as its map is then empty. A multisampled image
        // has no pixels that could be written from memory.
        if (!t || !data || t->target != GL_TEXTURE_2D || !LevelRegionValid(t->desc, level, x, y, width, height))
            return kErrInvalidArg;
        int lw = LevelSize(t->desc.width, level), lh = LevelSize(t->desc.height, level);
        // Block formats take another route even when stored decoded, because the incoming bytes
        // are still blocks.
        if (FormatBlockBytes(t->desc.format) > 0)
            return UpdateBlocks(*t, level, x, y, width, height, static_cast<const uint8_t*>(data), rowPitch, lw, lh);
        GLFormat f = ToGL(t->desc.format);
        int bpp = FormatBytesPerPixel(t->desc.format);
        glBindTexture(GL_TEXTURE_2D, t->name);
        // Converts the byte pitch to pixels, as at creation; a pitch of 0 comes out as 0 and means
        // packed rows.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(rowPitch / std::max(bpp, 1)));
        glTexSubImage2D(GL_TEXTURE_2D, level, x, y, width, height, f.format, f.type, data);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        RebindStage(0);
        ++m_stats.textureUploads;
        return kOk;
    }
    GfxResult CopyTextureRegion(GfxTexture dest, int32_t dx, int32_t dy, GfxTexture src, int32_t sx,
                                int32_t sy, int32_t width, int32_t height) override
    {
        GLTexture* d = FindTex(dest);
        GLTexture* s = FindTex(src);
        if (!d || !s || d->target != GL_TEXTURE_2D || s->target != GL_TEXTURE_2D ||
            !Inside(s->desc, sx, sy, width, height) || !Inside(d->desc, dx, dy, width, height))
            return kErrInvalidArg;
        // The source is attached to the scratch read framebuffer and GL copies from there into the
        // bound destination. Both images keep row 0 at the top, so the coordinates go through
        // unchanged. Depth formats fail here, as they cannot be a colour attachment.
        if (!BindReadScratch(*s))
            return kErrInvalidArg;
        glBindTexture(GL_TEXTURE_2D, d->name);
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, dx, dy, sx, sy, width, height);
        RebindStage(0);
        RestoreAfterScratch();
        return kOk;
    }
    GfxResult ResolveTexture(GfxTexture dest, GfxTexture src) override
    {
        GLTexture* d = FindTex(dest);
        GLTexture* s = FindTex(src);
        // The sizes must agree because GL refuses to scale while resolving samples.
        if (!d || !s || d->desc.width != s->desc.width || d->desc.height != s->desc.height)
            return kErrInvalidArg;
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_scratchRead);
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, s->target, s->name, 0);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_scratchDraw);
        glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, d->target, d->name, 0);
        // The blit from a multisampled to a single-sample image merges the samples. The scissor
        // test would limit the area, so it is off until the restore.
        glDisable(GL_SCISSOR_TEST);
        glBlitFramebuffer(0, 0, s->desc.width, s->desc.height, 0, 0, d->desc.width, d->desc.height,
                          GL_COLOR_BUFFER_BIT, GL_NEAREST);
        RestoreAfterScratch();
        return kOk;
    }
    GfxResult ReadTexture(GfxTexture texture, int32_t x, int32_t y, int32_t width, int32_t height,
                          void* dest, uint32_t rowPitch) override
    {
        GLTexture* t = FindTex(texture);
        // Readable formats are those whose storage is RGBA8, including block textures that were
        // decoded at upload. Blocks kept compressed on the GPU are refused.
        bool rgba = t && (t->desc.format == GfxFormat::RGBA8 || t->desc.format == GfxFormat::BGRA8 ||
                          (FormatBlockBytes(t->desc.format) > 0 && !t->compressed));
        if (!t || !dest || t->target != GL_TEXTURE_2D || !Inside(t->desc, x, y, width, height) || !rgba)
            return kErrInvalidArg;
        if (!BindReadScratch(*t))
            return kErrInvalidArg;
        // The destination stride, in pixels of 4 bytes. It is reset right after the read because
        // it is context-wide.
        glPixelStorei(GL_PACK_ROW_LENGTH, static_cast<GLint>(rowPitch / 4));
        glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, dest);
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        RestoreAfterScratch();
        return kOk;
    }

    // ---- buffers ----
    GfxResult CreateBuffer(const GfxBufferDesc& desc, const void* data, GfxBuffer* out) override
    {
        if (out)
            *out = {};
        if (!m_context || out == nullptr)
            return kErrInvalidCall;
        if (!BufferDescValid(desc, data))
            return kErrInvalidArg;
        GLBuffer b;
        b.desc = desc;
        glGenBuffers(1, &b.name);
        // A buffer is created, mapped and updated through one target, chosen from its bind flags.
        GLenum target = BufferTarget(desc);
        glBindBuffer(target, b.name);
        glBufferData(target, desc.byteWidth, data, desc.usage == GfxUsage::Dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
        // A failure at this point is reported as lack of memory; bad descriptions were turned away
        // above.
        if (glGetError() != GL_NO_ERROR)
        {
            glDeleteBuffers(1, &b.name);
            return kErrOutOfMemory;
        }
        out->id = AddByHandle(m_buffers, m_next, m_stats.liveBuffers, b);
        return kOk;
    }
    void ReleaseBuffer(GfxBuffer buffer) override
    {
        auto it = m_buffers.find(buffer.id);
        if (it == m_buffers.end())
            return;
        MakeCurrent();
        glDeleteBuffers(1, &it->second.name);
        m_buffers.erase(it);
        --m_stats.liveBuffers;
        // Draw() would find nothing under the old id anyway; clearing it brings the binding back
        // to "none".
        if (m_vertexBuffer.id == buffer.id)
            m_vertexBuffer = {};
    }
    void* Map(GfxBuffer buffer, GfxMap mode) override
    {
        auto it = m_buffers.find(buffer.id);
        // Unknown, non-dynamic and already mapped buffers give null, so a caller has to check the
        // pointer before writing.
        if (it == m_buffers.end() || it->second.desc.usage != GfxUsage::Dynamic || it->second.mapped)
            return nullptr;
        GLenum target = BufferTarget(it->second.desc);
        glBindBuffer(target, it->second.name);
        // Discard lets the driver hand out fresh storage while the GPU still reads the old.
        // NoOverwrite skips synchronisation altogether, so writing to a part that a pending draw
        // reads would corrupt that draw.
        GLbitfield access = GL_MAP_WRITE_BIT | (mode == GfxMap::WriteDiscard ? GL_MAP_INVALIDATE_BUFFER_BIT
                                                                              : GL_MAP_UNSYNCHRONIZED_BIT);
        void* p = glMapBufferRange(target, 0, it->second.desc.byteWidth, access);
        if (p)
        {
            it->second.mapped = true;
            ++m_stats.bufferUploads;
        }
        return p;
    }
    void Unmap(GfxBuffer buffer) override
    {
        auto it = m_buffers.find(buffer.id);
        if (it == m_buffers.end() || !it->second.mapped)
            return;
        GLenum target = BufferTarget(it->second.desc);
        // Bound again because other buffers may have used this target since Map().
        glBindBuffer(target, it->second.name);
        glUnmapBuffer(target);
        it->second.mapped = false;
    }
    GfxResult UpdateBuffer(GfxBuffer buffer, const void* data, uint32_t bytes) override
    {
        auto it = m_buffers.find(buffer.id);
        if (it == m_buffers.end() || !data || !BufferUpdatable(it->second.desc))
            return kErrInvalidArg;
        GLenum target = BufferTarget(it->second.desc);
        glBindBuffer(target, it->second.name);
        // Excess bytes are dropped, not refused: 300 bytes sent to a 256-byte buffer write the
        // first 256.
        glBufferSubData(target, 0, std::min(bytes, it->second.desc.byteWidth), data);
        ++m_stats.bufferUploads;
        return kOk;
    }

    // ---- state objects ----
    GfxResult CreateBlendState(const GfxBlendDesc& d, GfxBlendState* out) override
    {
        // GL has no object for this state, so the handle names a stored copy of the description.
        // The GL calls happen when the state is set. Depth-stencil and rasterizer states work the
        // same way.
        return Store(m_blends, d, &out->id);
    }
    GfxResult CreateDepthStencilState(const GfxDepthStencilDesc& d, GfxDepthStencilState* out) override
    {
        return Store(m_depths, d, &out->id);
    }
    GfxResult CreateRasterizerState(const GfxRasterizerDesc& d, GfxRasterizerState* out) override
    {
        return Store(m_rasters, d, &out->id);
    }
    GfxResult CreateSamplerState(const GfxSamplerDesc& d, GfxSamplerState* out) override
    {
        out->id = 0;
        if (!m_context)
            return kErrInvalidCall;
        // Two GL samplers: one for textures with mip levels, and one without mip filtering for
        // single-level textures (the same result, without the per-pixel level selection).
        GLSampler pair;
        GLuint objects[2] = {0, 0};
        glGenSamplers(2, objects);
        pair.mip = objects[0];
        pair.flat = objects[1];
        bool aniso = d.filter == 0x55;
        // The filter code is a set of bits. The default 0x15 is 0x10 + 0x4 + 0x1, linear in all
        // three; 0x14 lacks the mip bit and gives GL_LINEAR_MIPMAP_NEAREST. Anisotropic filtering
        // turns the three on.
        bool linMin = aniso || (d.filter & 0x10), linMag = aniso || (d.filter & 0x4), linMip = aniso || (d.filter & 0x1);
        GLenum minFilter = linMin ? (linMip ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST)
                                  : (linMip ? GL_NEAREST_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST);
        for (GLuint s : objects)
        {
            // The pair differs only in this setting; the flat sampler uses the plain filter that
            // does not look at mip levels.
            glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER,
                                static_cast<GLint>(s == pair.mip ? minFilter : (linMin ? GL_LINEAR : GL_NEAREST)));
            glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, linMag ? GL_LINEAR : GL_NEAREST);
            glSamplerParameteri(s, GL_TEXTURE_WRAP_S, static_cast<GLint>(Address(d.addressU)));
            glSamplerParameteri(s, GL_TEXTURE_WRAP_T, static_cast<GLint>(Address(d.addressV)));
            glSamplerParameteri(s, GL_TEXTURE_WRAP_R, static_cast<GLint>(Address(d.addressW)));
            glSamplerParameterf(s, GL_TEXTURE_LOD_BIAS, d.mipLodBias);
            glSamplerParameterf(s, GL_TEXTURE_MIN_LOD, d.minLod);
            // The description's default is the largest float; 1000 is GL's own default upper limit
            // and lies far beyond any real level.
            glSamplerParameterf(s, GL_TEXTURE_MAX_LOD, std::min(d.maxLod, 1000.0f));
            glSamplerParameterfv(s, GL_TEXTURE_BORDER_COLOR, d.borderColour);
            if (aniso)
            {
                glSamplerParameterf(s, 0x84FE /* max anisotropy */, static_cast<float>(std::max(1, d.maxAnisotropy)));
                // Reading the error also clears it. Left pending, it would be picked up by the
                // next texture or buffer creation, which would then fail for no reason of its own.
                glGetError(); // not every driver knows it
            }
        }
        out->id = AddByHandle(m_samplers, m_next, m_stats.liveStates, pair);
        return kOk;
    }
    void ReleaseBlendState(GfxBlendState s) override { Drop(m_blends, s.id); }
    void ReleaseDepthStencilState(GfxDepthStencilState s) override { Drop(m_depths, s.id); }
    void ReleaseRasterizerState(GfxRasterizerState s) override { Drop(m_rasters, s.id); }
    void ReleaseSamplerState(GfxSamplerState s) override
    {
        auto it = m_samplers.find(s.id);
        if (it == m_samplers.end())
            return;
        MakeCurrent();
        // Stages that still name this sampler keep the old id; the next BindSampler() for them
        // finds nothing and binds none.
        glDeleteSamplers(1, &it->second.mip);
        glDeleteSamplers(1, &it->second.flat);
        m_samplers.erase(it);
        --m_stats.liveStates;
    }

    // ---- programs ----
    GfxResult CreateVertexShader(const void* code, size_t size, GfxVertexShader* out) override
    {
        out->id = 0;
        if (!IsProgramText(code, size))
        {
            m_log = "the program is not GLSL text";
            return kErrInvalidArg;
        }
        // The flip is added to vertex programs alone, since it concerns positions. Pixel programs
        // are compiled as given.
        std::string src = WrapVertexProgram(static_cast<const char*>(code), size);
        return Compile(GL_VERTEX_SHADER, src, &out->id);
    }
    GfxResult CreatePixelShader(const void* code, size_t size, GfxPixelShader* out) override
    {
        out->id = 0;
        if (!IsProgramText(code, size))
        {
            m_log = "the program is not GLSL text";
            return kErrInvalidArg;
        }
        return Compile(GL_FRAGMENT_SHADER, std::string(static_cast<const char*>(code), size), &out->id);
    }
    void ReleaseVertexShader(GfxVertexShader s) override { DropShader(s.id); }
    void ReleasePixelShader(GfxPixelShader s) override { DropShader(s.id); }
    const char* LastShaderLog() const override { return m_log.c_str(); }
    GfxResult CreateInputLayout(const GfxInputElement* elements, int count, GfxVertexShader forShader,
                                GfxInputLayout* out) override
    {
        out->id = 0;
        if (!m_context || !elements || count <= 0 || count > kMaxAttribs)
            return kErrInvalidArg;
        GLLayout layout;
        for (int i = 0; i < count; ++i)
        {
            if (!elements[i].semantic)
                return kErrInvalidArg;
            // Semantic "TEXCOORD" with index 1 becomes `in_TEXCOORD1`, the name Draw() looks up in
            // the linked program.
            layout.names.push_back("in_" + std::string(elements[i].semantic) + std::to_string(elements[i].semanticIndex));
            layout.elements.push_back(elements[i]);
            // The name has been copied above, so the caller's string need not outlive this call,
            // and no pointer to it is left behind.
            layout.elements.back().semantic = nullptr;
        }
        // Every input the vertex program declares must be fed by an element.
        auto vs = m_shaders.find(forShader.id);
        // A handle that names no shader skips the check, and the layout is still made.
        if (vs != m_shaders.end())
        {
            for (const std::string& input : DeclaredInputs(vs->second.source))
                if (std::find(layout.names.begin(), layout.names.end(), input) == layout.names.end())
                    return kErrInvalidArg;
        }
        out->id = AddByHandle(m_layouts, m_next, m_stats.liveStates, std::move(layout));
        return kOk;
    }
    void ReleaseInputLayout(GfxInputLayout l) override
    {
        // Counting down only when something was erased keeps a repeated release from running the
        // live count below zero.
        if (m_layouts.erase(l.id))
            --m_stats.liveStates;
        if (m_layout.id == l.id)
            m_layout = {};
    }

    // ---- binding ----
    void SetVertexBuffer(GfxBuffer buffer, uint32_t stride, uint32_t offset) override
    {
        // Nothing reaches GL yet: the attribute pointers depend on the layout and program as well,
        // so Draw() sets them when it has the three together.
        m_vertexBuffer = buffer;
        m_stride = stride;
        m_offset = offset;
    }
    void SetPrimitive(GfxPrimitive kind) override { m_primitive = kind; }
    void SetInputLayout(GfxInputLayout layout) override { m_layout = layout; }
    void SetVertexShader(GfxVertexShader s) override
    {
        m_vs = s;
        ++m_stats.shaderSets;
    }
    void SetPixelShader(GfxPixelShader s) override
    {
        m_ps = s;
        ++m_stats.shaderSets;
    }
    void SetVSConstantBuffer(int slot, GfxBuffer buffer) override { BindBlock(kVSBlockBase + slot, buffer, slot); }
    void SetPSConstantBuffer(int slot, GfxBuffer buffer) override { BindBlock(kPSBlockBase + slot, buffer, slot); }
    void SetTexture(int stage, GfxTexture texture) override
    {
        if (stage < 0 || stage > 7 || !m_context)
            return;
        // The texture is noted before the sampler is chosen, because the choice depends on its
        // level count. A handle of 0 unbinds the stage.
        m_stageTex[stage] = texture;
        RebindStage(stage);
        BindSampler(stage);
        ++m_stats.textureSets;
    }
    void SetSamplers(int first, int count, const GfxSamplerState* samplers) override
    {
        if (!m_context || !samplers)
            return;
        for (int i = 0; i < count; ++i)
        {
            int unit = first + i;
            // Slots outside 0..7 are skipped one by one, so the rest of the range still takes
            // effect.
            if (unit < 0 || unit > 7)
                continue;
            m_stageSampler[unit] = samplers[i].id;
            BindSampler(unit);
            ++m_stats.samplerSets;
        }
    }
    void SetBlendState(GfxBlendState state, const float factor[4], uint32_t) override
    {
        if (!m_context)
            return;
        auto it = m_blends.find(state.id);
        // A handle of 0 or a released one falls back to the default description, so passing an
        // empty handle resets the state.
        ApplyBlend(it == m_blends.end() ? GfxBlendDesc{} : it->second, factor);
        ++m_stats.blendStateSets;
    }
    void SetDepthStencilState(GfxDepthStencilState state, uint32_t ref) override
    {
        if (!m_context)
            return;
        auto it = m_depths.find(state.id);
        ApplyDepthStencil(it == m_depths.end() ? GfxDepthStencilDesc{} : it->second, ref);
        ++m_stats.depthStencilStateSets;
    }
    void SetRasterizerState(GfxRasterizerState state) override
    {
        if (!m_context)
            return;
        auto it = m_rasters.find(state.id);
        ApplyRasterizer(it == m_rasters.end() ? GfxRasterizerDesc{} : it->second);
        ++m_stats.rasterizerStateSets;
    }
    void SetRenderTargets(const GfxTexture* colour, int count, GfxTexture depth) override
    {
        // The four slots are rewritten together, so targets from an earlier call do not linger
        // beyond `count`.
        for (int i = 0; i < 4; ++i)
            m_targets[i] = (colour && i < count) ? colour[i] : GfxTexture{};
        m_depth = depth;
        ++m_stats.renderTargetSets;
        if (m_context)
            AttachTargets();
    }
    void SetViewport(const GfxViewport& v) override
    {
        m_viewport = v;
        ++m_stats.viewportSets;
        if (!m_context)
            return;
        // With images stored top-down, a top-left origin is already GL's window origin and y
        // passes through without a flip.
        glViewport(static_cast<GLint>(v.x), static_cast<GLint>(v.y), static_cast<GLsizei>(v.width),
                   static_cast<GLsizei>(v.height));
        glDepthRange(v.minDepth, v.maxDepth);
    }
    void SetScissorRect(const GfxRect& r) override
    {
        m_scissor = r;
        ++m_stats.scissorSets;
        // GL takes a position and size. A rectangle with right < left becomes empty, as GL would
        // reject a negative width with an error.
        if (m_context)
            glScissor(r.left, r.top, std::max(0, r.right - r.left), std::max(0, r.bottom - r.top));
    }

    // ---- drawing ----
    void ClearRenderTarget(GfxTexture target, const float rgba[4]) override
    {
        GLTexture* t = FindTex(target);
        if (!t)
            return;
        // Clears obey the scissor and the colour mask, so both are opened for a full clear and put
        // back by RestoreAfterScratch().
        glDisable(GL_SCISSOR_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        int slot = AttachedColourSlot(target);
        if (slot >= 0)
            glClearBufferfv(GL_COLOR, slot, rgba);
        else
        {
            // A target that is not attached for drawing goes through the scratch framebuffer. Its
            // depth attachment is removed, since a leftover one with another sample count would
            // make the framebuffer incomplete.
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_scratchDraw);
            glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, t->target, t->name, 0);
            glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
            glClearColor(rgba[0], rgba[1], rgba[2], rgba[3]);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        ++m_stats.clears;
        RestoreAfterScratch();
    }
    void ClearDepthStencil(GfxTexture depth, uint32_t flags, float z, uint8_t stencil) override
    {
        GLTexture* t = FindTex(depth);
        if (!t || (flags & 3) == 0)
            return;
        glDisable(GL_SCISSOR_TEST);
        // Depth and stencil clears honour the write masks; a state with depth writes off would
        // otherwise turn the clear into nothing.
        glDepthMask(GL_TRUE);
        glStencilMask(0xFF);
        if (depth == m_depth && DrawTargetsComplete())
        {
            const GLint s = stencil;
            // Depth and stencil share one packed image, so clearing both goes through the single
            // call meant for the pair.
            if ((flags & 3) == 3)
                glClearBufferfi(GL_DEPTH_STENCIL, 0, z, s);
            else if (flags & 1)
                glClearBufferfv(GL_DEPTH, 0, &z);
            else
                glClearBufferiv(GL_STENCIL, 0, &s);
        }
        else
        {
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_scratchDraw);
            glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
            glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, t->target, t->name, 0);
            glClearDepth(z);
            glClearStencil(stencil);
            glClear(((flags & 1) ? GL_DEPTH_BUFFER_BIT : 0u) | ((flags & 2) ? GL_STENCIL_BUFFER_BIT : 0u));
            // Detached again so the depth image is not left on the scratch framebuffer for a later
            // resolve or clear.
            glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
        }
        ++m_stats.clears;
        RestoreAfterScratch();
    }
    void Draw(uint32_t count, uint32_t first) override
    {
        if (!m_context || count == 0)
            return;
        GLuint prog = Program();
        auto buf = m_buffers.find(m_vertexBuffer.id);
        auto layout = m_layouts.find(m_layout.id);
        // A missing program, vertex buffer or layout makes the draw a silent no-op, and it is not
        // counted in the statistics.
        if (!prog || buf == m_buffers.end() || layout == m_layouts.end())
            return;
        glUseProgram(prog);
        glBindBuffer(GL_ARRAY_BUFFER, buf->second.name);
        // Arrays enabled by the previous draw may point into a buffer that is gone or too short
        // for this one, so each draw starts with none enabled.
        for (int a = 0; a < kMaxAttribs; ++a)
            glDisableVertexAttribArray(static_cast<GLuint>(a));
        const GLLayout& l = layout->second;
        for (size_t i = 0; i < l.elements.size(); ++i)
        {
            // -1 means the linked program does not use this input, for instance because the
            // compiler dropped it. The element is then skipped.
            GLint loc = glGetAttribLocation(prog, l.names[i].c_str());
            if (loc < 0)
                continue;
            const GfxInputElement& e = l.elements[i];
            // With a buffer bound, GL reads this pointer argument as a byte offset: a binding
            // offset of 256 and an element at 12 give 268. glVertexAttribPointer also captures the
            // current GL_ARRAY_BUFFER, which is why the buffer is bound before the loop.
            const void* ptr = reinterpret_cast<const void*>(static_cast<uintptr_t>(m_offset + e.byteOffset));
            GLint comps = 4;
            GLenum type = GL_FLOAT;
            GLboolean norm = GL_FALSE;
            switch (e.format)
            {
            case GfxVertexFormat::Float1: comps = 1; break;
            case GfxVertexFormat::Float2: comps = 2; break;
            case GfxVertexFormat::Float3: comps = 3; break;
            case GfxVertexFormat::Float4: comps = 4; break;
            // Normalised bytes reach the program as 0..1; the plain variant below leaves them as
            // floats from 0 to 255.
            case GfxVertexFormat::UByte4Norm: type = GL_UNSIGNED_BYTE; norm = GL_TRUE; break;
            case GfxVertexFormat::UByte4: type = GL_UNSIGNED_BYTE; break;
            }
            glEnableVertexAttribArray(static_cast<GLuint>(loc));
            glVertexAttribPointer(static_cast<GLuint>(loc), comps, type, norm, static_cast<GLsizei>(m_stride), ptr);
        }
        [[maybe_unused]] LibraryAllocations library; // the driver compiles its draw code on first use
        glDrawArrays(Topology(m_primitive), static_cast<GLint>(first), static_cast<GLsizei>(count));
        ++m_stats.draws;
        m_stats.verticesDrawn += count;
    }
    void Flush() override
    {
        // glFinish waits until the GPU has completed the work, where glFlush would merely submit
        // it.
        if (m_context)
            glFinish();
    }

private:
    GLTexture* FindTex(GfxTexture t) { return FindByHandle(m_textures, t.id); }
    static bool Inside(const GfxTextureDesc& d, int x, int y, int w, int h) { return RectInsideTexture(d, x, y, w, h); }
    static GLenum BufferTarget(const GfxBufferDesc& d)
    {
        // The constant-buffer flag decides, even when the vertex flag is set beside it.
        return (d.bindFlags & kBindConstantBuffer) ? GL_UNIFORM_BUFFER : GL_ARRAY_BUFFER;
    }
    template <class Map, class Desc>
    GfxResult Store(Map& map, const Desc& d, uint32_t* out)
    {
        *out = 0;
        if (!m_context)
            return kErrInvalidCall;
        *out = AddByHandle(map, m_next, m_stats.liveStates, d);
        return kOk;
    }
    template <class Map>
    void Drop(Map& map, uint32_t id)
    {
        if (map.erase(id))
            --m_stats.liveStates;
    }
    void DropShader(uint32_t id)
    {
        auto it = m_shaders.find(id);
        if (it == m_shaders.end())
            return;
        MakeCurrent();
        glDeleteShader(it->second.name);
        m_shaders.erase(it);
        --m_stats.liveStates;
        // Cached programs linked from this shader go with it. Erasing returns the next position,
        // so the loop steps forward only when it keeps an entry. A remembered failed link holds 0,
        // which GL's delete ignores.
        for (auto p = m_programs.begin(); p != m_programs.end();)
        {
            if (p->first.first == id || p->first.second == id)
            {
                glDeleteProgram(p->second);
                p = m_programs.erase(p);
            }
            else
                ++p;
        }
    }
    GfxResult Compile(GLenum kind, const std::string& src, uint32_t* out)
    {
        if (!m_context)
            return kErrInvalidCall;
        [[maybe_unused]] LibraryAllocations library;
        GLuint s = glCreateShader(kind);
        const char* text = src.c_str();
        glShaderSource(s, 1, &text, nullptr);
        glCompileShader(s);
        GLint ok = 0;
        glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
        GLint len = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
        // At least one byte is reserved because a driver may report a length of 0. The log is then
        // cut at its terminator, and it is kept after a successful compile too, so warnings can be
        // read.
        m_log.assign(static_cast<size_t>(std::max(len, 1)), '\0');
        glGetShaderInfoLog(s, len, nullptr, m_log.data());
        m_log.resize(std::strlen(m_log.c_str()));
        if (!ok)
        {
            glDeleteShader(s);
            return kErrInvalidArg;
        }
        *out = AddByHandle(m_shaders, m_next, m_stats.liveStates, GLShader{s, kind == GL_VERTEX_SHADER, src});
        return kOk;
    }
    GLuint Program()
    {
        // Programs are linked on the first draw with a given pair of shaders and then found again
        // by the two ids. Ids are not reused as shaders come and go, so a cached entry cannot
        // stand for a different pair.
        auto key = std::make_pair(m_vs.id, m_ps.id);
        auto it = m_programs.find(key);
        if (it != m_programs.end())
            return it->second;
        auto vs = m_shaders.find(m_vs.id);
        auto ps = m_shaders.find(m_ps.id);
        // This 0 is not cached, unlike a failed link, so binding a valid shader later works.
        if (vs == m_shaders.end() || ps == m_shaders.end())
            return 0;
        [[maybe_unused]] LibraryAllocations library;
        GLuint prog = glCreateProgram();
        glAttachShader(prog, vs->second.name);
        glAttachShader(prog, ps->second.name);
        glLinkProgram(prog);
        GLint ok = 0;
        glGetProgramiv(prog, GL_LINK_STATUS, &ok);
        if (!ok)
        {
            GLint len = 0;
            glGetProgramiv(prog, GL_INFO_LOG_LENGTH, &len);
            m_log.assign(static_cast<size_t>(std::max(len, 1)), '\0');
            glGetProgramInfoLog(prog, len, nullptr, m_log.data());
            glDeleteProgram(prog);
            prog = 0;
        }
        else
        {
            for (int n = 0; n < 14; ++n)
            {
                std::string v = "vs_cb" + std::to_string(n), p = "ps_cb" + std::to_string(n);
                // GLSL 3.30 has no binding qualifier for blocks, so the names are tied to binding
                // points here. A block the program lacks, or does not use, has no index and is
                // passed over.
                GLuint bi = glGetUniformBlockIndex(prog, v.c_str());
                if (bi != GL_INVALID_INDEX)
                    glUniformBlockBinding(prog, bi, static_cast<GLuint>(kVSBlockBase + n));
                bi = glGetUniformBlockIndex(prog, p.c_str());
                if (bi != GL_INVALID_INDEX)
                    glUniformBlockBinding(prog, bi, static_cast<GLuint>(kPSBlockBase + n));
            }
            // glUniform1i writes to the program in use, so it has to be current first. Sampler
            // `ps_tex3` is given unit 3 once and keeps it for the program's life.
            glUseProgram(prog);
            for (int n = 0; n < 8; ++n)
            {
                std::string name = "ps_tex" + std::to_string(n);
                GLint loc = glGetUniformLocation(prog, name.c_str());
                if (loc >= 0)
                    glUniform1i(loc, n);
            }
        }
        m_programs[key] = prog; // a failed link is remembered as 0 and not retried
        return prog;
    }
    void BindBlock(int binding, GfxBuffer buffer, int slot)
    {
        // The slot is checked as well as offset, because pixel slot -1 would otherwise land on
        // vertex binding 13.
        if (!m_context || slot < 0 || slot >= 14)
            return;
        auto it = m_buffers.find(buffer.id);
        glBindBufferBase(GL_UNIFORM_BUFFER, static_cast<GLuint>(binding), it == m_buffers.end() ? 0 : it->second.name);
        ++m_stats.constantBufferSets;
    }
    // The stage's sampler object, without mip filtering when its texture has one level.
    void BindSampler(int unit)
    {
        const GLSampler* s = FindByHandle(m_samplers, m_stageSampler[unit]);
        const GLTexture* t = FindTex(m_stageTex[unit]);
        // Name 0 removes the sampler object, and the texture's own parameters then apply.
        GLuint name = s ? ((t && t->desc.mipLevels == 1) ? s->flat : s->mip) : 0;
        glBindSampler(static_cast<GLuint>(unit), name);
    }
    void RebindStage(int stage)
    {
        glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + stage));
        // A stale handle or a multisampled texture leaves the unit empty.
        GLTexture* t = FindTex(m_stageTex[stage]);
        glBindTexture(GL_TEXTURE_2D, t && t->target == GL_TEXTURE_2D ? t->name : 0);
        // Unit 0 is left active after this call. The upload code depends on it: it binds its
        // texture without choosing a unit and then calls RebindStage(0).
        glActiveTexture(GL_TEXTURE0);
        if (stage != 0)
        {
            GLTexture* t0 = FindTex(m_stageTex[0]);
            glBindTexture(GL_TEXTURE_2D, t0 && t0->target == GL_TEXTURE_2D ? t0->name : 0);
        }
    }
    // A target that is attached for drawing is cleared where it is: clearing it through another
    // framebuffer would make the rasterizer finish what it holds and clear in a pass of its
    // own. The draw buffer of the target's slot, or -1 when it is not attached (or the
    // attachments cannot be drawn to).
    int AttachedColourSlot(GfxTexture target)
    {
        for (int i = 0; i < 4; ++i)
            if (m_targets[i] == target)
                return DrawTargetsComplete() ? i : -1;
        return -1;
    }
    bool DrawTargetsComplete()
    {
        // The draw framebuffer stays bound when this returns, and the glClearBuffer calls that
        // follow a true result rely on that.
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_drawFbo);
        return glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    bool BindReadScratch(const GLTexture& t)
    {
        // Attaches level 0 of the texture for reading. After a true result the caller has to
        // finish with RestoreAfterScratch(), or the scratch framebuffer stays bound for reading.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_scratchRead);
        if (t.desc.format == GfxFormat::D24S8)
            return false;
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, t.target, t.name, 0);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        if (glCheckFramebufferStatus(GL_READ_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        {
            RestoreAfterScratch();
            return false;
        }
        return true;
    }
    // Puts back the draw framebuffer and the states that the scratch operations touched.
    void RestoreAfterScratch()
    {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        // Draw() does not bind a framebuffer itself, so the caller's targets have to be back in
        // place when a scratch operation ends.
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_drawFbo);
        if (m_scissorEnable)
            glEnable(GL_SCISSOR_TEST);
        else
            glDisable(GL_SCISSOR_TEST);
        // The masks come from the fields the Apply functions keep, which saves querying GL for its
        // current state.
        glColorMask(m_writeMask & 1, (m_writeMask >> 1) & 1, (m_writeMask >> 2) & 1, (m_writeMask >> 3) & 1);
        glDepthMask(m_depthWrite ? GL_TRUE : GL_FALSE);
        glStencilMask(m_stencilWriteMask);
    }
    void AttachTargets()
    {
        glBindFramebuffer(GL_FRAMEBUFFER, m_drawFbo);
        GLenum bufs[4];
        // Empty slots are detached explicitly, so a target from the previous set does not stay
        // attached. The slot number matches the draw buffer number, which AttachedColourSlot()
        // depends on when clearing in place.
        for (int i = 0; i < 4; ++i)
        {
            GLTexture* t = FindTex(m_targets[i]);
            glFramebufferTexture2D(GL_FRAMEBUFFER, static_cast<GLenum>(GL_COLOR_ATTACHMENT0 + i),
                                   t ? t->target : GL_TEXTURE_2D, t ? t->name : 0, 0);
            bufs[i] = t ? static_cast<GLenum>(GL_COLOR_ATTACHMENT0 + i) : GL_NONE;
        }
        GLTexture* d = FindTex(m_depth);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, d ? d->target : GL_TEXTURE_2D,
                               d ? d->name : 0, 0);
        // The list of draw buffers is stored in the framebuffer object, so it lasts through later
        // rebinding. GL_NONE discards a pixel program's output for an empty slot.
        glDrawBuffers(4, bufs);
    }
    uint32_t BackBufferBindFlags() const override { return kBindRenderTarget | kBindShaderResource; }
    GfxResult ApplyFullscreen(bool fullscreen) override
    {
        // Desktop fullscreen covers the screen without changing the display mode. A headless swap
        // chain has no window to change, so the request succeeds and just the flag follows.
        if (m_window && SDL_SetWindowFullscreen(m_window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
            return kErrNotCurrentlyAvailable;
        return kOk;
    }
    void ApplyBlend(const GfxBlendDesc& d, const float* factor)
    {
        if (d.blendEnable)
            glEnable(GL_BLEND);
        else
            glDisable(GL_BLEND);
        glBlendFuncSeparate(BlendFactor(d.srcBlend), BlendFactor(d.destBlend), BlendFactor(d.srcBlendAlpha),
                            BlendFactor(d.destBlendAlpha));
        glBlendEquationSeparate(BlendOp(d.blendOp), BlendOp(d.blendOpAlpha));
        // A null factor leaves the earlier blend colour in place.
        if (factor)
            glBlendColor(factor[0], factor[1], factor[2], factor[3]);
        m_writeMask = d.writeMask;
        // One bit per channel: a mask of 0x7 writes red, green and blue and leaves the stored
        // alpha alone.
        glColorMask(d.writeMask & 1, (d.writeMask >> 1) & 1, (d.writeMask >> 2) & 1, (d.writeMask >> 3) & 1);
    }
    void ApplyDepthStencil(const GfxDepthStencilDesc& d, uint32_t ref)
    {
        if (d.depthEnable)
            glEnable(GL_DEPTH_TEST);
        else
            glDisable(GL_DEPTH_TEST);
        // Remembered because clears force the mask open and RestoreAfterScratch() needs the
        // state's own value.
        m_depthWrite = d.depthWrite;
        glDepthMask(d.depthWrite ? GL_TRUE : GL_FALSE);
        glDepthFunc(Compare(d.depthFunc));
        if (d.stencilEnable)
            glEnable(GL_STENCIL_TEST);
        else
            glDisable(GL_STENCIL_TEST);
        m_stencilWriteMask = d.stencilWriteMask;
        glStencilMask(d.stencilWriteMask);
        // Clockwise faces are the front faces (see ApplyRasterizer).
        glStencilFuncSeparate(GL_FRONT, Compare(d.front.func), static_cast<GLint>(ref), d.stencilReadMask);
        glStencilFuncSeparate(GL_BACK, Compare(d.back.func), static_cast<GLint>(ref), d.stencilReadMask);
        glStencilOpSeparate(GL_FRONT, StencilOp(d.front.failOp), StencilOp(d.front.depthFailOp), StencilOp(d.front.passOp));
        glStencilOpSeparate(GL_BACK, StencilOp(d.back.failOp), StencilOp(d.back.depthFailOp), StencilOp(d.back.passOp));
    }
    void ApplyRasterizer(const GfxRasterizerDesc& d)
    {
        glPolygonMode(GL_FRONT_AND_BACK, d.fillMode == 2 ? GL_LINE : GL_FILL);
        if (d.cullMode == 2 || d.cullMode == 3)
        {
            glEnable(GL_CULL_FACE);
            glCullFace(d.cullMode == 2 ? GL_FRONT : GL_BACK);
        }
        else
            glDisable(GL_CULL_FACE);
        // With the clip-space flip, a triangle clockwise on a top-down picture is
        // counter-clockwise in GL window coordinates.
        glFrontFace(d.frontCounterClockwise ? GL_CW : GL_CCW);
        // Either part of the bias is enough to turn the offset on. It applies to filled polygons,
        // not to those drawn as lines.
        if (d.depthBias != 0 || d.slopeScaledDepthBias != 0.0f)
        {
            glEnable(GL_POLYGON_OFFSET_FILL);
            glPolygonOffset(d.slopeScaledDepthBias, static_cast<float>(d.depthBias));
        }
        else
            glDisable(GL_POLYGON_OFFSET_FILL);
        // Without depth clipping, fragments beyond the near and far planes are kept with their
        // depth clamped, which is what GL_DEPTH_CLAMP does.
        if (d.depthClipEnable)
            glDisable(GL_DEPTH_CLAMP);
        else
            glEnable(GL_DEPTH_CLAMP);
        // Kept so that operations which switch the scissor off can tell whether to switch it on
        // again.
        m_scissorEnable = d.scissorEnable;
        if (d.scissorEnable)
            glEnable(GL_SCISSOR_TEST);
        else
            glDisable(GL_SCISSOR_TEST);
    }

    bool m_videoInit = false;
    SDL_Window* m_hidden = nullptr;
    SDL_Window* m_window = nullptr;
    // The window the context is current on: the swap chain's, or else m_hidden.
    SDL_Window* m_current = nullptr;
    SDL_GLContext m_context = nullptr;
    std::string m_adapter;
    std::string m_log;
    int32_t m_level = 0;
    bool m_s3tc = false; // block-compressed textures stay compressed on the GPU
    GLint m_maxTexture = 0;
    GLint m_maxSamples = 0;
    bool m_vsync = true;
    // The swap interval last given to SDL; -1 matches no request, so the first one goes through.
    int m_interval = -1;
    GLuint m_vao = 0, m_drawFbo = 0, m_scratchRead = 0, m_scratchDraw = 0;
    // One counter serves the handles of every kind of object, so an id used for a texture is not
    // also given to a buffer. It starts at 1 because 0 means "none".
    uint32_t m_next = 1;
    std::map<uint32_t, GLTexture> m_textures;
    std::map<uint32_t, GLBuffer> m_buffers;
    std::map<uint32_t, GLSampler> m_samplers;
    uint32_t m_stageSampler[8] = {};
    std::map<uint32_t, GLShader> m_shaders;
    // Keyed by vertex shader id, then pixel shader id. The value is the linked program, or 0 for a
    // pair that failed to link.
    std::map<std::pair<uint32_t, uint32_t>, GLuint> m_programs;
    std::map<uint32_t, GfxBlendDesc> m_blends;
    std::map<uint32_t, GfxDepthStencilDesc> m_depths;
    std::map<uint32_t, GfxRasterizerDesc> m_rasters;
    std::map<uint32_t, GLLayout> m_layouts;
    // Handles rather than GL names are kept for stages and targets, so a released texture is
    // noticed at the next look-up.
    GfxTexture m_stageTex[8];
    GfxTexture m_targets[4];
    GfxTexture m_depth;
    GfxViewport m_viewport;
    GfxRect m_scissor;
    GfxVertexShader m_vs;
    GfxPixelShader m_ps;
    GfxInputLayout m_layout;
    GfxBuffer m_vertexBuffer;
    uint32_t m_stride = 0, m_offset = 0;
    GfxPrimitive m_primitive = GfxPrimitive::TriangleList;
    // This and the next three fields repeat state held by GL, for RestoreAfterScratch(). Their
    // defaults match the default descriptions applied at device creation.
    uint8_t m_writeMask = 0xF;
    bool m_depthWrite = true;
    uint8_t m_stencilWriteMask = 0xFF;
    bool m_scissorEnable = false;
};

} // namespace

// The caller owns the result and deletes it. No window or context exists until CreateDevice() is
// called.
GfxDevice* CreateGLDevice() { return new GLDevice(); }

} // namespace gfx
