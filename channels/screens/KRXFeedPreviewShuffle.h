#pragma once

#include <random>

// The random order of shuffled preview artwork. Main thread only; tests seed it to know the order.
std::mt19937& KRXFeedPreviewShuffleEngine();
