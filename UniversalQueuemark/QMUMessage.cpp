#include "UniversalQueuemark/QMUMessage.h"

#include "platform/base/Digest.h"
#include "platform/foundation/ProtoBuffer.h"

#include <typeinfo>

namespace {

constexpr uint32_t kHashMultiplier = 2654435761u;

// The same text hashes the same in every run.
uint32_t stringHash(const std::string& text) { return pf::fnv1a32(std::string_view(text)); }

bool isScalar(QMUFieldType type) {
    return type == QMUFieldType::Int32 || type == QMUFieldType::Int64 || type == QMUFieldType::Bool ||
           type == QMUFieldType::Enumeration;
}

}  // namespace

QMUMessage::~QMUMessage() = default;

const QMUMessage::Slot& QMUMessage::slot(size_t index) const {
    static const Slot empty;
    return index < _slots.size() ? _slots[index] : empty;
}

QMUMessage::Slot& QMUMessage::mutableSlot(size_t index) {
    if (_slots.size() < fields().size()) _slots.resize(fields().size());
    return _slots[index];
}

void QMUMessage::setScalarAt(size_t index, int64_t value) {
    auto& s = mutableSlot(index);
    auto type = fields()[index].type;
    if (type == QMUFieldType::Bool) value = value != 0;
    if (type == QMUFieldType::Int32 || type == QMUFieldType::Enumeration) value = int32_t(value);
    s.scalar = value;
    s.present = true;
}

bool QMUMessage::hasAt(size_t index) const {
    const auto& field = fields()[index];
    const auto& s = slot(index);
    switch (field.type) {
    case QMUFieldType::String: return s.string.has_value();
    case QMUFieldType::Message:
        if (field.label == QMUFieldLabel::Repeated) return s.list && !s.list->empty();
        return bool(s.message);
    default: return field.label == QMUFieldLabel::Required || s.present;
    }
}

void QMUMessage::addToListAt(size_t index, pf::Ref<QMUMessage> element) {
    auto& list = mutableSlot(index).list;
    if (!list) list.emplace();
    list->push_back(std::move(element));
}

void QMUMessage::writeTo(pf::ProtoWriter& writer) const {
    auto table = fields();
    for (size_t i = 0; i < table.size(); ++i) {
        const auto& field = table[i];
        const auto& s = slot(i);
        bool required = field.label == QMUFieldLabel::Required;
        switch (field.type) {
        case QMUFieldType::Int32:
        case QMUFieldType::Enumeration:
            if (required || s.present) writer.writeInt32Field(field.number, int32_t(s.scalar));
            break;
        case QMUFieldType::Int64:
            if (required || s.present) writer.writeInt64Field(field.number, s.scalar);
            break;
        case QMUFieldType::Bool:
            if (required || s.present) writer.writeBoolField(field.number, s.scalar != 0);
            break;
        case QMUFieldType::String:
            // A required string never set is left out: every sender sets them.
            if (s.string) writer.writeStringField(field.number, *s.string);
            break;
        case QMUFieldType::Message:
            if (field.label == QMUFieldLabel::Repeated) {
                if (!s.list) break;
                for (const auto& element : *s.list) {
                    pf::ProtoWriter inner;
                    element->writeTo(inner);
                    writer.writeMessageField(field.number, inner);
                }
            } else if (s.message) {
                pf::ProtoWriter inner;
                s.message->writeTo(inner);
                writer.writeMessageField(field.number, inner);
            }
            break;
        }
    }
}

pf::Bytes QMUMessage::data() const {
    pf::ProtoWriter writer;
    writeTo(writer);
    return writer.takeData();
}

bool QMUMessage::readField(pf::ProtoReader& reader, size_t index) {
    const auto& field = fields()[index];
    auto& s = mutableSlot(index);
    switch (field.type) {
    case QMUFieldType::Int32:
    case QMUFieldType::Enumeration:
        s.scalar = int32_t(uint32_t(reader.readVarint()));
        s.present = true;
        return true;
    case QMUFieldType::Int64:
        s.scalar = int64_t(reader.readVarint());
        s.present = true;
        return true;
    case QMUFieldType::Bool:
        s.scalar = reader.readBool() ? 1 : 0;
        s.present = true;
        return true;
    case QMUFieldType::String: s.string = reader.readString(); return true;
    case QMUFieldType::Message: {
        auto element = field.makeMessage();
        // Stored before it is read, so a message that fails half-way stays where it was going.
        if (field.label == QMUFieldLabel::Repeated) {
            if (!s.list) s.list.emplace();
            s.list->push_back(element);
        } else {
            s.message = element;
        }
        pf::ProtoReader::Mark mark;
        if (!reader.mark(mark)) return false;
        bool read = element->readFrom(reader);
        reader.recall(mark);
        return read;
    }
    }
    return false;
}

bool QMUMessage::readFrom(pf::ProtoReader& reader) {
    auto table = fields();
    while (!reader.isAtEnd() && !reader.hasError()) {
        uint64_t tag = reader.readVarint();
        if (reader.hasError() || (tag & 7) == uint64_t(pf::ProtoWireType::EndGroup)) break;
        uint64_t number = tag >> 3;
        size_t index = table.size();
        for (size_t i = 0; i < table.size(); ++i) {
            if (table[i].number == number) {
                index = i;
                break;
            }
        }
        if (index == table.size()) {
            if (!reader.skipField(uint32_t(tag))) return false;
            continue;
        }
        // The tag's wire type is not compared with the declared type: the field's type decides.
        if (!readField(reader, index)) return false;
    }
    return !reader.hasError();
}

void QMUMessage::copyTo(QMUMessage& target) const {
    auto table = fields();
    for (size_t i = 0; i < table.size(); ++i) {
        const auto& field = table[i];
        const auto& s = slot(i);
        auto& t = target.mutableSlot(i);
        bool required = field.label == QMUFieldLabel::Required;
        if (isScalar(field.type)) {
            if (required || s.present) {
                t.scalar = s.scalar;
                t.present = true;
            }
        } else if (field.type == QMUFieldType::String) {
            if (required || s.string) t.string = s.string;
        } else if (field.label == QMUFieldLabel::Repeated) {
            if (s.list && !s.list->empty()) t.list = s.list;
        } else if (required || s.message) {
            t.message = s.message;
        }
    }
}

void QMUMessage::mergeFrom(const QMUMessage& other) {
    auto table = fields();
    for (size_t i = 0; i < table.size(); ++i) {
        const auto& field = table[i];
        const auto& o = other.slot(i);
        bool required = field.label == QMUFieldLabel::Required;
        if (isScalar(field.type)) {
            if (!required && !o.present) continue;
            auto& s = mutableSlot(i);
            s.scalar = o.scalar;
            s.present = true;
        } else if (field.type == QMUFieldType::String) {
            if (o.string) mutableSlot(i).string = o.string;
        } else if (field.label == QMUFieldLabel::Repeated) {
            if (!o.list) continue;
            // Copied first: merging a message into itself must not walk a list it is growing.
            auto elements = *o.list;
            for (auto& element : elements) addToListAt(i, std::move(element));
        } else if (o.message) {
            auto& s = mutableSlot(i);
            if (s.message)
                s.message->mergeFrom(*o.message);
            else
                s.message = o.message;
        }
    }
}

pf::Ref<QMUMessage> QMUMessage::copy() const {
    auto result = makeEmpty();
    auto table = fields();
    for (size_t i = 0; i < table.size(); ++i) {
        const auto& s = slot(i);
        auto& t = result->mutableSlot(i);
        t.present = s.present;
        t.scalar = s.scalar;
        t.string = s.string;
        if (s.message) t.message = s.message->copy();
        if (s.list) {
            t.list.emplace();
            for (const auto& element : *s.list) t.list->push_back(element->copy());
        }
    }
    return result;
}

bool QMUMessage::isEqual(const pf::Object& object) const {
    if (typeid(object) != typeid(*this)) return false;
    const auto& other = static_cast<const QMUMessage&>(object);
    auto table = fields();
    for (size_t i = 0; i < table.size(); ++i) {
        const auto& field = table[i];
        const auto& a = slot(i);
        const auto& b = other.slot(i);
        if (isScalar(field.type)) {
            if (field.label == QMUFieldLabel::Required) {
                if (a.scalar != b.scalar) return false;
            } else if (a.present != b.present || (a.present && a.scalar != b.scalar)) {
                return false;
            }
        } else if (field.type == QMUFieldType::String) {
            if (a.string != b.string) return false;
        } else if (field.label == QMUFieldLabel::Repeated) {
            size_t count = a.list ? a.list->size() : 0;
            // An absent list counts as empty.
            if (count != (b.list ? b.list->size() : 0)) return false;
            for (size_t e = 0; e < count; ++e) {
                if (!(*a.list)[e]->isEqual(*(*b.list)[e])) return false;
            }
        } else {
            if (bool(a.message) != bool(b.message)) return false;
            if (a.message && !a.message->isEqual(*b.message)) return false;
        }
    }
    return true;
}

uint32_t QMUMessage::hashValue() const {
    uint32_t hash = 0;
    auto table = fields();
    for (size_t i = 0; i < table.size(); ++i) {
        const auto& field = table[i];
        const auto& s = slot(i);
        if (isScalar(field.type)) {
            if (field.label == QMUFieldLabel::Required || s.present) hash ^= uint32_t(uint64_t(s.scalar)) * kHashMultiplier;
        } else if (field.type == QMUFieldType::String) {
            if (s.string) hash ^= stringHash(*s.string);
        } else if (field.label == QMUFieldLabel::Repeated) {
            if (!s.list) continue;
            // Order counts in a list, as it does for equality.
            uint32_t listHash = 0;
            for (const auto& element : *s.list) listHash = listHash * 31 + element->hashValue();
            hash ^= listHash;
        } else if (s.message) {
            hash ^= s.message->hashValue();
        }
    }
    return hash;
}

pf::Value QMUMessage::dictionaryRepresentation() const {
    pf::Value dictionary = pf::Value::dictionary();
    auto table = fields();
    for (size_t i = 0; i < table.size(); ++i) {
        const auto& field = table[i];
        const auto& s = slot(i);
        bool required = field.label == QMUFieldLabel::Required;
        switch (field.type) {
        case QMUFieldType::Int32:
        case QMUFieldType::Int64:
            if (required || s.present) dictionary.setObjectForKey(pf::Value(s.scalar), field.name);
            break;
        case QMUFieldType::Bool:
            if (required || s.present) dictionary.setObjectForKey(pf::Value(s.scalar != 0), field.name);
            break;
        case QMUFieldType::Enumeration:
            if (required || s.present) dictionary.setObjectForKey(field.enumerationName(int32_t(s.scalar)), field.name);
            break;
        case QMUFieldType::String:
            if (s.string) dictionary.setObjectForKey(*s.string, field.name);
            break;
        case QMUFieldType::Message:
            if (field.label == QMUFieldLabel::Repeated) {
                if (!s.list || s.list->empty()) break;
                pf::Value array = pf::Value::array();
                for (const auto& element : *s.list) array.append(element->dictionaryRepresentation());
                dictionary.setObjectForKey(array, field.name);
            } else if (s.message) {
                dictionary.setObjectForKey(s.message->dictionaryRepresentation(), field.name);
            }
            break;
        }
    }
    return dictionary;
}

std::string QMUMessage::description() const {
    return pf::Object::description() + " " + dictionaryRepresentation().description();
}
