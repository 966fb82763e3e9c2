/*
 * Sets the depth effect of the photo row: the table's distance, scaled to the screen, becomes the
 * perspective term.
 */
#include "photos/KRXPhotoCarouselPositionTable.h"

#include "platform/graphics/PFLayer.h"
#include "platform/graphics/Transaction.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/widgets/KRXCarouselView.h"

void KRXPhotoCarouselPositionTable::configurePerspective(KRXCarouselView& carousel) {
    pf::Transaction::begin();
    pf::Transaction::setDisableActions(true);
    pf::Transform3D perspective = pf::Transform3D::identity();
    // A photo that distance behind the plane appears at half size.
    perspective.m34 = -1.0 / GXScaleWidthToScreen(float(kPerspectiveDistance));
    carousel.layer()->setSublayerTransform(perspective);
    pf::Transaction::commit();
}
