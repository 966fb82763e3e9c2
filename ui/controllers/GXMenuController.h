#pragma once

#include "ui/controllers/GXController.h"

#include <cstdint>
#include <optional>
#include <string>

class GXHeaderControl;
class GXListControl;
class GXListControlMonitor;
class GXTextControl;
class KRXImage;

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
    // The title over the list, which is the header's. A title also names the screen (its
    // identifier), which keys the list's saved selection once the screen is on a stack.
    void setListTitle(const std::string& title);
    void setListTitleWithAttributes(const std::string& title, const pf::Value& attributes);
    std::string listTitle() const;
    void setIconHorizontalOffsetKerningFactor(pf::Ref<KRXImage> icon, float offset, float kerning);
    void setListIconHorizontalOffsetKerningFactor(pf::Ref<KRXImage> icon, float offset, float kerning);
    // Keeps the header's icon offset and kerning.
    void setListIcon(pf::Ref<KRXImage> icon);
    KRXImage* listIcon() const;
    void setListIconHorizontalOffset(float offset);
    float listIconHorizontalOffset() const;
    void setListIconKerningFactor(float factor);
    float listIconKerningFactor() const;

    // Absent removes the text; attributes that are not a dictionary take the default.
    void setPrimaryInfoText(const std::optional<std::string>& text);
    void setPrimaryInfoTextWithAttributes(const std::optional<std::string>& text, const pf::Value& attributes);
    void setSecondaryInfoText(const std::optional<std::string>& text);
    void setSecondaryInfoTextWithAttributes(const std::optional<std::string>& text,
                                            const pf::Value& attributes);
    GXTextControl* primaryInfoTextControl() const { return _primaryInfo.get(); }
    GXTextControl* secondaryInfoTextControl() const { return _secondaryInfo.get(); }
    // A label left of the centre, shown in the centred arrangement.
    void setLabel(const std::optional<std::string>& text);
    void setLabelWithAttributes(const std::optional<std::string>& text, const pf::Value& attributes);
    GXTextControl* labelControl() const { return _labelControl.get(); }

    bool useCenteredLayout() const { return _useCenteredLayout; }
    // Also widens the header: twice the list when centred, 1.1 times otherwise.
    void setUseCenteredLayout(bool centered);
    // The list's width as a fraction of the screen's, kept within the theme's bounds; 0 keeps
    // the fixed width and place.
    void setMenuWidthFactor(float factor);
    float menuWidthFactor() const { return _menuWidthFactor; }
    // The header's width as a multiple of the list's, kept within 0.5 to 2.
    void setHeaderWidthFactor(float factor);
    float headerWidthFactor() const { return _headerWidthFactor; }
    // How far the list's top edge comes down below the arrangement's; 0 here.
    virtual float listVerticalOffset() { return 0; }

    // Selection.
    void setSelectedItem(int64_t index);
    int64_t selectedItem() const;
    // The rows of the list's data source.
    virtual int64_t itemCount();
    // The model object the screen marks as selected; null when none.
    void setSelectedObject(pf::Value object) { _selectedObject = std::move(object); }
    const pf::Value& selectedObject() const { return _selectedObject; }
    // The row selected when the screen is pushed; below 0 keeps the list's own.
    virtual int64_t defaultIndex() const { return 0; }
    virtual int32_t soundForSelectingItem(int64_t index);
    virtual void itemSelected(int64_t index) { (void)index; }
    virtual bool _itemSelected(GXControl& control);
    // Forgets the selection the list keeps for the screen: at once on a stack, else at the next
    // activation.
    void clearSavedSelection();

    // What the screen shows follows its model: the hooks subclasses fill in.
    virtual pf::Value loadModelData() { return pf::Value(); }
    virtual bool isVolatile() { return false; }
    virtual bool shouldRefreshForUpdateToObject(const pf::Value& object) {
        (void)object;
        return false;
    }
    virtual void refreshControllerForModelUpdate() {}
    virtual void refreshControllerForModelUpdateToObject(const pf::Value& object);
    // Whether the selected object is still among the model's objects (a selected object that is
    // not is forgotten); without one, whether the list has rows.
    bool isCurrentSelectionValidForModelData(const pf::Value& objects);
    bool isValidAfterDataUpdate() override;
    void cancelCurrentListMonitorLoads();

    GXControl* controlForContextMenuPositioning() override;
    GXControl* controlForContextMenuStart() override;
    GXControl* controlToDim() override;
    int32_t contextMenuDimOption() override { return 11; }
    std::string accessibilityLabel() const override;
    std::string accessibilitySecondaryLabel() const override;

    void layoutSubcontrols() override;
    void layoutSubcontrolsUsingCenteredLayout();
    void controlWasActivated() override;
    void wasPushed() override;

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
    pf::Ref<GXTextControl> _labelControl;
    pf::Ref<GXListControlMonitor> _listControlMonitor;
    pf::Value _selectedObject;
    float _menuWidthFactor = 0;
    float _headerWidthFactor = 1.1f;
    bool _useCenteredLayout = false;
    bool _clearSavedSelection = false;
};
