// cNAMED_TABLE: a resource table of owned records with an owned name per slot, the two
// arrays kept at one length. Used by the path, background, font, sprite and timeline
// tables. Every access that may change a slot (the writable record reference included)
// counts as a change of resource names (Code_AssetNames); plain reads go through Get and
// Name.
#pragma once

#include "Files/Code/Code_AssetNames.h"
#include "Files/Platform/cARRAY_CLASS.h"

#include <cstdio>
#include <cstring>

#define CNAMED_TABLE_FILE "Files/Platform/cNAMED_TABLE"

template <typename T>
struct cNAMED_TABLE
{
    cARRAY_CLASS<T*> records;
    cARRAY_CLASS<char*> names; // memory-manager texts, or null

    int Length() const { return records.length; }

    // The record or name of slot i; null for an empty slot or an index out of range.
    T* Get(int i) const { return records.Get(i); }
    char* Name(int i) const { return names.Get(i); }

    T*& operator[](int i)
    {
        ResourceNames_Touch();
        return records[i];
    }

    // Sets both arrays to n slots (new slots empty; shrinking deletes nothing past n).
    // When the names cannot follow, the records go back to their old length so the two
    // never disagree; false then.
    bool Resize(int n)
    {
        ResourceNames_Touch();
        const int old = records.length;
        if (!records.SetLength(n)) return false;
        if (!names.SetLength(n))
        {
            records.SetLength(old);
            return false;
        }
        return true;
    }

    // Deletes the record of slot i and frees its name, leaving both null.
    void EmptySlot(int i)
    {
        ResourceNames_Touch();
        delete records[i];
        records[i] = nullptr;
        MemoryManager::Free(names[i]);
        names[i] = nullptr;
    }

    // Gives slot i the name "<prefix><i>", freeing any name it had.
    void NameSlot(int i, const char* prefix)
    {
        ResourceNames_Touch();
        char text[64];
        const int n = std::snprintf(text, sizeof text, "%s%d", prefix, i);
        char* copy = nullptr;
        if (n >= 0)
        {
            const size_t size = static_cast<size_t>(n) < sizeof text ? static_cast<size_t>(n) + 1 : sizeof text;
            copy = static_cast<char*>(MemoryManager::Alloc(size, CNAMED_TABLE_FILE, __LINE__, false));
            if (copy)
            {
                std::memcpy(copy, text, size - 1);
                copy[size - 1] = '\0';
            }
        }
        MemoryManager::Free(names[i]);
        names[i] = copy;
    }

    // Adds a slot at the end holding a new record named "<prefix><index>"; the index, or -1
    // (the table unchanged) when the arrays cannot grow.
    int AppendSlot(const char* prefix)
    {
        const int index = records.length;
        if (!Resize(index + 1)) return -1;
        records[index] = new T();
        NameSlot(index, prefix);
        return index;
    }

    // Deletes every record and name and frees both arrays.
    void FreeAll()
    {
        ResourceNames_Touch();
        records.SetLength(0);
        names.SetLength(0);
    }
};
