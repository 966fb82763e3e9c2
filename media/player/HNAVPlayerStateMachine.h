#pragma once

#include "platform/base/Object.h"

class GXStateMachine;
class HNAVPlayerMachineOperations;

// Wires the player's main machine: recursive events ignored, the default handlers, the
// (event, state) handlers, the registry entry, then "Initialize event". The player owns the
// machine, so the handlers hold it weakly; once it is gone they keep the state.
class HNAVPlayerStateMachine {
public:
    static void _initializeStateMachine(const pf::Ref<GXStateMachine>& machine,
                                        pf::IWeak<HNAVPlayerMachineOperations> player);
};
