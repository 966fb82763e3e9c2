#pragma once

#include "channels/markupapps/KRXAppEventDelegate.h"
#include "channels/markupapps/KRXAppViewController.h"
#include "channels/markupapps/KRXSubviewController.h"
#include "ui/core/controls/GXControl.h"
#include "ui/lists/GXListView.h"

#include <vector>

class GXBlueGlowSelectionLozengeLayer;
class GXBlueGlowSelectionLozengeLayerBacking;
class GXCursorControl;
class GXScrollControl;
class LKSectionElement;
class LKViewElement;
namespace pf {
class Notification;
}

// Gives a scroll control of a template screen the snap adjuster, when one is installed.
void KRXInstallSnapScrollPointAdjuster(GXScrollControl& scrollControl);

// A list element in a list view. A row that takes the focus sends the highlight event for its
// item; the default action of that event (content following the row) belongs to whoever is the
// list's event delegate. Main thread.
class KRXListViewController final : public pf::Object,
                                    public KRXSubviewController,
                                    public GXListViewDataSource,
                                    public GXListViewDelegate {
public:
    KRXListViewController();

    // The refresh flag changes nothing: the list is reloaded either way.
    void updateWithViewElementForceRefresh(const pf::Ref<LKViewElement>& element, bool forceRefresh);
    pf::Ref<GXControl> view() override;
    const pf::Ref<GXListView>& listView() const { return _listView; }
    const std::vector<pf::Ref<LKSectionElement>>& sections() const { return _sections; }
    bool isDisabled() const { return _disabled; }

    std::optional<int32_t> numberOfSectionsInList(GXListView&) override { return int32_t(_sections.size()); }
    std::optional<int32_t> listNumberOfRowsInSection(GXListView&, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listSectionHeaderForSection(GXListView&, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView& list, const pf::IndexPath& path) override;
    std::optional<std::string> listItemIDForIndexPath(GXListView&, const pf::IndexPath& path) override;
    std::optional<pf::Ref<pf::IndexPath>> listIndexPathForItemID(GXListView&, const std::string& itemID) override;
    std::optional<float> listHeightForItemAtIndexPath(GXListView&, const pf::IndexPath& path) override;
    bool listDidFocusItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;
    bool listDidFinishLayout(GXListView& list) override;

    pf::Ref<LKViewElement> itemAtIndexPath(const pf::IndexPath& path) const;

private:
    ~KRXListViewController() override;

    pf::Ref<GXListView> _listView;
    std::vector<pf::Ref<LKSectionElement>> _sections;
    bool _disabled = false;
};

// Image header on top, the list on one side and the related content of its focused row on the
// other. Frames from the bottom-left corner. Main thread.
class KRXListTemplateView final : public GXControl {
public:
    KRXListTemplateView();

    GXControl* imageHeaderView() const { return _imageHeaderView.get(); }
    void setImageHeaderView(pf::Ref<GXControl> view);
    GXControl* listHeaderView() const { return _listHeaderView.get(); }
    void setListHeaderView(pf::Ref<GXControl> view);
    // 1 left-aligned, 0 standing on the right.
    uint32_t listAlignment() const { return _listAlignment; }
    void setListAlignment(uint32_t alignment);
    GXListView* listView() const { return _listView.get(); }
    void setListView(pf::Ref<GXListView> list);
    GXControl* contentView() const { return _contentView.get(); }
    void setContentView(pf::Ref<GXControl> view);
    GXCursorControl* cursor() const { return _cursor.get(); }
    GXScrollControl* scrollView() const { return _scrollView.get(); }

    void layoutSubcontrols() override;
    std::string accessibilityScreenContent() const override;
    void _focusChanged(pf::Notification* notification);

private:
    ~KRXListTemplateView() override;

    pf::Ref<GXControl> _imageHeaderView;
    pf::Ref<GXControl> _listHeaderView;
    uint32_t _listAlignment = 0;
    pf::Ref<GXListView> _listView;
    pf::Ref<GXControl> _contentView;
    pf::Ref<GXCursorControl> _cursor;
    pf::Ref<GXBlueGlowSelectionLozengeLayer> _listCursor;
    pf::Ref<GXBlueGlowSelectionLozengeLayerBacking> _listBackingCursor;
    pf::Ref<GXScrollControl> _scrollView;
};

// The template screen of a list template: the list beside the related content of the row that
// has the focus, which it shows as the default action of the row's highlight. Main thread.
class KRXListTemplateController final : public KRXAppEventDelegate, public KRXAppViewController {
public:
    KRXListTemplateController();

    void updateWithViewElementForceRefresh(const pf::Ref<LKViewElement>& element, bool forceRefresh);
    void _updateContentViewWithListView(GXListView& listView);
    bool _handleDefaultActionForAppEventWithControl(int64_t type, GXControl& control) override;

    pf::Ref<GXControl> view() override;
    pf::Ref<pf::Object> backgroundAudio() override { return _audioElement; }
    void loadWithCompletion(std::function<void()> completion) override { completion(); }
    KRXAppDocumentController* parentController() const override;
    void setParentController(KRXAppDocumentController* controller) override;

    const pf::Ref<KRXListTemplateView>& listTemplateView() const { return _listTemplateView; }
    const pf::Ref<pf::Object>& listControl() const { return _listControl; }
    const pf::Ref<pf::Object>& contentControl() const { return _contentControl; }
    const pf::Ref<pf::IndexPath>& selectedIndexPath() const { return _selectedIndexPath; }

private:
    ~KRXListTemplateController() override;

    pf::Weak<KRXAppDocumentController> _parentController;
    pf::Ref<pf::Object> _audioElement;
    pf::Ref<KRXListTemplateView> _listTemplateView;
    pf::Ref<pf::Object> _weakEventDelegate;
    pf::Ref<pf::Object> _imageHeaderControl;
    pf::Ref<pf::Object> _listHeaderControl;
    pf::Ref<pf::Object> _listControl;
    pf::Ref<pf::Object> _contentHeaderControl;
    pf::Ref<pf::Object> _contentControl;
    pf::Ref<LKViewElement> _list;
    pf::Ref<pf::IndexPath> _selectedIndexPath;
};
