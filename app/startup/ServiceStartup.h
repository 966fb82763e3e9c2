#pragma once

// The services of the features that the shell's start-up reaches through its seams
// (shell/services/, the update engine's neighbours): each is installed here behind its interface,
// so that the application delegate starts it in the phase where it calls that interface.
//
// Each service writes one line to the system log once it is up ("push notifications: server
// started", "radio: connected", "photos: stream synchronised", ...) and at most one line when it
// cannot come up (no account, no service answering). Nothing here waits for the network on the
// main thread: a start-up without any service reachable reaches the main menu as quickly as one
// with them all.
namespace vimmera {

// Main thread, before the application delegate starts; once (a second call changes nothing).
void installStartedServices();

// The IP configuration behind the shell's network-change seam, so that the last start-up phase
// starts watching the network. Right after the network services are installed.
void installIPConfigurationService();

// Takes every interface installed above away again and forgets what was started, so that a test
// that installed them leaves the process as it found it.
void uninstallStartedServicesForTesting();

}  // namespace vimmera
