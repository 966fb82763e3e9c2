#pragma once

#include "settings/network/KRXDiagnosticLogStoreInterface.h"

// The metrics uploader's logs go to the store's key-value service as put-all requests.
class KRXDiagnosticLogStore final : public KRXDiagnosticLogStoreInterface {
public:
    void putItem(const std::string& key, pf::Bytes value, const std::string& domain,
                 std::function<void(pf::Value values)> done) override;
    // Installs the one instance behind the uploader's seam.
    static void install();
};
