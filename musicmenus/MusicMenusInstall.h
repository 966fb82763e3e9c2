#pragma once

// Fills the music screens' slots with the Up Next screen, the music context menu and the Merrow
// screens: the context-menu utility of every menu, the screen makers of the music main menu and
// playlists screen, and the Merrow mixes of remote apps. Once, at start-up.
void MusicMenusInstall();
