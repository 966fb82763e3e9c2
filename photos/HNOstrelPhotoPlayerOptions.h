#pragma once

// Player-specific options of the slideshow player, passed in its setPlayerSpecificOptions()
// dictionary. The keys are framework constants, so that the framework's slideshow views can
// write them too.
#include "ui/core/foundation/GXPhotoPlayerOptions.h"
