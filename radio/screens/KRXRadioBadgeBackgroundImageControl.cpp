/*
 * Draws the badge picture as nine pieces: it cuts source columns and rows at the cap insets,
 * computes matching target edges and draws each piece into its cell.
 */
#include "radio/screens/KRXRadioBadgeBackgroundImageControl.h"

#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Image.h"
#include "platform/services/KRXImage.h"

#include <algorithm>

KRXRadioBadgeBackgroundImageControl::KRXRadioBadgeBackgroundImageControl(pf::Ref<KRXImage> image)
    : _image(std::move(image)) {}

KRXRadioBadgeBackgroundImageControl::~KRXRadioBadgeBackgroundImageControl() = default;

void KRXRadioBadgeBackgroundImageControl::setCapInsets(const pf::EdgeInsets& insets) {
    _capInsets = insets;
    setNeedsDisplay();
}

void KRXRadioBadgeBackgroundImageControl::drawRect(const pf::Rect& rect, pf::GraphicsContext& context) {
    if (!_image || !_image->image()) return;
    const pf::Image& picture = *_image->image();
    // Without insets the whole picture is simply stretched to the rectangle.
    if (_capInsets == pf::EdgeInsets{}) return context.drawImage(picture, rect);
    double width = picture.width(), height = picture.height();
    // Columns and rows of the picture (top-left origin) and of the rectangle; caps wider than the
    // rectangle share it in proportion.
    double left = _capInsets.left, right = _capInsets.right, top = _capInsets.top, bottom = _capInsets.bottom;
    // Caps that meet leave no middle: the column (row) where they meet is what stretches.
    double middleX = std::min(left, width - 1), middleY = std::min(top, height - 1);
    // At least one column and row is kept for the middle. A picture 20 wide with caps of 10 is cut
    // at 0, 10, 11 and 20, so the right cap shrinks to 9; in a rectangle 100 wide the targets are
    // 0, 10, 91 and 100.
    double sourceX[] = {0, left, std::max(width - right, middleX + 1), width};
    double sourceY[] = {0, top, std::max(height - bottom, middleY + 1), height};
    sourceX[1] = std::min(sourceX[1], middleX);
    sourceY[1] = std::min(sourceY[1], middleY);
    left = sourceX[1];
    right = width - sourceX[2];
    top = sourceY[1];
    bottom = height - sourceY[2];
    // Caps are never enlarged, only shrunk. Caps of 10 and 10 in a rectangle 10 wide get a factor
    // of 0.5, so both become 5 wide and no middle is left. The inner maximum avoids dividing by
    // zero.
    double across = std::min(1.0, rect.size.width / std::max(1.0, left + right));
    double down = std::min(1.0, rect.size.height / std::max(1.0, top + bottom));
    double x0 = rect.origin.x, x3 = rect.origin.x + rect.size.width;
    double targetX[] = {x0, x0 + left * across, x3 - right * across, x3};
    // A context with y up draws the picture's top row at the rectangle's top edge.
    double yTop = context.isFlipped() ? rect.origin.y + rect.size.height : rect.origin.y;
    double step = context.isFlipped() ? -1 : 1;
    // In a flipped context these edges run downwards: with a height of 40 and a top cap of 10, the
    // first row spans 40 to 30.
    double targetY[] = {yTop, yTop + step * top * down, yTop + step * (rect.size.height - bottom * down),
                        yTop + step * rect.size.height};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            pf::Rect source{sourceX[column], sourceY[row], sourceX[column + 1] - sourceX[column], sourceY[row + 1] - sourceY[row]};
            double w = targetX[column + 1] - targetX[column];
            double h = std::abs(targetY[row + 1] - targetY[row]);
            // Empty cells occur when a cap is zero or the middle has no room; they are skipped
            // before cropping.
            if (source.size.width <= 0 || source.size.height <= 0 || w <= 0 || h <= 0) continue;
            auto piece = picture.croppedToRect(source);
            if (!piece) continue;
            // The smaller of the two edges is the cell's origin in either direction of y.
            context.drawImage(*piece, {targetX[column], std::min(targetY[row], targetY[row + 1]), w, h});
        }
    }
}
