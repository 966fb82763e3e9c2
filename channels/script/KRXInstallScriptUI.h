#pragma once

// Puts what scripts show into every script context made from now on: the script views and their
// animations, the pop-up menu (also the one of a context-menu session), and the views a script
// gives the player as its overlay.
void KRXInstallScriptUI();
