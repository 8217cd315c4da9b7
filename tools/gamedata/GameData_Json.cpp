// GameData_Json: a small JSON reader and the reading of a game-data description from it.
#include "tools/gamedata/GameData_Json.h"

#include "tools/gamedata/GameData_JsonReader.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

// Looks a member up by walking keys in the order they were parsed; keys[i] names values[i], so
// both vectors must grow together, as Parser::Object makes them. A repeated key is kept twice, and
// the first one wins here: for {"a":1,"a":2} this returns the 1. Null means the member is absent,
// which differs from a member written as JSON null. The pointer aims into this value and ends with
// it, or as soon as values is changed.
const JsonValue* JsonValue::Find(const std::string& key) const
{
    for (size_t i = 0; i < keys.size(); ++i)
        if (keys[i] == key) return &values[i];
    return nullptr;
}

namespace
{
// Bounds the recursion Value -> Array/Object -> Value, so that deep input ends in an error rather
// than in an exhausted stack. The outermost value has depth 0 and depth 64 is still accepted, so
// 65 arrays may be nested if the innermost is empty; an element inside that one would have depth
// 65 and fails.
constexpr int MAX_DEPTH = 64;

// Recursive descent over one text, with pos as the only cursor. A method that returns true has
// moved pos just past what it read; one that returns false leaves pos near the trouble, and
// callers pass the false straight up without moving it, because Document derives the line number
// from it.
class Parser
{
  public:
    // Only a reference is held, so the source string must outlive the parser.
    explicit Parser(const std::string& source) : s(source) {}

    // Reads exactly one value with optional white space around it. On failure out may be partly
    // filled, and error, which may be null, gets the line and the message.
    bool Document(JsonValue* out, std::string* error)
    {
        // The comma expression runs only when Value succeeded: it skips trailing white space, then
        // demands the end of the text, so "{} x" fails while "{} " passes.
        bool ok = Value(out, 0) && (Space(), pos == s.size() || Fail("text after the value"));
        if (!ok && error) *error = "line " + std::to_string(Line()) + ": " + message;
        return ok;
    }

  private:
    const std::string& s;
    size_t pos = 0;
    std::string message;

    // Counts the newlines before pos, starting from 1. It rescans the text from the beginning,
    // which is fine as it runs only once, when the error is composed.
    int Line() const
    {
        int line = 1;
        for (size_t i = 0; i < pos && i < s.size(); ++i)
            if (s[i] == '\n') ++line;
        return line;
    }
    // Keeps the first message only. The innermost method fails first and knows most, so a later
    // call further out, such as "unpaired surrogate" after Hex4 has already reported a bad escape,
    // does not replace it. Returning false lets callers write return Fail(...).
    bool Fail(const char* what)
    {
        if (message.empty()) message = what;
        return false;
    }
    void Space()
    {
        while (pos < s.size() && (s[pos] == ' ' || s[pos] == '\t' || s[pos] == '\n' || s[pos] == '\r'))
            ++pos;
    }
    // Consumes word only on a full match; on a mismatch pos stays put, which lets Value try one
    // word after another. compare clips its range at the end of the text, so a cut-off "tru" is
    // just a mismatch. What follows the word is not looked at: "truex" matches here and is refused
    // by the caller, which finds x where it expects a separator or the end.
    bool Literal(const char* word)
    {
        size_t n = std::strlen(word);
        if (s.compare(pos, n, word) != 0) return false;
        pos += n;
        return true;
    }
    // Chooses the reader by the first character after white space. Whatever is no object, array,
    // string or known word goes to Number, which therefore also reports stray characters as
    // "expected a value". out must be freshly constructed, since the branches set only the fields
    // they need.
    bool Value(JsonValue* out, int depth)
    {
        if (depth > MAX_DEPTH) return Fail("nested too deeply");
        Space();
        if (pos >= s.size()) return Fail("unexpected end of text");
        char c = s[pos];
        if (c == '{') return Object(out, depth);
        if (c == '[') return Array(out, depth);
        if (c == '"')
        {
            out->kind = JsonValue::STRING;
            return String(&out->text);
        }
        if (Literal("true"))
        {
            out->kind = JsonValue::BOOL;
            out->boolean = true;
            return true;
        }
        if (Literal("false"))
        {
            // boolean is not written here: Json_Parse and the containers hand in new values, so it
            // still has its initial value.
            out->kind = JsonValue::BOOL;
            return true;
        }
        if (Literal("null"))
        {
            out->kind = JsonValue::NUL;
            return true;
        }
        return Number(out);
    }
    // Works in two steps: gather the run of characters that can occur in a number, then let
    // from_chars judge it. The gathering is loose on purpose of the second step: "1-2" is taken as
    // one run, from_chars stops at the second '-', and the run is refused because not all of it
    // was used.
    bool Number(JsonValue* out)
    {
        size_t start = pos;
        if (pos < s.size() && s[pos] == '-') ++pos;
        while (pos < s.size() && (std::isdigit(static_cast<unsigned char>(s[pos])) || s[pos] == '.' ||
                                  s[pos] == 'e' || s[pos] == 'E' || s[pos] == '+' || s[pos] == '-'))
            ++pos;
        // Nothing was gathered, so this is no number at all, for instance the ']' after a trailing
        // comma in [1,] or a misspelt word.
        if (pos == start) return Fail("expected a value");
        double v = 0;
        // from_chars ignores the locale, so '.' is the decimal point everywhere. It takes no
        // leading '+', and it reports a value outside the range of double, such as 1e400, as an
        // error, which ends as "malformed number".
        auto result = std::from_chars(s.data() + start, s.data() + pos, v);
        if (result.ec != std::errc() || result.ptr != s.data() + pos) return Fail("malformed number");
        out->kind = JsonValue::NUMBER;
        out->number = v;
        // The spelling is kept beside the double, because a double cannot hold every integer above
        // 2^53 exactly.
        out->text = s.substr(start, pos - start);
        return true;
    }
    // Appends one code point as one to four bytes. The lead byte carries the top bits and each
    // later byte six more: 0xE9 becomes C3 A9, 0x20AC becomes E2 82 AC, and 0x1F600 becomes F0 9F
    // 98 80. String has already joined or refused surrogates, so none arrives here.
    static void Utf8(std::string* out, uint32_t cp)
    {
        if (cp < 0x80)
            out->push_back(static_cast<char>(cp));
        else if (cp < 0x800)
        {
            out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
        else if (cp < 0x10000)
        {
            out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
        else
        {
            out->push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out->push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    bool Hex4(uint32_t* out)
    {
        if (pos + 4 > s.size()) return Fail("short \\u escape");
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
        {
            // pos moves with each digit, so after a bad one it stands just behind it; the length
            // check above makes these four reads stay inside the text.
            char c = s[pos++];
            v <<= 4;
            if (c >= '0' && c <= '9')
                v |= static_cast<uint32_t>(c - '0');
            else if (c >= 'a' && c <= 'f')
                v |= static_cast<uint32_t>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                v |= static_cast<uint32_t>(c - 'A' + 10);
            else
                return Fail("bad \\u escape");
        }
        *out = v;
        return true;
    }
    bool String(std::string* out)
    {
        ++pos; // the quote
        out->clear();
        while (pos < s.size())
        {
            char c = s[pos++];
            if (c == '"') return true;
            // The cast matters where char is signed: without it UTF-8 bytes from 0x80 up would be
            // negative and count as control characters.
            if (static_cast<unsigned char>(c) < 0x20) return Fail("control character in a string");
            if (c != '\\')
            {
                out->push_back(c);
                continue;
            }
            // A backslash was the last character of the text; this leaves the loop and ends as
            // "unterminated string".
            if (pos >= s.size()) break;
            char e = s[pos++];
            switch (e)
            {
            case '"': out->push_back('"'); break;
            case '\\': out->push_back('\\'); break;
            case '/': out->push_back('/'); break;
            case 'b': out->push_back('\b'); break;
            case 'f': out->push_back('\f'); break;
            case 'n': out->push_back('\n'); break;
            case 'r': out->push_back('\r'); break;
            case 't': out->push_back('\t'); break;
            case 'u':
            {
                uint32_t cp;
                if (!Hex4(&cp)) return false;
                if (cp >= 0xD800 && cp < 0xDC00)
                {
                    uint32_t low;
                    if (!Literal("\\u") || !Hex4(&low) || low < 0xDC00 || low >= 0xE000)
                        return Fail("unpaired surrogate");
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                }
                else if (cp >= 0xDC00 && cp < 0xE000)
                    return Fail("unpaired surrogate");
                Utf8(out, cp);
                break;
            }
            default: return Fail("bad escape");
            }
        }
        return Fail("unterminated string");
    }
    // Called with pos on '['. The empty array is handled before the loop, because the loop demands
    // a value each time round; this is also why a trailing comma is an error.
    bool Array(JsonValue* out, int depth)
    {
        ++pos;
        out->kind = JsonValue::ARRAY;
        Space();
        if (pos < s.size() && s[pos] == ']')
        {
            ++pos;
            return true;
        }
        for (;;)
        {
            out->items.emplace_back();
            // The element is parsed in place. The pointer from back() stays valid during the call,
            // since the recursion grows only the vectors of the element and not out->items.
            if (!Value(&out->items.back(), depth + 1)) return false;
            Space();
            if (pos < s.size() && s[pos] == ',')
            {
                ++pos;
                continue;
            }
            if (pos < s.size() && s[pos] == ']')
            {
                ++pos;
                return true;
            }
            return Fail("expected ',' or ']'");
        }
    }
    // Called with pos on '{', and built like Array, with a name and a colon before each value.
    // Names are not checked for duplicates; Find settles which one counts.
    bool Object(JsonValue* out, int depth)
    {
        ++pos;
        out->kind = JsonValue::OBJECT;
        Space();
        if (pos < s.size() && s[pos] == '}')
        {
            ++pos;
            return true;
        }
        for (;;)
        {
            Space();
            if (pos >= s.size() || s[pos] != '"') return Fail("expected a member name");
            std::string key;
            if (!String(&key)) return false;
            Space();
            if (pos >= s.size() || s[pos] != ':') return Fail("expected ':'");
            ++pos;
            // Key and value are added as a pair before the value is parsed, which keeps the two
            // vectors the same length even when the parse fails.
            out->keys.push_back(key);
            out->values.emplace_back();
            if (!Value(&out->values.back(), depth + 1)) return false;
            Space();
            if (pos < s.size() && s[pos] == ',')
            {
                ++pos;
                continue;
            }
            if (pos < s.size() && s[pos] == '}')
            {
                ++pos;
                return true;
            }
            return Fail("expected ',' or '}'");
        }
    }
};

using gdj::Reader;

// The && chain stops at the first member that fails, so the reader's error concerns that one and
// the members after it are left unread.
bool ReadGeneral(Reader& r, const JsonValue& g, GDGeneralInfo* out)
{
    const std::string p = "general";
    if (g.kind != JsonValue::OBJECT) return r.Fail(p, "expected an object");
    return r.Text(g, "tag", p, &out->tag) && r.Field(g, "noDebugger", p, &out->noDebugger) &&
           r.Field(g, "version", p, &out->version) && r.Text(g, "fileName", p, &out->fileName) &&
           r.Text(g, "configName", p, &out->configName) && r.Field(g, "instanceIdCounter", p, &out->instanceIdCounter) &&
           r.Field(g, "tileIdCounter", p, &out->tileIdCounter) && r.Field(g, "gameId", p, &out->gameId) &&
           r.Text(g, "projectName", p, &out->projectName) && r.Field(g, "major", p, &out->major) &&
           r.Field(g, "minor", p, &out->minor) && r.Field(g, "release", p, &out->release) &&
           r.Field(g, "build", p, &out->build) && r.Field(g, "width", p, &out->width) &&
           r.Field(g, "height", p, &out->height) && r.Field(g, "flags", p, &out->flags) &&
           r.Text(g, "displayName", p, &out->displayName) && r.Word64(g, "optionMask", p, &out->optionMask) &&
           r.Field(g, "steamAppId", p, &out->steamAppId) && r.Ints(g, "roomOrder", p, &out->roomOrder) &&
           r.Real(g, "gameSpeed", p, &out->gameSpeed) && (out->tag.size() == 4 || r.Fail(p + ".tag", "expected 4 letters"));
}

// Appends the events of o to out in their written order. A missing "events" member is accepted and
// adds nothing. The path grows with each level, so an error can read "objects[2].events[0].type".
bool ReadEvents(Reader& r, const JsonValue& o, const std::string& path, std::vector<GDEvent>* out)
{
    const JsonValue* events = o.Find("events");
    if (!events) return true;
    if (events->kind != JsonValue::ARRAY) return r.Fail(path + ".events", "expected an array");
    for (size_t i = 0; i < events->items.size(); ++i)
    {
        const JsonValue& e = events->items[i];
        std::string at = path + ".events[" + std::to_string(i) + "]";
        if (e.kind != JsonValue::OBJECT) return r.Fail(at, "expected an object");
        GDEvent ev;
        if (!r.Field(e, "type", at, &ev.type) || !r.Field(e, "subtype", at, &ev.subtype) ||
            !r.Ints(e, "actions", at, &ev.actions))
            return false;
        if (ev.type < 0 || ev.type > 255) return r.Fail(at + ".type", "expected 0 to 255");
        out->push_back(ev);
    }
    return true;
}

// Fills one object record. JSON null marks the record absent but still yields an entry, so that
// the objects after it keep their index.
bool ReadObject(Reader& r, const JsonValue& o, const std::string& path, GDObject* out)
{
    if (o.kind == JsonValue::NUL)
    {
        out->present = false;
        return true;
    }
    if (o.kind != JsonValue::OBJECT) return r.Fail(path, "expected an object or null");
    if (!r.Text(o, "name", path, &out->name) || !r.Field(o, "sprite", path, &out->sprite) ||
        !r.Flag(o, "visible", path, &out->visible) || !r.Flag(o, "solid", path, &out->solid) ||
        !r.Flag(o, "persistent", path, &out->persistent) || !r.Field(o, "depth", path, &out->depth) ||
        !r.Field(o, "parent", path, &out->parent) || !r.Field(o, "mask", path, &out->mask))
        return false;
    // "physics" is optional; without it out->physics keeps the values GDObject starts with.
    if (const JsonValue* ph = o.Find("physics"))
    {
        std::string at = path + ".physics";
        GDPhysics& p = out->physics;
        if (ph->kind != JsonValue::OBJECT) return r.Fail(at, "expected an object");
        if (!r.Flag(*ph, "enabled", at, &p.enabled) || !r.Flag(*ph, "sensor", at, &p.sensor) ||
            !r.Flag(*ph, "awake", at, &p.awake) || !r.Flag(*ph, "kinematic", at, &p.kinematic) ||
            !r.Field(*ph, "shape", at, &p.shape) || !r.Field(*ph, "group", at, &p.group) ||
            !r.Real(*ph, "density", at, &p.density) || !r.Real(*ph, "restitution", at, &p.restitution) ||
            !r.Real(*ph, "linearDamping", at, &p.linearDamping) ||
            !r.Real(*ph, "angularDamping", at, &p.angularDamping) || !r.Real(*ph, "friction", at, &p.friction))
            return false;
        if (const JsonValue* vs = ph->Find("vertices"))
        {
            // The vertices are a flat list of coordinates: [0,0, 16,0, 16,16] is three points, and
            // a list of five numbers is refused.
            if (vs->kind != JsonValue::ARRAY || vs->items.size() % 2) return r.Fail(at + ".vertices", "expected x, y pairs");
            for (const JsonValue& v : vs->items)
            {
                if (v.kind != JsonValue::NUMBER) return r.Fail(at + ".vertices", "expected numbers");
                p.vertices.push_back(static_cast<float>(v.number));
            }
        }
    }
    return ReadEvents(r, o, path, &out->events);
}

// Accepts two forms of entry: a bare string, which gives only the name and leaves the rest at its
// defaults, or an object with locals, arguments and words as well.
bool ReadCodes(Reader& r, const JsonValue& root, GameDataDescription* d)
{
    const JsonValue* codes = r.List(root, "codes");
    // A null from List can mean a missing list or one that was refused, and only the reader's
    // error tells them apart, so it is looked at first.
    if (!r.error.empty()) return false;
    if (!codes) return true;
    for (size_t i = 0; i < codes->items.size(); ++i)
    {
        const JsonValue& c = codes->items[i];
        std::string at = "codes[" + std::to_string(i) + "]";
        GDCode code;
        if (c.kind == JsonValue::STRING)
            code.name = c.text;
        else if (c.kind == JsonValue::OBJECT)
        {
            if (!r.Text(c, "name", at, &code.name) || !r.Field(c, "locals", at, &code.locals) ||
                !r.Field(c, "arguments", at, &code.arguments))
                return false;
            if (const JsonValue* w = c.Find("words"))
            {
                if (w->kind != JsonValue::ARRAY) return r.Fail(at + ".words", "expected an array");
                for (const JsonValue& word : w->items)
                {
                    int64_t n = 0;
                    // The range joins the signed and the unsigned 32-bit range, so a word can be
                    // written either way: -1 and 4294967295 both end up as 0xFFFFFFFF after the
                    // cast.
                    if (!r.Int(&word, at + ".words", INT32_MIN, UINT32_MAX, &n)) return false;
                    code.words.push_back(static_cast<uint32_t>(n));
                }
            }
        }
        else
            return r.Fail(at, "expected a name or an object");
        d->codes.push_back(code);
    }
    return true;
}
} // namespace

namespace
{
// "extensions": packages (or null), each with "files", each file with "functions".
bool ReadExtensionFunction(Reader& r, const JsonValue& f, const std::string& at, GDExtensionFunction* out)
{
    if (f.kind != JsonValue::OBJECT) return r.Fail(at, "expected an object");
    return r.Text(f, "name", at, &out->name) && r.Field(f, "id", at, &out->id) &&
           r.Field(f, "convention", at, &out->callConvention) && r.Field(f, "result", at, &out->resultType) &&
           r.Text(f, "external", at, &out->externalName) && r.Ints(f, "arguments", at, &out->argumentTypes);
}

// Reads one file of a package along with its functions; a missing "functions" leaves the list
// empty. Each function is read into a local and appended only when it is complete.
bool ReadExtensionFile(Reader& r, const JsonValue& f, const std::string& at, GDExtensionFile* out)
{
    if (f.kind != JsonValue::OBJECT) return r.Fail(at, "expected an object");
    if (!r.Text(f, "file", at, &out->fileName) || !r.Text(f, "finalise", at, &out->finaliseName) ||
        !r.Text(f, "initialise", at, &out->initialiseName) || !r.Field(f, "kind", at, &out->kind))
        return false;
    if (const JsonValue* fs = f.Find("functions"))
    {
        if (fs->kind != JsonValue::ARRAY) return r.Fail(at + ".functions", "expected an array");
        for (size_t i = 0; i < fs->items.size(); ++i)
        {
            GDExtensionFunction function;
            if (!ReadExtensionFunction(r, fs->items[i], at + ".functions[" + std::to_string(i) + "]", &function))
                return false;
            out->functions.push_back(function);
        }
    }
    return true;
}

// Walks packages, files and functions, lengthening the path at each level. A null package is kept
// as an absent entry, so later packages keep their position.
bool ReadExtensions(Reader& r, const JsonValue& root, GameDataDescription* d)
{
    const JsonValue* es = r.List(root, "extensions");
    // This also returns false for an error left behind by an earlier List call in
    // GameData_ReadDescription, not just for one about "extensions".
    if (!es) return r.error.empty();
    for (size_t i = 0; i < es->items.size(); ++i)
    {
        std::string at = "extensions[" + std::to_string(i) + "]";
        const JsonValue& e = es->items[i];
        GDExtension package;
        if (e.kind == JsonValue::NUL)
            package.present = false;
        else if (e.kind != JsonValue::OBJECT)
            return r.Fail(at, "expected an object or null");
        else
        {
            if (!r.Text(e, "name", at, &package.name) || !r.Text(e, "second", at, &package.secondText) ||
                !r.Text(e, "third", at, &package.thirdText))
                return false;
            if (const JsonValue* fs = e.Find("files"))
            {
                if (fs->kind != JsonValue::ARRAY) return r.Fail(at + ".files", "expected an array");
                for (size_t k = 0; k < fs->items.size(); ++k)
                {
                    GDExtensionFile file;
                    if (!ReadExtensionFile(r, fs->items[k], at + ".files[" + std::to_string(k) + "]", &file))
                        return false;
                    package.files.push_back(file);
                }
            }
        }
        d->extensions.push_back(package);
    }
    return true;
}
} // namespace

bool Json_Parse(const std::string& text, JsonValue* out, std::string* error)
{
    *out = JsonValue();
    // The parser is a temporary that refers to text; both live until this call returns, and the
    // result holds copies.
    return Parser(text).Document(out, error);
}

// Turns the parsed tree into a description, section by section. d is reset first, so nothing from
// an earlier use survives; on failure it holds the sections read so far and should not be used.
// Sections missing from root keep their defaults.
bool GameData_ReadDescription(const JsonValue& root, GameDataDescription* d, std::string* error)
{
    Reader r;
    *d = GameDataDescription();
    // Every return goes through here, so that a failure fills error, if the caller gave one, even
    // when the reader recorded no text of its own.
    auto done = [&](bool ok) {
        if (!ok && error) *error = r.error.empty() ? "malformed description" : r.error;
        return ok;
    };
    if (root.kind != JsonValue::OBJECT) return done(r.Fail("description", "expected an object"));
    if (const JsonValue* g = root.Find("general"))
        if (!ReadGeneral(r, *g, &d->general)) return done(false);
    if (!r.Flag(root, "writeCode", "", &d->writeCode) || !ReadCodes(r, root, d)) return done(false);
    // Here and for the other lists below, a null from List simply skips the section, and an error
    // it may have recorded is not tested at once; the last return picks it up.
    if (const JsonValue* fs = r.List(root, "functions"))
        for (size_t i = 0; i < fs->items.size(); ++i)
        {
            std::string at = "functions[" + std::to_string(i) + "]";
            const JsonValue& f = fs->items[i];
            GDFunction fn;
            if (f.kind != JsonValue::OBJECT) return done(r.Fail(at, "expected an object"));
            if (!r.Text(f, "name", at, &fn.name) || !r.Places(f, at, &fn.places)) return done(false);
            d->functions.push_back(fn);
        }
    if (const JsonValue* vs = root.Find("variables"))
    {
        if (vs->kind != JsonValue::OBJECT) return done(r.Fail("variables", "expected an object"));
        // The mere presence of "variables" turns this on, so an empty object {} differs from
        // leaving the member out.
        d->writeVariables = true;
        if (!r.Field(*vs, "globals", "variables", &d->globalCount) ||
            !r.Field(*vs, "instances", "variables", &d->instanceCount) ||
            !r.Field(*vs, "locals", "variables", &d->localCount))
            return done(false);
        if (const JsonValue* list = vs->Find("list"))
        {
            if (list->kind != JsonValue::ARRAY) return done(r.Fail("variables.list", "expected an array"));
            for (size_t i = 0; i < list->items.size(); ++i)
            {
                std::string at = "variables.list[" + std::to_string(i) + "]";
                const JsonValue& v = list->items[i];
                GDVariable var;
                if (v.kind != JsonValue::OBJECT) return done(r.Fail(at, "expected an object"));
                if (!r.Text(v, "name", at, &var.name) || !r.Field(v, "scope", at, &var.scope) ||
                    !r.Field(v, "id", at, &var.id) || !r.Places(v, at, &var.places))
                    return done(false);
                d->variables.push_back(var);
            }
        }
    }
    if (const JsonValue* ss = r.List(root, "scripts"))
        for (size_t i = 0; i < ss->items.size(); ++i)
        {
            std::string at = "scripts[" + std::to_string(i) + "]";
            const JsonValue& s = ss->items[i];
            GDScript script;
            if (s.kind == JsonValue::NUL)
                script.present = false;
            else if (s.kind != JsonValue::OBJECT)
                return done(r.Fail(at, "expected an object or null"));
            else if (!r.Text(s, "name", at, &script.name) || !r.Field(s, "code", at, &script.codeIndex))
                return done(false);
            d->scripts.push_back(script);
        }
    if (const JsonValue* ts = r.List(root, "timelines"))
        for (size_t i = 0; i < ts->items.size(); ++i)
        {
            std::string at = "timelines[" + std::to_string(i) + "]";
            const JsonValue& t = ts->items[i];
            GDTimeline tl;
            if (t.kind == JsonValue::NUL)
                tl.present = false;
            else if (t.kind != JsonValue::OBJECT)
                return done(r.Fail(at, "expected an object or null"));
            else
            {
                if (!r.Text(t, "name", at, &tl.name)) return done(false);
                if (const JsonValue* ms = t.Find("moments"))
                {
                    if (ms->kind != JsonValue::ARRAY) return done(r.Fail(at + ".moments", "expected an array"));
                    // Moments are kept in the order they are written; their times are neither
                    // sorted nor checked for duplicates.
                    for (size_t m = 0; m < ms->items.size(); ++m)
                    {
                        std::string mat = at + ".moments[" + std::to_string(m) + "]";
                        GDMoment moment;
                        if (ms->items[m].kind != JsonValue::OBJECT) return done(r.Fail(mat, "expected an object"));
                        if (!r.Field(ms->items[m], "time", mat, &moment.time) ||
                            !r.Ints(ms->items[m], "actions", mat, &moment.actions))
                            return done(false);
                        tl.moments.push_back(moment);
                    }
                }
            }
            d->timelines.push_back(tl);
        }
    if (const JsonValue* os = r.List(root, "objects"))
        for (size_t i = 0; i < os->items.size(); ++i)
        {
            GDObject object;
            if (!ReadObject(r, os->items[i], "objects[" + std::to_string(i) + "]", &object)) return done(false);
            d->objects.push_back(object);
        }
    if (!r.Ints(root, "globalInit", "", &d->globalInit) || !r.Ints(root, "gameEnd", "", &d->gameEnd))
        return done(false);
    if (!ReadExtensions(r, root, d)) return done(false);
    // The remaining resource kinds are read elsewhere with the same reader, so their errors reach
    // done in the same way; the first to fail stops the chain.
    if (!gdj::ReadOptions(r, root, d) || !gdj::ReadSprites(r, root, d) || !gdj::ReadBackgrounds(r, root, d) ||
        !gdj::ReadPaths(r, root, d) || !gdj::ReadSounds(r, root, d) || !gdj::ReadFonts(r, root, d) || !gdj::ReadRooms(r, root, d) ||
        !gdj::ReadTextures(r, root, d) || !gdj::ReadShaders(r, root, d))
        return done(false);
    // Chunks given directly, either as one run of bytes ("hex") or as a list of byte records
    // ("records"). At least one of the two must be there, and when both are, the records are used
    // and "hex" is not read.
    if (const JsonValue* cs = r.List(root, "chunks"))
        for (size_t i = 0; i < cs->items.size(); ++i)
        {
            std::string at = "chunks[" + std::to_string(i) + "]";
            const JsonValue& c = cs->items[i];
            GDChunk chunk;
            if (c.kind != JsonValue::OBJECT || !r.Text(c, "tag", at, &chunk.tag) ||
                (!c.Find("hex") && !c.Find("records")))
                return done(r.Fail(at, "expected {\"tag\", \"hex\"} or {\"tag\", \"records\"}"));
            // size() counts bytes, so a tag with a letter outside ASCII is longer than it looks:
            // "ABCé" has five and is refused.
            if (chunk.tag.size() != 4) return done(r.Fail(at + ".tag", "expected 4 letters"));
            if (const JsonValue* records = r.List(c, "records"))
            {
                // Set apart from the records themselves, so that an empty "records" list still
                // counts as a record list and not as a chunk without data.
                chunk.recordList = true;
                for (size_t k = 0; k < records->items.size(); ++k)
                {
                    std::string where = at + ".records[" + std::to_string(k) + "]";
                    std::vector<uint8_t> bytes;
                    if (!r.HexText(records->items[k], where, &bytes)) return done(false);
                    chunk.records.push_back(bytes);
                }
            }
            else if (!r.Hex(c, "hex", at, &chunk.data))
                return done(false);
            d->chunks.push_back(chunk);
        }
    // Reaching the end is not yet success: this catches the errors of List calls that returned
    // null and were passed over above.
    return done(r.error.empty());
}
