#include "music/KRXMusicAppliance.h"

KRXMusicAppliance::~KRXMusicAppliance() = default;
