// TestVector: vector sprite data written word by word, in the layout the loader reads: the
// name length (top bit: a version word follows), the name, the shapes, the frame table.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

struct TestVectorData
{
    std::vector<uint8_t> bytes;

    void U32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    void F32(float f)
    {
        uint32_t v;
        std::memcpy(&v, &f, 4);
        U32(v);
    }
    // The header: version 4 writes the plain name length, any other the top bit and the version.
    void Header(int32_t version, const std::string& name = "art.vec")
    {
        if (version == 4)
            U32(static_cast<uint32_t>(name.size()));
        else
        {
            U32(0x80000000u | static_cast<uint32_t>(name.size()));
            I32(version);
        }
        bytes.insert(bytes.end(), name.begin(), name.end());
        while (bytes.size() % 4)
            bytes.push_back(0);
    }
    // A mesh shape of one subshape with one solid fill and the given meshes ({vertices x, y
    // pairs in vector units, triangle indices}); every mesh uses fill 0.
    struct Mesh
    {
        std::vector<float> vertices;
        std::vector<uint32_t> triangles;
    };
    void SolidShape(int32_t id, uint32_t colour, const std::vector<Mesh>& meshes, int32_t version)
    {
        I32(1);
        I32(id);
        for (int i = 0; i < 4; ++i)
            F32(0);
        U32(1);                                     // subshapes
        U32(1);                                     // fills
        U32(0);                                     // lines
        U32(static_cast<uint32_t>(meshes.size())); // meshes
        I32(1);
        U32(colour);
        for (const Mesh& m : meshes)
            MeshRecord(m, version);
    }
    void MeshRecord(const Mesh& m, int32_t version, int32_t fill = 0)
    {
        I32(fill);
        I32(0);
        I32(0);
        U32(static_cast<uint32_t>(m.vertices.size() / 2));
        U32(0);
        U32(static_cast<uint32_t>(m.triangles.size() / 3));
        U32(0);
        U32(0);
        if (version >= 5) U32(0), U32(0);
        if (version >= 6) U32(0), U32(0);
        for (float v : m.vertices)
            F32(v);
        for (uint32_t t : m.triangles)
            U32(t);
    }
    // A version-6 mesh of fill 0 with an anti-aliasing fringe: its vertices (x, y pairs), its
    // triangles (indices into them) and, in the last extra list, one direction (x, y) per
    // fringe vertex, (0, 0) for the vertices that stay where they are.
    void FringedMeshRecord(const Mesh& m, const Mesh& fringe, const std::vector<float>& directions)
    {
        I32(0), I32(0), I32(0);
        U32(static_cast<uint32_t>(m.vertices.size() / 2));
        U32(0);
        U32(static_cast<uint32_t>(m.triangles.size() / 3));
        U32(static_cast<uint32_t>(fringe.vertices.size() / 2));
        U32(static_cast<uint32_t>(fringe.triangles.size() / 3));
        U32(0), U32(0), U32(0);
        U32(static_cast<uint32_t>(directions.size() / 2));
        for (float v : m.vertices)
            F32(v);
        for (uint32_t t : m.triangles)
            U32(t);
        for (float v : fringe.vertices)
            F32(v);
        for (uint32_t t : fringe.triangles)
            U32(t);
        for (float v : directions)
            F32(v);
    }
    // The frame table: each frame a list of shape indices placed with the identity matrix.
    void Frames(const std::vector<std::vector<int32_t>>& frames, float maxX = 400, float maxY = 200)
    {
        U32(0);
        U32(static_cast<uint32_t>(frames.size()));
        F32(0), F32(maxX), F32(0), F32(maxY);
        U32(0), U32(0), U32(0); // no masks
        for (const auto& objects : frames)
        {
            U32(static_cast<uint32_t>(objects.size()));
            F32(0), F32(maxX), F32(0), F32(maxY);
            int32_t depth = 1;
            for (int32_t shape : objects)
            {
                I32(shape), I32(depth++), I32(0);
                for (int i = 0; i < 4; ++i)
                    I32(256);
                for (int i = 0; i < 4; ++i)
                    I32(0);
                F32(1), F32(0), F32(0), F32(1), F32(0), F32(0);
                for (int i = 0; i < 8; ++i)
                    U32(0);
            }
        }
    }
};

// Vector data with no shapes and no frames, 20 x 10 pixels: a vector sprite record's body that
// the loader accepts.
inline std::vector<uint8_t> TestVector_EmptyBody()
{
    TestVectorData d;
    d.Header(4, "");
    d.U32(0);
    d.Frames({}, 400, 200);
    return d.bytes;
}

// A triangle of vector units with its corners at (0, 0), (w, 0), (0, h).
inline TestVectorData::Mesh TestVector_Triangle(float w, float h) { return {{0, 0, w, 0, 0, h}, {0, 1, 2}}; }
