#pragma once
// The country flags: designs read from assets/countries.json, drawn into pictures for the labels.
#include "content/flag_design.h"
#include "opponents/countries.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace gf {

// Every flag is drawn this many pixels high, as wide as its aspect asks.
constexpr int FLAGHEIGHT = 64;

// A missing or damaged file, or a list without one usable flag, logs a line and yields one plain
// flag; a bad entry is skipped with a line naming it.
std::vector<FlagDesign> LoadFlagDesigns(const std::string& path);
std::string CountriesAssetPath();

// Hands a drawn picture (RGBA rows, top row first) to whatever keeps pictures; an empty sprite
// when it could not.
using FlagUploader =
    std::function<Sprite(const std::string& name, int width, int height, const std::vector<uint8_t>& rgba)>;

// Draws each design under the name "flag_" + code.
Countries BuildCountries(const std::vector<FlagDesign>& designs, const FlagUploader& upload);

// The same with the drawing left to whoever keeps the pictures, to run when one is first shown.
using FlagPainter = std::function<std::vector<uint8_t>()>;
using LazyFlagUploader = std::function<Sprite(const std::string& name, int width, int height, FlagPainter paint)>;
Countries BuildCountriesLazily(const std::vector<FlagDesign>& designs, const LazyFlagUploader& upload);

// Reads "#RRGGBB" or "#RRGGBBAA"; false on anything else.
bool ParseHexColor(const std::string& text, Rgba8& out);

} // namespace gf

namespace gf {

class Sprites;

// The shipped flags, drawn into the sprite atlas.
Countries LoadCountries(Sprites& sprites);

} // namespace gf
