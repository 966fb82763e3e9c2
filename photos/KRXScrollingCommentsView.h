#pragma once

#include "ui/core/controls/GXControl.h"

#include <cstdint>
#include <vector>

class KRXFadeLayer;
namespace pf {
class Timer;
}

// The comments of one photo, stacked top to bottom and scrolled comment by comment with Up and
// Down (a comment taller than the view page by page, keeping `pageOverlap` of the page in view).
// Every move slides the stack from where it stands on screen to its new place; fades along the
// top and bottom edges show while there is more above or below. The screen reader hears of the
// new current comment a moment after the last move. Main thread.
class KRXScrollingCommentsView final : public GXControl {
public:
    static constexpr double kConstantSlideSpeed = 500;
    static constexpr double kSlideDuration = 0.2;
    static constexpr double kFadeDuration = 0.25;
    static constexpr double kAnnouncementDelay = 0.25;
    static constexpr const char* kCommentAnimationKey = "CommentAnimation";

    KRXScrollingCommentsView();
    // An index outside the views starts at the first.
    KRXScrollingCommentsView(std::vector<pf::Ref<GXControl>> commentViews, int64_t initialIndex);
    static pf::Ref<KRXScrollingCommentsView> commentsViewWithCommentViewsInitialIndex(
        std::vector<pf::Ref<GXControl>> commentViews, int64_t initialIndex);

    const std::vector<pf::Ref<GXControl>>& commentViews() const { return _commentViews; }
    int32_t currentIndex() const { return _currentIndex; }
    // Normalised height.
    double pageOverlap() const { return _pageOverlap; }
    void setPageOverlap(double overlap) { _pageOverlap = overlap; }
    float snapOffset() const { return _snapOffset; }
    const std::vector<pf::Ref<GXControl>>& activeCommentViews() const { return _activeCommentViews; }
    KRXFadeLayer* topFade() const { return _topFade.get(); }
    KRXFadeLayer* bottomFade() const { return _bottomFade.get(); }
    bool announcementPending() const;

    void layoutSubcontrols() override;
    bool gxEventAction(GXEvent& event) override;
    std::string accessibilityLabel() const override;
    pf::KeyValueArray<GXControl> accessibilityControls() const override;

    bool _goForward();
    bool _goBackward();
    void _accessibilityAnnounceCommentChanges();

private:
    ~KRXScrollingCommentsView() override;
    double heightOfComment(size_t index) const;

    std::vector<pf::Ref<GXControl>> _commentViews;
    int32_t _currentIndex = 0;
    double _pageOverlap = 0;
    float _snapOffset = 0;
    bool _shouldAnimateWithConstVelocity = false;
    std::vector<pf::Ref<GXControl>> _activeCommentViews;
    pf::Ref<KRXFadeLayer> _topFade;
    pf::Ref<KRXFadeLayer> _bottomFade;
    pf::Ref<pf::Timer> _axScrollingCommentTimer;
};
