#pragma once

// The music library's query vocabulary for the play queue and the remote-control handlers, the
// players the music lists play through, and the music main screen that a shared library's
// content menu opens.
namespace vimmera {

// Main thread, before the application delegate starts.
void installMusicServices();

}  // namespace vimmera
