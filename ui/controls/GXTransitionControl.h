#pragma once

#include "ui/core/controllers/GXModalDisplayable.h"
#include "ui/core/controls/GXControl.h"

namespace pf {
class Timer;
}

inline constexpr const char* kGXTransitionOutCompleted = "kGXTransitionOutCompleted";

// Shows one content control and animates it in and out. When an out-transition has ended it
// posts kGXTransitionOutCompleted with itself as object. The base fades; subclasses choose the
// look and the time it takes.
class GXTransitionControl : public GXControl, public GXModalDisplayable {
public:
    GXTransitionControl();
    static pf::Ref<GXTransitionControl> control();

    GXControl* content() const { return _content.get(); }
    void setContent(pf::Ref<GXControl> content);
    bool isTransitionedIn() const { return _transitionedIn; }
    void setTransitionedIn(bool transitionedIn);

    void controlDidDisplayAsModalDialog() override;
    void layoutSubcontrols() override;

protected:
    ~GXTransitionControl() override;
    virtual double transitionDuration() const { return 0.25; }

private:
    void transitionOutDidEnd();

    pf::Ref<GXControl> _content;
    bool _transitionedIn = false;
    pf::Ref<pf::Timer> _outTimer;
};
