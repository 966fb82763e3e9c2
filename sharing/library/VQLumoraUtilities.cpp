#include "sharing/library/VQLumoraUtilities.h"

#include "media/player/GXLumoraLibraryUtilitiesAccess.h"
#include "mediacore/library/LMRandomIndex.h"
#include "mediacore/library/LMSortText.h"
#include "mediacore/runtime/LMStrCopy.h"
#include "platform/foundation/URL.h"
#include "platform/services/KRXLNSDataServerID.h"
#include "sharing/library/StringLumoraAdditions.h"
#include "sharing/library/VQLumoraContext.h"

namespace {

constexpr const char* kMachineIDKey = "KRXLNSServerMachineID";
constexpr const char* kDatabaseIDKey = "KRXLNSServerDatabaseID";

AppContext* existingContext() {
    VQLumoraContext* handle = VQLumoraContext::existingInstance();
    return handle ? handle->context() : nullptr;
}

}  // namespace

void VQLumoraUtilities::install() {
    auto utilities = pf::make<VQLumoraUtilities>();
    GXLumoraLibraryUtilitiesAccess::sharedInstance()->setLumoraUtilitiesDelegate(utilities);
    // The delegate slot owns the instance for the life of the process.
    VQLumoraServerIDConversion::setShared(utilities.get());
}

pf::Ref<pf::SortDescriptor> VQLumoraUtilities::lumoraCompareAscendingWithKey(bool ascending, const std::string& key) {
    return pf::SortDescriptor::sortDescriptorWithKeyAscendingComparator(
        key, ascending,
        [](const pf::Value& a, const pf::Value& b) { return lumoraCompare(a.stringValue(), b.stringValue()); });
}

int VQLumoraUtilities::lumoraCompareStringToString(const std::string& a, const std::string& b) {
    return lumoraCompare(a, b);
}

std::optional<std::string> VQLumoraUtilities::sortStringForString(const std::string& string) {
    std::u16string units = lumoraUnits(string);
    UStr255 stripped = {0};
    (void)LMSortStringStripPrefix(existingContext(), reinterpret_cast<const UniChar*>(units.data()),
                                  int64_t(units.size()), stripped);  // the text comes out either way
    return LMPFStringCreateWithUStr(stripped).stringValue();
}

std::optional<pf::URL> VQLumoraUtilities::urlSuitableForPlayback(const pf::URL& url) { return url; }

uint32_t VQLumoraUtilities::randomPlaylistIndex(uint32_t count) { return LMRandomIndex(count); }

pf::Value VQLumoraUtilities::archivedServerIDForLanshareDataServerIDValue(const pf::Value& serverID) {
    auto id = serverID.objectValueAs<KRXLNSDataServerID>();
    if (!id) return {};
    return pf::Value::dictionary({{kMachineIDKey, pf::Value(id->machineID())}, {kDatabaseIDKey, pf::Value(id->databaseID())}});
}

pf::Value VQLumoraUtilities::lanshareDataServerIDForArchivedServerIDValue(const pf::Value& archived) {
    if (!archived.isDictionary()) return {};
    auto id = pf::make<KRXLNSDataServerID>(uint64_t(archived[kMachineIDKey].intValue()),
                                           uint64_t(archived[kDatabaseIDKey].intValue()), "", "", "");
    return pf::Value(id);
}
