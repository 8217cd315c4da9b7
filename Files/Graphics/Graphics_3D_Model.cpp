// Graphics_3D_Model: model commands, drawing through recorded batches, and the text format.
#include "Files/Graphics/Graphics_3D_Model.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <locale.h>

#include "Files/Buffer/Buffer_Manager.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Graphics/Graphics_3D.h"
#include "Files/Graphics/Graphics_Primitive.h"
#include "Files/Graphics/Graphics_Texture.h"
#include "Files/Graphics/Graphics_TexturePage.h"
#include "Files/Graphics_API/GraphicsRecorder.h"
#include "Files/Graphics_API/TexturesM.h"
#include "Files/IO/Win32/LoadSave.h"

namespace
{
// Keeps 3D models as command lists, replays them through the primitive builder and reads or writes
// them as text. Draw looks for a batch recorded under the same texture key and, if there is none,
// points g_RecordingBatch at a new batch while the commands are replayed, so later draws reuse the
// result. The three loaders end in one parser, which feeds AddCommand line by line. Ids are
// indices into this table; a destroyed model leaves a null slot, so the ids of the others hold.
std::vector<CModel3D*> s_models;

// Written as the first line of a saved model. LoadFromText compares that line with the literal
// "100", so the two must change together.
constexpr int32_t VERSION = 100;

float F(const ModelCommand& c, int s) { return c.values[s].f; }
int32_t I(const ModelCommand& c, int s) { return c.values[s].i; }

// Types 2, 4, 6 and 8 and the shapes take the draw colour.
bool UsesDrawColour(int32_t type)
{
    // Types 3, 5, 7 and 9 carry a colour of their own. Draw uses this test to decide whether a
    // batch depends on the draw colour.
    return type == 2 || type == 4 || type == 6 || type == 8 || (type >= 10 && type <= 15);
}

// Turns one stored command back into its builder or shape call. The slots read through I() must be
// the ones ModelCommand_IsIntegerSlot names, because AddCommand chose the union member by that
// function. A type outside 0..15 draws nothing but stays in the list and is saved with it.
void ReplayCommand(const ModelCommand& c, int64_t texture)
{
    switch (c.type)
    {
    case 0: {
        const float kind = F(c, 0);
        const double rounded = std::nearbyint(static_cast<double>(kind));
        // The kind is stored as a float and rounded to the nearest integer, so 3.9999 gives 4. NaN
        // fails both comparisons and becomes 0, like values outside the range, which keeps the
        // cast defined.
        const int32_t k = rounded > -1e9 && rounded < 1e9 ? static_cast<int32_t>(rounded) : 0;
        GR_Primitive3D_Begin(k, texture);
        break;
    }
    case 1: GR_Primitive3D_End(); break;
    case 2: GR_Primitive3D_AddVertex(F(c, 0), F(c, 1), F(c, 2)); break;
    case 3: GR_Primitive3D_AddVertexColour(F(c, 0), F(c, 1), F(c, 2), I(c, 3), F(c, 4)); break;
    case 4: GR_Primitive3D_AddVertexTexture(F(c, 0), F(c, 1), F(c, 2), F(c, 3), F(c, 4)); break;
    case 5:
        GR_Primitive3D_AddVertexTextureColour(F(c, 0), F(c, 1), F(c, 2), F(c, 3), F(c, 4), I(c, 5), F(c, 6));
        break;
    case 6: GR_Primitive3D_AddVertexNormal(F(c, 0), F(c, 1), F(c, 2), F(c, 3), F(c, 4), F(c, 5)); break;
    case 7:
        GR_Primitive3D_AddVertexNormalColour(F(c, 0), F(c, 1), F(c, 2), F(c, 3), F(c, 4), F(c, 5), I(c, 6), F(c, 7));
        break;
    case 8:
        GR_Primitive3D_AddVertexNormalTexture(F(c, 0), F(c, 1), F(c, 2), F(c, 3), F(c, 4), F(c, 5), F(c, 6), F(c, 7));
        break;
    case 9:
        GR_Primitive3D_AddVertexNormalTextureColour(F(c, 0), F(c, 1), F(c, 2), F(c, 3), F(c, 4), F(c, 5), F(c, 6),
                                                    F(c, 7), I(c, 8), F(c, 9));
        break;
    case 10:
        GR_Draw3D_Block(F(c, 0), F(c, 1), F(c, 2), F(c, 3), F(c, 4), F(c, 5), texture, F(c, 6), F(c, 7));
        break;
    case 11:
        GR_Draw3D_Cylinder(F(c, 0), F(c, 1), F(c, 2), F(c, 3), F(c, 4), F(c, 5), texture, F(c, 6), F(c, 7),
                           I(c, 8) != 0, I(c, 9));
        break;
    case 12:
        GR_Draw3D_Cone(F(c, 0), F(c, 1), F(c, 2), F(c, 3), F(c, 4), F(c, 5), texture, F(c, 6), F(c, 7), I(c, 8) != 0,
                       I(c, 9));
        break;
    // An ellipsoid has no closed flag, so its steps sit in slot 8, where the cylinder and cone
    // keep that flag.
    case 13:
        GR_Draw3D_Ellipsoid(F(c, 0), F(c, 1), F(c, 2), F(c, 3), F(c, 4), F(c, 5), texture, F(c, 6), F(c, 7), I(c, 8));
        break;
    case 14:
        GR_Draw3D_Wall(F(c, 0), F(c, 1), F(c, 2), F(c, 3), F(c, 4), F(c, 5), texture, F(c, 6), F(c, 7));
        break;
    case 15:
        GR_Draw3D_Floor(F(c, 0), F(c, 1), F(c, 2), F(c, 3), F(c, 4), F(c, 5), texture, F(c, 6), F(c, 7));
        break;
    default: break;
    }
}

// A number to a slot's integer, truncated; NaN and values beyond the range give 0 and the ends.
int32_t TruncInt(double d)
{
    // NaN has to be caught first: it fails both range tests below and would reach a cast that is
    // undefined for it. In range the fraction is dropped towards zero, so 3.9 gives 3 and -3.9
    // gives -3.
    if (std::isnan(d)) return 0;
    if (d >= 2147483647.0) return INT32_MAX;
    if (d <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(d);
}

// Reads lines as the format gives them: runs of "\n", "\r" and NUL separate lines.
class LineReader
{
  public:
    LineReader(const uint8_t* data, size_t size) : p(data), end(data + size) {}
    // False when no line is left.
    bool Next(std::string& line)
    {
        // Skipping the whole run makes "\r\n" one separator and drops blank lines. What follows is
        // either a non-empty line or the end of the data, which is why an empty result can stand
        // for "no line left".
        while (p < end && (*p == '\n' || *p == '\r' || *p == 0))
            ++p;
        const uint8_t* start = p;
        while (p < end && *p != '\n' && *p != '\r' && *p != 0)
            ++p;
        line.assign(reinterpret_cast<const char*>(start), static_cast<size_t>(p - start));
        return !line.empty();
    }

  private:
    const uint8_t* p;
    const uint8_t* end;
};

// std::from_chars accepts neither leading blanks nor a plus sign, so both are stepped over here; "
// +5" then reads as 5.
const char* SkipBlanks(const char* p, const char* end)
{
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\v' || *p == '\f'))
        ++p;
    if (p < end && *p == '+') ++p;
    return p;
}

// The C locale, whatever the process's: numbers are read with a decimal point.
locale_t CLocale()
{
    // Made on the first call and kept for the life of the process. newlocale gives 0 on failure,
    // and ParseCommand then falls back to plain strtof.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return c;
}

// The integer and up to ten numbers of a command line, read without the locale; numbers that
// are missing stay 0. False when the line does not start with an integer.
bool ParseCommand(const std::string& line, int32_t* type, double values[10])
{
    const char* p = line.data();
    const char* end = p + line.size();
    p = SkipBlanks(p, end);
    // Stops at the first character that is not part of the integer: "3.7 1" gives type 3, and the
    // scan below goes on with .7 as the first value. An integer beyond int32 counts as a failure.
    auto r = std::from_chars(p, end, *type);
    if (r.ec != std::errc()) return false;
    p = r.ptr;
    // Each number as a scan's %f reads it: one beyond the float range gives an infinity or a
    // zero and the numbers after it are still read. The line ends in a NUL (no NUL inside it).
    for (int i = 0; i < 10; ++i)
    {
        values[i] = 0.0;
        char* next = nullptr;
        const locale_t c = CLocale();
        const float f = c ? strtof_l(p, &next, c) : std::strtof(p, &next);
        // strtof leaves next at p when it finds no number. The scan ends there, so text after a
        // bad word is not read and the remaining slots are 0.
        if (next == p)
        {
            for (int j = i + 1; j < 10; ++j)
                values[j] = 0.0;
            break;
        }
        values[i] = f;
        p = next;
    }
    return true;
}

// Only the start of the line has to be a number: "12 abc" gives 12. On failure the count is left
// as it was.
bool ParseCount(const std::string& line, int32_t* count)
{
    const char* p = SkipBlanks(line.data(), line.data() + line.size());
    return std::from_chars(p, line.data() + line.size(), *count).ec == std::errc();
}

// One command's line. Each number is formatted on its own and appended, so that a line of
// large values (a float near its limit prints 39 digits before the decimals) is kept whole.
std::string CommandLine(const ModelCommand& c, bool fileForm)
{
    char number[64]; // " %10.4f" of any float or int32 value: at most 46 characters
    std::snprintf(number, sizeof number, "%d", c.type);
    std::string line(number);
    for (int s = 0; s < 10; ++s)
    {
        // Integer slots are printed as decimals too, so 16777215 becomes 16777215.0000.
        // ParseCommand reads it back through a float, which holds every integer up to 16777216
        // exactly, so a 24-bit colour survives the round trip.
        const double value = ModelCommand_IsIntegerSlot(c.type, s) ? static_cast<double>(c.values[s].i)
                                                                   : static_cast<double>(c.values[s].f);
        std::snprintf(number, sizeof number, fileForm ? " %10.4f" : " %.4f", value);
        line += number;
    }
    line += '\n';
    return line;
}
} // namespace

// The single rule for which union member a slot uses. AddCommand stores by it and CommandLine
// prints by it, and ReplayCommand's I() calls must agree; a mismatch would read a float's bits as
// an integer or the reverse.
bool ModelCommand_IsIntegerSlot(int32_t type, int slot)
{
    switch (type)
    {
    case 3: return slot == 3;
    case 5: return slot == 5;
    case 7: return slot == 6;
    case 9: return slot == 8;
    case 11:
    case 12: return slot == 8 || slot == 9;
    case 13: return slot == 8;
    default: return false;
    }
}

CModel3D::~CModel3D() { Clear(); }

void CModel3D::Clear()
{
    commands.clear();
    commands.shrink_to_fit();
    // Unlink moves head on to the next batch, so it must run before the free and is what ends the
    // loop.
    while (head)
    {
        RecorderBatch* b = head;
        Unlink(b);
        RecorderBatch_Free(b);
    }
}

// Takes a batch out of the list without freeing it. The batch must belong to this model, since
// head, tail and batchCount are adjusted for it.
void CModel3D::Unlink(RecorderBatch* b)
{
    if (b->prev) b->prev->next = b->next;
    else head = b->next;
    if (b->next) b->next->prev = b->prev;
    else tail = b->prev;
    b->next = b->prev = nullptr;
    --batchCount;
}

ModelCommand* CModel3D::AddCommand(int32_t type, const double values[10])
{
    // Capacity starts at 32 and doubles: 32, 64, 128. The returned pointer holds only until a
    // later append reallocates or the model is cleared.
    if (commands.size() == commands.capacity()) commands.reserve(commands.empty() ? 32 : commands.size() * 2);
    ModelCommand c{};
    c.type = type;
    for (int s = 0; s < 10; ++s)
    {
        if (ModelCommand_IsIntegerSlot(type, s))
            c.values[s].i = TruncInt(values[s]);
        else
            c.values[s].f = static_cast<float>(values[s]);
    }
    commands.push_back(c);
    return &commands.back();
}

// List order matters: vertices belong to the begin before them, and an end hands them on.
void CModel3D::Replay(int64_t texture) const
{
    for (const ModelCommand& c : commands)
        ReplayCommand(c, texture);
}

void CModel3D::Draw(float x, float y, float z, int64_t texture)
{
    const GR_TextureValue value = GR_Texture_ResolveValue(texture);
    // A value that names no texture draws untextured, as -1 does.
    const int64_t key = value.kind == GR_TextureValueKind::Id || value.kind == GR_TextureValueKind::Entry ? texture : -1;
    // The lowest bit is dropped, so two draw colours that differ only there count as equal and
    // cause no recolouring.
    const uint32_t colour = GR_GetDrawColour() & ~1u;
    RecorderBatch* found = head;
    while (found && found->textureKey != key)
        found = found->next;
    if (found)
    {
        // Key -1 has no texture to check, and keys above 0x4000 pass without a lookup. A plain id
        // must still exist and give the same texture pointer as when the batch was recorded,
        // because an id can come to name another texture.
        const bool valid = key == -1 || key > 0x4000 ||
                           (GR_Texture_Exists(static_cast<int32_t>(key)) &&
                            GR_Texture_Get(static_cast<int32_t>(key)) == found->texture);
        if (!valid)
        {
            // A stale batch is dropped and the call goes on to record a new one under the same
            // key.
            Unlink(found);
            RecorderBatch_Free(found);
            found = nullptr;
        }
    }
    if (found)
    {
        // The recorded vertices are reused; only the colour is brought up to date before drawing.
        if (found->recordingColour != colour) RecorderBatch_Recolour(found, colour);
        RecorderBatch_Draw(found, x, y, z);
        return;
    }
    auto* batch = new RecorderBatch{};
    batch->recordingColour = colour;
    batch->textureKey = key;
    batch->texture = key == -1 ? nullptr : GR_Texture_Get(value.id);
    batch->prev = tail;
    if (tail) tail->next = batch;
    else head = batch;
    tail = batch;
    ++batchCount;
    // While this is set, the builder's output goes into the batch instead of being drawn. It must
    // be null again before anything else is drawn, or that would be recorded too.
    g_RecordingBatch = batch;
    Replay(key);
    g_RecordingBatch = nullptr;
    bool usedColour = false;
    for (const ModelCommand& c : commands)
        usedColour = usedColour || UsesDrawColour(c.type);
    // If no command took the draw colour, 0 is stored in place of the colour in force during
    // recording.
    if (!usedColour) batch->recordingColour = 0;
    RecorderBatch_Draw(batch, x, y, z);
}

bool CModel3D::LoadFromText(const uint8_t* data, size_t size)
{
    Clear();
    LineReader reader(data, size);
    std::string line;
    // The comparison is exact, so "100 " with a trailing blank is refused. The model is already
    // empty by then.
    if (!reader.Next(line) || line != "100") return false;
    int32_t count = 0;
    if (reader.Next(line) && !ParseCount(line, &count)) count = 0;
    // The count comes from the text, so at most 4096 commands are reserved ahead; a larger model
    // grows through AddCommand.
    if (count > 0) commands.reserve(static_cast<size_t>(count < 4096 ? count : 4096));
    for (int32_t i = 0; i < count; ++i)
    {
        // A file shorter than its count keeps the commands it has.
        if (!reader.Next(line)) break;
        int32_t type = 0;
        double values[10] = {};
        // A line that does not parse still takes its place in the list, as type 0 with all slots
        // 0.
        if (!ParseCommand(line, &type, values)) type = 0;
        AddCommand(type, values);
    }
    return true;
}

bool CModel3D::LoadFromFile(const char* path)
{
    // Clearing comes before the open, so a file that cannot be opened also leaves the model empty.
    Clear();
    FILE* f = path ? LoadSave_fopen(path, "rb") : nullptr;
    if (!f) return false;
    std::vector<uint8_t> data;
    uint8_t chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
        data.insert(data.end(), chunk, chunk + n);
    std::fclose(f);
    return LoadFromText(data.data(), data.size());
}

bool CModel3D::LoadFromBuffer(int32_t index)
{
    Clear();
    IBuffer* buffer = Buffer_Get(index);
    if (!buffer) return false;
    // Reads from the first byte up to usedSize, whatever the buffer's current position; a negative
    // size counts as 0.
    return LoadFromText(buffer->data, static_cast<size_t>(buffer->usedSize > 0 ? buffer->usedSize : 0));
}

bool CModel3D::SaveToFile(const char* path) const
{
    FILE* f = path ? LoadSave_fopen(path, "w") : nullptr;
    if (!f) return false;
    std::fprintf(f, "%d\n", VERSION);
    std::fprintf(f, "%d\n", CommandCount());
    for (const ModelCommand& c : commands)
    {
        const std::string line = CommandLine(c, true);
        std::fwrite(line.data(), 1, line.size(), f);
    }
    std::fclose(f);
    return true;
}

bool CModel3D::SaveToBuffer(int32_t index) const
{
    IBuffer* buffer = Buffer_Get(index);
    if (!buffer) return false;
    buffer->WriteString((std::to_string(VERSION) + "\n").c_str());
    buffer->WriteString((std::to_string(CommandCount()) + "\n").c_str());
    for (const ModelCommand& c : commands)
        buffer->WriteString(CommandLine(c, false).c_str());
    // Leaves the buffer at its start, ready to be read from there.
    buffer->Seek(buffer_seek_start, 0);
    return true;
}

// ---- The model table --------------------------------------------------------------------------

int32_t Model3D_Create()
{
    // Takes the lowest free slot: with ids 0 and 2 in use the next id is 1. The table grows only
    // when there is no gap.
    size_t slot = 0;
    while (slot < s_models.size() && s_models[slot]) ++slot;
    if (slot == s_models.size())
    {
        if (s_models.size() == s_models.capacity()) s_models.reserve(s_models.size() + 16);
        s_models.push_back(nullptr);
    }
    s_models[slot] = new CModel3D();
    return static_cast<int32_t>(slot);
}

void Model3D_Destroy(int32_t id)
{
    CModel3D* m = Model3D_Get(id);
    if (!m) return;
    delete m;
    // The slot is emptied, not erased, since erasing would shift the ids after it. A second
    // destroy of the same id finds null and does nothing.
    s_models[static_cast<size_t>(id)] = nullptr;
}

CModel3D* Model3D_Get(int32_t id)
{
    if (id < 0 || static_cast<size_t>(id) >= s_models.size()) return nullptr;
    return s_models[static_cast<size_t>(id)];
}

void Model3D_DestroyAll()
{
    for (CModel3D*& m : s_models)
    {
        delete m;
        m = nullptr;
    }
    // With the table emptied, the next model created gets id 0 again.
    s_models.clear();
    s_models.shrink_to_fit();
}
