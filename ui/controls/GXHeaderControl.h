/*
 * Declares a control that owns a title text, a subtitle text and an icon image, together with the
 * placement values for them. The plain string setters funnel into the WithAttributes versions, so
 * a string takes one path whether or not it brings its own style. The title as set is held in
 * _originalTitle, apart from the text control that displays it. GXControl's sizing and layout
 * hooks are overridden here, with a separate layout step for a title that has to shrink.
 */
#pragma once

#include "platform/base/Geometry.h"
#include "ui/core/controls/GXControl.h"

#include <string>

class GXImageControl;
class GXTextControl;
class KRXImage;
namespace pf {
class AttributedString;
}

// Where a header's icon stands.
inline constexpr int32_t GXHeaderIconBeforeTitle = 0;
// The positions are plain integers, not an enum, so the compiler accepts any int32_t where one of
// these four is expected.
inline constexpr int32_t GXHeaderIconAtLeftEdge = 1;
inline constexpr int32_t GXHeaderIconAtRightEdge = 2;
inline constexpr int32_t GXHeaderIconAboveTitle = 3;

// The title block of screens and dialogs: a large title, an optional subtitle under it and an
// optional icon before the title, at either edge or above it. It keeps the title as set and may
// show a shrunk copy of it.
class GXHeaderControl : public GXControl {
public:
    GXHeaderControl();

    // The pointer overload lets a caller tell no title from an empty one. setTitle(nullptr) picks
    // it, since a pointer conversion ranks above building a string, while a literal or a
    // std::string goes to the reference overload.
    void setTitle(const std::string* title) { setTitleWithAttributes(title, nullptr); }
    void setTitle(const std::string& title) { setTitleWithAttributes(&title, nullptr); }
    // Null attributes mean the theme's menu title; a null title clears it.
    void setTitleWithAttributes(const std::string* title, const pf::Value* attributes);
    void setAttributedTitle(pf::Ref<pf::AttributedString> title);
    std::string title() const;
    // The pointer is borrowed from _originalTitle; take a pf::Ref to keep the string beyond the
    // next change of title.
    pf::AttributedString* originalTitle() const { return _originalTitle.get(); }
    void setOriginalTitle(pf::Ref<pf::AttributedString> title);

    void setSubtitle(const std::string* subtitle) { setSubtitleWithAttributes(subtitle, nullptr); }
    void setSubtitle(const std::string& subtitle) { setSubtitleWithAttributes(&subtitle, nullptr); }
    void setSubtitleWithAttributes(const std::string* subtitle, const pf::Value* attributes);
    void setAttributedSubtitle(pf::Ref<pf::AttributedString> subtitle);
    std::string subtitle() const;
    // A normalised height added under the title when a subtitle follows it.
    float subtitleSpacing() const { return _subtitleSpacing; }
    void setSubtitleSpacing(float spacing);

    void setIconHorizontalOffsetKerningFactor(pf::Ref<KRXImage> icon, float offset, float kerning);
    void setIconPositionEdgeSpace(pf::Ref<KRXImage> icon, int32_t position, float edgeSpace);
    KRXImage* icon() const;
    pf::Rect iconFrame() const;
    void setIconHidden(bool hidden);
    float iconHorizontalOffset() const { return _iconHorizontalOffset; }
    void setIconHorizontalOffset(float offset);
    float iconKerningFactor() const { return _iconKerningFactor; }
    void setIconKerningFactor(float factor);
    float iconScaleFactor() const { return _iconScaleFactor; }
    void setIconScaleFactor(float factor);
    int32_t iconPosition() const { return _iconPosition; }
    void setIconPosition(int32_t position);
    float iconEdgeSpace() const { return _iconEdgeSpace; }
    void setIconEdgeSpace(float space);
    bool titleHidesIcon() const { return _titleHidesIcon; }
    // Stores the flag and nothing more: no layout is requested here, and the same holds for
    // setTitleShinksToFit().
    void setTitleHidesIcon(bool hides) { _titleHidesIcon = hides; }
    bool titleShinksToFit() const { return _titleShinksToFit; }
    void setTitleShinksToFit(bool shrinks) { _titleShinksToFit = shrinks; }

    GXTextControl* titleControl() const { return _title.get(); }
    GXTextControl* subtitleControl() const { return _subtitle.get(); }
    GXImageControl* iconControl() const { return _icon.get(); }

    void controlWasActivated() override;
    pf::Size sizeThatFits(pf::Size proposed) const override;
    void layoutSubcontrols() override;
    std::string accessibilityLabel() const override;

protected:
    // Protected, so outside code can neither delete a header directly nor put one on the stack;
    // its lifetime is left to pf::Ref.
    ~GXHeaderControl() override;
    void _layoutSubcontrolsForShrinkingTitle();

private:
    bool hasIconImage() const;
    bool hasSubtitle() const;
    // Being const, it cannot replace _originalTitle; the shrunk copy goes back to the caller.
    pf::Ref<pf::AttributedString> shrunkTitle(double width) const;

    pf::Ref<GXTextControl> _title;
    pf::Ref<GXTextControl> _subtitle;
    float _subtitleSpacing = 0;
    pf::Ref<GXImageControl> _icon;
    float _iconHorizontalOffset = 0;
    float _iconKerningFactor = 0;
    float _iconScaleFactor = 0;
    float _iconEdgeSpace = 0;
    int32_t _iconPosition = GXHeaderIconBeforeTitle;
    bool _titleHidesIcon = false;
    bool _titleShinksToFit = false;
    pf::Ref<pf::AttributedString> _originalTitle;
};
