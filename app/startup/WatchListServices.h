#pragma once

// The watch-list client's objects behind the seams that reach it: the play-activity manager the
// application delegate asks for, the settings pull before each configuration fetch, the video
// player's stop as the playback observer hears it, the store channel's opt-in and the store
// account's sign-in after the service refused it.
namespace vimmera {

// Main thread, before the application delegate starts.
void installWatchListServices();

}  // namespace vimmera
