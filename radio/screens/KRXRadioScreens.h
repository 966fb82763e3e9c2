#pragma once

// Installs the radio's screens at start-up: the radio root behind the connection screen and the
// radio's top shelf on the main menu, and the internet-radio channel's root screen.
void KRXRadioScreensInstall();
