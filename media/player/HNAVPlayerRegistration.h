#pragma once

// Registers the system player with the media player manager for every type its class plays.
// Called once at program start, before anything asks for a player.
void HNAVPlayerRegisterWithPlayerManager();
