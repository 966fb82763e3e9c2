#pragma once

#include "platform/base/Object.h"

#include <string>
#include <string_view>

class KRXImage;

// Artwork for an item that has none (a poster, album cover, channel icon or photo that has not
// come): the title's initials on a gradient whose colours are derived from the title, so the
// same title always looks the same and neighbours differ. Drawn at the size asked, which keeps
// the poster's shape.
namespace GXInitialsArtwork {

// Up to two initials: the first letters of the first two words, upper-cased ("night train" ->
// "NT", "Ölmühle" -> "Ö"); empty for a title without a letter or digit.
std::string initialsForTitle(std::string_view title);
// Null for an empty title or a size below one pixel or beyond the largest picture.
pf::Ref<KRXImage> imageForTitle(std::string_view title, int pixelWidth, int pixelHeight);

}  // namespace GXInitialsArtwork
