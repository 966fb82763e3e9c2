/*
 * Defines the two optional string fields of an entry and its factory; the table's rows follow the
 * order of MapEntry::Field.
 */
#include "UniversalQueuemark/MapEntry.h"

#include "platform/base/Object.h"

namespace {

const QMUField kFields[] = {
    {1, "key", QMUFieldType::String, QMUFieldLabel::Optional},
    {2, "value", QMUFieldType::String, QMUFieldLabel::Optional},
};

}  // namespace

MapEntry::~MapEntry() = default;

std::span<const QMUField> MapEntry::fields() const { return kFields; }

pf::Ref<QMUMessage> MapEntry::makeEmpty() const { return pf::make<MapEntry>(); }
