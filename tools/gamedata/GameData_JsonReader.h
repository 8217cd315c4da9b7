// The JSON description reader's member access, shared by the readers of each record kind.
#pragma once

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "tools/gamedata/GameData_Json.h"

namespace gdj
{
// Reads members of a description, remembering the path for messages.
class Reader
{
  public:
    // Holds the message of the first failure, or stays empty while all is well. Besides being the
    // text shown to the user, its emptiness is tested by ReadPaths to tell an absent list from a
    // malformed one.
    std::string error;

    bool Fail(const std::string& path, const char* what)
    {
        // Only the first message is kept, so a later failure can't replace the path of the first
        // bad member. The constant false lets callers write "return Fail(...)".
        if (error.empty()) error = path + ": " + what;
        return false;
    }
    // An absent member (null v) succeeds and leaves *out alone, so the caller must put the default
    // there first. The bounds are inclusive.
    bool Int(const JsonValue* v, const std::string& path, int64_t low, int64_t high, int64_t* out)
    {
        if (!v) return true;
        // true and false are taken as 1 and 0, without a check against low and high.
        if (v->kind == JsonValue::BOOL)
        {
            *out = v->boolean;
            return true;
        }
        // The floor test turns away fractions such as 1.5. The range test has to come before the
        // cast below, because converting a double that doesn't fit int64_t is undefined behaviour.
        if (v->kind != JsonValue::NUMBER || std::floor(v->number) != v->number || v->number < static_cast<double>(low) ||
            v->number > static_cast<double>(high))
            return Fail(path, "expected a whole number in range");
        *out = static_cast<int64_t>(v->number);
        return true;
    }
    template <typename T> bool Field(const JsonValue& obj, const char* key, const std::string& path, T* out)
    {
        // Starting from the current value means an absent member is written back unchanged.
        int64_t v = static_cast<int64_t>(*out);
        // The range follows the target type: a uint32_t takes 0 to 4294967295 and refuses -1,
        // while an int32_t takes -1. The narrowing cast below therefore loses nothing for such
        // fields.
        int64_t low = std::is_signed_v<T> ? static_cast<int64_t>(std::numeric_limits<T>::min()) : 0;
        int64_t high = static_cast<int64_t>(std::numeric_limits<T>::max());
        if (!Int(obj.Find(key), path + "." + key, low, high, &v)) return false;
        *out = static_cast<T>(v);
        return true;
    }
    bool Flag(const JsonValue& obj, const char* key, const std::string& path, bool* out)
    {
        const JsonValue* v = obj.Find(key);
        if (!v) return true;
        // Stricter than Int: the numbers 0 and 1 are refused here.
        if (v->kind != JsonValue::BOOL) return Fail(path + "." + key, "expected true or false");
        *out = v->boolean;
        return true;
    }
    bool Real(const JsonValue& obj, const char* key, const std::string& path, float* out)
    {
        const JsonValue* v = obj.Find(key);
        if (!v) return true;
        if (v->kind != JsonValue::NUMBER) return Fail(path + "." + key, "expected a number");
        *out = static_cast<float>(v->number);
        // Fractions are accepted, and the double is rounded to float precision as it is stored.
        return true;
    }
    bool Text(const JsonValue& obj, const char* key, const std::string& path, std::string* out)
    {
        const JsonValue* v = obj.Find(key);
        if (!v) return true;
        if (v->kind != JsonValue::STRING) return Fail(path + "." + key, "expected a string");
        *out = v->text;
        return true;
    }
    // A 64-bit word: a number, or a string "0x..." for values past double precision.
    bool Word64(const JsonValue& obj, const char* key, const std::string& path, uint64_t* out)
    {
        const JsonValue* v = obj.Find(key);
        if (!v) return true;
        // Strings go through from_chars and cover the full 64 bits: "0x210" gives 528, and "528"
        // without the prefix is read as decimal.
        if (v->kind == JsonValue::STRING)
        {
            const std::string& t = v->text;
            int base = 10;
            size_t skip = 0;
            // A bare "0x" is too short to count as a prefix. It is then parsed as decimal, stops
            // at the x and fails the end test below.
            if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X'))
            {
                base = 16;
                skip = 2;
            }
            auto r = std::from_chars(t.data() + skip, t.data() + t.size(), *out, base);
            // from_chars stops quietly at the first character it can't use, so the end pointer
            // must be compared too: "12ab" parses as 12 but is refused. Values over 64 bits are
            // reported through ec.
            if (r.ec != std::errc() || r.ptr != t.data() + t.size()) return Fail(path + "." + key, "malformed number");
            return true;
        }
        int64_t n = 0;
        // A double represents each whole number up to 2^53 exactly, so larger values must be given
        // as strings to keep all their bits.
        if (!Int(v, path + "." + key, 0, (1ll << 53), &n)) return false;
        *out = static_cast<uint64_t>(n);
        return true;
    }
    bool Ints(const JsonValue& obj, const char* key, const std::string& path, std::vector<int32_t>* out)
    {
        const JsonValue* v = obj.Find(key);
        if (!v) return true;
        if (v->kind != JsonValue::ARRAY) return Fail(path + "." + key, "expected an array");
        // A present array replaces the earlier contents, so [] empties the list while an absent
        // member keeps it.
        out->clear();
        for (size_t i = 0; i < v->items.size(); ++i)
        {
            int64_t n = 0;
            if (!Int(&v->items[i], path + "." + key + "[" + std::to_string(i) + "]", INT32_MIN, INT32_MAX, &n))
                return false;
            out->push_back(static_cast<int32_t>(n));
        }
        return true;
    }
    bool Places(const JsonValue& obj, const std::string& path, std::vector<GDPlace>* out)
    {
        const JsonValue* v = obj.Find("places");
        if (!v) return true;
        if (v->kind != JsonValue::ARRAY) return Fail(path + ".places", "expected an array");
        // Pairs are added after what *out already holds; unlike Ints, nothing is cleared first.
        for (size_t i = 0; i < v->items.size(); ++i)
        {
            const JsonValue& p = v->items[i];
            std::string at = path + ".places[" + std::to_string(i) + "]";
            int64_t code = 0, word = 0;
            // The size is checked before items[0] and items[1] are touched. Both halves report
            // errors under the path of the pair, and neither may be negative.
            if (p.kind != JsonValue::ARRAY || p.items.size() != 2) return Fail(at, "expected [code, word]");
            if (!Int(&p.items[0], at, 0, INT32_MAX, &code) || !Int(&p.items[1], at, 0, INT32_MAX, &word)) return false;
            out->push_back(GDPlace{static_cast<int32_t>(code), static_cast<int32_t>(word)});
        }
        return true;
    }
    // Bytes given as a text of hex digit pairs ("00ff10").
    bool Hex(const JsonValue& obj, const char* key, const std::string& path, std::vector<uint8_t>* out)
    {
        std::string hex;
        // With the member absent, hex stays empty and HexDigits succeeds with *out emptied, so
        // earlier bytes aren't kept.
        if (!Text(obj, key, path, &hex)) return false;
        return HexDigits(hex, path + "." + key, out);
    }
    // A value that is itself such a text.
    bool HexText(const JsonValue& value, const std::string& at, std::vector<uint8_t>* out)
    {
        if (value.kind != JsonValue::STRING) return Fail(at, "expected a text of hex digits");
        return HexDigits(value.text, at, out);
    }
    bool HexDigits(const std::string& hex, const std::string& at, std::vector<uint8_t>* out)
    {
        // An even length guarantees that the two-character window at k stays inside the text. An
        // empty text is valid and gives no bytes.
        if (hex.size() % 2) return Fail(at, "expected pairs of hex digits");
        out->clear();
        for (size_t k = 0; k < hex.size(); k += 2)
        {
            uint8_t b = 0;
            auto res = std::from_chars(hex.data() + k, hex.data() + k + 2, b, 16);
            // The end pointer catches a half-valid pair: "0g" converts its first digit without an
            // error but stops one character short.
            if (res.ec != std::errc() || res.ptr != hex.data() + k + 2) return Fail(at, "expected hex digits");
            out->push_back(b);
        }
        return true;
    }
    // Null means either an absent member or one that isn't an array; only the second sets error.
    // Callers tell them apart with error.empty(), which needs error to be empty beforehand.
    const JsonValue* List(const JsonValue& root, const char* key)
    {
        const JsonValue* v = root.Find(key);
        if (v && v->kind != JsonValue::ARRAY)
        {
            Fail(key, "expected an array");
            return nullptr;
        }
        return v;
    }
};


// The readers of the resource records, each beside its chunk writer. Each reads its own
// members of the description's root object (absent members leave the description as it is).
bool ReadOptions(Reader& r, const JsonValue& root, GameDataDescription* d);     // "options", "languages"
bool ReadSprites(Reader& r, const JsonValue& root, GameDataDescription* d);     // "sprites"
bool ReadFonts(Reader& r, const JsonValue& root, GameDataDescription* d);       // "fonts"
bool ReadBackgrounds(Reader& r, const JsonValue& root, GameDataDescription* d); // "backgrounds"
bool ReadPaths(Reader& r, const JsonValue& root, GameDataDescription* d);       // "paths"
bool ReadSounds(Reader& r, const JsonValue& root, GameDataDescription* d);      // "sounds", "audio", "audioGroups"
bool ReadRooms(Reader& r, const JsonValue& root, GameDataDescription* d);       // "rooms"
bool ReadTextures(Reader& r, const JsonValue& root, GameDataDescription* d);    // "textures", "pageEntries"
bool ReadShaders(Reader& r, const JsonValue& root, GameDataDescription* d);     // "shaders"
} // namespace gdj
