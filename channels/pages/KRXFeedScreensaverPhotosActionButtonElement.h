#pragma once

#include "channels/pages/KRXFeedActionButtonElement.h"

// A button naming one of the channel's photo collections for the screen saver.
class KRXFeedScreensaverPhotosActionButtonElement : public KRXFeedActionButtonElement {
    KRX_FEED_ELEMENT(KRXFeedScreensaverPhotosActionButtonElement, KRXFeedActionButtonElement)

    const std::optional<std::string>& photoCollectionID() const { return _photoCollectionID; }
    void setPhotoCollectionID(std::optional<std::string> value) {
        _photoCollectionID = std::move(value);
    }

protected:
    void appendOwnFields(KRXFeedFields& fields) const override;

private:
    std::optional<std::string> _photoCollectionID;
};
