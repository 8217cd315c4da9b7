// Sprite_Runtime: sprites made at run time (the CSprite members are declared with the sprite
// record in Sprite_Class.h) and the bitmap and image-file services sprites call.
#pragma once

// Gives the sprite record its bitmap services (freeing, copying, bounds, sizes, pixels,
// textures, reading frames back from texture pages) and the sprite table its image-file and
// downloaded-data loaders.
void SpriteRuntime_InstallHooks();
