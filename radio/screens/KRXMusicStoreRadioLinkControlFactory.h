#pragma once

#include "platform/base/Object.h"
#include "ui/lists/GXControlFactory.h"

class GXMenuItem;

// The controls of a catalog item's radio link: for a list the row with the radio icon, tinted
// with the page's title colour; for a media list the preview of the item's cover art with the
// link's texts.
class KRXMusicStoreRadioLinkControlFactory final : public pf::Object, public GXControlFactory {
public:
    KRXMusicStoreRadioLinkControlFactory() = default;

    // Null unless the datum is a dictionary asked for by a list or a media list.
    pf::Ref<GXControl> controlForData(const pf::Value& datum, GXControl* currentControl, GXControl* requester) override;

    // The item's "radio-link" when it holds both a title and a URL; null otherwise.
    static pf::Value radioLinkOfItem(const pf::Value& item);

    pf::Ref<GXMenuItem> _textItemFromItem(const pf::Value& item) const;
    pf::Ref<GXControl> _previewForItem(const pf::Value& item) const;

private:
    ~KRXMusicStoreRadioLinkControlFactory() override = default;
};
