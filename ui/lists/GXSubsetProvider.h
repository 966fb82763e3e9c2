#pragma once

#include "platform/base/Object.h"
#include "ui/core/controls/GXProvider.h"

#include <atomic>
#include <mutex>

namespace pf {
class Notification;
}

// At most `dataLimit` of another provider's data. Its notices are re-posted as its own, clipped
// to the limit. The limit may be changed from another thread; the lock keeps every reader
// below it.
class GXSubsetProvider final : public pf::Object, public GXProvider {
public:
    static constexpr int32_t kNoLimit = 2147483647;
    // None over no provider.
    static pf::Ref<GXSubsetProvider> providerWithProvider(pf::IRef<GXProvider> provider);
    static pf::Ref<GXSubsetProvider> providerWithProviderDataLimit(pf::IRef<GXProvider> provider, int32_t limit);
    GXSubsetProvider(pf::IRef<GXProvider> provider, int32_t limit);

    const pf::IRef<GXProvider>& provider() const { return _provider; }
    int32_t dataLimit() const { return _dataLimit.load(); }
    // Posts nothing: the owner reloads its consumers.
    void setDataLimit(int32_t limit);

    int32_t dataCount() const override;
    pf::Value dataAtIndex(int32_t index) const override;
    std::optional<std::string> hashForDataAtIndex(int32_t index) const override;
    pf::IRef<GXControlFactory> controlFactory() const override;

private:
    ~GXSubsetProvider() override;
    int32_t countLocked() const;
    void _innerProviderChanged(pf::Notification* notification);

    const pf::IRef<GXProvider> _provider;
    std::atomic<int32_t> _dataLimit;
    mutable std::mutex _lock;
};
