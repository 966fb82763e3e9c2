#pragma once

#include "platform/base/Value.h"
#include "ui/core/controls/GXControl.h"

class GXImageControl;
class GXTextControl;

// The progress bar of the music now-playing display: elapsed time, a bar with its fill and play
// head, and the time left. Main thread.
class GXMusicNowPlayingTransportLayer final : public GXControl {
public:
    GXMusicNowPlayingTransportLayer() : GXMusicNowPlayingTransportLayer(0) {}
    // Style 1 has no play head.
    explicit GXMusicNowPlayingTransportLayer(int style);

    void setTextAttributes(pf::Value attributes) { _textAttributes = std::move(attributes); }
    void setPercentage(float percent);
    float percentage() const { return _percent; }
    void setElapsedTimeAndDuration(float elapsed, float duration);
    float elapsedTime() const { return _elapsedTime; }
    float duration() const { return _duration; }
    void setFlip(bool flip);
    bool flip() const { return _flip; }

    GXTextControl* elapsedText() const { return _elapsedText.get(); }
    GXTextControl* remainingText() const { return _remainingText.get(); }

    void layoutSubcontrols() override;

private:
    ~GXMusicNowPlayingTransportLayer() override;

    pf::Value _textAttributes;
    float _percent = 0;
    float _duration = 0;
    float _elapsedTime = 0;
    bool _flip = false;
    pf::Ref<GXImageControl> _bar;
    pf::Ref<GXImageControl> _playHead;
    pf::Ref<GXControl> _fill;
    pf::Ref<GXTextControl> _elapsedText;
    pf::Ref<GXTextControl> _remainingText;
};
