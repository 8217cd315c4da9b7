// LoadSaveFOpen: in-memory file handles over byte buffers, read whole on open and written
// into the save area on close.
#include "Files/IO/LoadSaveFOpen.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Files/Buffer/IBuffer.h"
#include "Files/IO/Win32/LoadSave.h"
#include "Platform/MemoryManager.h"

namespace
{
constexpr int32_t FIRST_CAPACITY = 256;

int32_t Used(const LoadSaveFile* file)
{
    return file->buffer->usedSize;
}

// Makes the block hold at least end bytes, doubling so that byte-by-byte writing stays linear.
bool Reserve(LoadSaveFile* file, int64_t end)
{
    IBuffer* b = file->buffer;
    if (end <= b->size) return true;
    if (end > INT32_MAX - 1) return false;
    int64_t capacity = std::max<int64_t>({end, 2 * static_cast<int64_t>(b->size), FIRST_CAPACITY});
    capacity = std::min<int64_t>(capacity, INT32_MAX - 1);
    int32_t keepPosition = b->position;
    b->Resize(static_cast<int32_t>(capacity));
    b->position = keepPosition;
    return b->size >= end;
}

LoadSaveFile* NewHandle(IBuffer* buffer)
{
    auto* file = new LoadSaveFile;
    file->buffer = buffer;
    return file;
}

// A handle whose buffer holds exactly the bytes, all of them used.
LoadSaveFile* HandleOver(const void* bytes, int32_t length)
{
    auto* buffer = new IBuffer(std::max(length, 0), buffer_grow, 1);
    if (length > 0 && buffer->data)
    {
        std::memcpy(buffer->data, bytes, static_cast<size_t>(length));
        buffer->usedSize = length;
    }
    return NewHandle(buffer);
}

// Characters that can belong to a number as strtod reads it (digits, signs, the point,
// exponents, hexadecimal digits, "inf", "nan" and the bracketed characters a NaN may carry).
bool NumberCharacter(unsigned char c)
{
    return std::isalnum(c) || c == '.' || c == '+' || c == '-' || c == '(' || c == ')' || c == '_';
}
} // namespace

LoadSaveFile* LoadSave_OpenFile(const char* name, const char* mode)
{
    if (!name || !mode) return nullptr;
    bool text = std::strchr(mode, 't') != nullptr;
    bool append = std::strchr(mode, 'a') != nullptr;
    bool read = append || std::strchr(mode, 'r') != nullptr;
    bool write = append || std::strchr(mode, 'w') != nullptr || std::strchr(mode, '+') != nullptr;

    LoadSaveFile* file = nullptr;
    if (read)
    {
        int size = 0;
        char* bytes = LoadSave_ReadBundleFile(name, &size);
        if (!bytes) bytes = LoadSave_ReadSaveFile(name, &size);
        if (bytes)
        {
            // The buffer takes the block as it was read (it ends with a zero byte past the
            // file's last byte), so a large file is not copied again.
            auto* buffer = new IBuffer(bytes, size, buffer_grow, 1, true);
            buffer->usedSize = size;
            file = NewHandle(buffer);
            // A UTF-8 byte-order mark is passed over in text mode.
            const uint8_t* d = file->buffer->data;
            if (text && size >= 3 && d[0] == 0xEF && d[1] == 0xBB && d[2] == 0xBF) file->buffer->position = 3;
        }
    }
    if (write)
    {
        if (!file)
            file = NewHandle(new IBuffer(0, buffer_grow, 1));
        else if (append)
            file->buffer->position = Used(file);
        file->name = Text_Duplicate(name);
        file->write = true;
    }
    if (file) file->text = text;
    return file;
}

LoadSaveFile* LoadSave_OpenFromBytes(const void* bytes, int32_t length)
{
    return HandleOver(bytes, bytes ? length : 0);
}

bool LoadSave_CloseFile(LoadSaveFile* file)
{
    if (!file) return true;
    bool ok = true;
    if (file->write && file->name)
        ok = LoadSave_WriteSaveFile(file->name, file->buffer->data, Used(file));
    MemoryManager::Free(file->name);
    delete file->buffer;
    delete file;
    return ok;
}

int32_t LoadSave_Read(void* destination, int32_t elementSize, int32_t count, LoadSaveFile* file)
{
    if (!file || !destination || elementSize <= 0 || count <= 0) return 0;
    IBuffer* b = file->buffer;
    int64_t left = static_cast<int64_t>(Used(file)) - b->position;
    int64_t elements = std::min<int64_t>(count, std::max<int64_t>(left, 0) / elementSize);
    if (elements <= 0) return 0;
    size_t n = static_cast<size_t>(elements * elementSize);
    std::memcpy(destination, b->data + b->position, n);
    b->position += static_cast<int32_t>(n);
    return static_cast<int32_t>(elements);
}

int32_t LoadSave_Write(const void* source, int32_t elementSize, int32_t count, LoadSaveFile* file)
{
    if (!file || !source || elementSize <= 0 || count <= 0) return 0;
    IBuffer* b = file->buffer;
    int64_t n = static_cast<int64_t>(elementSize) * count;
    int64_t end = static_cast<int64_t>(b->position) + n;
    if (!Reserve(file, end)) return 0;
    std::memcpy(b->data + b->position, source, static_cast<size_t>(n));
    b->position = static_cast<int32_t>(end);
    b->usedSize = std::max(b->usedSize, b->position);
    return count;
}

int32_t LoadSave_Seek(LoadSaveFile* file, int32_t offset, int32_t origin)
{
    if (!file) return 0;
    IBuffer* b = file->buffer;
    int64_t p = b->position;
    switch (origin)
    {
    case 0: p = offset; break;
    case 1: p += offset; break;
    case 2: p = static_cast<int64_t>(Used(file)) + offset; break;
    default: return b->position;
    }
    b->position = static_cast<int32_t>(std::clamp<int64_t>(p, 0, INT32_MAX - 1));
    return b->position;
}

int32_t LoadSave_Tell(const LoadSaveFile* file)
{
    return file ? file->buffer->position : 0;
}

int32_t LoadSave_Size(const LoadSaveFile* file)
{
    return file ? Used(file) : 0;
}

bool LoadSave_Eof(const LoadSaveFile* file)
{
    return !file || file->buffer->position >= Used(file);
}

bool LoadSave_Eoln(const LoadSaveFile* file)
{
    if (LoadSave_Eof(file)) return true;
    uint8_t c = file->buffer->data[file->buffer->position];
    return c == '\r' || c == '\n';
}

int32_t LoadSave_ReadByte(LoadSaveFile* file)
{
    if (!file) return 255;
    IBuffer* b = file->buffer;
    int32_t c = b->position < Used(file) ? b->data[b->position] : 255;
    if (b->position < INT32_MAX - 1) ++b->position;
    return c;
}

int32_t LoadSave_ReadReal(LoadSaveFile* file, double* out)
{
    *out = 0.0;
    if (!file) return 0;
    IBuffer* b = file->buffer;
    int32_t used = Used(file);
    int32_t p = b->position;
    while (p < used && std::isspace(b->data[p]))
        ++p;
    if (p >= used) return 0;
    // The number is parsed from a copy of the characters that can belong to it, so the
    // parse never runs past the file's bytes.
    int32_t end = p;
    while (end < used && NumberCharacter(b->data[end]))
        ++end;
    std::string number(reinterpret_cast<const char*>(b->data + p), static_cast<size_t>(end - p));
    char* stop = nullptr;
    double value = std::strtod(number.c_str(), &stop);
    if (stop == number.c_str()) return 0;
    *out = value;
    int32_t consumed = static_cast<int32_t>(stop - number.c_str()) + (p - b->position);
    b->position = p + static_cast<int32_t>(stop - number.c_str());
    return consumed;
}

int32_t LoadSave_WriteText(LoadSaveFile* file, const char* text)
{
    if (!file || !text || !*text) return 0;
    std::string out;
    out.reserve(std::strlen(text) + 16);
    char previous = 0;
    for (const char* c = text; *c; ++c)
    {
        if (*c == '\n' && previous != '\r') out += '\r';
        out += *c;
        previous = *c;
    }
    return LoadSave_Write(out.data(), 1, static_cast<int32_t>(out.size()), file);
}
