#include "ui/core/foundation/BundleGXAdditions.h"

#include "platform/foundation/Bundle.h"

pf::Ref<pf::Bundle> primaryResourceBundle() { return pf::Bundle::mainBundle(); }
