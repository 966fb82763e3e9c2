#include "UniversalQueuemark/QMUMessageHeaders.h"

#include "UniversalQueuemark/MapEntry.h"
#include "platform/base/Object.h"

namespace {

pf::Ref<QMUMessage> makeMapEntry() { return pf::make<MapEntry>(); }

const QMUField kFields[] = {
    {1, "user_agent", QMUFieldType::String, QMUFieldLabel::Required},
    {2, "x_dsid", QMUFieldType::String, QMUFieldLabel::Required},
    {3, "x_zelto_storefront", QMUFieldType::String, QMUFieldLabel::Required},
    {4, "x_guid", QMUFieldType::String, QMUFieldLabel::Optional},
    {6, "x_userid_keyspace", QMUFieldType::String, QMUFieldLabel::Optional},
    {7, "x_userid_key", QMUFieldType::String, QMUFieldLabel::Optional},
    {8, "cookies", QMUFieldType::Message, QMUFieldLabel::Repeated, makeMapEntry},
};

}  // namespace

QMUMessageHeaders::~QMUMessageHeaders() = default;

std::span<const QMUField> QMUMessageHeaders::fields() const { return kFields; }

pf::Ref<QMUMessage> QMUMessageHeaders::makeEmpty() const { return pf::make<QMUMessageHeaders>(); }

std::vector<pf::Ref<MapEntry>> QMUMessageHeaders::cookies() const { return listAt<MapEntry>(kCookies); }
void QMUMessageHeaders::setCookies(const std::vector<pf::Ref<MapEntry>>& elements) { setListAt(kCookies, elements); }
void QMUMessageHeaders::addCookies(pf::Ref<MapEntry> element) { addToListAt(kCookies, std::move(element)); }
pf::Ref<MapEntry> QMUMessageHeaders::cookiesAtIndex(size_t index) const { return listElementAt<MapEntry>(kCookies, index); }
const std::type_info& QMUMessageHeaders::cookiesType() { return typeid(MapEntry); }
