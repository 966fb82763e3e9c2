#pragma once

// Installs the player manager and the settings as the music lists' players (MusicPlayersInterface).
void GXMusicPlayersServiceInstall();
