#pragma once

#include "ui/controllers/GXModalDisplayable.h"
#include "ui/core/controls/GXControl.h"

inline constexpr const char* kGXTransitionInCompleted = "kGXTransitionInCompleted";
inline constexpr const char* kGXTransitionOutCompleted = "kGXTransitionOutCompleted";
// The key under which the fades add their opacity animations to the content and the shroud.
inline constexpr const char* kGXShroudTransitionKey = "ShroudTransition";

// Wraps one content control and brings it in or out when `transitionedIn` changes, announcing
// the end with kGXTransitionInCompleted or kGXTransitionOutCompleted (object: the wrapper).
// Animations run only while the control is active; an inactive one goes to its end state and
// announces it at once. The base shows the content as it is; the subclasses animate it.
class GXTransitionControl : public GXControl, public GXModalDisplayable {
public:
    GXTransitionControl();
    static pf::Ref<GXTransitionControl> control();

    GXControl* content() const { return _content.get(); }
    // Keeps the new content and takes the former one out of the tree; the subclasses add it.
    virtual void setContent(pf::Ref<GXControl> content);
    bool transitionedIn() const { return _transitionedIn; }
    bool isTransitionedIn() const { return _transitionedIn; }
    virtual void setTransitionedIn(bool transitionedIn);
    bool accessibilityOutputsRangeForChildren() const { return false; }

    void controlDidDisplayAsModalDialog() override;
    void layoutSubcontrols() override;

protected:
    ~GXTransitionControl() override;
    void postCompletion(const char* name);
    const pf::Ref<GXControl>& contentRef() const { return _content; }

private:
    pf::Ref<GXControl> _content;
    bool _transitionedIn = false;
};
