#pragma once

// Wires the podcast screens into the program: the podcasts channel's root screen, and the
// add-to-favourites button and row that channel pages make through their seam. Main thread,
// before the application delegate starts; once.
void KRXInstallPodcastScreens();
