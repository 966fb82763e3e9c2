#pragma once

// What every script context of the program has: networking (KRXInstallScriptNetworking), the
// DOM and page updates (KRXInstallScriptDOM), the player objects (KRXInstallScriptPlayer), a page's
// slideshow (KRXJSSlideShow), the
// views, dialogs and device objects (KRXInstallScriptUI), the store channel's and purchase objects
// (KRXInstallScriptStore), and
// the factory the shell's merchants make their contexts with. The channel runtime and jsrun call
// it before they make their first context, so a script runs by hand as it runs in the box.
void KRXInstallScriptRuntime();
