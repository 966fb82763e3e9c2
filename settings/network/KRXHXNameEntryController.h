#pragma once

#include "ui/textentry/GXTextEntryController.h"

inline constexpr const char* kKRXHXNetworkNameHistoryClient = "com.zelto.vimmera.wifinetworkname";
inline constexpr const char* kKRXHXNetworkNameHistoryBehavior = "com.zelto.vimmera.wifinetworkname";

// The entry of a network name that no scan listed (a hidden network). Names typed before are
// offered while typing; the creator's text-field delegate hears the end of the entry.
class KRXHXNameEntryController final : public GXTextEntryController {
public:
    KRXHXNameEntryController();
    static pf::Ref<KRXHXNameEntryController> init();

private:
    ~KRXHXNameEntryController() override;
};
