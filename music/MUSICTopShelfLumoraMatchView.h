#pragma once

#include "ui/core/controls/GXControl.h"

#include <string>

class GXAsyncImageControl;
class GXTextControl;

// The panel the Music top shelf shows when it has nothing to show: the store's Lumora Match logo
// on the left with a title and a description beside it, or the two texts alone, centred. Texts
// come from the Music appliance's table by key. Main thread.
class MUSICTopShelfLumoraMatchView final : public GXControl {
public:
    // The description's widest line when none is set, with and without the logo.
    static constexpr float kDefaultWidthWithLogo = 585;
    static constexpr float kDefaultWidthWithoutLogo = 750;

    MUSICTopShelfLumoraMatchView();

    void setTitleKey(const std::string& key);
    void setDescriptionKey(const std::string& key);
    // 0 goes back to the default for the logo's presence.
    void setMaxDescriptionWidth(float width);
    float maxDescriptionWidth() const { return _maxWidth; }
    bool showsLogo() const { return _showsLogo; }
    void setShowsLogo(bool shows);
    const std::string& titleKey() const { return _titleKey; }
    const std::string& descriptionKey() const { return _descriptionKey; }

    GXAsyncImageControl* logo() const { return _logo.get(); }
    GXTextControl* titleControl() const { return _title.get(); }
    GXTextControl* descriptionControl() const { return _description.get(); }

    void layoutSubcontrols() override;
    std::string accessibilityLabel() const override;

private:
    ~MUSICTopShelfLumoraMatchView() override;

    pf::Ref<GXAsyncImageControl> _logo;
    pf::Ref<GXTextControl> _title;
    pf::Ref<GXTextControl> _description;
    std::string _titleKey, _descriptionKey;
    float _maxWidth = 0;
    bool _showsLogo = true;
};
