#pragma once

#include "ui/lists/GXMediaMenuView.h"
#include "ui/widgets/KRXSearchViewDelegate.h"

#include <cstdint>

class GXImageControl;
class GXTextEntryControl;

// The list-with-preview search screen's view: the keyboard editor and a divider left of the
// results list. The focus is in the editor (0) or the list (1); with preview enabled the editor
// and divider leave the view while the list has the focus, so the list's preview can stand there.
class KRXSearchView : public GXMediaMenuView {
public:
    static constexpr int32_t kEditorControl = 0;
    static constexpr int32_t kListControl = 1;

    explicit KRXSearchView(bool previewEnabled = false);
    static pf::Ref<KRXSearchView> initWithPreviewEnabled(bool previewEnabled);
    static pf::Ref<KRXSearchView> control() { return initWithPreviewEnabled(false); }
    // What both search screens are made of: the divider picture at half opacity (null when the
    // picture is missing), the search keyboard, and their places left of the results.
    static pf::Ref<GXImageControl> verticalDividerImageControl();
    static pf::Ref<GXTextEntryControl> searchEditor();
    static void layoutEditorBesideDivider(GXTextEntryControl& editor, GXImageControl* divider, pf::Size bounds);
    // A hardware keyboard's Return while the editor's keys are not in use goes to the results.
    static bool hardwareSelectGoesToList(const GXTextEntryControl& editor, const GXEvent& event, bool listFocused);

    GXTextEntryControl* editor() const { return _editor.get(); }
    GXImageControl* verticalDividerImage() const { return _verticalDividerImage.get(); }
    bool previewEnabled() const { return _previewEnabled; }
    void setPreviewEnabled(bool enabled) { _previewEnabled = enabled; }
    pf::IRef<KRXSearchViewDelegate> delegate() const { return _delegate.strongRef(); }
    void setDelegate(pf::IWeak<KRXSearchViewDelegate> delegate) { _delegate = std::move(delegate); }
    GXControl* searchDescriptionPreview() const { return _searchDescriptionPreview.get(); }
    void setSearchDescriptionPreview(pf::Ref<GXControl> preview);

    int32_t focusedSearchViewControl() const;
    void setFocusedSearchViewControl(int32_t control);
    // Taken only while the editor is out of the view.
    void setPreview(pf::Ref<GXControl> preview);

    bool _shouldSetFocusToListForEvent(const GXEvent& event) const;
    bool gxEventAction(GXEvent& event) override;
    void layoutSubcontrols() override;

protected:
    ~KRXSearchView() override;

private:
    void _hideEditor();
    void _displayEditor();
    void _focusDidChangeToControl(int32_t control);
    bool moveFocusToList();

    pf::Ref<GXImageControl> _verticalDividerImage;
    bool _previewEnabled = false;
    pf::Ref<GXTextEntryControl> _editor;
    pf::IWeak<KRXSearchViewDelegate> _delegate;
    pf::Ref<GXControl> _searchDescriptionPreview;
};
