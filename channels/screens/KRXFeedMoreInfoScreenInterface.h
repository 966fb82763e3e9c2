#pragma once

// A screen that can open as the "more info" pane of an item-detail page: the list and scroller
// split screen answers it. The item-detail screens push a made control only when it answers this,
// so a page whose more-info element makes anything else opens nothing.
class KRXFeedMoreInfoScreenInterface {
public:
    virtual void setMoreInfo(bool moreInfo) = 0;

protected:
    ~KRXFeedMoreInfoScreenInterface() = default;
};
