// The shaders chunk writer, its containers, the stand-in shaders and the JSON form.
#include "tools/gamedata/GameData_Shaders.h"

#include "tools/gamedata/GameData_Image.h"
#include "tools/gamedata/GameData_JsonReader.h"
#include "tools/gamedata/GameData_StandInShaderText.h" // generated from tools/gamedata/shaders/

namespace
{
// The vertex program both stand-in shaders share: pn_Matrices in vs_cb0, the sprite inputs.
GDShaderProgram StandInVertex()
{
    GDShaderProgram p;
    p.buffers = {{"vs_cb0", 0, 320}};
    // Five 4 by 4 matrices of four-byte floats take 5 x 64 = 320 bytes, which is the size given
    // here and also the whole size of the buffer above. The three numbers must change together.
    p.uniforms = {{"pn_Matrices", 0, 0, 320, 5, 4, 4, 5}};
    // The three inputs stand in the same order as the attribute names in GameData_StandInShaders.
    p.inputs = {{"POSITION", 0}, {"COLOR", 0}, {"TEXCOORD", 0}};
    p.code = kStandInShader_sprite_vsh;
    return p;
}

GDShaderProgram StandInPixel(const char* code)
{
    GDShaderProgram p;
    // Register 0 ties this entry to the sampler called ps_tex0 in the GLSL text, so the two must
    // be renumbered together.
    p.samplers = {{"pn_BaseTexture", 0}};
    p.code = code;
    return p;
}
} // namespace

std::vector<GDShader> GameData_StandInShaders()
{
    GDShader plain;
    plain.name = "shd_plain";
    plain.vertex = StandInVertex();
    plain.pixel = StandInPixel(kStandInShader_plain_fsh);
    plain.attributes = {"in_Position", "in_Colour", "in_TextureCoord"};
    // Copied once plain is complete, so both shaders share the vertex program, attributes and
    // type. Anything set on plain after this line would be missing from the second shader.
    GDShader grey = plain;
    grey.name = "shd_timestop";
    grey.pixel = StandInPixel(kStandInShader_timestop_grey_fsh);
    return {plain, grey};
}

// Lays out the header, the four tables, the names and then the program in an image of its own.
// Offsets therefore count from 0 at the container's first byte, and the result can be copied to
// any place in a larger file.
std::vector<uint8_t> GameData_ShaderContainer(const GDShaderProgram& p)
{
    gdw::Image img;
    // Thirteen words: seven up to the code size, five table offsets and the program offset.
    const uint32_t header = 52;
    const uint32_t buffersAt = header;
    const uint32_t uniformsAt = buffersAt + 20 * static_cast<uint32_t>(p.buffers.size());
    const uint32_t samplersAt = uniformsAt + 32 * static_cast<uint32_t>(p.uniforms.size());
    const uint32_t inputsAt = samplersAt + 12 * static_cast<uint32_t>(p.samplers.size());
    uint32_t namesAt = inputsAt + 20 * static_cast<uint32_t>(p.inputs.size());
    // Names follow the tables, then the program.
    std::vector<std::pair<size_t, std::string>> names;
    img.U32(p.firstWord);
    img.U32(static_cast<uint32_t>(p.buffers.size()));
    img.U32(static_cast<uint32_t>(p.uniforms.size()));
    img.U32(static_cast<uint32_t>(p.samplers.size()));
    // This count and the fourth table offset below stay 0 together: the counts and the offsets use
    // the same order of tables.
    img.U32(0);
    img.U32(static_cast<uint32_t>(p.inputs.size()));
    // The exact length of the program, without the padding that follows it.
    img.U32(static_cast<uint32_t>(p.code.size()));
    img.U32(p.buffers.empty() ? 0 : buffersAt);
    img.U32(p.uniforms.empty() ? 0 : uniformsAt);
    img.U32(p.samplers.empty() ? 0 : samplersAt);
    img.U32(0);
    img.U32(p.inputs.empty() ? 0 : inputsAt);
    // The program's position depends on the length of all names, so the word is filled in only
    // after they are written.
    const size_t bytecodeWord = img.Size();
    img.U32(0);
    // Reserves the name's offset word and remembers its position with the text. Writing the text
    // at once would break up the table, whose records must have a fixed size.
    auto name = [&](const std::string& text) {
        names.emplace_back(img.Size(), text);
        img.U32(0);
    };
    for (const GDShaderBuffer& b : p.buffers)
    {
        name(b.name);
        img.I32(b.slot);
        img.U32(0);
        img.U32(0);
        img.I32(b.size);
    }
    for (const GDShaderUniform& u : p.uniforms)
    {
        name(u.name);
        // The order inside the braces is the layout of the record: seven words after the name make
        // its 32 bytes.
        for (int32_t v : {u.buffer, u.offset, u.size, u.type, u.columns, u.rows, u.arrayElements}) img.I32(v);
    }
    for (const GDShaderSampler& s : p.samplers)
    {
        name(s.name);
        img.I32(s.reg);
        img.U32(0);
    }
    for (const GDShaderInput& in : p.inputs)
    {
        name(in.semantic);
        img.I32(in.index);
        img.U32(0);
        img.U32(0);
        img.U32(0);
    }
    (void)namesAt;
    for (const auto& [at, text] : names)
    {
        img.Set32(at, static_cast<uint32_t>(img.Size()));
        for (char c : text) img.U8(static_cast<uint8_t>(c));
        img.U8(0);
    }
    img.Pad();
    // The offset is taken after the padding, so it points at the first byte of code. It stays 0
    // for an empty program.
    img.Set32(bytecodeWord, p.code.empty() ? 0 : static_cast<uint32_t>(img.Size()));
    for (char c : p.code) img.U8(static_cast<uint8_t>(c));
    img.Pad();
    return std::move(img.bytes);
}

namespace gdw
{
void WriteShaders(Image& img, const GameDataDescription& d)
{
    // Without shaders the chunk is left out altogether.
    if (d.shaders.empty()) return;
    WriteList(img, "SHDR", d.shaders, [&](const GDShader& s) {
        img.Text(s.name);
        // The type keeps the low 31 bits and the top bit marks the extended form: type 2 becomes
        // 0x80000002 when extended.
        img.U32(static_cast<uint32_t>(s.type & 0x7FFFFFFF) | (s.extended ? 0x80000000u : 0u));
        for (int i = 0; i < 6; ++i) img.U32(0);
        // Both program words start as 0 and stay so for a program that is absent. They lie at
        // bytes 32 and 36 of the entry.
        const size_t programs = img.Size();
        img.U32(0);
        img.U32(0);
        img.U32(static_cast<uint32_t>(s.attributes.size()));
        for (const std::string& a : s.attributes) img.Text(a);
        if (s.extended)
        {
            // The version decides how many zero words follow: none for 0, eight for 1, twelve for
            // 2 and above.
            img.U32(s.version);
            if (s.version >= 1)
                for (int i = 0; i < 8; ++i) img.U32(0);
            if (s.version >= 2)
                for (int i = 0; i < 4; ++i) img.U32(0);
        }
        // Each program: an error text (in the string chunk) or a container placed here.
        auto program = [&](size_t word, bool has, const GDShaderProgram& p, const std::string& error) {
            // An error text wins over a program, even when the shader has one. Only the word's
            // position is noted here, and the text is not placed in the entry.
            if (!error.empty())
            {
                img.texts.emplace_back(word, error);
                return;
            }
            if (!has) return;
            // Padding comes before the offset is taken, otherwise the word would point at the
            // padding and not at the container.
            img.Pad();
            img.Set32(word, static_cast<uint32_t>(img.Size()));
            for (uint8_t b : GameData_ShaderContainer(p)) img.U8(b);
        };
        // Containers are appended, so both calls must come after the attributes and the extended
        // words, which belong to the fixed part of the entry.
        program(programs, s.hasVertex, s.vertex, s.vertexError);
        program(programs + 4, s.hasPixel, s.pixel, s.pixelError);
    });
}
} // namespace gdw

// The JSON form (see tools/gamedata/README.md), called by GameData_ReadDescription.
namespace gdj
{
namespace
{
bool ReadProgram(Reader& r, const JsonValue& v, const std::string& at, GDShaderProgram* p)
{
    if (v.kind != JsonValue::OBJECT) return r.Fail(at, "expected an object");
    if (!r.Field(v, "firstWord", at, &p->firstWord) || !r.Text(v, "glsl", at, &p->code)) return false;
    // Walks an optional array of objects and passes each to the callback with its path. It does
    // not clear the target, which relies on ReadShaders starting each shader from a new GDShader.
    auto list = [&](const char* key, auto each) {
        const JsonValue* items = v.Find(key);
        if (!items) return true;
        if (items->kind != JsonValue::ARRAY) return r.Fail(at + "." + key, "expected an array");
        for (size_t i = 0; i < items->items.size(); ++i)
        {
            const std::string where = at + "." + key + "[" + std::to_string(i) + "]";
            if (items->items[i].kind != JsonValue::OBJECT) return r.Fail(where, "expected an object");
            if (!each(items->items[i], where)) return false;
        }
        return true;
    };
    return list("buffers",
                [&](const JsonValue& e, const std::string& w) {
                    GDShaderBuffer b;
                    bool ok = r.Text(e, "name", w, &b.name) && r.Field(e, "slot", w, &b.slot) &&
                              r.Field(e, "size", w, &b.size);
                    // Stored even when a field failed. That does no harm to the description,
                    // because the false result makes ReadShaders return before it adds the shader.
                    p->buffers.push_back(b);
                    return ok;
                }) &&
           list("uniforms",
                [&](const JsonValue& e, const std::string& w) {
                    GDShaderUniform u;
                    bool ok = r.Text(e, "name", w, &u.name) && r.Field(e, "buffer", w, &u.buffer) &&
                              r.Field(e, "offset", w, &u.offset) && r.Field(e, "size", w, &u.size) &&
                              r.Field(e, "type", w, &u.type) && r.Field(e, "columns", w, &u.columns) &&
                              r.Field(e, "rows", w, &u.rows) && r.Field(e, "arrayElements", w, &u.arrayElements);
                    p->uniforms.push_back(u);
                    return ok;
                }) &&
           list("samplers",
                [&](const JsonValue& e, const std::string& w) {
                    GDShaderSampler s;
                    // The key is register, but the field is called reg because register is a
                    // reserved word in C++.
                    bool ok = r.Text(e, "name", w, &s.name) && r.Field(e, "register", w, &s.reg);
                    p->samplers.push_back(s);
                    return ok;
                }) &&
           list("inputs", [&](const JsonValue& e, const std::string& w) {
               GDShaderInput in;
               bool ok = r.Text(e, "semantic", w, &in.semantic) && r.Field(e, "index", w, &in.index);
               p->inputs.push_back(in);
               return ok;
           });
}
} // namespace

// "shaders": "standin", or [{"name", "type", "extended", "version", "attributes",
// "vertex": PROGRAM, "pixel": PROGRAM, "vertexError", "pixelError"}, null]
bool ReadShaders(Reader& r, const JsonValue& root, GameDataDescription* d)
{
    // Looked up directly because the value may be a text as well as an array.
    const JsonValue* list = root.Find("shaders");
    if (!list) return true;
    if (list->kind == JsonValue::STRING)
    {
        if (list->text != "standin") return r.Fail("shaders", "expected \"standin\" or an array");
        d->shaders = GameData_StandInShaders();
        return true;
    }
    if (list->kind != JsonValue::ARRAY) return r.Fail("shaders", "expected \"standin\" or an array");
    for (size_t i = 0; i < list->items.size(); ++i)
    {
        const std::string at = "shaders[" + std::to_string(i) + "]";
        const JsonValue& v = list->items[i];
        GDShader s;
        // A null entry is kept as an absent shader, so the shaders after it keep their index.
        if (v.kind == JsonValue::NUL)
            s.present = false;
        else if (v.kind != JsonValue::OBJECT)
            return r.Fail(at, "expected an object or null");
        else
        {
            if (!r.Text(v, "name", at, &s.name) || !r.Field(v, "type", at, &s.type) ||
                !r.Flag(v, "extended", at, &s.extended) || !r.Field(v, "version", at, &s.version) ||
                !r.Text(v, "vertexError", at, &s.vertexError) || !r.Text(v, "pixelError", at, &s.pixelError))
                return false;
            // Both flags default to true, so they are set from the keys here. A key holding null
            // counts as present and is then refused by ReadProgram.
            s.hasVertex = v.Find("vertex") != nullptr;
            s.hasPixel = v.Find("pixel") != nullptr;
            if (s.hasVertex && !ReadProgram(r, *v.Find("vertex"), at + ".vertex", &s.vertex)) return false;
            if (s.hasPixel && !ReadProgram(r, *v.Find("pixel"), at + ".pixel", &s.pixel)) return false;
            if (const JsonValue* names = v.Find("attributes"))
            {
                if (names->kind != JsonValue::ARRAY) return r.Fail(at + ".attributes", "expected an array");
                for (const JsonValue& n : names->items)
                {
                    // One element that is not a text fails the whole read, and the path names the
                    // list without the index.
                    if (n.kind != JsonValue::STRING) return r.Fail(at + ".attributes", "expected texts");
                    s.attributes.push_back(n.text);
                }
            }
        }
        d->shaders.push_back(std::move(s));
    }
    return true;
}
} // namespace gdj
