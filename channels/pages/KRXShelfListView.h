#pragma once

#include "ui/core/controls/GXControl.h"

class GXCursorControl;
class GXListView;
class GXMediaShelfView;
namespace pf {
class Notification;
}

// The whole view of a shelf-list page: a header at the top, a short list at the bottom and a
// shelf of posters filling the space between them.
class KRXShelfListView : public GXControl {
public:
    KRXShelfListView();

    GXCursorControl* cursor() const { return _cursor.get(); }
    GXControl* headerControl() const { return _headerControl.get(); }
    void setHeaderControl(pf::Ref<GXControl> header);
    GXMediaShelfView* centerShelf() const { return _centerShelf.get(); }
    void setCenterShelf(pf::Ref<GXMediaShelfView> shelf);
    GXListView* bottomList() const { return _bottomList.get(); }
    // The list draws its own selection: a lozenge above everything and its backing below it.
    void setBottomList(pf::Ref<GXListView> list);

    void layoutSubcontrols() override;

protected:
    ~KRXShelfListView() override;

private:
    void _focusChanged(pf::Notification* notification);

    pf::Ref<GXCursorControl> _cursor;
    pf::Ref<GXControl> _headerControl;
    pf::Ref<GXMediaShelfView> _centerShelf;
    pf::Ref<GXListView> _bottomList;
};
