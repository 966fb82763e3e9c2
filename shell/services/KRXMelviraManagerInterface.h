#pragma once

// The wireless speakers, as the players know them. The owner installs it with setShared() at
// start-up; while none is, the start-up step that needs it is logged and skipped.
#include "media/player/KRXMelviraManagerInterface.h"
