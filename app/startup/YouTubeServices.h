#pragma once

// The YouTube channel's account class and authentication manager, registered by the names the
// start-up's account steps use.
namespace vimmera {

// Main thread, before the application delegate starts.
void installYouTubeServices();

}  // namespace vimmera
