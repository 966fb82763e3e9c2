#pragma once

// What the program calls at start-up, free of the player framework's headers: the sound
// server's volume as the system's, the audio device manager (the one the shell's start-up step
// and the settings reach), the cloud-music idle stop and the now-playing half of the player
// manager.
void GXInstallAudioOutput();
