#include "ui/lists/GXBaseMediaProvider.h"

#include "media/model/GXMediaAccessUtilities.h"
#include "media/model/GXMediaAsset.h"
#include "platform/base/Check.h"
#include "platform/base/Error.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SortDescriptor.h"
#include "platform/services/NetworkUtilities.h"
#include "ui/core/foundation/ErrorGXAdditions.h"

namespace {

const char* noticeForStatus(int32_t status) {
    switch (status) {
    case kGXMediaProviderStatusLoading: return kGXMediaProviderLoading;
    case kGXMediaProviderStatusLoaded: return kGXMediaProviderLoaded;
    case kGXMediaProviderStatusUnloading: return kGXMediaProviderUnloading;
    case kGXMediaProviderStatusUnloaded: return kGXMediaProviderUnloaded;
    case kGXMediaProviderStatusLoadFailed: return kGXMediaProviderLoadFaied;
    default: return nullptr;
    }
}

bool matches(const pf::Value& object, const pf::Value& predicate) {
    if (predicate.isDictionary()) {
        for (const std::string& key : predicate.allKeys())
            if (object[key] != predicate[key]) return false;
        return true;
    }
    if (auto types = predicate.objectValueAs<GXMediaTypesPredicate>()) {
        auto* asset = dynamic_cast<GXMediaAsset*>(object.objectValue().get());
        return asset && types->evaluateWithObject(*asset);
    }
    return true;
}

}  // namespace

GXBaseMediaProvider::~GXBaseMediaProvider() {
    // A loaded provider must have been unloaded by the subclass that loaded it.
    PF_DCHECK(_providerStatus != kGXMediaProviderStatusLoaded);
}

pf::Ref<pf::Error> GXBaseMediaProvider::errorStateOfProvider(const GXBaseMediaProvider& provider) {
    int32_t code = provider.errorCodeForProvider();
    return code == 0 ? nullptr : errorWithGXError(code);
}

pf::Value GXBaseMediaProvider::mediaForEntityName(const std::string&) { return pf::Value::array(); }

int32_t GXBaseMediaProvider::storedStatus() const {
    std::lock_guard<std::recursive_mutex> hold(_lock);
    return _providerStatus;
}

int32_t GXBaseMediaProvider::status() const { return storedStatus(); }

void GXBaseMediaProvider::setStatus(int32_t status) {
    {
        std::lock_guard<std::recursive_mutex> hold(_lock);
        if (status == _providerStatus) return;
        _providerStatus = status;
    }
    if (const char* notice = noticeForStatus(status))
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(notice, this);
}

void GXBaseMediaProvider::unloadIfLoaded() {
    if (storedStatus() == kGXMediaProviderStatusLoaded) unload();
}

bool GXBaseMediaProvider::isPasswordProtected() const {
    std::lock_guard<std::recursive_mutex> hold(_lock);
    return _passwordProtected;
}

void GXBaseMediaProvider::setIsPasswordProtected(bool isProtected) {
    std::lock_guard<std::recursive_mutex> hold(_lock);
    _passwordProtected = isProtected;
}

pf::Value GXBaseMediaProvider::objectsWithEntityNameQualifiedByPredicateSortDescriptorsError(
    const std::string& entityName, const pf::Value& predicate, const pf::Value& sortDescriptors,
    pf::Ref<pf::Error>* error) {
    return objectsWithEntityNameQualifiedByPredicateSortDescriptorsExcludeHiddenObjectsError(
        entityName, predicate, sortDescriptors, true, error);
}

pf::Value GXBaseMediaProvider::objectsWithEntityNameQualifiedByPredicateSortDescriptorsExcludeHiddenObjectsError(
    const std::string& entityName, const pf::Value& predicate, const pf::Value& sortDescriptors, bool,
    pf::Ref<pf::Error>* error) {
    std::lock_guard<std::recursive_mutex> hold(_lock);
    int32_t current = status();
    if (current != kGXMediaProviderStatusLoaded) {
        if (error) *error = errorWithGXError(current);
        return {};
    }
    pf::Value objects = mediaForEntityName(entityName);
    if (!objects.isArray()) objects = pf::Value::array();
    if (objects.count() == 0) return objects;
    if (!predicate.isNull()) {
        pf::Value kept = pf::Value::array();
        for (size_t i = 0; i < objects.count(); ++i)
            if (matches(objects[i], predicate)) kept.append(objects[i]);
        objects = kept;
    }
    std::vector<pf::Ref<pf::SortDescriptor>> descriptors;
    for (size_t i = 0; i < sortDescriptors.count(); ++i)
        if (auto descriptor = sortDescriptors[i].objectValueAs<pf::SortDescriptor>()) descriptors.push_back(descriptor);
    if (!descriptors.empty()) objects = pf::SortDescriptor::sortedArrayUsingDescriptors(objects, descriptors);
    return objects;
}

int32_t GXNetworkMediaProvider::status() const {
    if (pf::NetworkUtilities::isInternetAvailable()) {
        int32_t stored = storedStatus();
        if (stored != kGXMediaProviderStatusNetworkUnavailable) return stored;
    }
    // Whatever was loaded is stale once the network went: the provider is ready to load again
    // as soon as it is back, and the next query loads it afresh.
    const_cast<GXNetworkMediaProvider*>(this)->setStatus(kGXMediaProviderStatusIdle);
    return kGXMediaProviderStatusNetworkUnavailable;
}

pf::Value GXNetworkMediaProvider::objectsWithEntityNameQualifiedByPredicateSortDescriptorsError(
    const std::string& entityName, const pf::Value& predicate, const pf::Value& sortDescriptors,
    pf::Ref<pf::Error>* error) {
    if (status() == kGXMediaProviderStatusIdle) load();
    return GXBaseMediaProvider::objectsWithEntityNameQualifiedByPredicateSortDescriptorsError(entityName, predicate,
                                                                                              sortDescriptors, error);
}
