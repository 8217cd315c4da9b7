// The "EXTN" chunk: packages, their library files and functions, each record named by its
// absolute offset in the image.
#include "tools/gamedata/GameData_Extensions.h"

#include "tools/gamedata/GameData_Image.h"

namespace gdw
{
namespace
{
// count, count offsets to be patched; returns where the offsets start.
size_t OffsetTable(Image& img, size_t count)
{
    img.U32(static_cast<uint32_t>(count));
    size_t table = img.Size();
    for (size_t i = 0; i < count; ++i)
        img.U32(0);
    return table;
}

void WriteFunction(Image& img, const GDExtensionFunction& f)
{
    img.Text(f.name, true);
    img.I32(f.id);
    img.I32(f.callConvention);
    img.I32(f.resultType);
    img.Text(f.externalName, true);
    img.U32(static_cast<uint32_t>(f.argumentTypes.size()));
    for (int32_t type : f.argumentTypes)
        img.I32(type);
}

void WriteFile(Image& img, const GDExtensionFile& file)
{
    img.Text(file.fileName, true);
    img.Text(file.finaliseName, true);
    img.Text(file.initialiseName, true);
    img.I32(file.kind);
    size_t table = OffsetTable(img, file.functions.size());
    for (size_t i = 0; i < file.functions.size(); ++i)
    {
        img.Set32(table + 4 * i, static_cast<uint32_t>(img.Size()));
        WriteFunction(img, file.functions[i]);
    }
}
} // namespace

void WriteExtensions(Image& img, const GameDataDescription& d)
{
    if (d.extensions.empty()) return;
    WriteList(img, "EXTN", d.extensions, [&](const GDExtension& package) {
        img.Text(package.name, true);
        img.Text(package.secondText, true);
        img.Text(package.thirdText, true);
        size_t table = OffsetTable(img, package.files.size());
        for (size_t i = 0; i < package.files.size(); ++i)
        {
            img.Set32(table + 4 * i, static_cast<uint32_t>(img.Size()));
            WriteFile(img, package.files[i]);
        }
    });
}
} // namespace gdw
