#pragma once

#include "channels/pages/KRXFeedMenuElement.h"
#include "channels/pages/KRXFeedRootElement.h"
#include "channels/pages/KRXFeedUpNextItemElement.h"

// The page shown when a video ends.
class KRXFeedRelatedPlaybackElement : public KRXFeedRootElement {
    KRX_FEED_ELEMENT(KRXFeedRelatedPlaybackElement, KRXFeedRootElement)

    const pf::Ref<KRXFeedUpNextItemElement>& upNextItem() const { return _upNextItem; }
    void setUpNextItem(pf::Ref<KRXFeedUpNextItemElement> value) { _upNextItem = std::move(value); }
    const std::optional<std::string>& endTitle() const { return _endTitle; }
    void setEndTitle(std::optional<std::string> value) { _endTitle = std::move(value); }
    const pf::Ref<KRXFeedMenuElement>& optionsMenu() const { return _optionsMenu; }
    void setOptionsMenu(pf::Ref<KRXFeedMenuElement> value) { _optionsMenu = std::move(value); }

protected:
    void appendOwnFields(KRXFeedFields& fields) const override;
    void appendChildElements(std::vector<pf::Ref<KRXFeedElement>>& children) const override;

private:
    pf::Ref<KRXFeedUpNextItemElement> _upNextItem;
    std::optional<std::string> _endTitle;
    pf::Ref<KRXFeedMenuElement> _optionsMenu;
};
