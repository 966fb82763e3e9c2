#pragma once

#include "channels/screens/KRXFeedController.h"
#include "platform/base/IndexPath.h"
#include "ui/lists/GXListView.h"

class KRXShelfListView;

// The screen of a shelf-list page ("shelfList" element or page dictionary): a header, a shelf of
// posters in the middle and a short list at the bottom, whose rows the control factory makes.
// Only the list's first section can be selected at the start. Main thread.
class KRXFeedShelfListController final : public KRXFeedController, public GXListViewDataSource {
public:
    // Null when the element is no shelf-list page, or when the dictionary's centre shelf is no shelf.
    static pf::Ref<KRXFeedShelfListController> initWithFeedElement(const pf::Ref<KRXFeedRootElement>& element);
    static pf::Ref<KRXFeedShelfListController> initWithDictionary(const pf::Value& dictionary);

    explicit KRXFeedShelfListController(const pf::Ref<KRXFeedRootElement>& element);
    explicit KRXFeedShelfListController(const pf::Value& dictionary);

    KRXShelfListView* shelfListView() const { return _shelfListView.get(); }

    // The row the bottom list starts on, when the page names one it has.
    pf::Ref<pf::IndexPath> initialSelection() const;
    pf::Ref<KRXFeedElement> _elementAtIndexPath(const pf::IndexPath& path) const;

    // GXListViewDataSource
    std::optional<int32_t> numberOfSectionsInList(GXListView& list) override;
    std::optional<int32_t> listNumberOfRowsInSection(GXListView& list, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView& list, const pf::IndexPath& path) override;

protected:
    ~KRXFeedShelfListController() override;

    bool _canHandleUpdateWithFeedElementLoadType(KRXFeedRootElement& element, int loadType) override;
    void _handleUpdateWithFeedElementLoadType(KRXFeedRootElement& element, int loadType) override;

private:
    bool _setUpFromElement();
    bool _setUpFromDictionary();
    void _makeBottomList();
    void _setHeaderFromElement();
    int32_t rowsInSection(int32_t section) const;
    pf::Value itemsOfSection(int32_t section) const;

    pf::Ref<KRXShelfListView> _shelfListView;
};
