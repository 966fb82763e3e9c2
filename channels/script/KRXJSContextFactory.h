#pragma once

#include "merchants/KRXScriptContextInterface.h"

// Makes application contexts (configuration 0) for the merchants the coordinator knows, for the
// shell's merchants that run a script of their own (the media store's). The channel runtime
// installs the shared factory with KRXScriptContextFactoryInterface::setShared(&shared()).
class KRXJSContextFactory final : public KRXScriptContextFactoryInterface {
public:
    static KRXJSContextFactory& shared();

    // Null for a merchant the coordinator does not know, or when the engine refuses.
    std::shared_ptr<KRXScriptContextInterface> contextForMerchant(const std::string& merchantIdentifier) override;
};
