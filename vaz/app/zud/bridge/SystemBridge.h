#pragma once

#include "vaz/app/zud/DzObject.h"
#include "vaz/vurozu-core/src/Configuration/SystemDataListener.h"

#include <mutex>

namespace duzuraz::zud {

// The object "system": the library's certificate-status settings and trust store, the facade's
// own persistent items (cookies and two certificate-status caches), the user-agent suffix, the
// libraries the facade registers, and location changes.
class SystemBridge final : public DzObject, public config::SystemDataListener {
public:
    explicit SystemBridge(DzObject* parent);

    Response invoke(const Request& request) override;
    bool getProperty(int index, Variant* value) const override;
    bool setProperty(int index, const Variant& value) override;
    Variant::VariantMap syncProperties() const override;
    void datumChanged(config::SystemDataKey::Key key) override;

    // The maps "addLibrary" collected, in call order.
    Variant::VariantArray libraries() const;

private:
    mutable std::mutex mMutex;
    Variant::VariantArray mLibraries;
    std::string mUserAgentSuffix;
};

}  // namespace duzuraz::zud
