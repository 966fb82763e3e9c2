#pragma once

#include "platform/services/KRXDataObject.h"

// One media item of a library (a song, a movie, a photo, a station …).
class KRXDataItem : public KRXDataObject {
public:
    explicit KRXDataItem(const pf::Ref<KRXDataClient>& dataClient) : KRXDataObject(dataClient) {}

protected:
    ~KRXDataItem() override = default;
    const char* className() const override { return "KRXDataItem"; }
};
