/*
 * Builds the control for one chapter datum, choosing its form by the dynamic type of the
 * requester: a GXListControl gets a new menu row each time, while any other requester gets a grid
 * cell, recycled when it can be.
 */
#include "media/playback-ui/GXVideoChapterControlFactory.h"

#include "media/playback-ui/GXChapterGridItem.h"
#include "media/playback-ui/GXVideoChapterProvider.h"
#include "ui/core/window/GXScreen.h"
#include "ui/lists/GXListControl.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXMenuItemAccessories.h"

pf::Ref<GXVideoChapterControlFactory> GXVideoChapterControlFactory::factory() {
    return pf::make<GXVideoChapterControlFactory>();
}

pf::Ref<GXControl> GXVideoChapterControlFactory::controlForData(const pf::Value& datum, GXControl* currentControl,
                                                                GXControl* requester) {
    if (dynamic_cast<GXListControl*>(requester)) {
        auto row = pf::make<GXMenuItem>();
        row->setText(GXChapterGridItem::chapterTitleText(datum));
        if (datum[GXVideoChapterIsCurrentChapter].boolValue()) row->addAccessoryOfType(kGXMenuItemAccessoryCheckMark);
        return row;
    }
    // A null control or one of another type fails the cast and is replaced by a new cell; a
    // recycled cell is refilled from the datum.
    pf::Ref<GXChapterGridItem> cell(dynamic_cast<GXChapterGridItem*>(currentControl));
    if (!cell) cell = pf::make<GXChapterGridItem>();
    cell->setChapterInfo(datum);
    return cell;
}

float GXVideoChapterControlFactory::heightForControlForData(const pf::Value&, GXControl* requester) {
    if (dynamic_cast<GXListControl*>(requester)) return 0;
    // With drawing bounds 1000 high, a cell is 255 high.
    return float(0.255 * GXScreen::drawingBounds().size.height);
}
