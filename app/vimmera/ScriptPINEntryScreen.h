#pragma once

// Makes the settings application's PIN screen the one channel scripts' `PINEntry` shows.
void installScriptPINEntryScreen();
