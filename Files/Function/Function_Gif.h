// Function_Gif: GIF recording from surfaces: gif_open, gif_add_surface, gif_save and
// gif_save_buffer, the fixed 256-colour palette and the NeuQuant palette learned per frame.
// giflib encodes the stream into a byte buffer.
#pragma once

#include <cstdint>
#include <vector>

struct ScriptValue;
class CInstance;

void F_gif_open(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_gif_add_surface(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_gif_save(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_gif_save_buffer(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);

// The fixed palette's entry of a colour.
int32_t Gif_FixedIndex(int32_t red, int32_t green, int32_t blue);

// The quantiser of one frame (sampling factor 1..30).
class NeuQuantNet
{
  public:
    explicit NeuQuantNet(int32_t samplingFactor);
    // Pixels as four bytes red, green, blue, alpha; fewer than 503 raises "Gif too small"
    // and leaves the net unusable (false).
    bool Init(const uint32_t* pixels, int32_t width, int32_t height);
    void Learn();
    void Fix();
    void BuildIndex();
    // The position in the sorted colour map of the entry nearest the colour.
    int32_t Map(int32_t blue, int32_t green, int32_t red) const;
    // Entry i of the sorted colour map: blue, green, red, network entry.
    const int32_t* ColourMap(int32_t i) const { return m_colourMap[i]; }

  private:
    int32_t Contest(double b, double g, double r);
    void MoveEntry(int32_t i, double factor, double b, double g, double r);
    void MoveNeighbours(double a, int32_t rad, int32_t j, double b, double g, double r);

    int32_t m_samplingFactor = 30;
    bool m_ready = false;
    double m_network[256][3] = {};
    double m_frequency[256] = {};
    double m_bias[256] = {};
    int32_t m_colourMap[256][4] = {};
    int32_t m_greenIndex[256] = {};
    std::vector<uint32_t> m_pixels;
};

// Empties the table of open animations (a new run).
void Gif_Reset();
