// Function_D3D: the GPU state built-ins (requested render and sampler states, the state stack,
// copies of the whole block to and from a ds_map, batch and texture flushes) and the
// registration of the 3D, matrix and light family.
#pragma once

struct ScriptValue;
class CInstance;

// Adds the GPU state built-ins and the 3D, matrix and light names to the built-in table. Runs
// after the game data's header is read: the legacy 3D names are added only for game data below
// version 2.
void Function_D3D_Register();

#define D3D_BUILTIN(name)                                                                                    \
    void F_##name(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args)
// Render-state getters.
D3D_BUILTIN(gpu_get_blendenable);
D3D_BUILTIN(gpu_get_ztestenable);
D3D_BUILTIN(gpu_get_zfunc);
D3D_BUILTIN(gpu_get_zwriteenable);
D3D_BUILTIN(gpu_get_fog);
D3D_BUILTIN(gpu_get_cullmode);
D3D_BUILTIN(gpu_get_blendmode);
D3D_BUILTIN(gpu_get_blendmode_ext);
D3D_BUILTIN(gpu_get_blendmode_ext_sepalpha);
D3D_BUILTIN(gpu_get_blendmode_src);
D3D_BUILTIN(gpu_get_blendmode_dest);
D3D_BUILTIN(gpu_get_blendmode_srcalpha);
D3D_BUILTIN(gpu_get_blendmode_destalpha);
D3D_BUILTIN(gpu_get_colorwriteenable);
D3D_BUILTIN(gpu_get_alphatestenable);
D3D_BUILTIN(gpu_get_alphatestref);
D3D_BUILTIN(gpu_get_alphatestfunc);
// Sampler-state getters (plain: stage 0; _ext: the stage given).
D3D_BUILTIN(gpu_get_texfilter);
D3D_BUILTIN(gpu_get_texfilter_ext);
D3D_BUILTIN(gpu_get_texrepeat);
D3D_BUILTIN(gpu_get_texrepeat_ext);
D3D_BUILTIN(gpu_get_tex_mip_filter);
D3D_BUILTIN(gpu_get_tex_mip_filter_ext);
D3D_BUILTIN(gpu_get_tex_mip_bias);
D3D_BUILTIN(gpu_get_tex_mip_bias_ext);
D3D_BUILTIN(gpu_get_tex_min_mip);
D3D_BUILTIN(gpu_get_tex_min_mip_ext);
D3D_BUILTIN(gpu_get_tex_max_mip);
D3D_BUILTIN(gpu_get_tex_max_mip_ext);
D3D_BUILTIN(gpu_get_tex_max_aniso);
D3D_BUILTIN(gpu_get_tex_max_aniso_ext);
D3D_BUILTIN(gpu_get_tex_mip_enable);
D3D_BUILTIN(gpu_get_tex_mip_enable_ext);
// Render-state setters.
D3D_BUILTIN(gpu_set_blendenable);
D3D_BUILTIN(gpu_set_ztestenable);
D3D_BUILTIN(gpu_set_zfunc);
D3D_BUILTIN(gpu_set_zwriteenable);
D3D_BUILTIN(gpu_set_fog);
D3D_BUILTIN(gpu_set_cullmode);
D3D_BUILTIN(gpu_set_blendmode);
D3D_BUILTIN(gpu_set_blendmode_ext);
D3D_BUILTIN(gpu_set_blendmode_ext_sepalpha);
D3D_BUILTIN(gpu_set_colourwriteenable);
D3D_BUILTIN(gpu_set_alphatestenable);
D3D_BUILTIN(gpu_set_alphatestref);
D3D_BUILTIN(gpu_set_alphatestfunc);
// Sampler-state setters (plain: all eight stages; _ext: the stage given).
D3D_BUILTIN(gpu_set_texfilter);
D3D_BUILTIN(gpu_set_texfilter_ext);
D3D_BUILTIN(gpu_set_texrepeat);
D3D_BUILTIN(gpu_set_texrepeat_ext);
D3D_BUILTIN(gpu_set_tex_mip_filter);
D3D_BUILTIN(gpu_set_tex_mip_filter_ext);
D3D_BUILTIN(gpu_set_tex_mip_bias);
D3D_BUILTIN(gpu_set_tex_mip_bias_ext);
D3D_BUILTIN(gpu_set_tex_min_mip);
D3D_BUILTIN(gpu_set_tex_min_mip_ext);
D3D_BUILTIN(gpu_set_tex_max_mip);
D3D_BUILTIN(gpu_set_tex_max_mip_ext);
D3D_BUILTIN(gpu_set_tex_max_aniso);
D3D_BUILTIN(gpu_set_tex_max_aniso_ext);
D3D_BUILTIN(gpu_set_tex_mip_enable);
D3D_BUILTIN(gpu_set_tex_mip_enable_ext);
// The whole block.
D3D_BUILTIN(gpu_push_state);
D3D_BUILTIN(gpu_pop_state);
D3D_BUILTIN(gpu_get_state);
D3D_BUILTIN(gpu_set_state);
// Batch, textures and blending.
D3D_BUILTIN(draw_flush);
D3D_BUILTIN(draw_texture_flush);
D3D_BUILTIN(draw_enable_alphablend);
#undef D3D_BUILTIN
