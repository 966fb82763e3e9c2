#pragma once

#include "ui/core/controls/GXControl.h"

#include <string>

class GXAsyncImageControl;
class GXHorizontalDividerControl;
class GXTextControl;
namespace pf {
class AttributedString;
}

// The screen reader's 100 ms pause between a title and what follows it, as the labels of lockups
// and showcases say it.
inline const std::string KRXAppSpeechPause = std::string(" ") + char(27) + "\\pause=100\\ ";

// The title and description block of a showcase: the title at the top, a 26-pixel divider gap
// when there is a description too, the description below, bounded to its line count.
class KRXShowcaseDescriptionView final : public GXControl {
public:
    KRXShowcaseDescriptionView();

    static pf::Value defaultTitleAttributes();
    static pf::Value defaultDescriptionAttributes();

    pf::AttributedString* title() const;
    void setTitle(pf::Ref<pf::AttributedString> title);
    pf::AttributedString* descriptionStr() const;
    void setDescriptionStr(pf::Ref<pf::AttributedString> description);
    // Below 1: no limit.
    int32_t maxDescriptionLines() const { return _maxDescriptionLines; }
    void setMaxDescriptionLines(int32_t lines);
    // Normalised; 0: no limit / none.
    float preferredWidth() const { return _preferredWidth; }
    void setPreferredWidth(float width);
    float preferredMinHeight() const { return _preferredMinHeight; }
    void setPreferredMinHeight(float height);
    GXTextControl* titleView() const { return _titleView.get(); }
    GXTextControl* descriptionView() const { return _descriptionView.get(); }
    GXHorizontalDividerControl* dividerView() const { return _dividerView.get(); }

    std::string accessibilityLabel() const override;
    pf::Size sizeThatFits(pf::Size size) const override;
    void layoutSubcontrols() override;

private:
    ~KRXShowcaseDescriptionView() override = default;
    double widthFor(double offered) const;
    double gap() const;
    double lineHeight() const;

    float _preferredWidth = 0;
    float _preferredMinHeight = 0;
    int32_t _maxDescriptionLines = 0;
    pf::Ref<GXTextControl> _titleView;
    pf::Ref<GXTextControl> _descriptionView;
    pf::Ref<GXHorizontalDividerControl> _dividerView;
};

// A lockup shown as a showcase: its picture above its description block.
class KRXShowcaseView final : public GXControl {
public:
    KRXShowcaseView() = default;

    GXAsyncImageControl* imageView() const { return _imageView.get(); }
    void setImageView(pf::Ref<GXAsyncImageControl> imageView);
    GXControl* descriptionView() const { return _descriptionView.get(); }
    void setDescriptionView(pf::Ref<GXControl> descriptionView);

    // The view's own label, else its description's.
    std::string accessibilityScreenContent() const;
    // The picture at its preferred size, narrowed to the width offered, the description 24
    // below it.
    pf::Size sizeThatFits(pf::Size size) const override;
    void layoutSubcontrols() override;

private:
    ~KRXShowcaseView() override = default;
    pf::Size imageSizeFor(double width) const;

    pf::Ref<GXAsyncImageControl> _imageView;
    pf::Ref<GXControl> _descriptionView;
};
