#include "platform/services/KRXBookmark.h"

#include "platform/services/KRXBookmarkKey.h"

KRXBookmark::KRXBookmark(pf::Ref<KRXBookmarkKey> key) : _key(std::move(key)) {}

KRXBookmark::~KRXBookmark() = default;

pf::Ref<KRXBookmark> KRXBookmark::copy() const {
    auto copied = pf::make<KRXBookmark>(_key);
    copied->_bookmarkTime = _bookmarkTime;
    copied->_bookmarkTimestamp = _bookmarkTimestamp;
    copied->_hasBeenPlayed = _hasBeenPlayed;
    return copied;
}
