#pragma once

#include <functional>

class GXControl;

// A view that a container loads on demand: it starts loading its content when asked, calls
// the completion with itself when the content is ready, and shows what it loaded only once told
// to, so that a container can reveal a whole row at a time.
class GXContainerViewCell {
public:
    using CompletionBlock = std::function<void(GXControl* cell)>;

    virtual void loadWithCompletionBlock(CompletionBlock completion) = 0;
    virtual void cancelContainerViewLoad() = 0;
    virtual void setReadyToDisplay() = 0;
    virtual void setIgnoreLoadAndDisplayOnDemand() = 0;
    virtual void setIgnoreLoadAndDisplayOnDemandDisableAnimations(bool disable) = 0;
    virtual void setFollowsLoadAndDisplayOnDemand() {}

protected:
    ~GXContainerViewCell() = default;
};
