// Feeds arbitrary text to the skeleton runtime's atlas reader (pages without a size take one
// from their "texture"), then reads a small skeleton over what it accepts.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "host/skeleton/skeleton.h"

namespace
{
const char kSkeleton[] = R"({"bones": [{"name": "root"}], "slots": [{"name": "s", "bone": "root", "attachment": "a"}],
  "skins": [{"name": "default", "attachments": {"s": {"a": {"path": "body", "width": 10, "height": 10},
    "m": {"type": "mesh", "path": "body", "uvs": [0,0, 1,0, 1,1], "triangles": [0,1,2],
          "vertices": [0,0, 5,0, 5,5]}}}}]})";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string error;
    auto atlas = skel::Atlas::Read(
        reinterpret_cast<const char*>(data), size, "dir/",
        [](skel::AtlasPage& page, const std::string&) {
            if (page.width == 0) page.width = 32;
            if (page.height == 0) page.height = 32;
        },
        &error);
    if (!atlas) return 0;
    for (const auto& region : atlas->regions) (void)atlas->FindRegion(region->name);
    auto skeleton = skel::SkeletonData::ReadJson(kSkeleton, std::strlen(kSkeleton), atlas.get(), &error);
    if (skeleton)
    {
        skel::Skeleton posed(skeleton.get());
        posed.SetSlotsToSetupPose();
        posed.UpdateWorldTransform();
    }
    return 0;
}
