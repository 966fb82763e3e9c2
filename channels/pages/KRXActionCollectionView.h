#pragma once

#include "ui/core/controls/GXControl.h"

class GXCursorControl;
class GXMediaShelfView;

// The whole view of an action-collection page: a header at the top, a shelf of posters near the
// bottom and a content control centred in the space between them.
class KRXActionCollectionView : public GXControl {
public:
    KRXActionCollectionView();

    GXControl* headerControl() const { return _headerControl.get(); }
    void setHeaderControl(pf::Ref<GXControl> header);
    GXControl* content() const { return _content.get(); }
    void setContent(pf::Ref<GXControl> content);
    GXMediaShelfView* bottomShelf() const { return _bottomShelf.get(); }
    void setBottomShelf(pf::Ref<GXMediaShelfView> shelf);
    GXCursorControl* cursor() const { return _cursor.get(); }

    void layoutSubcontrols() override;

protected:
    ~KRXActionCollectionView() override;

private:
    pf::Ref<GXControl> _headerControl;
    pf::Ref<GXControl> _content;
    pf::Ref<GXMediaShelfView> _bottomShelf;
    pf::Ref<GXCursorControl> _cursor;
};
