#pragma once

// Puts the control library behind the seams the framework core calls: the primary bundle's
// image loading and the resource image proxies. The program does it once when it starts.
void GXInstallControlLibrary();
