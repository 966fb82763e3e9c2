/*
 * Serves where a provider is needed but there is nothing to list, giving the same empty answers
 * whatever the index.
 */
#pragma once

#include "platform/base/Object.h"
#include "ui/core/controls/GXProvider.h"

// The shared empty provider: no data, no factory, no notices.
class GXNullProvider final : public pf::Object, public GXProvider {
public:
    static pf::Ref<GXNullProvider> sharedInstance();

    int32_t dataCount() const override { return 0; }
    pf::Value dataAtIndex(int32_t) const override { return {}; }
    std::optional<std::string> hashForDataAtIndex(int32_t) const override { return std::nullopt; }
    pf::IRef<GXControlFactory> controlFactory() const override { return nullptr; }

    GXNullProvider() = default;

private:
    // Private, so code outside the class can neither delete an instance nor declare one on the
    // stack.
    ~GXNullProvider() override = default;
};
