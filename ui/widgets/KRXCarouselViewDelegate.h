#pragma once

#include <cstdint>
#include <optional>

class KRXCarouselView;

// Told of focus and editing in a carousel, and asked what may be edited. Every operation is
// optional; the answers are nullopt when the delegate does not decide.
class KRXCarouselViewDelegate {
public:
    // Whether carouselViewDidFocusItemAtIndex is wanted.
    virtual bool answersDidFocusItemAtIndex() const { return false; }
    virtual void carouselViewDidFocusItemAtIndex(KRXCarouselView& carousel, int32_t index) {
        (void)carousel, (void)index;
    }
    virtual void carouselViewWillBeginEditing(KRXCarouselView& carousel) { (void)carousel; }
    virtual void carouselViewDidEndEditing(KRXCarouselView& carousel) { (void)carousel; }
    virtual std::optional<bool> carouselViewCanEditItemAtIndex(KRXCarouselView& carousel, int32_t index) {
        (void)carousel, (void)index;
        return std::nullopt;
    }
    virtual std::optional<bool> carouselViewCanMoveItemAtIndexToIndex(KRXCarouselView& carousel,
                                                                      int32_t from, int32_t to) {
        (void)carousel, (void)from, (void)to;
        return std::nullopt;
    }

protected:
    ~KRXCarouselViewDelegate() = default;
};
