#pragma once

#include "platform/base/Object.h"
#include "ui/core/controls/GXResponder.h"

// The choice of the recent-searches row (whose object is the agent): opens the list of the
// agent's recent searches on the application's stack.
class KRXRecentSearchSelectionHandler final : public pf::Object, public GXSelectionHandler {
public:
    bool handleSelectionForControl(GXControl& control) override;

private:
    ~KRXRecentSearchSelectionHandler() override = default;
    template <typename T, typename... Args> friend pf::Ref<T> pf::make(Args&&... args);
};
