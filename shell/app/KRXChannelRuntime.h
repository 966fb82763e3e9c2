#pragma once

// Installs the channel runtime in the shell: the script and built-in channels' merchant classes in
// the coordinator's table, the merchants' picture loaders, the merchant appliance class, the maker
// of merchants' script contexts, and the resource manager.
// Main thread, once at start-up; calling it again changes nothing.
void KRXInstallChannelRuntime();
