// The paths chunk writers.
#include "tools/gamedata/GameData_Paths.h"

#include "tools/gamedata/GameData_Image.h"
#include "tools/gamedata/GameData_JsonReader.h"

namespace gdw
{
void WritePaths(Image& img, const GameDataDescription& d)
{
    // A description without paths gets no "PATH" chunk at all, rather than one with a count of
    // zero.
    if (d.paths.empty()) return;
    // The callback writes the body of one record. Its field order is the format, and the point
    // count must precede the points because their number varies.
    WriteList(img, "PATH", d.paths, [&](const GDPath& p) {
        img.Text(p.name);
        img.I32(p.kind);
        img.U32(p.closed ? 1 : 0);
        img.I32(p.precision);
        img.U32(static_cast<uint32_t>(p.points.size()));
        for (const GDPathPoint& point : p.points)
        {
            img.F32(point.x);
            img.F32(point.y);
            img.F32(point.speed);
        }
    });
}
} // namespace gdw

// The JSON form (see tools/gamedata/README.md), called by GameData_ReadDescription.
namespace gdj
{
// "paths": [{"name", "kind", "closed", "precision", "points": [[x, y, speed], ...]}, null]
bool ReadPaths(Reader& r, const JsonValue& root, GameDataDescription* d)
{
    const JsonValue* ps = r.List(root, "paths");
    // List returns null in two cases: an absent "paths" leaves error empty and counts as success,
    // while a wrong type has set it and gives false.
    if (!ps) return r.error.empty();
    for (size_t i = 0; i < ps->items.size(); ++i)
    {
        const std::string at = "paths[" + std::to_string(i) + "]";
        const JsonValue& p = ps->items[i];
        GDPath path;
        // A null element still takes a slot, so later paths keep their index: in [a, null, b], b
        // stays at 2.
        if (p.kind == JsonValue::NUL)
            path.present = false;
        else if (p.kind != JsonValue::OBJECT)
            return r.Fail(at, "expected an object or null");
        else
        {
            if (!r.Text(p, "name", at, &path.name) || !r.Field(p, "kind", at, &path.kind) ||
                !r.Flag(p, "closed", at, &path.closed) || !r.Field(p, "precision", at, &path.precision))
                return false;
            if (const JsonValue* points = p.Find("points"))
            {
                if (points->kind != JsonValue::ARRAY) return r.Fail(at + ".points", "expected an array");
                for (size_t k = 0; k < points->items.size(); ++k)
                {
                    const JsonValue& q = points->items[k];
                    const std::string pat = at + ".points[" + std::to_string(k) + "]";
                    // All three numbers are required, so the default speed of GDPathPoint never
                    // fills in for a missing one.
                    if (q.kind != JsonValue::ARRAY || q.items.size() != 3) return r.Fail(pat, "expected [x, y, speed]");
                    // The kinds are checked before the point is built, since number is 0 in a
                    // value of another kind and would pass as a coordinate.
                    for (const JsonValue& v : q.items)
                        if (v.kind != JsonValue::NUMBER) return r.Fail(pat, "expected numbers");
                    path.points.push_back(GDPathPoint{static_cast<float>(q.items[0].number),
                                                      static_cast<float>(q.items[1].number),
                                                      static_cast<float>(q.items[2].number)});
                }
            }
        }
        // Reached only once the element has been read in full. Paths are added after those already
        // in the description.
        d->paths.push_back(std::move(path));
    }
    return true;
}
} // namespace gdj
