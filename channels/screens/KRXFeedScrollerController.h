#pragma once

#include "channels/screens/KRXFeedController.h"
#include "platform/base/Geometry.h"

#include <optional>
#include <string>

class GXScrollControl;

// The screen of a "scroller" page: a scrolling column of the page's items (shelves, grids,
// dividers, text blocks) under the page's header, which either scrolls with the items or stays
// fixed at the top over a black band. The whole view is built at creation and again at every
// accepted in-place update; a page none of whose items can be made is refused. Main thread.
class KRXFeedScrollerController final : public KRXFeedController {
public:
    // Null when none of the page's items can be made.
    static pf::Ref<KRXFeedScrollerController> initWithFeedElement(const pf::Ref<KRXFeedRootElement>& element);
    static pf::Ref<KRXFeedScrollerController> initWithDictionary(const pf::Value& dictionary);

    explicit KRXFeedScrollerController(const pf::Ref<KRXFeedRootElement>& element);
    explicit KRXFeedScrollerController(const pf::Value& dictionary);

    // The page's header as shown, or null when the page has none.
    GXControl* headerControl() const;
    GXScrollControl* scroller() const { return _scroller.get(); }

    void wasPushed() override;
    std::string accessibilityLabel() const override;

    // The name of the control that holds the header: the header itself when it is fixed, its
    // container in the column otherwise.
    static constexpr const char* kHeaderControlName = "HeaderControl";

protected:
    ~KRXFeedScrollerController() override;

    bool _canHandleUpdateWithFeedElementLoadType(KRXFeedRootElement& element, int loadType) override;
    void _handleUpdateWithFeedElementLoadType(KRXFeedRootElement& element, int loadType) override;
    // A page dictionary's screen is rebuilt from the new dictionary, as an element page's is.
    void _handleUpdateWithPropertyListLoadType(const pf::Value& propertyList, int loadType) override;

private:
    // Builds the view afresh; a page that makes no item leaves the screen as it was and answers false.
    bool _updateContentWithLoadType(int loadType);
    pf::Ref<GXControl> _containerWithControlSize(const pf::Ref<GXControl>& control, const pf::Rect& frame) const;
    bool _hasFixedHeader() const;
    void giveColumnTheStackPath();

    pf::Ref<GXScrollControl> _scroller;
    // Whether the view shown holds its header fixed; a refused update leaves it as it was.
    bool _showsFixedHeader = false;
};
