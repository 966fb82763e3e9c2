#pragma once

#include "platform/base/Geometry.h"
#include "platform/base/Object.h"

#include <cstdint>

// The geometry of one station tile style's stack of pictures: the front picture's size, how far
// each picture behind it may move towards the vanishing point and how much smaller it gets. All
// three sizes are normalised screen units, so one set serves every screen size.
class KRXStackAttributes final : public pf::Object {
public:
    KRXStackAttributes(pf::Size baseSize, pf::Size maximumRelativeOffsetStep, pf::Size sizeInsetStep)
        : _baseSize(baseSize), _maximumRelativeOffsetStep(maximumRelativeOffsetStep), _sizeInsetStep(sizeInsetStep) {}

    // Tile styles.
    static constexpr uint32_t kStylePersonal = 0;
    static constexpr uint32_t kStyleFeatured = 1;
    static constexpr uint32_t kStyleTopShelf = 2;
    static constexpr uint32_t kStyleCreateStation = 3;

    // Null for a style without a stack (the create-station tile and anything beyond it).
    static pf::Ref<KRXStackAttributes> stackAttributesForStyle(uint32_t style);
    // Normalised; a style beyond the create-station tile has no height and an empty artwork size.
    static double heightForStyle(uint32_t style);
    static pf::Size imageSizeForStyle(uint32_t style);

    const pf::Size& baseSize() const { return _baseSize; }
    const pf::Size& maximumRelativeOffsetStep() const { return _maximumRelativeOffsetStep; }
    const pf::Size& sizeInsetStep() const { return _sizeInsetStep; }

    // The picture `index` places behind the front one (0 is the front picture), normalised.
    pf::Size sizeOfItemAtIndex(double index) const;

private:
    ~KRXStackAttributes() override = default;

    pf::Size _baseSize;
    pf::Size _maximumRelativeOffsetStep;
    pf::Size _sizeInsetStep;
};
