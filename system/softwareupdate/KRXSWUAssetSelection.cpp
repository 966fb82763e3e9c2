#include "system/softwareupdate/KRXSWUAssetSelection.h"

#include "platform/assets/ASAsset.h"
#include "system/softwareupdate/KRXSWULog.h"
#include "ui/widgets/KRXVersionInfo.h"

#include <algorithm>

namespace {

// A string attribute; a missing or empty one is "".
std::string text(const pf::Value& attributes, const char* key) { return attributes[key].stringValue(); }

bool hasPrerequisite(const pf::Value& attributes) {
    return !text(attributes, "PrerequisiteOSVersion").empty() || !text(attributes, "PrerequisiteBuild").empty();
}

int compareTargets(const pf::Value& a, const pf::Value& b) {
    return KRXVersionInfo::compareOSVersionAndBuildWithOSVersionAndBuild(text(a, "OSVersion"), text(a, "Build"),
                                                                        text(b, "OSVersion"), text(b, "Build"));
}

}  // namespace

bool KRXSWUAssetIsCandidate(const pf::Value& attributes, const KRXSWUInstalledSystem& installed, bool forRestore) {
    std::string vo = text(attributes, "OSVersion"), bo = text(attributes, "Build"), to = text(attributes, "ReleaseType");
    std::string pv = text(attributes, "PrerequisiteOSVersion"), pb = text(attributes, "PrerequisiteBuild");
    const std::string &vi = installed.version, &bi = installed.build;
    KRXSWULog(false, "Checking update from prereq: %@/%@ to: %@/%@/%@", pv, pb, vo, bo, to);
    if (to != installed.releaseType) {
        KRXSWULog(false, "Rejecting asset: different release types to %@/%@ (%@ installed != %@).", vo, bo,
                  installed.releaseType, to);
        return false;
    }
    int order = KRXVersionInfo::compareOSVersionAndBuildWithOSVersionAndBuild(vi, bi, vo, bo);
    if (order > 0) {
        KRXSWULog(false, "Rejecting asset: prior version: %@/%@ offered / %@/%@ installed.", vo, bo, vi, bi);
        return false;
    }
    if (order == 0 && !forRestore) {
        KRXSWULog(false, "Rejecting asset: same version: %@/%@ offered / %@/%@ installed.", vo, bo, vi, bi);
        return false;
    }
    if (hasPrerequisite(attributes)) {
        if (forRestore) {
            KRXSWULog(false, "Rejecting asset: prereqs during Restore.");
            return false;
        }
        if (vi == pv && bi == pb) {
            KRXSWULog(false, "Accepting asset: prereqs met for update to %@/%@ (%@/%@ installed == %@/%@ required).",
                      vo, bo, vi, bi, pv, pb);
            return true;
        }
        KRXSWULog(false, "Rejecting asset: prereqs not met for update to %@/%@ (%@/%@ installed != %@/%@ required).",
                  vo, bo, vi, bi, pv, pb);
        return false;
    }
    KRXSWULog(false, "Accepting asset: no prereqs: %@/%@ offered / %@/%@ installed.", vo, bo, vi, bi);
    return true;
}

bool KRXSWUAssetComesBefore(const pf::Value& a, const pf::Value& b) {
    int targets = compareTargets(a, b);
    if (targets != 0) return targets > 0;
    bool aVersion = !text(a, "PrerequisiteOSVersion").empty(), bVersion = !text(b, "PrerequisiteOSVersion").empty();
    bool aBuild = !text(a, "PrerequisiteBuild").empty(), bBuild = !text(b, "PrerequisiteBuild").empty();
    if ((aVersion && !bVersion) || (aBuild && !bBuild)) return true;
    if (hasPrerequisite(a) && hasPrerequisite(b))
        return KRXVersionInfo::compareOSVersionAndBuildWithOSVersionAndBuild(
                   text(a, "PrerequisiteOSVersion"), text(a, "PrerequisiteBuild"), text(b, "PrerequisiteOSVersion"),
                   text(b, "PrerequisiteBuild")) > 0;
    return false;
}

std::vector<pf::Ref<ASAsset>> KRXSWUCandidateAssetsInOrder(const std::vector<pf::Ref<ASAsset>>& offered,
                                                           const KRXSWUInstalledSystem& installed, bool forRestore) {
    std::vector<pf::Ref<ASAsset>> candidates;
    for (const auto& asset : offered)
        if (KRXSWUAssetIsCandidate(asset->attributes(), installed, forRestore)) candidates.push_back(asset);
    KRXSWULog(false, "%d candidate assets remain.", int(candidates.size()));
    std::stable_sort(candidates.begin(), candidates.end(), [](const pf::Ref<ASAsset>& a, const pf::Ref<ASAsset>& b) {
        return KRXSWUAssetComesBefore(a->attributes(), b->attributes());
    });
    if (candidates.empty()) return candidates;
    KRXSWULog(false, "Candidate assets in order:");
    for (const auto& asset : candidates) {
        const pf::Value& attributes = asset->attributes();
        KRXSWULog(false, "\tAsset to: %@/%@/%@ from: %@/%@", text(attributes, "OSVersion"), text(attributes, "Build"),
                  text(attributes, "ReleaseType"), text(attributes, "PrerequisiteOSVersion"),
                  text(attributes, "PrerequisiteBuild"));
    }
    return candidates;
}
