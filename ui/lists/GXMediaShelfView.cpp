#include "ui/lists/GXMediaShelfView.h"

#include "ui/lists/GXContainerViewCell.h"
#include "ui/lists/GXMediaShelfViewCell.h"

GXMediaShelfView::~GXMediaShelfView() = default;

void GXMediaShelfView::didAddSubview(GXControl& child) {
    GXControl::didAddSubview(child);
    if (_ignoreLoadAndDisplayOnDemand)
        if (auto* cell = dynamic_cast<GXContainerViewCell*>(&child)) cell->setIgnoreLoadAndDisplayOnDemand();
    if (_antialiasCoverflowPosters)
        if (auto* cell = dynamic_cast<GXMediaShelfViewCell*>(&child)) cell->setImageEdgeAntialiasingEnabled(true);
}
