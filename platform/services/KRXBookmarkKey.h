#pragma once

#include "platform/base/Object.h"

#include <string>

class KRXDataType;

// Names the bookmark of one piece of media: its identifier and its kind. Keys compare by both.
class KRXBookmarkKey : public pf::Object {
public:
    KRXBookmarkKey(std::string identifier, pf::Ref<KRXDataType> mediaType);

    const std::string& identifier() const { return _identifier; }
    const pf::Ref<KRXDataType>& mediaType() const { return _mediaType; }
    // The text the service files the bookmark under.
    virtual std::string storageKey() const;

    bool isEqual(const pf::Object& other) const override;
    size_t hash() const override;
    std::string description() const override;

protected:
    ~KRXBookmarkKey() override;

private:
    const std::string _identifier;
    const pf::Ref<KRXDataType> _mediaType;
};
