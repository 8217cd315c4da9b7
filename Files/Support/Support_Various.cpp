// Support_Various: small text routines shared by the text drawers, and the CSV reader.
#include "Files/Support/Support_Various.h"

#include <cstring>

#include "Files/Base/Utf8.h"
#include "Files/Function/Function_Data_Structures.h"
#include "Files/IO/Win32/LoadSave.h"
#include "Files/Support/Support_Data_Structures.h"
#include "Files/Support/Support_Data_Structures_Grid.h"
#include "Platform/MemoryManager.h"
#include "Pondrel.h"

int32_t Text_HashToNewline(char* text)
{
    if (!text) return 0;
    if (Runner.version2Data) return Utf8_Length(text);
    // Code point by code point; the writer never runs ahead of the reader.
    const char* read = text;
    char* write = text;
    int32_t count = 0;
    bool afterBackslash = false;
    while (*read)
    {
        const char* from = read;
        const uint32_t code = Utf8_Decode(&read);
        if (code == '#')
        {
            if (afterBackslash)
                write[-1] = '#'; // the backslash becomes the '#'
            else
            {
                *write++ = '\n';
                ++count;
            }
            afterBackslash = false;
            continue;
        }
        // The bytes the decoder stepped over are copied as they are, so the writer never
        // overtakes the reader whatever the text holds.
        afterBackslash = code == '\\';
        while (from < read) *write++ = *from++;
        ++count;
    }
    *write = '\0';
    return count;
}

// ---- CSV ----------------------------------------------------------------------------------

namespace
{
// Whether the quote at p closes a quoted field: the line or the field ends after it.
bool ClosesQuote(const char* p)
{
    return p[1] == ',' || p[1] == '\0';
}
} // namespace

int32_t Csv_CountLines(const char* text)
{
    if (!text) return 0;
    int32_t breaks = 0;
    bool endsInCr = false;
    for (const char* p = text; *p; ++p)
    {
        endsInCr = false;
        if (*p == '\n')
            ++breaks;
        else if (*p == '\r')
        {
            ++breaks;
            if (p[1] == '\n') ++p;
            endsInCr = true;
        }
    }
    return endsInCr ? breaks : breaks + 1;
}

char** Csv_SplitLines(char* text, int32_t count)
{
    auto* lines = static_cast<char**>(
        MemoryManager::Alloc(sizeof(char*) * static_cast<size_t>(count > 0 ? count : 1), "Files\\Support\\Support_Various",
                             239, true));
    if (!lines) return nullptr;
    int32_t n = 0;
    if (count > 0) lines[n++] = text;
    for (char* p = text; *p; ++p)
    {
        if (*p != '\n' && *p != '\r') continue;
        const bool crlf = *p == '\r' && p[1] == '\n';
        *p = '\0';
        if (crlf) *++p = '\0';
        if (n < count) lines[n++] = p + 1;
    }
    return lines;
}

int32_t Csv_CountFields(const char* line)
{
    if (!line) return 0;
    int32_t fields = 1;
    bool quoted = false, fieldStart = true;
    for (const char* p = line; *p; ++p)
    {
        if (quoted)
        {
            if (*p == '"' && ClosesQuote(p)) quoted = false;
            continue;
        }
        if (*p == '"' && fieldStart)
            quoted = true;
        else if (*p == ',')
        {
            ++fields;
            fieldStart = true;
            continue;
        }
        fieldStart = false;
    }
    return fields;
}

void Csv_SetCell(int32_t grid, int32_t column, int32_t row, const char* text)
{
    CDS_Grid* g = DsGrid_Get(grid);
    if (!g || !text || !g->Inside(column, row)) return;
    ScriptValue value;
    ScriptValue_MakeString(&value, text);
    g->SetCell(column, row, &value);
    ScriptValue_Release(&value);
}

bool Csv_FillGrid(char** lines, int32_t count, int32_t width, int32_t grid)
{
    if (!lines || !DsGrid_Get(grid)) return false;
    for (int32_t row = 0; row < count; ++row)
    {
        const char* line = lines[row] ? lines[row] : "";
        const size_t length = std::strlen(line);
        char* field = static_cast<char*>(MemoryManager::Alloc(length + 1, "Files\\Support\\Support_Various", 389, true));
        if (!field) return false;
        size_t n = 0;
        int32_t column = 0;
        bool quoted = false, fieldStart = true;
        for (const char* p = line; *p; ++p)
        {
            if (quoted)
            {
                if (*p == '"' && ClosesQuote(p))
                    quoted = false;
                else if (*p == '"' && p[1] == '"')
                    field[n++] = *p++; // a doubled quote gives one
                else
                    field[n++] = *p;
                continue;
            }
            if (*p == ',')
            {
                field[n] = '\0';
                if (column < width) Csv_SetCell(grid, column, row, field);
                ++column;
                n = 0;
                fieldStart = true;
                continue;
            }
            if (*p == '"' && fieldStart)
                quoted = true; // the opening quote is not copied
            else
                field[n++] = *p; // a quote inside an unquoted field is a character
            fieldStart = false;
        }
        // An unclosed quoted field ends with its line.
        field[n] = '\0';
        if (column < width) Csv_SetCell(grid, column, row, field);
        MemoryManager::Free(field);
    }
    return true;
}

int32_t Csv_Load(const char* name)
{
    if (!name) return -1;
    int size = 0;
    char* text = nullptr;
    if (LoadSave_SaveFileExists(name))
        text = LoadSave_ReadSaveFile(name, &size);
    else if (LoadSave_BundleFileExists(name))
        text = LoadSave_ReadBundleFile(name, &size);
    if (!text) return -1;
    if (size <= 0)
    {
        MemoryManager::Free(text);
        return -1;
    }
    // The text stops at a NUL byte inside the file.
    const int32_t count = Csv_CountLines(text);
    char** lines = Csv_SplitLines(text, count);
    const int32_t width = lines && count > 0 ? Csv_CountFields(lines[0]) : 0;
    int32_t grid = -1;
    if (width >= 1)
    {
        grid = DsGrid_Create(width, count);
        if (grid >= 0 && !Csv_FillGrid(lines, count, width, grid))
        {
            DsTable* table = DsTable_ForKind(DS_TYPE_GRID);
            delete DsGrid_Get(grid);
            DsTable_ClearSlot(table, grid);
            grid = -1;
        }
    }
    MemoryManager::Free(lines);
    MemoryManager::Free(text);
    return grid;
}

bool Graphics_VertexDataNeedsSwap()
{
    return false;
}
