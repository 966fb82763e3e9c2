#pragma once

#include "vaz/vurozu-core/src/Archiving/IRecord.h"
#include "vaz/vurozu-core/src/Archiving/OutputArchive.h"

#include <string>
#include <type_traits>
#include <utility>
#include <vector>

// The two generic records every control-protocol entity is built from: a leaf holding one value
// and a list of records of one kind.

namespace duzuraz::archiving {

template <typename T>
class PrimitiveEntity : public Entity {
public:
    explicit PrimitiveEntity(const std::string& recordName) : Entity(recordName), mValue{} {}
    PrimitiveEntity(const std::string& recordName, T value) : Entity(recordName), mValue(std::move(value)) {}

    bool readValue(InputArchive& archive) override {
        // The archives know 64-bit numbers as long long only.
        if constexpr (std::is_same_v<T, unsigned long> || std::is_same_v<T, long>) {
            using Wire = std::conditional_t<std::is_signed_v<T>, long long, unsigned long long>;
            Wire wire = static_cast<Wire>(mValue);
            const bool read = archive >> wire;
            mValue = static_cast<T>(wire);
            return read;
        } else {
            return archive >> mValue;
        }
    }
    void writeValue(OutputArchive& archive) const override { archive << mValue; }

    const T& getValue() const { return mValue; }
    void setValue(T value) { mValue = std::move(value); }

protected:
    T mValue;
};

// The items' element name is what T's default constructor gives. A read stops at the first item
// that does not read, and succeeds even with no item at all.
template <typename T>
class CollectionEntity : public Entity {
public:
    CollectionEntity(const std::string& recordName, std::vector<T> items)
        : Entity(recordName), mItems(std::move(items)) {}

    bool readValue(InputArchive& archive) override {
        for (;;) {
            T item;
            if (!(archive >> item)) break;
            mItems.push_back(item);
        }
        return true;
    }
    void writeValue(OutputArchive& archive) const override {
        for (const T& item : mItems) archive << item;
    }

    const std::vector<T>& getItems() const { return mItems; }

private:
    std::vector<T> mItems;
};

// A list that an entity holds behind a shared pointer: read through a temporary list record and
// appended (a second read of one entity accumulates), written from a copy.
template <typename T>
bool readList(InputArchive& archive, const std::string& container, std::vector<T>& into) {
    CollectionEntity<T> list(container, {});
    if (!(archive >> list)) return false;
    for (const T& item : list.getItems()) into.push_back(item);
    return true;
}

template <typename T>
void writeList(OutputArchive& archive, const std::string& container, const std::vector<T>& items) {
    archive << CollectionEntity<T>(container, items);
}

// One child element of a plain value: false (the value untouched) when it is missing or empty.
template <typename T>
bool readChild(InputArchive& archive, const std::string& name, T& into) {
    PrimitiveEntity<T> child(name);
    if (!(archive >> child)) return false;
    into = child.getValue();
    return true;
}

template <typename T>
void writeChild(OutputArchive& archive, const std::string& name, const T& value) {
    archive << PrimitiveEntity<T>(name, value);
}

// A flag that travels as the mere presence of an empty element, whatever it holds.
inline bool readPresence(InputArchive& archive, const std::string& name) {
    PrimitiveEntity<std::string> element(name);
    return archive >> element;
}

inline void writePresence(OutputArchive& archive, const std::string& name, bool present) {
    if (present) archive << PrimitiveEntity<std::string>(name);
}

}  // namespace duzuraz::archiving
