#pragma once

// The music library's query vocabulary for the play queue, the remote-control handlers and the
// slideshow's music, the
// players the music lists play through, and the music main screen that a shared library's
// content menu opens.
namespace vimmera {

// Main thread, before the application delegate starts.
void installMusicServices();
// Lets the appliance manager make the Music entry of the main menu; at start-up.
void registerMusicAppliance();
// Fills the cloud library from the file the root's service preferences name
// ("MusicLibraryFile", a path under the root), and offers it as a matched library. A missing,
// unreadable or malformed file is logged and leaves the library empty. A loaded library is
// connected at once. False when nothing loaded.
bool loadMusicLibraryContent();

}  // namespace vimmera
