#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

class OlventReceiverUIDelegate;

namespace pf {
class OlventReceiverService;
}

// The user interface's side of the receiver service. From SetDelegate on, the service's calls
// reach the delegate on the main run loop, one at a time: a call that arrives while the delegate
// is inside another (a dialog's nested run loop included) waits until that one has returned.
// By default the service is `olventd`, reached at boxPath("/var/run/olvent/ui.sock"): the library
// connects at SetDelegate, tries again every second while there is no daemon and registers again
// after the daemon restarts.
void OlventReceiverUIXPCServer_SetDelegate(pf::IWeak<OlventReceiverUIDelegate> delegate);

// Delivers one event to the current sender (a null payload: none). Any thread; events keep the
// order in which one thread posted them. Without a connection the event is dropped, logged by
// name only.
void OlventReceiverUIXPCServer_PostEvent(const char* name, const pf::Value& payload);

// Tests: the service's core in this process, on the main run loop, in place of the daemon (null
// goes back to the daemon). Takes effect at the next SetDelegate.
void OlventReceiverUIXPCServer_UseServiceForTesting(pf::Ref<pf::OlventReceiverService> service);
