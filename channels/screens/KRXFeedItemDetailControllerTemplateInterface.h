#pragma once

// What a page script asks of its item-detail screen (krx.showMoreInfo).
class KRXFeedItemDetailControllerTemplateInterface {
public:
    virtual void transitionToMoreInfo() = 0;

protected:
    ~KRXFeedItemDetailControllerTemplateInterface() = default;
};
