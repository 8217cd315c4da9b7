#version 330 core
// The vertex program of the stand-in shaders: the 24-byte sprite vertex (texture coordinate,
// colour, position) moved by world x view x projection, the fifth of the engine's matrices.
// The matrices arrive as the engine stores them, which GLSL reads transposed, so M * v here
// is the engine's v x M.
layout(std140) uniform vs_cb0 { mat4 pn_Matrices[5]; };
in vec3 in_POSITION0;
in vec4 in_COLOR0;
in vec2 in_TEXCOORD0;
out vec4 v_colour;
out vec2 v_uv;
void main()
{
    vec4 clip = pn_Matrices[4] * vec4(in_POSITION0, 1.0);
    clip.z = clip.z * 2.0 - clip.w; // the engine's depth range 0..1 to GL's -1..1
    gl_Position = clip;
    v_colour = in_COLOR0;
    v_uv = in_TEXCOORD0;
}
