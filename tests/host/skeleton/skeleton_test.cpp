// The skeleton runtime: atlas texts, skeleton JSON, posing, constraints, deform keys, tracks and
// mixing, bounds, clipping.
#include "host/skeleton/skeleton.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace
{

// Loads small atlases and skeletons from text held here and checks poses, timelines, constraints,
// bounds and clipping against values worked out beforehand. Many tests edit one of the base texts
// kSkeleton, kConstrained or kDeformed through Replace, so a table row holds little more than its
// edit and the expected result, and a change to a base text can break rows far from it. The usual
// path is Load, a Skeleton over the loaded data, field edits or ApplyAnimation,
// UpdateWorldTransform, then a read. The y direction is process-wide, so tests that depend on it
// set it first.
const char* const kAtlas = "\n"
                           "page.png\n"
                           "size: 64,32\n"
                           "format: RGBA8888\n"
                           "filter: Linear,Linear\n"
                           "repeat: none\n"
                           "body\n"
                           "  rotate: false\n"
                           "  xy: 0, 0\n"
                           "  size: 32, 16\n"
                           "  orig: 32, 16\n"
                           "  offset: 0, 0\n"
                           "  index: -1\n"
                           "skin\n"
                           "  rotate: false\n"
                           "  xy: 32, 16\n"
                           "  size: 32, 16\n"
                           "  orig: 32, 16\n"
                           "  offset: 0, 0\n"
                           "  index: -1\n";

// Two bones, three slots (a region, a mesh of two triangles and a bounding box), two skins and
// an animation that turns the arm, keys an event and swaps the body's attachment.
const char* const kSkeleton = R"({
  "skeleton": {"width": 32, "height": 16},
  "bones": [
    {"name": "root"},
    {"name": "arm", "parent": "root", "x": 10, "length": 20}
  ],
  "slots": [
    {"name": "body", "bone": "root", "attachment": "body", "color": "FF8000FF"},
    {"name": "cape", "bone": "arm", "attachment": "cape", "blend": "additive"},
    {"name": "hit", "bone": "root", "attachment": "hit"}
  ],
  "skins": [
    {"name": "default", "attachments": {
      "body": {"body": {"width": 32, "height": 16}},
      "cape": {"cape": {"type": "mesh", "path": "skin", "uvs": [0,0, 1,0, 1,1, 0,1],
                        "triangles": [0,1,2, 2,3,0], "vertices": [0,0, 8,0, 8,8, 0,8], "hull": 4}},
      "hit": {"hit": {"type": "boundingbox", "vertexCount": 4, "vertices": [-5,-5, 5,-5, 5,5, -5,5]}}
    }},
    {"name": "red", "attachments": {
      "body": {"other": {"path": "skin", "width": 32, "height": 16}}
    }}
  ],
  "events": {"step": {"int": 3, "float": 0.5, "string": "left"}},
  "animations": {
    "wave": {
      "bones": {"arm": {"rotate": [{"time": 0, "angle": 0}, {"time": 1, "angle": 90}]}},
      "slots": {"body": {"attachment": [{"time": 0.5, "name": null}]}},
      "events": [{"time": 0.25, "name": "step", "int": 7}]
    },
    "still": {
      "bones": {"arm": {"translate": [{"time": 0, "x": 10, "y": 0}, {"time": 2, "x": 10, "y": 0}]}}
    }
  }
})";

// Keeps the results of one load together. Skeletons are built from the bare data pointer, so a
// Loaded has to stay in scope for as long as a skeleton made from it is used.
struct Loaded
{
    // Declared before the data because members are destroyed in reverse order: the data, which was
    // read with a pointer to this atlas, goes first.
    std::unique_ptr<skel::Atlas> atlas;
    std::unique_ptr<skel::SkeletonData> data;
    // Filled by whichever reader failed, the atlas reader or the JSON reader; tests print it when
    // a load they need returns no data.
    std::string error;
};

// Reads the atlas, then the skeleton against it. A null data pointer is the sign of failure in
// either step, which is why callers test the data alone. A test whose regions differ from the
// usual two passes its own atlas text.
Loaded Load(const std::string& json, const char* atlasText = kAtlas)
{
    Loaded l;
    // The page loader is empty here, so no texture supplies a page size and the atlas text has to
    // carry its own size line.
    l.atlas = skel::Atlas::Read(atlasText, std::strlen(atlasText), "dir/", {}, &l.error);
    // Skipped when the atlas failed, which keeps the atlas reader's message in the error instead
    // of running the JSON reader without an atlas.
    if (l.atlas) l.data = skel::SkeletonData::ReadJson(json.data(), json.size(), l.atlas.get(), &l.error);
    return l;
}

// Changes the first occurrence alone, so the searched text must be long enough to reach the
// intended place; a name such as "body" appears several times in kSkeleton. Edits that are chained
// see the result of the earlier ones.
std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    // A row whose text no longer matches the base would otherwise run on the unedited skeleton,
    // and a row that expects the unchanged value would pass without testing its edit.
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// The summed area of the triangles the clipper put out.
float ClippedArea(const skel::SkeletonClipping& clipper)
{
    float area = 0.0f;
    const float* v = clipper.clippedVertices.data();
    // Steps by whole triples of indices; the bound of t + 2 keeps the reads inside the list even
    // if its length were not a multiple of three.
    for (size_t t = 0; t + 2 < clipper.clippedTriangles.size(); t += 3)
    {
        const int a = clipper.clippedTriangles[t], b = clipper.clippedTriangles[t + 1], c = clipper.clippedTriangles[t + 2];
        // Half the absolute cross product of two edges. For (0,0), (10,0), (0,10) that is |10 * 10
        // - 0 * 0| / 2 = 50. The absolute value makes the winding irrelevant, while pieces that
        // overlapped would be counted twice and show up as too large a sum.
        area += std::fabs((v[2 * b] - v[2 * a]) * (v[2 * c + 1] - v[2 * a + 1]) -
                          (v[2 * c] - v[2 * a]) * (v[2 * b + 1] - v[2 * a + 1])) /
                2.0f;
    }
    return area;
}

TEST(SkeletonAtlas, ReadsPagesAndRegionsWithTheirTextureCoordinates)
{
    std::string pagePath;
    std::string error;
    auto atlas = skel::Atlas::Read(
        kAtlas, std::strlen(kAtlas), "dir/",
        [&](skel::AtlasPage& page, const std::string& path) {
            // The loader is called with the page and its path, which is the folder given to Read
            // joined to the page's name. What it stores in the page, here a texture number, must
            // still be there once Read returns.
            pagePath = path;
            page.texture = 12;
        },
        &error);
    ASSERT_TRUE(atlas) << error;
    EXPECT_EQ(pagePath, "dir/page.png");
    ASSERT_EQ(atlas->pages.size(), 1u);
    EXPECT_EQ(atlas->pages[0].width, 64);
    EXPECT_EQ(atlas->pages[0].texture, 12);
    ASSERT_EQ(atlas->regions.size(), 2u);
    const skel::AtlasRegion* region = atlas->FindRegion("skin");
    ASSERT_TRUE(region);
    // Positions are divided by the page size of 64 x 32. "skin" starts at (32, 16), giving 0.5 and
    // 0.5, and ends at (64, 32), giving 1 and 1.
    EXPECT_FLOAT_EQ(region->u, 0.5f);
    EXPECT_FLOAT_EQ(region->v, 0.5f);
    EXPECT_FLOAT_EQ(region->u2, 1.0f);
    EXPECT_FLOAT_EQ(region->v2, 1.0f);
}

TEST(SkeletonAtlas, APageWithoutSizeTakesItFromItsTexture)
{
    // There is no size line, so the coordinates cannot be worked out until the loader has set the
    // page to 8 x 8.
    const char* text = "p.png\nformat: RGBA8888\nr\n  xy: 4, 4\n  size: 4, 4\n";
    std::string error;
    auto atlas = skel::Atlas::Read(
        text, std::strlen(text), "",
        [](skel::AtlasPage& page, const std::string&) { page.width = page.height = 8; }, &error);
    ASSERT_TRUE(atlas) << error;
    // The region's x of 4 over the loader's width of 8 gives 0.5; dividing before the loader had
    // run would have no width to use.
    EXPECT_FLOAT_EQ(atlas->regions[0]->u, 0.5f);
}

TEST(SkeletonAtlas, TurnedAndTrimmedRegionsPlaceTheirAttachments)
{
    // Lines end in "\r\n". "turned" lies a quarter turned in the page (16 wide, 8 high there);
    // "trim" is the 8 x 8 that is left of a 16 x 16 image once its blank edges were cut, 2 in
    // from its left and 4 up from its bottom.
    const char* atlasText = "page.png\r\nsize: 64,32\r\n"
                            "turned\r\n  rotate: 90\r\n  xy: 0, 0\r\n  size: 8, 16\r\n"
                            "trim\r\n  xy: 32, 0\r\n  size: 8, 8\r\n  orig: 16, 16\r\n  offset: 2, 4\r\n";
    // The slots are read back by index below: 0 is the trimmed image, 1 the mesh and 2 the flat
    // region. The last two share the name "turned" but live in different slots, so they are
    // separate attachments over one atlas region.
    const char* json = R"({"bones": [{"name": "root"}],
      "slots": [{"name": "image", "bone": "root", "attachment": "trim"},
                {"name": "sheet", "bone": "root", "attachment": "turned"},
                {"name": "flat", "bone": "root", "attachment": "turned"}],
      "skins": [{"name": "default", "attachments": {
        "image": {"trim": {"width": 16, "height": 16}},
        "sheet": {"turned": {"type": "mesh", "uvs": [0,0, 1,0, 0,1], "triangles": [0,1,2],
                             "vertices": [0,0, 1,0, 0,1]}},
        "flat": {"turned": {"width": 8, "height": 16}}}}]})";
    Loaded l = Load(json, atlasText);
    ASSERT_TRUE(l.data) << l.error;
    const skel::AtlasRegion* turned = l.atlas->FindRegion("turned");
    const skel::AtlasRegion* trim = l.atlas->FindRegion("trim");
    ASSERT_TRUE(turned && trim);
    EXPECT_TRUE(turned->rotate);
    // The size line gives the image as 8 x 16 before turning, so its place in the page is 16 wide
    // and 8 high: 16 / 64 and 8 / 32 are both 0.25.
    EXPECT_FLOAT_EQ(turned->u2, 0.25f);
    EXPECT_FLOAT_EQ(turned->v2, 0.25f);
    EXPECT_FLOAT_EQ(trim->offsetX, 2.0f);
    EXPECT_FLOAT_EQ(trim->offsetY, 4.0f);
    // The trimmed region covers the image from (-6, -4) to (2, 4) around the attachment's centre.
    const auto* image = static_cast<const skel::RegionAttachment*>(l.data->defaultSkin->Get(0, "trim"));
    ASSERT_TRUE(image);
    // The offsets hold x and y pairs from the bottom left on. The whole 16 x 16 image starts at
    // (-8, -8) around its centre; the trimmed part starts 2 further right and 4 further up, at
    // (-6, -4), and being 8 x 8 ends at (2, 4).
    EXPECT_FLOAT_EQ(image->offset[0], -6.0f); // bottom left
    EXPECT_FLOAT_EQ(image->offset[1], -4.0f);
    EXPECT_FLOAT_EQ(image->offset[4], 2.0f); // top right
    EXPECT_FLOAT_EQ(image->offset[5], 4.0f);
    // The mesh's texture coordinates turn with the region: the image's left edge lies along the
    // bottom of its place in the page.
    const auto* sheet = static_cast<const skel::MeshAttachment*>(l.data->defaultSkin->Get(1, "turned"));
    ASSERT_TRUE(sheet);
    // An image coordinate (u, v) lands at (v * 0.25, (1 - u) * 0.25) in the page. The three
    // vertices (0,0), (1,0) and (0,1) therefore become (0, 0.25), (0, 0) and (0.25, 0.25).
    EXPECT_EQ(sheet->uvs, (std::vector<float>{0.0f, 0.25f, 0.0f, 0.0f, 0.25f, 0.25f}));
    // A region attachment of the turned region takes its corners turned the same way: the
    // image's top left at the page place's bottom left, its bottom left at the bottom right.
    const auto* flat = static_cast<const skel::RegionAttachment*>(l.data->defaultSkin->Get(2, "turned"));
    ASSERT_TRUE(flat);
    // The corners run bottom left, top left, top right, bottom right. The same mapping as for the
    // mesh takes the bottom left, (0, 1) in the image, to (0.25, 0.25), so both attachment kinds
    // must agree on the turn.
    EXPECT_EQ(std::vector<float>(flat->uvs, flat->uvs + 8),
              (std::vector<float>{0.25f, 0.25f, 0.0f, 0.25f, 0.0f, 0.0f, 0.25f, 0.0f}));
}

TEST(SkeletonAtlas, RejectsRegionsOutsideTheirPageAndBadValues)
{
    // The bounds are checked in page space. In the first row 4 + 5 = 9 passes a page of 8; in the
    // turned row the height of 9 counts across the page. The largest 32-bit position plus a width
    // of 2 does not fit a 32-bit int, so the check may not rely on a plain int sum.
    const struct
    {
        const char* text;
        const char* why;
    } cases[] = {
        {"p.png\nsize: 8,8\nr\n  xy: 4, 4\n  size: 5, 4\n", "past the right edge"},
        {"p.png\nsize: 8,8\nr\n  xy: -1, 0\n  size: 2, 2\n", "negative position"},
        {"p.png\nsize: 8,8\nr\n  rotate: true\n  xy: 0, 0\n  size: 2, 9\n", "rotated past the right edge"},
        {"p.png\nsize: 8,8\nr\n  xy: 2147483647, 0\n  size: 2, 2\n", "position overflows"},
        {"p.png\nsize: 8,x\n", "size not a number"},
        {"p.png\nsize: 8,8\nr\n  xy: 1\n", "too few numbers"},
        {"p.png\nr\n  xy: 0, 0\n  size: 1, 1\n", "page without size or texture"},
        {"", "no page"},
    };
    for (const auto& c : cases)
    {
        std::string error;
        // With an empty loader the row without a size line has nowhere to get one from, unlike the
        // earlier test whose loader supplies it.
        EXPECT_FALSE(skel::Atlas::Read(c.text, std::strlen(c.text), "", {}, &error)) << c.why;
        EXPECT_FALSE(error.empty()) << c.why;
    }
}

TEST(SkeletonAtlas, RegionAttachmentsTakeTheirScaleRotationAndTextureCoordinates)
{
    // The 32 x 16 "body" region: its bottom-left and top-right corners, (-16, -8) and (16, 8)
    // around the centre, scaled or turned by the attachment's own values.
    const struct
    {
        // Text placed just inside the attachment's opening brace. It ends with a comma so that the
        // JSON stays valid in front of the width that follows; the empty string leaves the
        // attachment as it was.
        const char* values;
        float x, y, x2, y2;
    } cases[] = {
        {"", -16.0f, -8.0f, 16.0f, 8.0f},
        {R"("scaleY": 2, )", -16.0f, -16.0f, 16.0f, 16.0f},
        {R"("rotation": 90, )", 8.0f, -16.0f, -8.0f, 16.0f},
    };
    // Scale and rotation change the corners around the bone but not the place in the page, so the
    // texture coordinates at the end of the loop are the same in each row: 32 / 64 and 16 / 32,
    // both 0.5.
    for (const auto& c : cases)
    {
        // This exact text first appears in the default skin, where the outer name is the slot and
        // the inner one the attachment. The animation's "body" is followed by "attachment" and so
        // does not match.
        const std::string key = R"("body": {"body": {)";
        Loaded l = Load(Replace(kSkeleton, key, key + c.values));
        ASSERT_TRUE(l.data) << l.error;
        const auto* body = static_cast<const skel::RegionAttachment*>(l.data->defaultSkin->Get(0, "body"));
        ASSERT_TRUE(body) << c.values;
        // The values are applied around the centre. Doubling scaleY takes y from -8 to -16; a turn
        // by 90 degrees maps (x, y) to (-y, x), which takes the corner (-16, -8) to (8, -16) and
        // (16, 8) to (-8, 16).
        EXPECT_NEAR(body->offset[0], c.x, 1e-4) << c.values;
        EXPECT_NEAR(body->offset[1], c.y, 1e-4) << c.values;
        EXPECT_NEAR(body->offset[4], c.x2, 1e-4) << c.values;
        EXPECT_NEAR(body->offset[5], c.y2, 1e-4) << c.values;
        // The region's corners in the page in the same order: bottom left, top left, top right,
        // bottom right.
        EXPECT_EQ(std::vector<float>(body->uvs, body->uvs + 8),
                  (std::vector<float>{0.0f, 0.5f, 0.0f, 0.0f, 0.5f, 0.0f, 0.5f, 0.5f}))
            << c.values;
    }
}

TEST(SkeletonJson, ReadsBonesSlotsSkinsEventsAndAnimations)
{
    Loaded l = Load(kSkeleton);
    ASSERT_TRUE(l.data) << l.error;
    const skel::SkeletonData& d = *l.data;
    ASSERT_EQ(d.bones.size(), 2u);
    // The parent is kept as an index into the bone list, and "root" is the first bone.
    EXPECT_EQ(d.bones[1].parent, 0);
    EXPECT_FLOAT_EQ(d.bones[1].length, 20.0f);
    ASSERT_EQ(d.slots.size(), 3u);
    // Colours are read as two hex digits a channel, red first: the 80 in "FF8000FF" is 128 of 255.
    EXPECT_FLOAT_EQ(d.slots[0].color.g, 128.0f / 255.0f);
    EXPECT_EQ(d.slots[1].blendMode, skel::BlendMode::Additive);
    ASSERT_EQ(d.skins.size(), 2u);
    ASSERT_TRUE(d.defaultSkin);
    const auto* mesh = static_cast<const skel::MeshAttachment*>(d.defaultSkin->Get(1, "cape"));
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->kind, skel::AttachmentKind::Mesh);
    EXPECT_EQ(mesh->triangles.size(), 6u);
    // Mesh coordinates are mapped into the atlas region, whose u and v both run from 0.5 to 1.
    // Vertex 1 has u = 1 and ends at 1.0, while vertex 0 has v = 0 and ends at 0.5, not at 0.
    EXPECT_FLOAT_EQ(mesh->uvs[2], 1.0f);  // u of vertex 1 inside the "skin" region
    EXPECT_FLOAT_EQ(mesh->uvs[1], 0.5f);
    ASSERT_EQ(d.animations.size(), 2u);
    EXPECT_EQ(d.animations[0]->name, "wave");
    // The duration is the time of the latest key in the animation. In "wave" that is the arm's
    // second rotate key at 1, after the event at 0.25 and the attachment key at 0.5.
    EXPECT_FLOAT_EQ(d.animations[0]->duration, 1.0f);
    EXPECT_FLOAT_EQ(d.FindAnimation("still")->duration, 2.0f);
    ASSERT_EQ(d.events.size(), 1u);
    EXPECT_EQ(d.events[0].stringValue, "left");
    // The additive mode is covered by the base text itself, so these two rows swap that word,
    // which occurs once in it.
    for (const auto& [name, mode] :
         {std::pair{"multiply", skel::BlendMode::Multiply}, std::pair{"screen", skel::BlendMode::Screen}})
    {
        Loaded blended = Load(Replace(kSkeleton, "additive", name));
        ASSERT_TRUE(blended.data) << blended.error;
        EXPECT_EQ(blended.data->slots[1].blendMode, mode) << name;
    }
    // Two keys at the same time are in order.
    Loaded sameTime = Load(Replace(kSkeleton, R"({"time": 1, "angle": 90})", R"({"time": 0, "angle": 90})"));
    EXPECT_TRUE(sameTime.data) << sameTime.error;
}

TEST(SkeletonJson, RejectsWhatNamesOrIndexesNothing)
{
    // The parent rows keep the rule that a parent stands before its child, so that bones can be
    // posed in list order. A weighted vertex is a bone count followed by index, x, y and weight
    // for each bone: "1, 5,0,0,1" names bone 5 of two, and the final "9,0,0,8,1" announces nine
    // bones with numbers for one. With four vertices, the triangle index 4 is one too high.
    const struct
    {
        const char* from;
        const char* to;
        const char* why;
    } cases[] = {
        {R"("parent": "root")", R"("parent": "arm")", "a bone that is its own parent"},
        {R"("parent": "root")", R"("parent": "nobody")", "an unknown parent"},
        {R"({"name": "root"})", R"({"name": "root", "parent": "arm"})", "a root whose parent comes later"},
        {R"("parent": "root", "x": 10)", R"("x": 10)", "a second bone without a parent"},
        {R"({"name": "root"})", R"({"name": "root"}, {"name": "root", "parent": "root"})", "a bone name used twice"},
        {R"("bone": "arm")", R"("bone": "leg")", "a slot on an unknown bone"},
        {R"("triangles": [0,1,2, 2,3,0])", R"("triangles": [0,1,2, 2,3,4])", "a triangle index past the vertices"},
        {R"("triangles": [0,1,2, 2,3,0])", R"("triangles": [0,1,2, 2,3])", "a partial triangle"},
        {R"("vertices": [0,0, 8,0, 8,8, 0,8])", R"("vertices": [1, 5,0,0,1, 1,0,8,0,1, 1,0,8,8,1, 1,0,0,8,1])",
         "a weighted vertex on a bone past the bones"},
        {R"("vertices": [0,0, 8,0, 8,8, 0,8])", R"("vertices": [1, 0,0,0,1, 1,0,8,0,1, 1,0,8,8,1, 9,0,0,8,1])",
         "a weighted vertex with more bones than it has numbers"},
        {R"("vertices": [0,0, 8,0, 8,8, 0,8])", R"("vertices": [0,0, 8,0, 8,8])", "too few vertices"},
        {R"("vertexCount": 4)", R"("vertexCount": 400)", "a vertex count past the vertices"},
        {R"("path": "skin", "width")", R"("path": "nothere", "width")", "a region not in the atlas"},
        {R"("body": {"attachment")", R"("legs": {"attachment")", "a timeline of an unknown slot"},
        {R"("name": "step", "int": 7)", R"("name": "jump", "int": 7)", "an unknown event"},
        {R"({"time": 1, "angle": 90})", R"({"time": -1, "angle": 90})", "keys out of order"},
        {R"("color": "FF8000FF")", R"("color": "FF80")", "a short colour"},
        {R"("bones": [)", R"("bones": [], "x": [)", "no bones"},
    };
    for (const auto& c : cases)
    {
        // The edits keep the text valid JSON, so the refusal has to come from checking the
        // contents. The row without bones does this by moving the old list under an unused key.
        Loaded l = Load(Replace(kSkeleton, c.from, c.to));
        EXPECT_FALSE(l.data) << c.why;
        EXPECT_FALSE(l.error.empty()) << c.why;
    }
    // Texts that fail before there is anything to look up: nothing at all, an array in place of
    // the top object, an object cut short, and a bare word.
    for (const char* text : {"", "[1,2]", "{\"bones\": ", "nonsense"})
        EXPECT_FALSE(Load(text).data) << text;
}

// Values of the wrong form are refused with the reason and the place named.
TEST(SkeletonJson, RejectsMalformedValuesAndSaysWhere)
{
    // The opening text of two objects, shared by several rows so that their additions go in at the
    // same spot.
    const char* const cape = R"("cape": {"type": "mesh", "path": "skin", )";
    const char* const slotKeys = R"("slots": {"body": {"attachment")";
    // Both length and digits of a value count: "FF80G0FF" has eight characters but a G, and
    // "12345" has only hex digits but too few. Seven texture coordinates do not form pairs, and a
    // curve list of two numbers lacks the second control point.
    const struct
    {
        const char* from;
        const char* to;
        const char* error;
    } cases[] = {
        {R"("color": "FF8000FF")", R"("color": "FF80G0FF")", "Bad slot colour: FF80G0FF"},
        {R"("body": {"body": {"width")", R"("body": {"body": {"color": "12345", "width")",
         "Bad colour of attachment 'body' of slot 'body'"},
        {cape, R"("cape": {"type": "mesh", "path": "skin", "color": "FFFFFFFG", )",
         "Bad colour of attachment 'cape' of slot 'cape'"},
        {R"("uvs": [0,0, 1,0, 1,1, 0,1])", R"("uvs": [0,0, 1,0, 1,1, 0])",
         "Bad texture coordinates of attachment 'cape' of slot 'cape'"},
        {R"("vertices": [-5,-5, 5,-5, 5,5, -5,5])", R"("vertices": "square")",
         "Bad vertices of attachment 'hit' of slot 'hit'"},
        {R"("rotate": [{"time": 0, "angle": 0})", R"("spin": [{"time": 0, "angle": 0})", "Unknown bone timeline: spin"},
        {slotKeys, R"("slots": {"body": {"visible")", "Unknown slot timeline: visible"},
        {R"({"time": 0, "angle": 0})", R"({"time": 0, "angle": 0, "curve": [0.5, 0]})", "Bad curve in rotate of bone arm"},
        {slotKeys, R"("slots": {"body": {"color": [{"time": 0, "color": "red"}], "attachment")",
         "Bad key in color of slot body"},
        {slotKeys, R"("slots": {"body": {"twoColor": [{"time": 0, "light": "FFFFFFFF", "dark": "3366"}], "attachment")",
         "Bad key in twoColor of slot body"},
        {slotKeys, R"("slots": {"body": {"twoColor": [{"time": 0, "light": "FFFFFF"}], "attachment")",
         "Bad key in twoColor of slot body"},
    };
    for (const auto& c : cases)
    {
        Loaded l = Load(Replace(kSkeleton, c.from, c.to));
        EXPECT_FALSE(l.data) << c.error;
        // The whole message is compared, so rewording an error in the reader means changing the
        // row here as well.
        EXPECT_EQ(l.error, c.error);
    }
    std::string error;
    // A null text is refused with its own message before the null atlas could matter.
    EXPECT_FALSE(skel::SkeletonData::ReadJson(nullptr, 0, nullptr, &error));
    EXPECT_EQ(error, "No skeleton JSON text");
}

// An attachment of a kind this runtime does not know is left out of its skin; the rest loads.
TEST(SkeletonJson, AttachmentsOfUnknownKindsAreLeftOut)
{
    // Changing the kind alone leaves the vertex fields behind in the object; for an unknown kind
    // they are not a reason to refuse the skeleton.
    Loaded l = Load(Replace(kSkeleton, R"("hit": {"hit": {"type": "boundingbox")", R"("hit": {"hit": {"type": "sparkle")"));
    ASSERT_TRUE(l.data) << l.error;
    // The skin has no entry for it, so a caller that looks up an attachment by name must be ready
    // for null even if the JSON lists it.
    EXPECT_EQ(l.data->defaultSkin->Get(2, "hit"), nullptr);
    EXPECT_NE(l.data->defaultSkin->Get(0, "body"), nullptr);
    skel::Skeleton skeleton(l.data.get());
    // The slot still names "hit" as its setup attachment, but with nothing to find it shows
    // nothing. This also shows that the constructor alone already gives the slots their setup
    // attachments, as no setup call was made.
    EXPECT_EQ(skeleton.slots[2]->attachment, nullptr);
    EXPECT_NE(skeleton.slots[0]->attachment, nullptr);
}

// A fixture holding a skeleton of the given text with its default skin in the setup pose.
struct SkeletonInSetupPose : ::testing::Test
{
    // Loading happens here, but the result is checked in SetUp: GoogleTest's ASSERT macros return
    // from the function and cannot be used in a constructor.
    explicit SkeletonInSetupPose(const char* text) : l(Load(text)) {}
    Loaded l;
    // Comes after the loaded data in the struct so that it is destroyed before the data it points
    // to.
    std::unique_ptr<skel::Skeleton> skeleton;
    void SetUp() override
    {
        // These poses are written with y pointing up; the engine's skeleton paths leave y
        // pointing down when a test of theirs ran first in the process.
        skel::SetYDown(false);
        // When this fails GoogleTest does not run the test body, so the tests can use the skeleton
        // without checking it for null.
        ASSERT_TRUE(l.data) << l.error;
        skeleton = std::make_unique<skel::Skeleton>(l.data.get());
        // Sets the default skin as the skeleton's own skin as well; its attachments would be found
        // without this, but the skin pointer would not name it.
        skeleton->SetSkinByName("default");
        skeleton->SetSlotsToSetupPose();
    }
};

struct Posed : SkeletonInSetupPose
{
    Posed() : SkeletonInSetupPose(kSkeleton) {}
    // Runs even when a test stops at a failed ASSERT, so the test that turns y down does not pass
    // that on to the ones after it.
    void TearDown() override { skel::SetYDown(false); }
};

TEST_F(Posed, WorldTransformFollowsTheSkeletonAndTheBoneTree)
{
    skel::SetYDown(true);
    skeleton->x = 100.0f;
    skeleton->y = 50.0f;
    skeleton->bones[1]->rotation = 90.0f;
    // Changes to a bone's or the skeleton's local values reach the world values in this call. A
    // read placed before it would see the previous pose.
    skeleton->UpdateWorldTransform();
    const skel::Bone& arm = *skeleton->bones[1];
    // The skeleton's own x of 100 plus the arm's offset of 10 from the root. The arm's turn has no
    // part in it, since a bone's rotation does not move its own origin.
    EXPECT_FLOAT_EQ(arm.worldX, 110.0f);
    EXPECT_FLOAT_EQ(arm.worldY, 50.0f);
    // A bone turned by 90 degrees points up the screen with y down.
    EXPECT_NEAR(arm.WorldRotationX(), -90.0f, 1e-4);
    float out[8];
    const auto* body = static_cast<const skel::RegionAttachment*>(skeleton->slots[0]->attachment);
    // Writes the four corners as x and y pairs, starting at the bottom left, so the buffer needs
    // eight floats.
    body->ComputeWorldVertices(*skeleton->bones[0], out);
    EXPECT_FLOAT_EQ(out[0], 84.0f); // bottom left: 16 left, 8 down the screen
    EXPECT_FLOAT_EQ(out[1], 58.0f);
    // The root's own y goes up the screen as well.
    skeleton->bones[0]->y = 4.0f;
    skeleton->UpdateWorldTransform();
    // With y down a local y is subtracted on screen: 50 - 4 = 46. The arm has no y of its own and
    // lies along the root's x axis, so it takes over the same height.
    EXPECT_FLOAT_EQ(skeleton->bones[0]->worldY, 46.0f);
    EXPECT_FLOAT_EQ(arm.worldY, 46.0f);
}

TEST_F(Posed, ChildBonesTakeTheirParentsTurnAndTheirOwnShear)
{
    const struct
    {
        float rootRotation, armShearY;
        float x, y; // the cape's corner (0, 8), 8 along the arm's y axis
        const char* why;
    } cases[] = {
        {90.0f, 0.0f, -13.0f, 10.0f, "a turned parent turns the child's y axis"},
        {0.0f, 30.0f, 6.0f, 5.0f + 4.0f * std::sqrt(3.0f), "the child's shear turns its y axis"},
    };
    // In the first row the arm's place (10, 5) turns to (-5, 10) and the corner's 8 along y turns
    // to (-8, 0), together (-13, 10). In the second the shear puts the y axis at 120 degrees, so
    // the corner adds (-4, 4 * sqrt 3) to (10, 5).
    for (const auto& c : cases)
    {
        // The skeleton is shared by the rows, so each starts from the setup values and then sets
        // what it needs.
        skeleton->SetBonesToSetupPose();
        skel::Bone& arm = *skeleton->bones[1];
        skeleton->bones[0]->rotation = c.rootRotation;
        arm.y = 5.0f;
        arm.shearY = c.armShearY;
        skeleton->UpdateWorldTransform();
        float w[8];
        const auto* cape = static_cast<const skel::MeshAttachment*>(skeleton->slots[1]->attachment);
        // The mesh is placed through its slot, not directly through a bone, because the slot also
        // holds the deformed vertices and knows the bone.
        cape->ComputeWorldVertices(*skeleton->slots[1], w);
        // Indices 6 and 7 are the fourth vertex, the corner at (0, 8).
        EXPECT_NEAR(w[6], c.x, 1e-4) << c.why;
        EXPECT_NEAR(w[7], c.y, 1e-4) << c.why;
        // Read back from the world transform, the local values are the ones it was made from.
        arm.UpdateAppliedTransform();
        // The reading back takes the parent out of the world transform. With the root turned by 90
        // degrees the arm still has to give (10, 5) and no rotation, not its world place of (-5,
        // 10).
        EXPECT_NEAR(arm.ax, 10.0f, 1e-4) << c.why;
        EXPECT_NEAR(arm.ay, 5.0f, 1e-4) << c.why;
        EXPECT_NEAR(arm.appliedRotation, 0.0f, 1e-3) << c.why;
        EXPECT_NEAR(arm.ascaleY, 1.0f, 1e-4) << c.why;
        EXPECT_NEAR(arm.ashearY, c.armShearY, 1e-3) << c.why;
    }
}

TEST_F(Posed, SkinsSupplyAttachmentsBeforeTheDefaultSkin)
{
    // "other" exists in the skin "red" alone, so under the default skin it cannot be found.
    EXPECT_EQ(skeleton->GetAttachment(0, "other"), nullptr);
    ASSERT_TRUE(skeleton->SetSkinByName("red"));
    EXPECT_NE(skeleton->GetAttachment(0, "other"), nullptr);
    EXPECT_NE(skeleton->GetAttachment(0, "body"), nullptr); // from the default skin
    // An unknown name is reported by the return value and leaves the current skin in place, as the
    // next line checks.
    EXPECT_FALSE(skeleton->SetSkinByName("blue"));
    EXPECT_EQ(skeleton->skin->name, "red");
    // A name that neither skin holds for the slot fails; the call below shows that the slot can
    // still be changed afterwards.
    EXPECT_FALSE(skeleton->SetAttachment("body", "missing"));
    EXPECT_TRUE(skeleton->SetAttachment("body", "other"));
    EXPECT_EQ(skeleton->slots[0]->attachment->name, "other");
    // No name empties the slot; no skin name takes the skin off, the default skin's
    // attachments still found.
    EXPECT_TRUE(skeleton->SetAttachment("body", ""));
    EXPECT_EQ(skeleton->slots[0]->attachment, nullptr);
    // An empty attachment name is a valid request to clear, but the slot has to exist first.
    EXPECT_FALSE(skeleton->SetAttachment("nobody", ""));
    EXPECT_TRUE(skeleton->SetSkinByName(""));
    EXPECT_EQ(skeleton->skin, nullptr);
    // Without "red" the lookup falls back to the default skin alone, which brings back the answer
    // from the start of the test.
    EXPECT_EQ(skeleton->GetAttachment(0, "other"), nullptr);
    EXPECT_NE(skeleton->GetAttachment(0, "body"), nullptr);
    ASSERT_TRUE(skeleton->SetSkinByName("red"));

    // With "body" in both skins the skin's own comes first; a skin set over another leaves
    // the slots showing what they showed.
    Loaded both = Load(Replace(kSkeleton, R"("body": {"other")",
                               R"("body": {"body": {"path": "skin", "width": 8, "height": 8}, "other")"));
    ASSERT_TRUE(both.data) << both.error;
    skel::Skeleton dressed(both.data.get());
    // Kept as a pointer because both skins call their attachment "body"; comparing names could not
    // tell the two apart.
    const skel::Attachment* setup = dressed.slots[0]->attachment; // the default skin's
    ASSERT_TRUE(setup);
    // Makes the next call a change from one skin to another, not from no skin to one.
    ASSERT_TRUE(dressed.SetSkinByName("default"));
    ASSERT_TRUE(dressed.SetSkinByName("red"));
    // Changing the skin alters what later lookups find, not what a slot already shows. Code that
    // wants the new skin's attachments on screen has to set the slots again afterwards.
    EXPECT_EQ(dressed.slots[0]->attachment, setup);
    const skel::Attachment* own = dressed.GetAttachment(0, "body");
    ASSERT_TRUE(own);
    EXPECT_NE(own, setup);
}

TEST_F(Posed, TracksAdvanceFireKeyedEventsAndMix)
{
    skel::AnimationStateData stateData(l.data.get());
    skel::AnimationState state(&stateData);
    std::vector<std::string> fired;
    // Other event types reach the same listener, and the event pointer is read for the keyed kind
    // alone. The int comes from the fired event, so a key's own value can be told from the event's
    // default.
    state.listener = [&](skel::AnimationState&, skel::EventType type, skel::TrackEntry&, const skel::Event* e) {
        if (type == skel::EventType::Event) fired.push_back(e->data->name + ":" + std::to_string(e->intValue));
    };
    const skel::Animation* wave = l.data->FindAnimation("wave");
    ASSERT_TRUE(state.SetAnimation(0, wave, true));
    state.Apply(*skeleton);
    // The first Apply is at time 0, ahead of the event key at 0.25.
    EXPECT_TRUE(fired.empty());
    EXPECT_NE(skeleton->slots[0]->attachment, nullptr); // its key comes at 0.5
    state.Update(0.5f);
    state.Apply(*skeleton);
    // Half of the way from 0 to 90 degrees at 0.5 s.
    EXPECT_FLOAT_EQ(skeleton->bones[1]->rotation, 45.0f);
    // The 7 is the key's own int; the event's default in the skeleton is 3.
    EXPECT_EQ(fired, std::vector<std::string>{"step:7"});
    EXPECT_EQ(skeleton->slots[0]->attachment, nullptr); // keyed off at 0.5
    // Around the loop: the event fires again once.
    state.Update(0.8f);
    state.Apply(*skeleton);
    // The track went from 0.5 to 1.3 s, which in the one-second loop is 0.5 to 1 and then 0 to
    // 0.3. The key at 0.25 lies in the second part, so it is passed once.
    EXPECT_EQ(fired.size(), 2u);
    // The looped time is 0.3 s: 0.3 * 90 = 27.
    EXPECT_NEAR(skeleton->bones[1]->rotation, 27.0f, 1e-3);

    // Mixing into "still" over one second goes half way after half a second.
    stateData.SetMixByName("wave", "still", 4.0f);
    // No animation has this name, so the call adds no entry; the count of one below covers both
    // this and the repeated pair.
    stateData.SetMixByName("wave", "nothing", 5.0f);
    stateData.SetMixByName("wave", "still", 1.0f); // the same pair again: its duration changes
    EXPECT_EQ(stateData.mixes.size(), 1u);
    EXPECT_EQ(stateData.GetMix(wave, l.data->FindAnimation("still")), 1.0f);
    // Overwritten so that the 72 degrees below can come only from the animation being mixed out
    // and not from the last pose.
    skeleton->bones[1]->rotation = 0.0f;
    // The mix time of one second set for this pair applies now: the new entry keeps the old one as
    // the entry it mixes from.
    state.SetAnimation(0, l.data->FindAnimation("still"), true);
    ASSERT_TRUE(state.GetCurrent(0)->mixingFrom);
    // Moves both entries on: "wave" goes from 1.3 to 1.8 s while "still" starts at 0, and the mix
    // stands at 0.5 of its one second.
    state.Update(0.5f);
    state.Apply(*skeleton);
    // "wave" is applied whole at 1.8 s (72 degrees); "still" keys no rotation over it.
    EXPECT_NEAR(skeleton->bones[1]->rotation, 72.0f, 1e-3);
    EXPECT_FLOAT_EQ(skeleton->bones[1]->x, 15.0f); // setup 10, "still" keys 20: half way
    // Brings the time since the change to 1.1 s, past the mix time of one second.
    state.Update(0.6f);
    state.Apply(*skeleton);
    // The finished mix lets go of the old entry, so from here on "wave" no longer affects the
    // pose.
    EXPECT_FALSE(state.GetCurrent(0)->mixingFrom);
    state.ClearTrack(0);
    EXPECT_EQ(state.GetCurrent(0), nullptr);
    // A negative track number is refused with null and not used as an index.
    EXPECT_EQ(state.SetAnimation(-1, wave, true), nullptr);
    // An entry replaced before it was ever applied is not mixed from.
    state.SetAnimation(0, wave, true);
    // The pair still has its one-second mix time, so the missing mix comes from "wave" never
    // having been applied: there is no pose to mix from.
    state.SetAnimation(0, l.data->FindAnimation("still"), true);
    EXPECT_FALSE(state.GetCurrent(0)->mixingFrom);
}

// A looping track's animation time wraps at the animation's length, another's stops at its
// end; clearing all tracks ends each of them, by track number.
TEST_F(Posed, TrackTimesWrapOrStopAndClearingAllTracksEndsEach)
{
    skel::AnimationStateData stateData(l.data.get());
    skel::AnimationState state(&stateData);
    std::vector<int32_t> ended;
    // Notes the track number of each ended entry in the order the events arrive, which is what the
    // check at the end compares.
    state.listener = [&](skel::AnimationState&, skel::EventType type, skel::TrackEntry& entry, const skel::Event*) {
        if (type == skel::EventType::End) ended.push_back(entry.trackIndex);
    };
    // Uses track 2 before track 0 and leaves track 1 empty, to show that the order of ending does
    // not follow the order of starting and that a gap does no harm.
    ASSERT_TRUE(state.SetAnimation(2, l.data->FindAnimation("still"), false)); // 2 s
    ASSERT_TRUE(state.SetAnimation(0, l.data->FindAnimation("wave"), true));   // 1 s
    state.Update(1.5f);
    // 1.5 s in a looping animation of one second is 0.5; the other track is still inside its two
    // seconds and reads 1.5.
    EXPECT_FLOAT_EQ(state.GetCurrent(0)->AnimationTime(), 0.5f);
    EXPECT_FLOAT_EQ(state.GetCurrent(2)->AnimationTime(), 1.5f);
    state.Update(1.25f);
    // Both tracks are now at 2.75 s. The looping one wraps to 0.75, and the one below is held at
    // its length of 2.
    EXPECT_FLOAT_EQ(state.GetCurrent(0)->AnimationTime(), 0.75f);
    EXPECT_FLOAT_EQ(state.GetCurrent(2)->AnimationTime(), 2.0f);
    state.ClearTracks();
    // Track 2 was started first but ends last. The empty track 1 sends no event.
    EXPECT_EQ(ended, (std::vector<int32_t>{0, 2}));
    EXPECT_TRUE(state.tracks.empty());
    // Asking for a track past the end of the now empty list gives null, so callers need not
    // compare the number with the list's size.
    EXPECT_EQ(state.GetCurrent(0), nullptr);
}

// A bone whose x axis has collapsed reads back no x scale and no shear, its y axis's length
// as its y scale, and its own rotation from the y axis's direction.
TEST_F(Posed, ABoneWithoutXScaleReadsBackItsYAxisAlone)
{
    skel::Bone& arm = *skeleton->bones[1];
    const float kept = arm.rotation;
    // Covers turns on both sides of zero and one close to 180, where an angle taken from the wrong
    // axis or wrapped the wrong way would differ.
    for (const float turn : {0.0f, 30.0f, -120.0f, 170.0f})
    {
        SCOPED_TRACE(turn);
        arm.rotation = turn;
        // Tiny but not zero: a length this small counts as collapsed, so its direction is not
        // used.
        arm.scaleX = 0.00005f;
        arm.scaleY = 2.0f;
        skeleton->UpdateWorldTransform();
        arm.UpdateAppliedTransform();
        // Compared exactly, since the value is set to zero for a collapsed axis and not left at
        // 0.00005.
        EXPECT_EQ(arm.ascaleX, 0.0f);
        EXPECT_NEAR(arm.ascaleY, 2.0f, 1e-5);
        EXPECT_EQ(arm.ashearY, 0.0f);
        // The y axis stands 90 degrees ahead of the rotation, so with a turn of 30 it points to
        // 120 and 120 - 90 gives the 30 back.
        EXPECT_NEAR(arm.appliedRotation, turn, 1e-3);
        // The place is independent of the axes and survives the collapse.
        EXPECT_NEAR(arm.ax, 10.0f, 1e-4);
    }
    arm.rotation = kept;
}

TEST_F(Posed, TracksAboveTheFirstApplyOverItAndFireOnlyTheirOwnEvents)
{
    skel::AnimationStateData stateData(l.data.get());
    skel::AnimationState state(&stateData);
    std::vector<std::string> fired;
    state.listener = [&](skel::AnimationState&, skel::EventType type, skel::TrackEntry& entry,
                         const skel::Event* e) {
        // The track number is added to the name because it tells whose key fired, which the
        // event's name alone does not.
        if (type == skel::EventType::Event)
            fired.push_back(e->data->name + "@" + std::to_string(entry.trackIndex));
    };
    // "wave" on track 0 turns the arm and keys "step"; "still" on track 1 moves it.
    ASSERT_TRUE(state.SetAnimation(0, l.data->FindAnimation("wave"), true));
    ASSERT_TRUE(state.SetAnimation(1, l.data->FindAnimation("still"), true));
    state.Update(0.5f);
    state.Apply(*skeleton);
    // Track 1 keys a translation and no rotation, so the 45 degrees from track 0 stay. A higher
    // track replaces only what it keys.
    EXPECT_FLOAT_EQ(skeleton->bones[1]->rotation, 45.0f);
    EXPECT_FLOAT_EQ(skeleton->bones[1]->x, 20.0f); // setup 10, keyed 10 more
    // "still" has no events. One entry proves that applying track 1 did not fire the key of track
    // 0 a second time.
    EXPECT_EQ(fired, std::vector<std::string>{"step@0"});
}

TEST(SkeletonTimelines, RotateKeysFollowTheirCurvesAndTurnTheShorterWay)
{
    // "wave" turns the arm from 0 to 90 degrees over one second; the arm starts at `start`.
    const char* const first = R"({"time": 0, "angle": 0})";
    // A stepped curve belongs to the key it is written on and covers the time up to the next key.
    const char* const stepped = R"({"time": 0, "angle": 0, "curve": "stepped"})";
    // The four curve numbers are two control points. For [0.5, 0, 1, 0.5], half the time falls
    // about 0.35 along the curve, where the value is near 0.16, so 90 degrees give about 14.4.
    // With 0.5 alone the value there is near 0.28, about 25 degrees. From 0 to 350 the shorter way
    // is -10, half of it -5. From 170 to -170 it is +20, and half the alpha gives 180.
    const struct
    {
        const char* from;
        const char* to;
        float start, time, alpha, rotation;
        const char* why;
    } cases[] = {
        {first, stepped, 0.0f, 0.5f, 1.0f, 0.0f, "a stepped key holds"},
        {first, stepped, 0.0f, 1.0f, 1.0f, 90.0f, "a stepped key gives way at the next key's time"},
        {first, R"({"time": 0, "angle": 0, "curve": [0.5, 0, 1, 0.5]})", 0.0f, 0.5f, 1.0f, 14.398f,
         "a bezier key"},
        {first, R"({"time": 0, "angle": 0, "curve": 0.5, "c2": 0, "c3": 1, "c4": 0.5})", 0.0f, 0.5f, 1.0f, 14.398f,
         "a bezier key written as a number and its three other values"},
        {first, R"({"time": 0, "angle": 0, "curve": 0.5})", 0.0f, 0.5f, 1.0f, 25.026f,
         "a bezier key of one number: its other values start at 0, 1 and 1"},
        {R"({"time": 1, "angle": 90})", R"({"time": 1, "angle": 350})", 0.0f, 0.5f, 1.0f, -5.0f,
         "the shorter way from key to key"},
        {first, R"({"time": 0, "angle": -170})", 170.0f, 0.0f, 0.5f, 180.0f,
         "the shorter way from the pose to the key"},
    };
    for (const auto& c : cases)
    {
        Loaded l = Load(Replace(kSkeleton, c.from, c.to));
        ASSERT_TRUE(l.data) << l.error;
        skel::Skeleton skeleton(l.data.get());
        // The pose the animation starts from. It matters for the last row, whose alpha is below 1;
        // at full alpha the keyed value replaces it.
        skeleton.bones[1]->rotation = c.start;
        const skel::Animation& wave = *l.data->FindAnimation("wave");
        // The last time of -1 lies before the first key, so nothing counts as already passed. No
        // event list is wanted, hence the null pointer.
        skel::ApplyAnimation(wave, skeleton, -1.0f, c.time, false, nullptr, c.alpha);
        EXPECT_NEAR(skeleton.bones[1]->rotation, c.rotation, 1e-3) << c.why;
    }
}

TEST(SkeletonTimelines, BoneKeysMoveAndScaleFromTheSetupPose)
{
    // "still" keys the arm (set up at x 10, y 0, scales 1) with these keys at 0 and 2 s.
    enum Measure
    {
        kY,
        kScaleX,
        kScaleY,
        kShearX,
        kShearY
    };
    const struct
    {
        const char* keys;
        Measure measure;
        float expected;
        const char* why;
    } cases[] = {
        {R"("translate": [{"time": 0, "x": 10, "y": 4}, {"time": 2, "x": 10, "y": 4}])", kY, 4.0f,
         "translate keys add y to the setup y"},
        {R"("scale": [{"time": 0, "x": 3, "y": 2}, {"time": 2, "x": 3, "y": 2}])", kScaleX, 3.0f,
         "scale keys multiply the setup scale"},
        {R"("scale": [{"time": 0, "x": 3}, {"time": 2, "x": 3}])", kScaleY, 1.0f,
         "a scale key without y keeps it"},
        {R"("shear": [{"time": 0, "x": 10, "y": -20}, {"time": 2, "x": 10, "y": -20}])", kShearX, 10.0f,
         "shear keys add x to the setup shear"},
        {R"("shear": [{"time": 0, "x": 10, "y": -20}, {"time": 2, "x": 10, "y": -20}])", kShearY, -20.0f,
         "shear keys add y to the setup shear"},
    };
    for (const auto& c : cases)
    {
        // The base translation is replaced entirely, so the arm shows the effect of the row's keys
        // and no other.
        Loaded l = Load(Replace(
            kSkeleton, R"("translate": [{"time": 0, "x": 10, "y": 0}, {"time": 2, "x": 10, "y": 0}])", c.keys));
        ASSERT_TRUE(l.data) << l.error;
        skel::Skeleton skeleton(l.data.get());
        // Time 1 lies half way between two equal keys, so interpolation cannot change the value
        // and the check is about how a key combines with the setup pose: added for translate and
        // shear, multiplied for scale. A scale key without y counts as 1, not 0.
        skel::ApplyAnimation(*l.data->FindAnimation("still"), skeleton, -1.0f, 1.0f, false, nullptr, 1.0f);
        const skel::Bone& arm = *skeleton.bones[1];
        // The order must match the enumerators above, because the row's measure is used as the
        // index.
        const float measured[] = {arm.y, arm.scaleX, arm.scaleY, arm.shearX, arm.shearY};
        EXPECT_FLOAT_EQ(measured[c.measure], c.expected) << c.why;
    }
}

TEST(SkeletonTimelines, AttachmentAndDrawOrderKeysHoldFromTheirKeyOn)
{
    // "order" moves the body two places up at 0.5 s and back at 1 s; the cape shows nothing
    // from 0 and its cape again from 0.75 s.
    Loaded l = Load(Replace(kSkeleton, R"("still": {)", R"("order": {
        "drawOrder": [{"time": 0.5, "offsets": [{"slot": "body", "offset": 2}]}, {"time": 1}],
        "slots": {"cape": {"attachment": [{"time": 0, "name": null}, {"time": 0.75, "name": "cape"}]}}},
      "still": {)"));
    ASSERT_TRUE(l.data) << l.error;
    skel::Skeleton skeleton(l.data.get());
    skeleton.SetSkinByName("default");
    skeleton.SetSlotsToSetupPose();
    auto order = [&] {
        // Joins the slot names in drawing order, back to front, so that a whole order can be
        // compared as one string. Slots keep their indices in the slots list; only this second
        // list is rearranged.
        std::string names;
        for (const skel::Slot* slot : skeleton.drawOrder)
            names += (names.empty() ? "" : " ") + slot->data->name;
        return names;
    };
    const skel::Animation& animation = *l.data->FindAnimation("order");
    // An offset of 2 takes the body from place 0 to place 2, behind which cape and hit close up. A
    // key without offsets stands for the setup order. The last step goes back from 1.0 to 0.6 and
    // must show the state of 0.6, so a key is applied from the setup order and not on top of the
    // current one.
    const struct
    {
        float time;
        const char* order;
        const char* cape;
    } steps[] = {
        {0.25f, "body cape hit", ""},
        {0.5f, "cape hit body", ""},
        {0.8f, "cape hit body", "cape"},
        {1.0f, "body cape hit", "cape"},
        {0.6f, "cape hit body", ""},
    };
    for (const auto& s : steps)
    {
        // The steps share one skeleton on purpose, since holding and going back in time show only
        // across several calls.
        skel::ApplyAnimation(animation, skeleton, -1.0f, s.time, false, nullptr, 1.0f);
        EXPECT_EQ(order(), s.order) << s.time;
        const skel::Attachment* shown = skeleton.slots[1]->attachment;
        // An empty slot is compared as an empty name, which avoids reading the name through a null
        // pointer.
        EXPECT_EQ(shown ? shown->name : "", s.cape) << s.time;
    }
    // The setup pose brings the setup draw order back.
    skeleton.SetSlotsToSetupPose();
    EXPECT_EQ(order(), "body cape hit");
}

TEST(SkeletonTimelines, SlotKeysMixColoursAndShowTheDarkColour)
{
    // Added in front of the bones already in "still", whose duration of 2 s is not affected by
    // slot keys at 0 and 1.
    Loaded l = Load(Replace(kSkeleton, R"("still": {)", R"("still": {"slots": {
        "body": {"color": [{"time": 0, "color": "FF000080"}, {"time": 1, "color": "0000FFFF"}]},
        "cape": {"twoColor": [{"time": 0, "light": "FFFFFFFF", "dark": "336699"}]}},)"));
    ASSERT_TRUE(l.data) << l.error;
    skel::Skeleton skeleton(l.data.get());
    // The slot has no dark colour in its setup, so the flag seen later must come from the key.
    ASSERT_FALSE(skeleton.slots[1]->hasDark);
    skel::ApplyAnimation(*l.data->FindAnimation("still"), skeleton, -1.0f, 0.5f, false, nullptr, 1.0f);
    const skel::Color& body = skeleton.slots[0]->color;
    // Half way between FF000080 and 0000FFFF: red falls from 1 to 0.5 while blue rises from 0 to
    // 0.5. Alpha starts at 128 / 255, not exactly one half, which is why its expected value is
    // written as a formula.
    EXPECT_FLOAT_EQ(body.r, 0.5f);
    EXPECT_FLOAT_EQ(body.b, 0.5f);
    EXPECT_FLOAT_EQ(body.a, (128.0f / 255.0f + 1.0f) / 2.0f);
    EXPECT_TRUE(skeleton.slots[1]->hasDark);
    // The one key at time 0 is held, so the green part of "336699" arrives unmixed.
    EXPECT_FLOAT_EQ(skeleton.slots[1]->dark.g, 0x66 / 255.0f);
}

TEST(SkeletonTimelines, EventKeysFireOnceWithTheEventsOwnValuesUnlessKeyed)
{
    // "wave" keys "step" (int 3) at 0.25 with the int 7.
    const struct
    {
        const char* from;
        const char* to;
        // The span includes its end but not its start: a key at 0.25 has already fired when
        // lastTime is 0.25. Frames that follow one another would otherwise fire it twice.
        float lastTime, time;
        const char* fired;
        const char* why;
    } cases[] = {
        {nullptr, nullptr, 0.25f, 0.5f, "", "a key at the last time fired then"},
        {R"("int": 7})", "}", -1.0f, 0.5f, "step:3", "a key without an int of its own"},
        {R"("int": 7})", R"("int": 7, "string": "right"})", -1.0f, 0.5f, "step:7:right", "a key's own string"},
        {nullptr, nullptr, 0.1f, 1.2f, "step:7", "a whole loop at once fires each key once"},
        {nullptr, nullptr, 0.5f, 0.3f, "", "a step backwards fires nothing"},
    };
    // The row from 0.1 to 1.2 covers more than a whole loop. Wrapped to the one-second length it
    // would read as 0.1 to 0.2 and miss the key at 0.25, so the times have to be compared before
    // wrapping. A lastTime above the time means a step back and not a wrap.
    for (const auto& c : cases)
    {
        // A row without an edit uses the base text as it is, since Replace needs a text to look
        // for.
        Loaded l = Load(c.from ? Replace(kSkeleton, c.from, c.to) : std::string(kSkeleton));
        ASSERT_TRUE(l.data) << l.error;
        skel::Skeleton skeleton(l.data.get());
        std::vector<skel::Event> events;
        const skel::Animation& wave = *l.data->FindAnimation("wave");
        skel::ApplyAnimation(wave, skeleton, c.lastTime, c.time, true, &events, 1.0f);
        std::string fired;
        // The string is added only when the event carries one of its own, so "step:3" also shows
        // that the default string "left" does not count as keyed.
        for (const skel::Event& e : events)
            fired += e.data->name + ":" + std::to_string(e.intValue) +
                     (e.hasString ? ":" + e.stringValue : "");
        EXPECT_EQ(fired, c.fired) << c.why;
    }
}

TEST_F(Posed, BoundsHoldPointsAndMeetSegments)
{
    skeleton->x = 20.0f;
    // The bounds are built from world positions, so the skeleton's move to x 20 has to be carried
    // through to the bones first.
    skeleton->UpdateWorldTransform();
    skel::SkeletonBounds bounds;
    bounds.Update(*skeleton, true);
    // Only the bounding box becomes a polygon; the region and the mesh in the other two slots do
    // not.
    ASSERT_EQ(bounds.polygons.size(), 1u);
    // The box of -5 to 5 moved by 20.
    EXPECT_FLOAT_EQ(bounds.minX, 15.0f);
    EXPECT_FLOAT_EQ(bounds.maxX, 25.0f);
    EXPECT_TRUE(bounds.ContainsPoint(20.0f, 0.0f));
    EXPECT_FALSE(bounds.ContainsPoint(26.0f, 0.0f));
    EXPECT_TRUE(bounds.IntersectsSegment(0.0f, 0.0f, 40.0f, 0.0f));
    // The polygon's last point is (15, 5) and its first (15, -5). This segment ends inside and
    // meets the left side alone, which exists only if the last point is joined back to the first.
    EXPECT_TRUE(bounds.IntersectsSegment(0.0f, 0.0f, 20.0f, 0.0f)); // across the closing edge only
    // Runs above the box, whose top is at y 5.
    EXPECT_FALSE(bounds.IntersectsSegment(0.0f, 10.0f, 40.0f, 10.0f));
    EXPECT_TRUE(bounds.IntersectsSegment(40.0f, 0.0f, 0.0f, 0.0f)); // the same from right to left
    // A segment wholly inside crosses no edge.
    EXPECT_FALSE(bounds.IntersectsSegment(19.0f, 0.0f, 21.0f, 0.0f));

    // A triangle holds the points inside it.
    Loaded triangle = Load(Replace(kSkeleton, R"("vertexCount": 4, "vertices": [-5,-5, 5,-5, 5,5, -5,5])",
                                   R"("vertexCount": 3, "vertices": [-5,-5, 5,-5, 0,5])"));
    ASSERT_TRUE(triangle.data) << triangle.error;
    skel::Skeleton pointed(triangle.data.get());
    pointed.UpdateWorldTransform();
    // Reuses the object that held the square. The checks below would see the old shape, moved to x
    // 20, if Update did not start afresh.
    bounds.Update(pointed, true);
    EXPECT_TRUE(bounds.ContainsPoint(0.0f, 0.0f));
    // At y 4 the triangle's right side is at x 0.5, so the point is outside although it lies
    // within the box from -5 to 5 that surrounds the triangle.
    EXPECT_FALSE(bounds.ContainsPoint(4.0f, 4.0f));
}

TEST(SkeletonClipping, TrianglesAreCutToTheClipPolygon)
{
    skel::SetYDown(false); // y up, whatever an earlier test left
    // The runtime's axis flag is process-wide and the engine's skeleton sprites turn it to y-down:
    // this test poses in the runtime's own y-up axes.
    skel::SetYDown(false);
    // The clip is a 10 x 10 square; the triangle a larger one over its lower-left corner.
    const char* json = R"({"bones": [{"name": "root"}],
      "slots": [{"name": "clip", "bone": "root", "attachment": "c"}],
      "skins": [{"name": "default", "attachments": {"clip": {"c": {"type": "clipping", "vertexCount": 5,
          "vertices": [0,0, 10,0, 10,10, 5,12, 0,10]}}}}]})";
    Loaded l = Load(json);
    ASSERT_TRUE(l.data) << l.error;
    skel::Skeleton skeleton(l.data.get());
    skeleton.SetSlotsToSetupPose();
    skeleton.UpdateWorldTransform();
    skel::SkeletonClipping clipper;
    const auto* clip = static_cast<const skel::ClippingAttachment*>(skeleton.slots[0]->attachment);
    ASSERT_TRUE(clip);
    // The slot is passed along with the attachment because it gives the bone that places the clip
    // polygon.
    clipper.ClipStart(*skeleton.slots[0], *clip);
    ASSERT_TRUE(clipper.IsClipping());
    // Corners (-10, -10), (10, -10) and (-10, 10); the long side runs through the origin.
    const float vertices[] = {-10, -10, 10, -10, -10, 10};
    const float uvs[] = {0, 0, 1, 0, 0, 1};
    const uint16_t triangles[] = {0, 1, 2};
    // The 6 counts floats, two a vertex, and the 3 counts indices. The results are put in the
    // clipper's own lists and the input arrays stay as they are.
    clipper.ClipTriangles(vertices, 6, triangles, 3, uvs);
    // The triangle x + y <= 0 meets the clip polygon only at its corner (0, 0).
    EXPECT_NEAR(ClippedArea(clipper), 0.0f, 1e-4);
    // The long side now joins (20, 0) and (0, 20). The clip's corner (10, 10) lies exactly on it
    // and the roof's tip (5, 12) inside, as 5 + 12 is less than 20.
    const float inside[] = {0, 0, 20, 0, 0, 20};
    clipper.ClipTriangles(inside, 6, triangles, 3, uvs);
    // The triangle x + y <= 20 holds the whole clip polygon: the square and its roof.
    auto expectTheWholeClipWithItsUVs = [&](const char* why) {
        // The 10 x 10 square gives 100 and the roof, 10 wide and 2 high, another 10. This holds
        // however the clipper divides the polygon into triangles.
        EXPECT_NEAR(ClippedArea(clipper), 110.0f, 1e-3) << why;
        // Vertices and texture coordinates are parallel lists of pairs, so one index serves both.
        // Points made by the cut need coordinates interpolated from the three corners, and
        // checking them against the position needs no knowledge of their order.
        for (size_t i = 0; i < clipper.clippedVertices.size(); i += 2)
        {
            // Texture coordinates follow the positions (u = x / 20, v = y / 20 on this triangle).
            EXPECT_NEAR(clipper.clippedUVs[i], clipper.clippedVertices[i] / 20.0f, 1e-4) << why;
            EXPECT_NEAR(clipper.clippedUVs[i + 1], clipper.clippedVertices[i + 1] / 20.0f, 1e-4) << why;
        }
    };
    expectTheWholeClipWithItsUVs("counter-clockwise clip");
    // Meant to be called after a slot is drawn; it stops the clipping only when that slot is the
    // clip's end slot. A clip without one lasts until the call without a slot.
    clipper.ClipEnd(*skeleton.slots[0]); // no end slot: clipping goes on
    EXPECT_TRUE(clipper.IsClipping());
    clipper.ClipEnd();
    EXPECT_FALSE(clipper.IsClipping());

    // The same polygon given clockwise clips the same, and the triangle's corners taken in
    // another order give the same texture coordinates.
    Loaded reversed = Load(Replace(json, "0,0, 10,0, 10,10, 5,12, 0,10", "0,10, 5,12, 10,10, 10,0, 0,0"));
    ASSERT_TRUE(reversed.data) << reversed.error;
    skel::Skeleton clockwise(reversed.data.get());
    clockwise.SetSlotsToSetupPose();
    clockwise.UpdateWorldTransform();
    const auto* clockwiseClip = static_cast<const skel::ClippingAttachment*>(clockwise.slots[0]->attachment);
    ASSERT_TRUE(clockwiseClip);
    // The same clipper is started again after it was ended, so nothing of the first clip may
    // remain in it.
    clipper.ClipStart(*clockwise.slots[0], *clockwiseClip);
    ASSERT_TRUE(clipper.IsClipping());
    // The indices still name the same corners, so each must bring its own texture coordinate along
    // whatever its place in the triangle.
    const uint16_t turned[] = {1, 2, 0};
    // Each call replaces the previous output; were it added to the earlier result, the area would
    // come out as 220.
    clipper.ClipTriangles(inside, 6, turned, 3, uvs);
    expectTheWholeClipWithItsUVs("clockwise clip, corners turned");
    clipper.ClipEnd();

    // A clip with an end slot stops after that slot.
    const std::string clipSlot = R"({"name": "clip", "bone": "root", "attachment": "c"})";
    Loaded ended = Load(Replace(Replace(json, R"("type": "clipping",)", R"("type": "clipping", "end": "last",)"),
                                clipSlot, clipSlot + R"(, {"name": "last", "bone": "root"})"));
    ASSERT_TRUE(ended.data) << ended.error;
    skel::Skeleton endedSkeleton(ended.data.get());
    endedSkeleton.SetSlotsToSetupPose();
    endedSkeleton.UpdateWorldTransform();
    const auto* endedClip = static_cast<const skel::ClippingAttachment*>(endedSkeleton.slots[0]->attachment);
    ASSERT_TRUE(endedClip);
    clipper.ClipStart(*endedSkeleton.slots[0], *endedClip);
    // The clip's own slot is finished first and must not end it; the clip reaches up to and
    // including the slot named as its end.
    clipper.ClipEnd(*endedSkeleton.slots[0]);
    EXPECT_TRUE(clipper.IsClipping());
    // "last" has no attachment, yet it still ends the clip. A drawing loop has to make this call
    // for empty slots too, or the clip would run on.
    clipper.ClipEnd(*endedSkeleton.slots[1]);
    EXPECT_FALSE(clipper.IsClipping());
}

} // namespace

// ---- Constraints ---------------------------------------------------------------------------

namespace
{

// "reach" bends one bone at a target 20 above it (compressing it towards a nearer one); "elbow"
// bends the two-bone chain upper-lower at a target; "follow" makes "follower" take the leader's
// rotation and position; "along" lays "rider" on the path of slot "track" (a straight line from
// (0, 0) to (30, 0)).
const char* const kConstrained = R"({
  "bones": [
    {"name": "root"},
    {"name": "arm", "parent": "root", "length": 10},
    {"name": "goal", "parent": "root", "y": 20},
    {"name": "upper", "parent": "root", "x": 100, "length": 10},
    {"name": "lower", "parent": "upper", "x": 10, "length": 10},
    {"name": "hand", "parent": "root", "x": 110, "y": 10},
    {"name": "leader", "parent": "root", "x": 50, "y": 5, "rotation": 60},
    {"name": "follower", "parent": "root", "x": 200},
    {"name": "trailing", "parent": "follower", "x": 4},
    {"name": "rider", "parent": "root", "x": -40, "length": 2}
  ],
  "slots": [{"name": "track", "bone": "root", "attachment": "line"}],
  "ik": [
    {"name": "reach", "bones": ["arm"], "target": "goal", "compress": true},
    {"name": "elbow", "order": 1, "bones": ["upper", "lower"], "target": "hand", "bendPositive": true}
  ],
  "transform": [{"name": "follow", "order": 2, "bones": ["follower"], "target": "leader", "x": 3,
                 "rotateMix": 0.5, "translateMix": 1, "scaleMix": 0, "shearMix": 0}],
  "path": [{"name": "along", "order": 3, "bones": ["rider"], "target": "track", "position": 0.5}],
  "skins": [{"name": "default", "attachments": {"track": {"line": {"type": "path", "vertexCount": 6,
      "lengths": [30, 60], "vertices": [-10,0, 0,0, 10,0, 20,0, 30,0, 40,0]}}}}],
  "animations": {
    "relax": {"ik": {"reach": [{"time": 0, "mix": 0}, {"time": 1, "mix": 1}],
                     "elbow": [{"time": 0, "bendPositive": false, "stretch": true}]},
              "transform": {"follow": [{"time": 0, "rotateMix": 1, "translateMix": 0, "scaleMix": 0, "shearMix": 0}]},
              "path": {"along": {"position": [{"time": 0, "position": 0.25}],
                                 "spacing": [{"time": 0, "spacing": 3}]}}}
  }
})";

struct Constrained : SkeletonInSetupPose
{
    Constrained() : SkeletonInSetupPose(kConstrained) {}
    // The result is dereferenced without a check, so the name has to be one of the bones in
    // kConstrained.
    const skel::Bone& Bone(const char* name) { return *skeleton->FindBone(name); }
    // The bone's tip in the world.
    void Tip(const skel::Bone& bone, float* x, float* y)
    {
        *x = bone.a * bone.data->length + bone.worldX;
        *y = bone.c * bone.data->length + bone.worldY;
    }
};

} // namespace

TEST_F(Constrained, IkTurnsOneBoneAndBendsTwoSoTheTipReachesTheTarget)
{
    skeleton->UpdateWorldTransform();
    // The goal is straight above the arm, which at 10 long cannot reach 20. Its compress setting
    // shortens but does not lengthen, so it just turns to 90 degrees.
    EXPECT_NEAR(Bone("arm").WorldRotationX(), 90.0f, 1e-3);
    EXPECT_NEAR(Bone("arm").appliedRotation, 90.0f, 1e-3);
    float x, y;
    // The chain starts at (100, 0) with two bones of 10 and the target is 14.14 away at (110, 10),
    // so the elbow forms a right angle and two solutions exist.
    Tip(Bone("lower"), &x, &y);
    EXPECT_NEAR(x, 110.0f, 1e-3);
    EXPECT_NEAR(y, 10.0f, 1e-3);
    // Bent the positive way the child turns counter-clockwise from its parent: the elbow lies
    // at (110, 0); the other way at (100, 10).
    EXPECT_NEAR(Bone("lower").worldX, 110.0f, 1e-3);
    EXPECT_NEAR(Bone("lower").worldY, 0.0f, 1e-3);
    // The applied rotation is the one relative to the parent: the upper bone lies flat and the
    // lower one stands at 90 degrees to it.
    EXPECT_NEAR(Bone("lower").appliedRotation, 90.0f, 1e-3);
    // Index 1 is "elbow", the second constraint in the text. The sign picks one of the two
    // solutions; the tip is the same for both, so the elbow's place has to be checked too.
    skeleton->ikConstraints[1].bendDirection = -1;
    skeleton->UpdateWorldTransform();
    EXPECT_NEAR(Bone("lower").worldX, 100.0f, 1e-3);
    EXPECT_NEAR(Bone("lower").worldY, 10.0f, 1e-3);
    Tip(Bone("lower"), &x, &y);
    EXPECT_NEAR(x, 110.0f, 1e-3);
    EXPECT_NEAR(y, 10.0f, 1e-3);

    // A target beyond reach straightens the chain towards it; stretch makes it reach.
    skeleton->FindBone("hand")->x = 130.0f;
    skeleton->FindBone("hand")->y = 0.0f;
    skeleton->UpdateWorldTransform();
    Tip(Bone("lower"), &x, &y);
    // The target is 30 away but the two bones span 20, so the tip stops at 100 + 20.
    EXPECT_NEAR(x, 120.0f, 1e-3);
    skeleton->ikConstraints[1].stretch = true;
    // Stretch lengthens the bones through their scale, and the tip then arrives at the target
    // itself.
    skeleton->UpdateWorldTransform();
    Tip(Bone("lower"), &x, &y);
    EXPECT_NEAR(x, 130.0f, 1e-2);

    // Half the mix turns half way; the setup pose brings the full mix back.
    skeleton->ikConstraints[0].mix = 0.5f;
    skeleton->UpdateWorldTransform();
    // Half of the 90 degrees that the full mix gives.
    EXPECT_NEAR(Bone("arm").WorldRotationX(), 45.0f, 1e-3);
    // Resets the constraints along with the bones, which a caller has to allow for when it sets a
    // mix by hand.
    skeleton->SetBonesToSetupPose();
    EXPECT_EQ(skeleton->ikConstraints[0].mix, 1.0f);
    EXPECT_FALSE(skeleton->ikConstraints[1].stretch);
}

TEST_F(Constrained, TransformAndPathConstraintsMoveTheirBonesAndTheChildrenFollow)
{
    skeleton->UpdateWorldTransform();
    const skel::Bone& follower = Bone("follower");
    // At the leader's offset point (3 along its 60-degree axis), turned half of the way.
    EXPECT_NEAR(follower.worldX, 50.0f + 1.5f, 1e-3);
    // The offset of 3 is measured along the leader's axes: at 60 degrees it adds 1.5 to x and 3 *
    // sqrt(3) / 2 to y.
    EXPECT_NEAR(follower.worldY, 5.0f + 3.0f * std::sqrt(3.0f) / 2.0f, 1e-3);
    // A rotateMix of 0.5 takes the follower from 0 half way to the leader's 60.
    EXPECT_NEAR(follower.WorldRotationX(), 30.0f, 1e-3);
    // The constraint wrote the world transform directly, so the bone's applied local values no
    // longer match it and are marked for working out again before use.
    EXPECT_FALSE(follower.appliedValid);
    // The child is posed again from the moved bone.
    const skel::Bone& trailing = Bone("trailing");
    // The child sits 4 along the follower's x axis, so it moves with the follower's new place and
    // with its turn of 30 degrees. Neither would show if children were posed only before the
    // constraints ran.
    EXPECT_NEAR(trailing.worldX, follower.worldX + 4.0f * std::cos(30.0f * 3.14159265f / 180.0f), 1e-3);
    EXPECT_NEAR(trailing.worldY, follower.worldY + 4.0f * std::sin(30.0f * 3.14159265f / 180.0f), 1e-3);

    // Half way along the path, pointing along it.
    const skel::Bone& rider = Bone("rider");
    // The path's curve runs from (0, 0) to (30, 0) and half of it is 15; the first and last points
    // in the text are handles and not part of the line.
    EXPECT_NEAR(rider.worldX, 15.0f, 1e-2);
    EXPECT_NEAR(rider.worldY, 0.0f, 1e-3);
    EXPECT_NEAR(rider.WorldRotationX(), 0.0f, 1e-3);
    // Turning the path's bone turns the path and the rider with it.
    skeleton->bones[0]->rotation = 90.0f;
    skeleton->UpdateWorldTransform();
    // Both the path's slot and the rider hang from the root, but the rider's place comes from the
    // path: (15, 0) turned by 90 degrees is (0, 15).
    EXPECT_NEAR(rider.worldX, 0.0f, 1e-2);
    EXPECT_NEAR(rider.worldY, 15.0f, 1e-2);
    EXPECT_NEAR(rider.WorldRotationX(), 90.0f, 1e-3);
    // Without the path showing the rider keeps its own place.
    skeleton->bones[0]->rotation = 0.0f;
    // The constraint finds its path through the slot's current attachment, so an emptied slot
    // switches it off and leaves the rider at its own x of -40.
    skeleton->slots[0]->attachment = nullptr;
    skeleton->UpdateWorldTransform();
    EXPECT_NEAR(rider.worldX, -40.0f, 1e-3);
}

TEST(SkeletonConstraints, LocalTransformsTakeTheTargetsOwnValues)
{
    skel::SetYDown(false); // y up, whatever an earlier test left
    // The leader's own values: x 50, y 5, rotation 60; the follower's: x 200, y 0, rotation 0.
    const struct
    {
        const char* flags;
        float x, y, rotation;
    } cases[] = {
        {R"("local": true,)", 53.0f, 5.0f, 30.0f},
        {R"("local": true, "relative": true,)", 253.0f, 5.0f, 30.0f},
        {R"("relative": true,)", 200.0f + 50.0f + 1.5f, 5.0f + 3.0f * std::sqrt(3.0f) / 2.0f, 30.0f},
    };
    // In the local row x is the leader's 50 plus the offset 3; with relative it is added to the
    // follower's own 200, giving 253. Relative alone works in world axes, where the offset of 3
    // adds 1.5 to x. Rotation is 30 in each row because the follower starts at 0.
    for (const auto& c : cases)
    {
        // The flags go in right behind the x offset, each with its own closing comma, so that the
        // y and mix settings after it stay as they were.
        Loaded l = Load(Replace(kConstrained, R"("x": 3,)", std::string(R"("x": 3, )") + c.flags));
        ASSERT_TRUE(l.data) << l.error;
        skel::Skeleton skeleton(l.data.get());
        skeleton.UpdateWorldTransform();
        const skel::Bone& follower = *skeleton.FindBone("follower");
        EXPECT_NEAR(follower.worldX, c.x, 1e-3) << c.flags;
        EXPECT_NEAR(follower.worldY, c.y, 1e-3) << c.flags;
        EXPECT_NEAR(follower.WorldRotationX(), c.rotation, 1e-3) << c.flags;
    }
}

TEST(SkeletonConstraints, TheirSettingsShapeThePose)
{
    skel::SetYDown(false); // y up, whatever an earlier test left
    enum Measure
    {
        kX,
        kRotation,
        kRotationY,
        kScaleX,
        kScaleY,
        kTipX,
        kTipY,
        kYAxisTurn // from the x axis: 90, or -90 when mirrored
    };
    // The follower is turned by 30 degrees, so a bone 4 + 2 = 6 further along the chain below it
    // lies 6 * cos 30 to the right of 51.5.
    const float cos30 = std::sqrt(3.0f) / 2.0f;
    // Closes the list of bones. Rows that need a further bone replace this text by itself and the
    // new bone, which therefore comes later in the order.
    const char* const rider = R"({"name": "rider", "parent": "root", "x": -40, "length": 2})";
    // Contains the closing brace of the constraint, so a replacement has to bring its own.
    const char* const along = R"("bones": ["rider"], "target": "track", "position": 0.5})";
    // The closed path of two curves, without constant speed.
    const char* const closedCurves = R"("closed": true, "constantSpeed": false, "lengths": [30, 60],)"
                                     R"( "vertices": [10,0, 0,0, 10,0, 20,0, 30,0, 20,0])";
    // Some rows worked through: a target 5 away from a bone of 10 gives a scale of 0.5, or 0.75 at
    // half the mix. A spacing of 0.1 on a path of 30 adds 3 to the position 15. Position 1.25 on a
    // closed path of 60 wraps to a quarter, 15. Chain scale with length 2 and spacing 2 puts the
    // next point 4 away, so the scale is 2.
    const struct
    {
        // Applied in the order written, each to the result of the one before. An edit may
        // therefore touch text that an earlier edit put in, and swapping two can make one fail to
        // match.
        std::vector<std::pair<std::string, std::string>> edits;
        const char* bone;
        // Chooses the one value that the row checks; the other measures are worked out but not
        // compared.
        Measure measure;
        // With the parent's scaleY at 2, a child turned by an angle of cosine c ends at (10 + 10c,
        // 20 * sine) before the parent turns. The squared distance is 100 * (5 + 2c - 3c * c),
        // greatest at c = 1/3, where it is 1600 / 3. That is about 23.1, more than the 20 of the
        // straight chain.
        float expected;
        const char* why;
        // A row that leaves this out gets the usual tolerance; one measured along an approximated
        // curve sets a wider one.
        float within = 1e-2f;
    } cases[] = {
        {{{R"(, "bendPositive": true)", ""}}, "lower", kX, 110.0f, "IK bends the positive way unless told"},
        {{{R"("y": 20)", R"("y": 5)"}}, "arm", kScaleX, 0.5f, "IK compresses a bone towards a nearer target"},
        {{{R"("y": 20)", R"("y": 5)"}, {R"("target": "goal")", R"("target": "goal", "uniform": true)"}},
         "arm",
         kScaleY,
         0.5f,
         "uniform IK compresses both axes"},
        {{{R"({"name": "arm", "parent": "root", "length": 10})",
           R"({"name": "arm", "parent": "root", "length": 10, "scaleX": -1})"}},
         "arm",
         kRotation,
         90.0f,
         "IK points a bone flipped by its scale"},
        {{{R"("target": "hand")", R"("target": "hand", "softness": 10)"}},
         "lower",
         kTipX,
         109.6967f,
         "IK softness eases the reach"},
        {{{R"("order": 2, "bones": ["follower"], "target": "leader")",
           R"("order": 0, "bones": ["follower"], "target": "arm")"}},
         "follower",
         kRotation,
         45.0f,
         "IK goes before a transform of the same order"},
        {{{R"("scaleMix": 0,)", R"("scaleMix": 1, "scaleY": 0.5,)"}}, "follower", kScaleY, 1.5f,
         "a transform's y scale offset"},
        {{{R"("shearMix": 0}])", R"("shearMix": 1, "relative": true}])"}}, "follower", kRotationY, 120.0f,
         "a relative transform keeps the bone's shear from an unsheared target"},
        {{{R"("scaleMix": 0,)", R"("scaleMix": 1, "local": true, "relative": true,)"},
          {R"("rotation": 60})", R"("rotation": 60, "scaleX": 2})"}},
         "follower",
         kScaleX,
         2.0f,
         "a local relative transform multiplies by the target's scale"},
        {{{R"({"name": "follower", "parent": "root", "x": 200})",
           R"({"name": "follower", "parent": "root", "x": 200, "scaleY": -1})"},
          {R"("ik": [)", R"("ik": [{"name": "turn", "order": 5, "bones": ["follower"], "target": "goal"},)"}},
         "follower",
         kYAxisTurn,
         -90.0f,
         "IK after a transform keeps a mirrored bone mirrored"},
        {{{R"({"name": "trailing", "parent": "follower", "x": 4})",
           R"({"name": "trailing", "parent": "follower", "x": 4},
              {"name": "tail", "parent": "trailing", "x": 2})"}},
         "tail",
         kX,
         51.5f + 6.0f * cos30,
         "every bone below a constrained one follows it"},
        {{{rider, std::string(rider) + R"(, {"name": "second", "parent": "root"})"},
          {along, R"("bones": ["rider", "second"], "target": "track", "position": 0.5,
                     "spacingMode": "percent", "spacing": 0.1})"}},
         "second",
         kX,
         18.0f,
         "percent spacing is a part of the path's length"},
        {{{R"("lengths": [30, 60], "vertices": [-10,0, 0,0, 10,0, 20,0, 30,0, 40,0])",
           R"("closed": true, "lengths": [30, 60], "vertices": [10,0, 0,0, 10,0, 20,0, 30,0, 20,0])"},
          {R"("position": 0.5})", R"("position": 1.25})"}},
         "rider",
         kX,
         15.0f,
         "a closed path wraps a position past its end"},
        {{{R"({"name": "root"})", R"({"name": "root", "scaleX": 2})"},
          {R"("position": 0.5})", R"("position": 15, "positionMode": "fixed"})"}},
         "rider",
         kX,
         30.0f,
         "a fixed position scales with the path"},
        {{{R"("position": 0.5})", R"("position": 0.5, "rotateMode": "chainScale", "spacing": 2})"}},
         "rider",
         kScaleX,
         2.0f,
         "chain scale stretches a bone to the next point"},
        {{}, "arm", kScaleX, 1.0f, "IK compress alone does not stretch a bone towards a farther target"},
        {{{R"("y": 20)", R"("y": 5)"}, {R"("compress": true})", R"("compress": true, "mix": 0.5})"}},
         "arm",
         kScaleX,
         0.75f,
         "IK compresses by its mix"},
        {{{R"({"name": "upper", "parent": "root", "x": 100, "length": 10})",
           R"({"name": "upper", "parent": "root", "x": 100, "length": 10, "scaleY": -1})"}},
         "lower",
         kTipY,
         10.0f,
         "two-bone IK reaches the target from a parent mirrored in y"},
        {{{R"({"name": "lower", "parent": "upper", "x": 10, "length": 10})",
           R"({"name": "lower", "parent": "upper", "x": 10, "length": 10, "scaleX": -1})"}},
         "lower",
         kTipY,
         10.0f,
         "two-bone IK reaches the target with a child mirrored in x"},
        {{{R"({"name": "upper", "parent": "root", "x": 100, "length": 10})",
           R"({"name": "upper", "parent": "root", "x": 100, "length": 10, "scaleX": 2})"}},
         "lower",
         kTipY,
         10.0f,
         "two-bone IK reaches the target from a parent scaled unevenly"},
        {{{R"("shearMix": 0}])", R"("shearMix": 1, "shearY": 30}])"}}, "follower", kYAxisTurn, 120.0f,
         "a transform's shear offset"},
        {{{R"("rotateMix": 0.5,)", R"("rotateMix": 1, "rotation": 30,)"},
          {R"("rotation": 60})", R"("rotation": 60, "scaleY": -1})"}},
         "follower",
         kRotation,
         30.0f,
         "a transform's rotation offset turns the other way from a mirrored target"},
        {{{R"("scaleMix": 0,)", R"("scaleMix": 1, "local": true,)"},
          {R"("rotation": 60})", R"("rotation": 60, "scaleX": 2})"}},
         "follower",
         kScaleX,
         2.0f,
         "a local transform takes the target's scale"},
        {{{rider, std::string(rider) + R"(, {"name": "second", "parent": "root", "length": 2})"},
          {along, R"("bones": ["rider", "second"], "target": "track", "position": 0.5, "rotateMode": "chain",
                     "spacing": 2})"}},
         "second",
         kX,
         17.0f,
         "a chain lays each bone from the tip of the one before"},
        {{{R"("position": 0.5})", R"("position": 0.5, "rotation": 30})"}}, "rider", kRotation, 30.0f,
         "a path's rotation offset"},
        {{{R"("lengths": [30, 60])", R"("constantSpeed": false, "lengths": [30, 60])"},
          {R"("position": 0.5})", R"("position": 1.5})"}},
         "rider",
         kX,
         45.0f,
         "past its end a path goes on straight"},
        {{{R"("vertices": [-10,0, 0,0, 10,0, 20,0, 30,0, 40,0])",
           R"("vertices": [-10,0, 0,0, 2,0, 28,0, 30,0, 40,0])"},
          {R"("position": 0.5})", R"("position": 0.25})"}},
         "rider",
         kX,
         7.5f,
         "a path keeps a constant speed unless told",
         0.05f}, // measured along the curve in ten pieces
        {{{R"("lengths": [30, 60], "vertices": [-10,0, 0,0, 10,0, 20,0, 30,0, 40,0])",
           R"("closed": true, "lengths": [30, 60], "vertices": [10,0, 0,0, 10,0, 20,0, 30,0, 20,0])"},
          {R"("position": 0.5})", R"("position": -0.25})"}},
         "rider",
         kX,
         15.0f,
         "a closed path wraps a position before its start"},
        {{{R"("ik": [)", R"("ik": [{"name": "turn", "order": 5, "bones": ["follower"], "target": "goal"},)"}},
         "follower",
         kX,
         51.5f,
         "IK after a transform turns the bone where the transform put it"},
        {{{R"("bendPositive": true})", R"("bendPositive": true, "mix": 0})"},
          {R"({"name": "upper", "parent": "root", "x": 100, "length": 10})",
           R"({"name": "upper", "parent": "root", "x": 100, "length": 10, "shearY": 30})"}},
         "upper",
         kYAxisTurn,
         120.0f,
         "two-bone IK of no mix leaves the parent its own shear"},
        {{{R"({"name": "upper", "parent": "root", "x": 100, "length": 10})",
           R"({"name": "upper", "parent": "root", "x": 100, "length": 10, "scaleX": -1})"},
          {R"({"name": "hand", "parent": "root", "x": 110, "y": 10})",
           R"({"name": "hand", "parent": "root", "x": 112, "y": 5})"}},
         "lower",
         kTipY,
         5.0f,
         "two-bone IK reaches the target from a parent mirrored in x"},
        {{{R"({"name": "lower", "parent": "upper", "x": 10, "length": 10})",
           R"({"name": "lower", "parent": "upper", "length": 10, "rotation": 30})"}},
         "upper",
         kRotation,
         45.0f,
         "two-bone IK with the child on the parent's origin points the parent alone"},
        {{{R"({"name": "lower", "parent": "upper", "x": 10, "length": 10})",
           R"({"name": "lower", "parent": "upper", "length": 10, "rotation": 30})"}},
         "lower",
         kRotation,
         45.0f,
         "two-bone IK with the child on the parent's origin leaves the child unturned on it"},
        {{{R"({"name": "upper", "parent": "root", "x": 100, "length": 10})",
           R"({"name": "upper", "parent": "root", "x": 100, "length": 10, "scaleY": 2})"},
          {R"({"name": "hand", "parent": "root", "x": 110, "y": 10})",
           R"({"name": "hand", "parent": "root", "x": 150})"}},
         "lower",
         kTipX,
         100.0f + std::sqrt(1600.0f / 3.0f),
         "two-bone IK out of reach of an uneven parent stretches out as far as its ellipse reaches"},
        {{{R"({"name": "upper", "parent": "root", "x": 100, "length": 10})",
           R"({"name": "upper", "parent": "root", "x": 100, "length": 10, "scaleY": 2})"},
          {R"({"name": "hand", "parent": "root", "x": 110, "y": 10})",
           R"({"name": "hand", "parent": "root", "x": 150})"}},
         "lower",
         kTipY,
         0.0f,
         "two-bone IK out of reach of an uneven parent points at the target"},
        {{{R"({"name": "upper", "parent": "root", "x": 100, "length": 10})",
           R"({"name": "upper", "parent": "root", "x": 100, "length": 10, "scaleY": 2})"},
          {R"({"name": "lower", "parent": "upper", "x": 10, "length": 10})",
           R"({"name": "lower", "parent": "upper", "x": 10, "length": 5})"},
          {R"({"name": "hand", "parent": "root", "x": 110, "y": 10})",
           R"({"name": "hand", "parent": "root", "x": 102})"}},
         "lower",
         kTipX,
         105.0f,
         "two-bone IK too near for an uneven parent folds the child back"},
        {{{R"("scaleMix": 0,)", R"("scaleMix": 1, "relative": true,)"},
          {R"("rotation": 60})", R"("rotation": 60, "scaleX": 2})"},
          {R"({"name": "follower", "parent": "root", "x": 200})",
           R"({"name": "follower", "parent": "root", "x": 200, "scaleX": 3})"}},
         "follower",
         kScaleX,
         6.0f,
         "a relative transform multiplies the bone's x scale by the target's"},
        {{{R"("scaleMix": 0,)", R"("scaleMix": 1, "relative": true,)"},
          {R"("rotation": 60})", R"("rotation": 60, "scaleY": 2})"},
          {R"({"name": "follower", "parent": "root", "x": 200})",
           R"({"name": "follower", "parent": "root", "x": 200, "scaleY": 3})"}},
         "follower",
         kScaleY,
         6.0f,
         "a relative transform multiplies the bone's y scale by the target's"},
        {{{R"("scaleMix": 0,)", R"("scaleMix": 1,)"},
          {R"({"name": "follower", "parent": "root", "x": 200})",
           R"({"name": "follower", "parent": "root", "x": 200, "scaleX": 0})"}},
         "follower",
         kScaleX,
         0.0f,
         "a transform's scale leaves a bone of no x scale without one"},
        {{{R"("scaleMix": 0,)", R"("scaleMix": 1,)"},
          {R"({"name": "follower", "parent": "root", "x": 200})",
           R"({"name": "follower", "parent": "root", "x": 200, "scaleY": 0})"}},
         "follower",
         kScaleY,
         0.0f,
         "a transform's scale leaves a bone of no y scale without one"},
        {{{R"("position": 0.5})", R"("position": -0.5})"}},
         "rider",
         kX,
         -15.0f,
         "before its start a path goes on straight"},
        {{{R"("lengths": [30, 60])", R"("constantSpeed": false, "lengths": [30, 60])"},
          {R"("position": 0.5})", R"("position": -0.5})"}},
         "rider",
         kX,
         -15.0f,
         "before its start a path of curve parameters goes on straight"},
        {{{R"("position": 0.5})", R"("position": 1.5})"}},
         "rider",
         kX,
         45.0f,
         "past its end a path of constant speed goes on straight"},
        {{{R"("vertices": [-10,0, 0,0, 10,0, 20,0, 30,0, 40,0])",
           R"("constantSpeed": false, "vertices": [-10,0, 0,0, 2,0, 28,0, 30,0, 40,0])"},
          {R"("position": 0.5})", R"("position": 0.25})"}},
         "rider",
         kX,
         5.25f,
         "without constant speed a position is the curve's own parameter"},
        {{{rider, std::string(rider) + R"(, {"name": "second", "parent": "root"})"},
          {R"("lengths": [30, 60])", R"("constantSpeed": false, "lengths": [30, 60])"},
          {along, R"("bones": ["rider", "second"], "target": "track", "position": 0.5,
                     "spacingMode": "percent", "spacing": 0.1})"}},
         "second",
         kX,
         18.0f,
         "percent spacing is a part of the stored length of a path of curve parameters"},
        {{{R"("lengths": [30, 60], "vertices": [-10,0, 0,0, 10,0, 20,0, 30,0, 40,0])",
           closedCurves},
          {R"("position": 0.5})", R"("position": 1.25})"}},
         "rider",
         kX,
         15.0f,
         "a closed path of curve parameters wraps a position past its end"},
        {{{R"("lengths": [30, 60], "vertices": [-10,0, 0,0, 10,0, 20,0, 30,0, 40,0])",
           closedCurves},
          {R"("position": 0.5})", R"("position": 0.6})"}},
         "rider",
         kX,
         24.0f,
         "the closing curve of a closed path runs from its last point back to its first"},
        {{{rider, R"({"name": "rider", "parent": "root", "x": -40, "rotation": 30})"},
          {R"("position": 0.5})", R"("position": 0.5, "rotateMode": "chainScale", "spacing": 2})"}},
         "rider",
         kRotation,
         0.0f,
         "chain scale turns a bone of no length along the path"},
        {{{R"({"name": "upper", "parent": "root", "x": 100, "length": 10})",
           R"({"name": "upper", "parent": "root", "x": 100, "length": 10, "scaleX": -1})"},
          {R"({"name": "hand", "parent": "root", "x": 110, "y": 10})",
           R"({"name": "hand", "parent": "root", "x": 112, "y": 5})"}},
         "lower",
         kX,
         106.0f + std::sqrt(57.75f) * 5.0f / 13.0f, // the elbow below the line to the target
         "two-bone IK from a parent mirrored in x bends the same way on screen"},
    };
    for (const auto& c : cases)
    {
        std::string text = kConstrained;
        // Replace reports a text that is not found as a failure, so an edit made useless by a
        // change of the base text is noticed.
        for (const auto& [from, to] : c.edits) text = Replace(text, from, to);
        Loaded l = Load(text);
        ASSERT_TRUE(l.data) << c.why << ": " << l.error;
        skel::Skeleton skeleton(l.data.get());
        // A single call poses the bones and applies the constraints in their order. IK comes
        // before a transform of the same order: the follower at 45 degrees needs the arm already
        // turned to 90.
        skeleton.UpdateWorldTransform();
        const skel::Bone* bone = skeleton.FindBone(c.bone);
        ASSERT_TRUE(bone) << c.why;
        // The angle from the x axis to the y axis tells a mirrored bone from a turned one, which
        // the rotation of a single axis cannot.
        float turn = bone->WorldRotationY() - bone->WorldRotationX();
        // Brings the difference into the range above -180 and up to 180. For 270, 270 / 360 - 0.5
        // is 0.25, rounded up to 1, and 270 - 360 = -90, the value of a mirrored bone.
        turn -= std::ceil(turn / 360.0f - 0.5f) * 360.0f;
        // The tip lies the bone's length along its world x axis, so stretching or compressing
        // moves it while the origin stays.
        const float tipX = bone->a * bone->data->length + bone->worldX;
        const float tipY = bone->c * bone->data->length + bone->worldY;
        // Listed in the order of the enumerators at the top of the test; a new measure has to be
        // added at the same place in both.
        const float measured[] = {bone->worldX,        bone->WorldRotationX(), bone->WorldRotationY(),
                                  bone->WorldScaleX(), bone->WorldScaleY(),    tipX,
                                  tipY,                turn};
        EXPECT_NEAR(measured[c.measure], c.expected, c.within) << c.why;
    }
}

TEST_F(Constrained, TimelinesKeyTheMixesAndThePathPosition)
{
    const skel::Animation* relax = l.data->FindAnimation("relax");
    ASSERT_NE(relax, nullptr);
    // At 0.5 s the IK mix is half way between its keys of 0 and 1. The other timelines have one
    // key at 0, which holds.
    skel::ApplyAnimation(*relax, *skeleton, -1.0f, 0.5f, false, nullptr, 1.0f);
    EXPECT_NEAR(skeleton->ikConstraints[0].mix, 0.5f, 1e-5);
    EXPECT_TRUE(skeleton->ikConstraints[0].compress); // not keyed: as set up
    // A keyed bendPositive of false is stored as the direction -1, the same value the IK test sets
    // by hand.
    EXPECT_EQ(skeleton->ikConstraints[1].bendDirection, -1);
    EXPECT_TRUE(skeleton->ikConstraints[1].stretch);
    EXPECT_EQ(skeleton->transformConstraints[0].translateMix, 0.0f);
    EXPECT_EQ(skeleton->pathConstraints[0].position, 0.25f);
    EXPECT_EQ(skeleton->pathConstraints[0].spacing, 3.0f);
    // The timelines changed the constraints' settings alone; the bones move when the world
    // transform is worked out from them.
    skeleton->UpdateWorldTransform();
    EXPECT_NEAR(Bone("arm").WorldRotationX(), 45.0f, 1e-3);
    // With a translateMix of 0 the follower keeps its own x of 200, while a rotateMix of 1 gives
    // it the leader's full 60 degrees below.
    EXPECT_NEAR(Bone("follower").worldX, 200.0f, 1e-3); // translation keyed off
    EXPECT_NEAR(Bone("follower").WorldRotationX(), 60.0f, 1e-3);
    // A quarter of the path's length of 30.
    EXPECT_NEAR(Bone("rider").worldX, 7.5f, 1e-2);
}

// Path mix keys mix the constraint's rotate and translate mixes from the pose towards them.
TEST(SkeletonConstraints, PathMixKeysMixBothMixes)
{
    skel::SetYDown(false);
    Loaded l = Load(Replace(kConstrained, R"("spacing": [{"time": 0, "spacing": 3}])",
                            R"("spacing": [{"time": 0, "spacing": 3}],
                               "mix": [{"time": 0, "rotateMix": 0.25, "translateMix": 0.75}])"));
    ASSERT_TRUE(l.data) << l.error;
    skel::Skeleton skeleton(l.data.get());
    const skel::Animation* relax = l.data->FindAnimation("relax");
    ASSERT_NE(relax, nullptr);
    // At full alpha the keyed mixes replace those of the pose, so this first pass checks the
    // values as read.
    skel::ApplyAnimation(*relax, skeleton, -1.0f, 0.5f, false, nullptr, 1.0f);
    EXPECT_FLOAT_EQ(skeleton.pathConstraints[0].rotateMix, 0.25f);
    EXPECT_FLOAT_EQ(skeleton.pathConstraints[0].translateMix, 0.75f);
    // Puts both mixes back to 1, so the second pass has a known start and does not mix from 0.25
    // and 0.75.
    skeleton.SetBonesToSetupPose();
    EXPECT_FLOAT_EQ(skeleton.pathConstraints[0].rotateMix, 1.0f);
    skel::ApplyAnimation(*relax, skeleton, -1.0f, 0.5f, false, nullptr, 0.5f);
    // Half way from the pose to the key: 1 + (0.25 - 1) * 0.5 = 0.625, and in the same way 0.875
    // for the other mix.
    EXPECT_FLOAT_EQ(skeleton.pathConstraints[0].rotateMix, 0.625f);
    EXPECT_FLOAT_EQ(skeleton.pathConstraints[0].translateMix, 0.875f);
}

// Constraint timelines with keys that do not read, or naming a constraint that is not there,
// are refused with the reason.
TEST(SkeletonJson, RejectsConstraintTimelinesThatDoNotRead)
{
    // The first and third rows give an object and a number where a list of keys belongs. The
    // second puts a key at 1 in front of the one at 0; equal times are allowed, as an earlier test
    // shows, but falling ones are not.
    const struct
    {
        const char* from;
        const char* to;
        const char* error;
    } cases[] = {
        {R"("reach": [{"time": 0, "mix": 0}, {"time": 1, "mix": 1}])", R"("reach": {"time": 0, "mix": 0})",
         "Bad keys of IK timeline reach"},
        {R"("follow": [{"time": 0, "rotateMix": 1)", R"("follow": [{"time": 1}, {"time": 0, "rotateMix": 1)",
         "Keys out of time order in transform timeline follow"},
        {R"("spacing": [{"time": 0, "spacing": 3}])", R"("spacing": 3)", "Bad keys of spacing of path along"},
        {R"("path": {"along": {"position")", R"("path": {"rail": {"position")", "Path constraint not found: rail"},
    };
    for (const auto& c : cases)
    {
        Loaded l = Load(Replace(kConstrained, c.from, c.to));
        EXPECT_FALSE(l.data) << c.error;
        // The message has to name the kind of timeline and the constraint, so that the place can
        // be found in a large skeleton.
        EXPECT_EQ(l.error, c.error);
    }
}

TEST(SkeletonJson, RejectsConstraintsThatNameNothing)
{
    // IK takes one bone, or two of which the second is the child of the first; "upper" and "arm"
    // are both children of the root. A path needs a multiple of three vertices, so 5 is refused,
    // and 6 vertices call for two lengths, so a single one is too few.
    const struct
    {
        const char* from;
        const char* to;
        const char* why;
    } cases[] = {
        {R"("bones": ["arm"], "target": "goal")", R"("bones": ["leg"], "target": "goal")", "an unknown IK bone"},
        {R"("bones": ["arm"], "target": "goal")", R"("bones": ["arm"], "target": "nowhere")", "an unknown IK target"},
        {R"("bones": ["arm"], "target": "goal")", R"("bones": ["arm"], "target": "arm")", "an IK bone as its target"},
        {R"("bones": ["upper", "lower"])", R"("bones": ["upper", "arm"])", "a chain that is not parent and child"},
        {R"("bones": ["upper", "lower"])", R"("bones": ["root", "upper", "lower"])", "a chain of three"},
        {R"("bones": ["upper", "lower"])", R"("bones": [])", "an IK without bones"},
        {R"("target": "leader")", R"("target": "nobody")", "an unknown transform target"},
        {R"("target": "track")", R"("target": "rail")", "an unknown path slot"},
        {R"("position": 0.5})", R"("position": 0.5, "rotateMode": "sideways"})", "an unknown rotate mode"},
        {R"("position": 0.5})", R"("position": 0.5, "positionMode": "middle"})", "an unknown position mode"},
        {R"("lengths": [30, 60])", R"("lengths": [30])", "path lengths that miss a curve"},
        {R"("vertexCount": 6)", R"("vertexCount": 5)", "a path of a partial curve"},
        {R"("ik": {"reach")", R"("ik": {"grab")", "a timeline of an unknown IK"},
        {R"("transform": {"follow")", R"("transform": {"lead")", "a timeline of an unknown transform"},
        {R"("path": {"along": {"position")", R"("path": {"along": {"speed")", "an unknown path timeline"},
    };
    for (const auto& c : cases)
    {
        // The last three rows change the animation and not the constraints, since a timeline has
        // to find its constraint by name too.
        Loaded l = Load(Replace(kConstrained, c.from, c.to));
        EXPECT_FALSE(l.data) << c.why;
        EXPECT_FALSE(l.error.empty()) << c.why;
    }
}

// ---- Deform keys, linked meshes, points ------------------------------------------------------

namespace
{

// In slot "sheet": "sheet" is a plain mesh, "copy" links to it and takes its keys, "own"
// links to it and keeps its own; "zone" is a weighted bounding box; "spot" a point on the arm.
const char* const kDeformed = R"({
  "bones": [{"name": "root"}, {"name": "arm", "parent": "root", "x": 10, "rotation": 90}],
  "slots": [
    {"name": "sheet", "bone": "root", "attachment": "sheet"},
    {"name": "zone", "bone": "root", "attachment": "zone"},
    {"name": "spot", "bone": "arm", "attachment": "spot"}
  ],
  "skins": [{"name": "default", "attachments": {
    "sheet": {
      "copy": {"type": "linkedmesh", "parent": "sheet", "skin": "default", "path": "body"},
      "own": {"type": "linkedmesh", "parent": "sheet", "skin": "default", "path": "body", "deform": false},
      "sheet": {"type": "mesh", "path": "skin", "uvs": [0,0, 1,0, 0,1], "triangles": [0,1,2],
                "vertices": [0,0, 10,0, 0,10], "hull": 3}},
    "zone": {"zone": {"type": "boundingbox", "vertexCount": 3,
                      "vertices": [1, 0, 0,0, 1, 1, 1, 10,0, 1, 1, 0, 0,10, 1]}},
    "spot": {"spot": {"type": "point", "x": 5, "y": 0, "rotation": 30}}
  }}],
  "animations": {
    "flap": {"deform": {"default": {
      "sheet": {"sheet": [{"time": 0}, {"time": 1, "offset": 2, "vertices": [4, 0]}]},
      "zone": {"zone": [{"time": 0, "vertices": [0, 0, 0, 0, 0, 6]}]}
    }}}
  }
})";

} // namespace

TEST(SkeletonDeform, KeysMoveVerticesLinkedMeshesShareThemAndPointsFollowTheirBone)
{
    skel::SetYDown(false); // y up, whatever an earlier test left
    Loaded l = Load(kDeformed);
    ASSERT_TRUE(l.data) << l.error;
    skel::Skeleton skeleton(l.data.get());
    skeleton.SetSkinByName("default");
    skeleton.SetSlotsToSetupPose();
    skeleton.UpdateWorldTransform();

    // A linked mesh takes its parent's vertices and triangles with its own region.
    skel::Slot& slot = *skeleton.slots[0];
    // Looked up by name because the slot shows one of the three at a time; the skin holds all of
    // them under slot 0.
    auto* sheet = static_cast<skel::MeshAttachment*>(skeleton.GetAttachment(0, "sheet"));
    auto* copy = static_cast<skel::MeshAttachment*>(skeleton.GetAttachment(0, "copy"));
    auto* own = static_cast<skel::MeshAttachment*>(skeleton.GetAttachment(0, "own"));
    ASSERT_TRUE(sheet && copy && own);
    ASSERT_EQ(copy->kind, skel::AttachmentKind::Mesh);
    EXPECT_EQ(copy->triangles, sheet->triangles);
    // Counts floats: three vertices of x and y. The link itself lists no vertices, so the number
    // must have come from its parent.
    EXPECT_EQ(copy->worldVerticesLength, 6);
    // Keys are stored for "sheet"; this pointer is what lets them apply while "copy" is the one
    // shown. For "own", whose deform setting is false, the keys are not to apply.
    EXPECT_EQ(copy->deformAttachment, sheet);
    // The parent uses the region "skin" and the link "body", so the coordinates were worked out
    // anew and not copied.
    EXPECT_NE(copy->uvs, sheet->uvs);

    const skel::Animation* flap = l.data->FindAnimation("flap");
    ASSERT_NE(flap, nullptr);
    float w[6];
    const struct
    {
        skel::MeshAttachment* mesh;
        // The keys' offset of 2 skips the first vertex's x and y, so the 4 is added to the x of
        // the second. At half the time that makes 10 + 2 = 12.
        float secondX;
    } meshes[] = {{sheet, 12.0f}, {copy, 12.0f}, {own, 10.0f}}; // half way to +4; "own" keeps its setup
    for (const auto& m : meshes)
    {
        // Shown in the slot, the keys apply to the mesh that takes them.
        slot.attachment = m.mesh;
        skel::ApplyAnimation(*flap, skeleton, -1.0f, 0.5f, false, nullptr, 1.0f);
        // The deformed vertices live in the slot and not in the mesh, so the slot has to be passed
        // and the shared mesh stays unchanged.
        m.mesh->ComputeWorldVertices(slot, w);
        EXPECT_FLOAT_EQ(w[2], m.secondX) << m.mesh->name;
        EXPECT_NEAR(w[4], 0.0f, 1e-4) << m.mesh->name;
    }
    // Weighted keys move each vertex by an offset: the third point of the zone goes up 6.
    const auto* zone = static_cast<const skel::BoundingBoxAttachment*>(skeleton.slots[1]->attachment);
    zone->ComputeWorldVertices(*skeleton.slots[1], w);
    // The third point is set up at (0, 10) on the root, and the key adds 6 to its y. Weighted keys
    // hold one pair for each bone weight, here one a vertex.
    EXPECT_FLOAT_EQ(w[5], 16.0f);
    // Clears the deformed vertices and also puts "sheet" back into the first slot, where the loop
    // left "own". The check further down needs that, since keys apply to the attachment shown.
    skeleton.SetSlotsToSetupPose();
    zone->ComputeWorldVertices(*skeleton.slots[1], w);
    EXPECT_FLOAT_EQ(w[5], 10.0f);
    // Half the alpha moves the keyed vertex half way from where it is.
    skel::ApplyAnimation(*flap, skeleton, -1.0f, 1.0f, false, nullptr, 0.5f);
    sheet->ComputeWorldVertices(slot, w);
    // At 1 s the key is the full +4; half the alpha from the setup x of 10 gives 12 again, this
    // time through the mix and not through the time.
    EXPECT_FLOAT_EQ(w[2], 12.0f);

    // The point sits 5 along the arm (turned 90 degrees), turned 30 further.
    const auto* spot = static_cast<const skel::PointAttachment*>(skeleton.slots[2]->attachment);
    ASSERT_EQ(spot->kind, skel::AttachmentKind::Point);
    float x = 0, y = 0;
    spot->ComputeWorldPosition(*skeleton.slots[2]->bone, &x, &y);
    // The arm stands at (10, 0) turned by 90 degrees, so 5 along its x axis goes up to (10, 5).
    EXPECT_NEAR(x, 10.0f, 1e-4);
    EXPECT_NEAR(y, 5.0f, 1e-4);
    // The arm's 90 degrees plus the point's own 30; with the arm at 45 below, the sum is 75.
    EXPECT_NEAR(spot->ComputeWorldRotation(*skeleton.slots[2]->bone), 120.0f, 1e-3);
    skeleton.bones[1]->rotation = 45.0f;
    skeleton.UpdateWorldTransform();
    EXPECT_NEAR(spot->ComputeWorldRotation(*skeleton.slots[2]->bone), 75.0f, 1e-3);
}

TEST(SkeletonDeform, RejectsKeysAndLinksThatDoNotFit)
{
    // The sheet has six floats. An offset of 5 with two values would reach a seventh, and -1 would
    // start before the first. The link rows match the text of "copy", the first of the two links,
    // so naming "copy" as the parent makes it its own parent.
    const struct
    {
        const char* from;
        const char* to;
        const char* why;
    } cases[] = {
        {R"("offset": 2, "vertices": [4, 0])", R"("offset": 5, "vertices": [4, 0])", "keys past the vertices"},
        {R"("offset": 2, "vertices": [4, 0])", R"("offset": -1, "vertices": [4, 0])", "a negative offset"},
        {R"("sheet": {"sheet": [{"time": 0})", R"("sheet": {"hat": [{"time": 0})", "keys of an unknown attachment"},
        {R"("sheet": {"sheet": [{"time": 0})", R"("spot": {"sheet": [{"time": 0})", "keys in the wrong slot"},
        {R"({"default": {)", R"({"other": {)", "keys of an unknown skin"},
        {R"("sheet": {"sheet": [{"time": 0})", R"("spot": {"spot": [{"time": 0})", "keys of a point, which has no vertices"},
        {R"("parent": "sheet", "skin": "default", "path": "body"})", R"("parent": "zone", "skin": "default", "path": "body"})",
         "a link to an attachment that is not a mesh"},
        {R"("parent": "sheet", "skin": "default", "path": "body"})", R"("parent": "copy", "skin": "default", "path": "body"})",
         "a link to itself"},
        {R"("parent": "sheet", "skin": "default", "path": "body"})", R"("parent": "sheet", "skin": "red", "path": "body"})",
         "a link into an unknown skin"},
    };
    for (const auto& c : cases)
    {
        // A bad key or link refuses the whole skeleton, unlike an attachment of an unknown kind,
        // which is merely left out.
        Loaded l = Load(Replace(kDeformed, c.from, c.to));
        EXPECT_FALSE(l.data) << c.why;
        EXPECT_FALSE(l.error.empty()) << c.why;
    }
}
