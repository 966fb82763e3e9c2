#pragma once

#include "ui/core/controls/GXControl.h"

#include <string>

namespace pf {
class AttributedString;
}

// One comment of a photo: its text over a footer line (author and date), with an optional thin
// divider along the top. It lays its pieces out once, the first time it has a size, and answers
// the height it needs for a width. Main thread.
class KRXSingleCommentView final : public GXControl {
public:
    KRXSingleCommentView();

    pf::AttributedString* text() const { return _text.get(); }
    void setText(pf::Ref<pf::AttributedString> text);
    pf::AttributedString* footer() const { return _footer.get(); }
    void setFooter(pf::Ref<pf::AttributedString> footer);
    bool showsDivider() const { return _showsDivider; }
    void setShowsDivider(bool shows) { _showsDivider = shows; }
    // Normalised width.
    double horizontalMargin() const { return _horizontalMargin; }
    void setHorizontalMargin(double margin) { _horizontalMargin = margin; }

    // An empty string clears the part. Alignments are the framework's codes (1 to 3).
    void setTextString(const std::string& string);
    void setTextStringAlignment(const std::string& string, int alignment);
    void setFooterString(const std::string& string);
    void setFooterStringAlignment(const std::string& string, int alignment);

    pf::Size sizeThatFits(pf::Size proposed) const override;
    void layoutSubcontrols() override;
    std::string accessibilityLabel() const override;

private:
    ~KRXSingleCommentView() override;
    double spacingTotal() const;

    pf::Ref<pf::AttributedString> _text;
    pf::Ref<pf::AttributedString> _footer;
    bool _showsDivider = false;
    double _horizontalMargin = 0;
};
