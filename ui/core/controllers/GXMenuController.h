#pragma once

#include "ui/core/controllers/GXController.h"

#include <cstdint>
#include <optional>
#include <string>

class GXHeaderControl;
class GXListControl;
class GXTextControl;

// A screen with a header above a list of rows and, optionally, a primary and a secondary
// information text. It lays itself out in the standard arrangement (the list on the right-hand
// part of the screen) or centred. A chosen row reaches itemSelected with an interface sound.
class GXMenuController : public GXController {
public:
    GXMenuController();

    GXListControl* list() const { return _list.get(); }
    GXHeaderControl* header() const { return _header.get(); }
    void setTitle(const std::string& title);
    std::string title() const;
    // The title over the list, which is the header's.
    void setListTitle(const std::string& title);
    void setListTitleWithAttributes(const std::string& title, const pf::Value& attributes);

    // Absent removes the text; attributes that are not a dictionary take the default.
    void setPrimaryInfoText(const std::optional<std::string>& text);
    void setPrimaryInfoTextWithAttributes(const std::optional<std::string>& text, const pf::Value& attributes);
    void setSecondaryInfoText(const std::optional<std::string>& text);
    void setSecondaryInfoTextWithAttributes(const std::optional<std::string>& text,
                                            const pf::Value& attributes);
    GXTextControl* primaryInfoTextControl() const { return _primaryInfo.get(); }
    GXTextControl* secondaryInfoTextControl() const { return _secondaryInfo.get(); }

    bool useCenteredLayout() const { return _useCenteredLayout; }
    void setUseCenteredLayout(bool centered);
    float headerWidthFactor() const { return _headerWidthFactor; }
    // How far the list's top edge comes down below the arrangement's; 0 here.
    virtual float listVerticalOffset() { return 0; }

    virtual int32_t soundForSelectingItem(int64_t index);
    virtual void itemSelected(int64_t index) { (void)index; }
    virtual bool _itemSelected(GXControl& control);

    void layoutSubcontrols() override;
    void layoutSubcontrolsUsingCenteredLayout();
    int32_t contextMenuDimOption() override { return 11; }

protected:
    ~GXMenuController() override;

private:
    pf::Ref<GXTextControl> setInfoText(pf::Ref<GXTextControl> control,
                                       const std::optional<std::string>& text, const pf::Value& attributes);
    pf::Value defaultInfoAttributes() const;

    pf::Ref<GXHeaderControl> _header;
    pf::Ref<GXListControl> _list;
    pf::Ref<GXTextControl> _primaryInfo;
    pf::Ref<GXTextControl> _secondaryInfo;
    float _headerWidthFactor = 1.1f;
    bool _useCenteredLayout = false;
};
