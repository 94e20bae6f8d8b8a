// Kept apart from the file reading so that the reading can be used without the sprite atlas.
#include "content/countries_content.h"

#include "platform/render/sprite.h"

namespace gf {

Countries LoadCountries(Sprites& sprites) {
    return BuildCountries(LoadFlagDesigns(CountriesAssetPath()),
                          [&sprites](const std::string& name, int w, int h, const std::vector<uint8_t>& rgba) {
                              return sprites.DefineImage(name, w, h, rgba);
                          });
}

} // namespace gf
