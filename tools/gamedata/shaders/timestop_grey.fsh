#version 330 core
// Shader 1 of the stand-in game data, the time-stop tint: the sampled colour turned grey by
// its luma, grey = 0.299 r + 0.587 g + 0.114 b, then (grey, grey, grey, a) times the vertex
// colour.
uniform sampler2D ps_tex0; // pn_BaseTexture
in vec4 v_colour;
in vec2 v_uv;
out vec4 o_colour;
void main()
{
    vec4 c = texture(ps_tex0, v_uv);
    float grey = dot(c.rgb, vec3(0.299, 0.587, 0.114));
    o_colour = vec4(grey, grey, grey, c.a) * v_colour;
}
