// Shaders of a game-data description: the "SHDR" chunk and its compiled-shader containers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct GDShaderBuffer
{
    std::string name;
    int32_t slot = 0;
    int32_t size = 0; // bytes
};

// A uniform at a byte offset of a constant buffer (std140 offsets of the GLSL block).
struct GDShaderUniform
{
    std::string name;
    int32_t buffer = 0; // index in the program's buffers
    int32_t offset = 0;
    int32_t size = 4;
    int32_t type = 3; // 5: a matrix (type-1 shaders receive 4x4 matrices transposed)
    int32_t columns = 1;
    int32_t rows = 1;
    int32_t arrayElements = 0; // 0: not an array
};

struct GDShaderSampler
{
    std::string name;
    int32_t reg = 0; // the GLSL sampler is ps_tex<reg>
};

struct GDShaderInput
{
    std::string semantic; // "POSITION", "COLOR", "TEXCOORD", ...; the GLSL input is in_<semantic><index>
    int32_t index = 0;
};

// One compiled-shader container: its reflection tables and its program (GLSL 3.30 text, or any
// bytes a test wants to store).
struct GDShaderProgram
{
    uint32_t firstWord = 0;
    std::vector<GDShaderBuffer> buffers;
    std::vector<GDShaderUniform> uniforms;
    std::vector<GDShaderSampler> samplers;
    std::vector<GDShaderInput> inputs;
    std::string code;
};

// Entry: name, type word, six further offsets (0), vertex and pixel program offsets, the
// attribute names; the extended form (type bit 31) adds a version word and blobs (all 0).
// A program given as `vertexError` or `pixelError` is written as that text in place of the
// container (a shader whose build failed); with neither a program nor an error it is absent.
struct GDShader
{
    bool present = true; // false: the table entry's offset is 0
    std::string name;
    int32_t type = 2;
    bool extended = false;
    uint32_t version = 2; // of the extended form
    bool hasVertex = true, hasPixel = true;
    GDShaderProgram vertex, pixel;
    std::string vertexError, pixelError;
    std::vector<std::string> attributes;
};

// The stand-in game's shaders: 0 draws sprites as the default shader does, 1 is the time-stop
// grey (the luma 0.299 r + 0.587 g + 0.114 b of the sampled colour, times the vertex colour).
// Both read pn_Matrices and sample pn_BaseTexture.
std::vector<GDShader> GameData_StandInShaders();
// The container image of a program (offsets inside it count from its first byte).
std::vector<uint8_t> GameData_ShaderContainer(const GDShaderProgram& program);
