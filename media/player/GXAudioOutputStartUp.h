#pragma once

// What the program calls at start-up, free of the player framework's headers: the sound
// server's volume as the system's, the audio device manager, the cloud-music idle stop and the
// now-playing half of the player manager.
void GXInstallAudioOutput();
// The audio devices' start-up step (the session, the stored format and quality, the output kept on).
void GXInitializeAudioDevices();
