#pragma once

#include "tools/drawpictures/PictureDrawer.h"

#include <string>
#include <utility>
#include <vector>

namespace pictures {

// The photos of the built-in sets the screen saver falls back on: a few 1920 x 1080 scenes per
// set, each a path under the resource folder ("DefaultNaturePhotos/Nature1.png") and its picture.
std::vector<std::pair<std::string, Surface>> drawPhotoSets();

}  // namespace pictures
