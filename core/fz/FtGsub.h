#pragma once

#include "fz/FzLibTypes.h"

// Vertical glyph forms: maps a glyph id to its vertical alternate through the font's GSUB
// 'vrt2' or 'vert' feature. Results are cached per font on the engine side; the cache keeps
// a reference to each font until ft2gsub_free_cache drops it.

// The vertical form of `gid`, or `gid` itself when the font has none.
int ft2gsub_get_gid(fz_context* ctx, fz_font* font, int gid);

// Drops the cached data of `font` and the reference the cache holds on it.
void ft2gsub_free_cache(fz_context* ctx, fz_font* font);

// Drops every cached font that was cached through `ctx` (every font when `ctx` is null); for a
// document's context before the context goes away.
void ft2gsub_clear_cache(fz_context* ctx);
