#pragma once

#include "platform/base/Geometry.h"
#include "platform/base/Object.h"
#include "platform/media/CaptionDrawing.h"

#include <cstdint>
#include <optional>
#include <string>

class PFColor;
namespace pf {
class GraphicsContext;
class Notification;
}  // namespace pf

// Draws subtitle text the way the active caption-style profile asks (pf::drawCaption, as a
// playing video's subtitles are drawn). Posts KRXCaptionRendererNeedsLayoutNotification (this renderer as the object)
// whenever the caption appearance changes, so that what it drew can be drawn again. Draws on any
// thread; the notice comes on the main thread.
class KRXCaptionRenderer final : public pf::Object {
public:
    static constexpr const char* kNeedsLayoutNotification = "KRXCaptionRendererNeedsLayoutNotification";
    // Text of relative size 1 is this many drawing units high.
    static constexpr double kBaseFontSize = pf::kCaptionBaseFontSize;

    // The profile's values, with the defaults of the unset ones filled in.
    using Appearance = pf::CaptionAppearance;
    static Appearance appearanceOfProfile(const std::string& profile);

    KRXCaptionRenderer();

    // Draws `text` as one caption line at the bottom of `rect`, centred at `textPosition` percent
    // of the rectangle's width (clamped so that the line stays inside).
    void drawSubtitleInContextRect(const std::string& text, pf::GraphicsContext& context, pf::Rect rect,
                                   double textPosition) const;

private:
    ~KRXCaptionRenderer() override;
    void captionAppearanceChanged(pf::Notification* notification);
};
