/*
 * Holds the description of one theme as an immutable, reference-counted record: the caller fills a
 * Fields struct, the constructor moves it in, and the accessors only read it.
 */
#pragma once

#include "platform/base/Object.h"

#include <string>

// One screen-saver theme: which saver shows it, its slideshow key and title key, and what it can
// show. A plain record, made whole.
class KRXScreenSaverTheme final : public pf::Object {
public:
    // Flags left unset by the caller are false, so a theme offers only what was explicitly
    // switched on.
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
        return "<KRXScreenSaverTheme " + _fields.slideShowKey + " " + _fields.screensaverIdentifier + ">";
    }

private:
    // Private, so a theme cannot live on the stack or be deleted directly; its lifetime follows
    // its references.
    ~KRXScreenSaverTheme() override = default;
    // Const for the theme's whole life, so the references the accessors return stay valid and
    // unchanged while the theme is held.
    const Fields _fields;
};
