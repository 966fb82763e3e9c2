#pragma once

#include "ui/core/controls/GXControl.h"

#include <optional>
#include <string>

class GXImageControl;
class GXTextControl;

// What a search screen shows in place of its results before anything is typed: a picture with
// a title and a subtitle under it.
class KRXSearchViewPreview : public GXControl {
public:
    KRXSearchViewPreview(const std::optional<std::string>& title, const std::optional<std::string>& subTitle);
    static pf::Ref<KRXSearchViewPreview> initWithTitleSubTitle(const std::optional<std::string>& title,
                                                               const std::optional<std::string>& subTitle);

    GXImageControl* towerControl() const { return _towerControl.get(); }
    void setTowerControl(pf::Ref<GXImageControl> control);
    GXControl* titleControl() const { return _titleControl.get(); }
    void setTitleControl(pf::Ref<GXControl> control);
    GXControl* subtitleControl() const { return _subtitleControl.get(); }
    void setSubtitleControl(pf::Ref<GXControl> control);

    void layoutSubcontrols() override;

protected:
    ~KRXSearchViewPreview() override;

private:
    // The new child takes the old one's place in the view.
    void replaceChild(GXControl* old, const pf::Ref<GXControl>& control);

    pf::Ref<GXImageControl> _towerControl;
    pf::Ref<GXControl> _titleControl;
    pf::Ref<GXControl> _subtitleControl;
};
