#pragma once

// Makes the photo feature's slideshow settings screen the one a page's `krx.slideShow` shows.
void installScriptSlideshowSettingsScreen();
