#pragma once

#include "ui/core/foundation/GXType.h"

// Genres found in media data; the three below always exist, others are made from the names read
// (typeForString, then initWithString when that answers unknown).
class GXGenre final : public GXTypeClass<GXGenre> {
public:
    GXGenre(ConstructionKey key, std::string typeString) : GXTypeClass(key, std::move(typeString)) {}

    static pf::Ref<GXGenre> pop();
    static pf::Ref<GXGenre> classical();
    static pf::Ref<GXGenre> rock();

    const std::string& displayString() const { return typeString(); }

private:
    ~GXGenre() override = default;
};
