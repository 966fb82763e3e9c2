/*
 * Fills the control's area with copies of one image, working out the number of tiles from the
 * bounds and the image's pixel size and rebuilding them on each layout pass.
 */
#include "photos/GXPhotoBrowserCorkBoardControl.h"

#include "platform/graphics/Image.h"
#include "platform/graphics/PFLayer.h"
#include "platform/services/KRXImage.h"
#include "ui/widgets/KRXImageUtilities.h"

#include <cmath>
#include <vector>

GXPhotoBrowserCorkBoardControl::GXPhotoBrowserCorkBoardControl() : _image(imageFromPrimaryBundle("CorkTile", "png")) {}

GXPhotoBrowserCorkBoardControl::~GXPhotoBrowserCorkBoardControl() = default;

void GXPhotoBrowserCorkBoardControl::layoutSubcontrols() {
    const pf::Size size = bounds().size;
    if (size.width <= 0 || size.height <= 0 || !_image) return;
    const pf::Size tile = _image->pixelBounds().size;
    if (tile.width <= 0 || tile.height <= 0) return;
    // Rounded up so that no strip stays bare: 1280 across with tiles of 500 gives 3 columns, the
    // last overhanging by 220.
    const int columns = int(std::ceil(size.width / tile.width));
    const int rows = int(std::ceil(size.height / tile.height));
    if (columns <= 1 && rows <= 1) {
        // Drops squares left from a layout at a larger size, which would otherwise still cover the
        // contents set here.
        setControls({});
        layer()->setContents(_image->image());
        return;
    }
    // Clears the single-tile contents an earlier, smaller layout may have set.
    layer()->setContents(nullptr);
    std::vector<pf::Ref<GXControl>> tiles;
    tiles.reserve(size_t(rows) * size_t(columns));
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            auto square = GXControl::control();
            square->layer()->setContents(_image->image());
            square->layer()->setEdgeAntialiasingMask(0);
            square->setFrame({column * tile.width, row * tile.height, tile.width, tile.height});
            tiles.push_back(square);
        }
    }
    setControls(tiles);
}
