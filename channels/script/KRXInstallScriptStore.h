#pragma once

// The store channel's objects on "lmrs": the store request constructors, and the purchase
// objects of every channel on "krx". Idempotent.
void KRXInstallScriptStore();
