#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <string>
#include <vector>

class ASAsset;

// Which offered updates apply to the system installed now, and which of them to take first.
// Every decision is logged in the words the update log readers know.

struct KRXSWUInstalledSystem {
    std::string version;
    std::string build;
    std::string releaseType;  // "" when the box does not say
};

// The offer (its attribute dictionary) may be installed over `installed`. A restore accepts the
// installed version again, but never an update that needs a prior version.
bool KRXSWUAssetIsCandidate(const pf::Value& attributes, const KRXSWUInstalledSystem& installed, bool forRestore);
// The newer target first; for the same target an update made for a given prior version before a
// complete one, and of two such the one from the newer prior version.
bool KRXSWUAssetComesBefore(const pf::Value& a, const pf::Value& b);
// The candidates among `offered`, in the order above, with the log of the choice.
std::vector<pf::Ref<ASAsset>> KRXSWUCandidateAssetsInOrder(const std::vector<pf::Ref<ASAsset>>& offered,
                                                           const KRXSWUInstalledSystem& installed, bool forRestore);
