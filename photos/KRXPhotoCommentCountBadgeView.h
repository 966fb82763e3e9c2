#pragma once

#include "ui/core/controls/GXControl.h"

#include <cstdint>

class GXImageControl;
class GXTextControl;

// Marks a photo that has comments: a comment icon, filled while there are new ones, or a count
// bubble with the number of comments to its left. The pieces stand at the badge's right edge.
// Main thread.
class KRXPhotoCommentCountBadgeView final : public GXControl {
public:
    // Styles: the single icon, its slideshow variant, the count bubble.
    static constexpr int32_t kStyleSingle = 0;
    static constexpr int32_t kStyleSlideshow = 1;
    static constexpr int32_t kStyleCountBubble = 2;
    // Comment styles: no state, all read, new comments.
    static constexpr int32_t kCommentStyleNone = 0;
    static constexpr int32_t kCommentStyleRead = 1;
    static constexpr int32_t kCommentStyleUnread = 2;

    explicit KRXPhotoCommentCountBadgeView(int32_t style);
    static pf::Ref<KRXPhotoCommentCountBadgeView> badgeViewWithStyle(int32_t style);

    int32_t style() const { return _style; }
    int32_t commentStyle() const { return _commentStyle; }
    int32_t commentCount() const { return _commentCount; }
    GXTextControl* textControl() const { return _textControl.get(); }
    GXImageControl* imageControl() const { return _imageControl.get(); }

    // A count of 0 changes nothing.
    void setCountUnread(uint32_t count, bool unread);
    void setCommentStyle(int32_t style);

    pf::Size sizeThatFits(pf::Size proposed) const override;
    void layoutSubcontrols() override;
    std::string accessibilityLabel() const override;

private:
    ~KRXPhotoCommentCountBadgeView() override;
    void updateImageForUnread(bool unread);
    void removeTextControl();

    const int32_t _style;
    int32_t _commentStyle = kCommentStyleNone;
    int32_t _commentCount = 0;
    pf::Ref<GXTextControl> _textControl;
    pf::Ref<GXImageControl> _imageControl;
};
