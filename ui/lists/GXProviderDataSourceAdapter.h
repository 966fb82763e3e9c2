#pragma once

#include "platform/base/Object.h"

#include <vector>

class GXProvider;

// Presents a list of providers as the sections of a shelf. The full adapter belongs to the
// provider-driven lists; this keeps the providers and the divider choice the detail screens set.
class GXProviderDataSourceAdapter : public pf::Object {
public:
    GXProviderDataSourceAdapter();
    void setProviders(std::vector<pf::IRef<GXProvider>> providers) { _providers = std::move(providers); }
    const std::vector<pf::IRef<GXProvider>>& providers() const { return _providers; }
    bool showsDividers() const { return _showsDividers; }
    void setShowsDividers(bool shows) { _showsDividers = shows; }

protected:
    ~GXProviderDataSourceAdapter() override;

private:
    std::vector<pf::IRef<GXProvider>> _providers;
    bool _showsDividers = true;
};
