#version 330 core
// Shader 0 of the stand-in game data: the sampled colour times the vertex colour, as the
// engine's default textured shader draws.
uniform sampler2D ps_tex0; // pn_BaseTexture
in vec4 v_colour;
in vec2 v_uv;
out vec4 o_colour;
void main()
{
    o_colour = texture(ps_tex0, v_uv) * v_colour;
}
