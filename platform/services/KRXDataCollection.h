#pragma once

#include "platform/services/KRXDataObject.h"

// A group of items of a library: an album, an artist, a playlist, a genre, a photo album …
class KRXDataCollection : public KRXDataObject {
public:
    explicit KRXDataCollection(const pf::Ref<KRXDataClient>& dataClient)
        : KRXDataObject(dataClient) {}

protected:
    ~KRXDataCollection() override = default;
    const char* className() const override { return "KRXDataCollection"; }
};
