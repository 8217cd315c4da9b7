// Buffer_Record: typed writes and reads of the saved records (instances, layers) that games
// keep in byte buffers. A write the buffer refuses, or a read past what it holds, fails the
// whole record: later reads give 0 and Ok() stays false.
#pragma once

#include <cstdint>

#include "Files/Buffer/IBuffer.h"
#include "Files/Code/Code_Main.h"

class BufferRecordWriter
{
  public:
    explicit BufferRecordWriter(IBuffer* buffer) : buffer_(buffer) {}
    void Put(int32_t type, double value)
    {
        ScriptValue v;
        ScriptValue_SetReal(&v, value);
        if (buffer_->Write(type, &v) != 0) ok_ = false;
    }
    void Int(int32_t value) { Put(buffer_s32, value); }
    void Uint(uint32_t value) { Put(buffer_u32, value); }
    void Float(float value) { Put(buffer_f32, value); }
    void Text(const char* text)
    {
        if (buffer_->WriteString(text) != 0) ok_ = false;
    }
    bool Ok() const { return ok_; }

  private:
    IBuffer* buffer_;
    bool ok_ = true;
};

class BufferRecordReader
{
  public:
    explicit BufferRecordReader(IBuffer* buffer) : buffer_(buffer) {}
    int32_t Int()
    {
        ScriptValue v = Item(buffer_s32);
        return Arg_GetInt32(&v, 0);
    }
    uint32_t Uint()
    {
        ScriptValue v = Item(buffer_u32);
        return Arg_GetUint32(&v, 0);
    }
    float Float()
    {
        ScriptValue v = Item(buffer_f32);
        return Arg_GetFloat(&v, 0);
    }
    bool Bool()
    {
        ScriptValue v = Item(buffer_s32);
        return Arg_GetBool(&v, 0);
    }
    // A new text of the memory manager (the caller frees it); null, and the reader failed,
    // when there is none.
    char* Text()
    {
        if (!ok_) return nullptr;
        char* text = buffer_->BytesLeft() > 0 ? buffer_->ReadString() : nullptr;
        if (!text) ok_ = false;
        return text;
    }
    // A count of records of at least minBytes each that the rest of the buffer can hold.
    int32_t Count(int64_t minBytes)
    {
        int32_t n = Int();
        if (n < 0 || static_cast<int64_t>(n) * minBytes > buffer_->BytesLeft()) ok_ = false;
        return ok_ ? n : 0;
    }
    // Whether the rest of the buffer holds count items of size bytes.
    bool Fits(int64_t count, int64_t size) const { return ok_ && count <= buffer_->BytesLeft() / size; }
    void Fail() { ok_ = false; }
    bool Ok() const { return ok_; }
    IBuffer* Buffer() const { return buffer_; }

  private:
    ScriptValue Item(int32_t type)
    {
        ScriptValue v;
        ScriptValue_SetReal(&v, 0.0);
        if (!ok_) return v;
        // An item that would run past the end is refused before the buffer is asked.
        if (buffer_->BytesLeft() < Buffer_TypeSize(type) || buffer_->Read(type, &v) != 0)
        {
            ok_ = false;
            ScriptValue_SetReal(&v, 0.0);
        }
        return v;
    }

    IBuffer* buffer_;
    bool ok_ = true;
};
