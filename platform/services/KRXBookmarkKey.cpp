#include "platform/services/KRXBookmarkKey.h"

#include "platform/base/Format.h"
#include "platform/services/KRXDataType.h"

KRXBookmarkKey::KRXBookmarkKey(std::string identifier, pf::Ref<KRXDataType> mediaType)
    : _identifier(std::move(identifier)), _mediaType(std::move(mediaType)) {}

KRXBookmarkKey::~KRXBookmarkKey() = default;

std::string KRXBookmarkKey::storageKey() const {
    return (_mediaType ? _mediaType->name() : std::string()) + "/" + _identifier;
}

bool KRXBookmarkKey::isEqual(const pf::Object& other) const {
    auto* key = dynamic_cast<const KRXBookmarkKey*>(&other);
    return key && key->storageKey() == storageKey();
}

size_t KRXBookmarkKey::hash() const { return std::hash<std::string>()(storageKey()); }

std::string KRXBookmarkKey::description() const {
    return pf::format("<KRXBookmarkKey %s>", storageKey().c_str());
}
