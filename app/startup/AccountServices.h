#pragma once

// The account store and the store's sign-in behind the shell's start-up seams: the account
// classes and authentication managers start-up registers by name, the account manager behind
// the "account types" step, and the store service's questions behind the "user notification
// centre" step.
namespace vimmera {

// Main thread, before the application delegate starts; a second call changes nothing.
void installAccountServices();
// Takes the interfaces installed above away again.
void uninstallAccountServicesForTesting();

}  // namespace vimmera
