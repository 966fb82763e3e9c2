#pragma once

#include "platform/base/Object.h"

#include <functional>
#include <string>

// One screen-saver theme: which saver shows it, its slideshow key and title key, and what it can
// show. A plain record, made whole.
class KRXScreenSaverTheme final : public pf::Object {
public:
    struct Fields {
        std::string screensaverIdentifier;
        std::string slideShowKey;
        std::string localizableKey;
        bool usableForPhotos = false;
        bool usableForAlbumArtwork = false;
        bool isPrivate = false;
        bool hasExtraSetupInfo = false;
    };

    explicit KRXScreenSaverTheme(Fields fields) : _fields(std::move(fields)) {}

    const std::string& screensaverIdentifier() const { return _fields.screensaverIdentifier; }
    const std::string& slideShowKey() const { return _fields.slideShowKey; }
    const std::string& localizableKey() const { return _fields.localizableKey; }
    bool usableForPhotos() const { return _fields.usableForPhotos; }
    bool usableForAlbumArtwork() const { return _fields.usableForAlbumArtwork; }
    bool isPrivate() const { return _fields.isPrivate; }
    bool hasExtraSetupInfo() const { return _fields.hasExtraSetupInfo; }
    const Fields& fields() const { return _fields; }

    std::string description() const override {
        return "KRXScreenSaverTheme (key:" + _fields.slideShowKey + " localizableKey:" + _fields.localizableKey + ")";
    }
    // The same look: the same saver with the same slideshow theme, whatever the title.
    bool isEqual(const pf::Object& other) const override {
        if (&other == this) return true;
        auto* theme = dynamic_cast<const KRXScreenSaverTheme*>(&other);
        return theme && theme->_fields.screensaverIdentifier == _fields.screensaverIdentifier &&
               theme->_fields.slideShowKey == _fields.slideShowKey;
    }
    size_t hash() const override {
        return std::hash<std::string>{}(_fields.screensaverIdentifier) + std::hash<std::string>{}(_fields.slideShowKey);
    }

private:
    ~KRXScreenSaverTheme() override = default;
    const Fields _fields;
};
