// Kept apart from the file reading so that the reading can be used without the sprite atlas.
#include "content/countries_content.h"

#include "platform/render/sprite.h"

#include <utility>

namespace gf {

// Drawn when a label first shows the flag: most of them never show in a session.
Countries LoadCountries(Sprites& sprites) {
    return BuildCountriesLazily(LoadFlagDesigns(CountriesAssetPath()),
                                [&sprites](const std::string& name, int w, int h, FlagPainter paint) {
                                    return sprites.DefineLazyImage(name, w, h, std::move(paint));
                                });
}

} // namespace gf
