#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <typeinfo>
#include <vector>

namespace pf {
class ProtoReader;
class ProtoWriter;
}  // namespace pf

class QMUMessage;

enum class QMUFieldType : uint8_t { Int32, Int64, Bool, Enumeration, String, Message };
enum class QMUFieldLabel : uint8_t { Required, Optional, Repeated };

// One row of a message class's field table. The writer, the reader, comparison, hashing, copying,
// merging and the debug dictionary all work from these rows, so a class is its table plus typed
// accessors.
struct QMUField {
    uint32_t number;
    const char* name;
    QMUFieldType type;
    QMUFieldLabel label;
    // Message fields: a new, empty element.
    pf::Ref<QMUMessage> (*makeMessage)() = nullptr;
    // Enumeration fields: the value's name in the debug dictionary.
    std::string (*enumerationName)(int32_t) = nullptr;
};

// The base of the watch-list protocol-buffer messages. Fields live in slots, one per table row
// in the table's order (ascending field numbers).
class QMUMessage : public pf::Object {
public:
    virtual std::span<const QMUField> fields() const = 0;

    // Appends the present fields, in ascending field-number order.
    void writeTo(pf::ProtoWriter& writer) const;
    // Fills this message from the reader's current region; false when the bytes fall short or a
    // field cannot be skipped (what was read so far stays).
    [[nodiscard]] bool readFrom(pf::ProtoReader& reader);
    // This message's bytes, as sent.
    pf::Bytes data() const;

    void copyTo(QMUMessage& target) const;
    void mergeFrom(const QMUMessage& other);
    // A deep copy: strings, messages and every list element copied.
    pf::Ref<QMUMessage> copy() const;

    // Equal only to a message of exactly the same class whose fields all match.
    bool isEqual(const pf::Object& other) const override;
    size_t hash() const override { return hashValue(); }
    uint32_t hashValue() const;

    pf::Value dictionaryRepresentation() const;
    std::string description() const override;

protected:
    QMUMessage() = default;
    ~QMUMessage() override;

    virtual pf::Ref<QMUMessage> makeEmpty() const = 0;

    // Typed access for the subclasses' accessors, by table index.
    int64_t scalarAt(size_t index) const { return slot(index).scalar; }
    void setScalarAt(size_t index, int64_t value);
    bool hasAt(size_t index) const;
    // Clears or sets the presence bit of an optional scalar; the value stays.
    void setHasAt(size_t index, bool present) { mutableSlot(index).present = present; }

    const std::optional<std::string>& stringAt(size_t index) const { return slot(index).string; }
    void setStringAt(size_t index, std::optional<std::string> value) { mutableSlot(index).string = std::move(value); }

    const pf::Ref<QMUMessage>& messageAt(size_t index) const { return slot(index).message; }
    void setMessageAt(size_t index, pf::Ref<QMUMessage> value) { mutableSlot(index).message = std::move(value); }

    template <typename T> std::vector<pf::Ref<T>> listAt(size_t index) const {
        std::vector<pf::Ref<T>> result;
        if (const auto& list = slot(index).list) {
            for (const auto& element : *list) result.push_back(pf::Ref<T>(static_cast<T*>(element.get())));
        }
        return result;
    }
    template <typename T> void setListAt(size_t index, const std::vector<pf::Ref<T>>& elements) {
        auto& list = mutableSlot(index).list;
        list.emplace();
        for (const auto& element : elements) list->push_back(element);
    }
    void clearListAt(size_t index) {
        if (auto& list = mutableSlot(index).list) list->clear();
    }
    void addToListAt(size_t index, pf::Ref<QMUMessage> element);
    size_t listCountAt(size_t index) const { return slot(index).list ? slot(index).list->size() : 0; }
    // The index is below the count: callers check.
    template <typename T> pf::Ref<T> listElementAt(size_t index, size_t element) const {
        return pf::Ref<T>(static_cast<T*>((*slot(index).list)[element].get()));
    }

private:
    struct Slot {
        bool present = false;
        int64_t scalar = 0;
        std::optional<std::string> string;
        pf::Ref<QMUMessage> message;
        std::optional<std::vector<pf::Ref<QMUMessage>>> list;
    };
    const Slot& slot(size_t index) const;
    Slot& mutableSlot(size_t index);
    [[nodiscard]] bool readField(pf::ProtoReader& reader, size_t index);

    std::vector<Slot> _slots;
};
