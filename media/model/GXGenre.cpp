#include "media/model/GXGenre.h"

// initWithString registers under GXType's own lock and answers the first instance made for a
// string, so concurrent first calls still share one genre.
pf::Ref<GXGenre> GXGenre::pop() {
    static const pf::Ref<GXGenre> genre = initWithString("Pop");
    return genre;
}

pf::Ref<GXGenre> GXGenre::classical() {
    static const pf::Ref<GXGenre> genre = initWithString("Classical");
    return genre;
}

pf::Ref<GXGenre> GXGenre::rock() {
    static const pf::Ref<GXGenre> genre = initWithString("Rock");
    return genre;
}
