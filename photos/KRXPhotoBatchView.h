#pragma once

#include "photos/KRXPhotoBatchLayout.h"
#include "ui/core/controls/GXControl.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class KRXBindingAdaptor;
namespace pf {
class Notification;
}

// One batch of photos shared together: a strip of square blocks of up to six photos in fixed
// mosaics, with a caption line along the bottom. Only the blocks inside the active rectangle,
// which the owner moves as the batch scrolls, have photo controls; the others are made when
// they come into view and dropped when they leave. Main thread.
class KRXPhotoBatchView : public GXControl {
public:
    // Item → its pixel size (portrait when narrower than tall); item → its control.
    using PhotoSizeHandler = std::function<pf::Size(pf::Object& item)>;
    using PhotoControlHandler = std::function<pf::Ref<GXControl>(pf::Object& item)>;

    static constexpr int32_t kNotFoundIndex = 0x7fffffff;
    static const std::string& SelectedIndexBinding();

    KRXPhotoBatchView();

    const std::vector<pf::Ref<pf::Object>>& items() const { return _items; }
    void setItems(std::vector<pf::Ref<pf::Object>> items);
    int32_t selectedIndex() const { return _selectedIndex; }
    void setSelectedIndex(int32_t index);
    int32_t initialSelectedIndex() const { return _initialSelectedIndex; }
    // Follows the key path: its every change becomes the selected index, and the selection that
    // follows the focus is written back to it.
    void bindSelectedIndexBindingToObjectWithKeyPath(pf::Object& object, const std::string& keyPath,
                                                     const pf::Value& options);

    // Normalised (design space 1).
    pf::Size singleBlockSize() const { return _singleBlockSize; }
    void setSingleBlockSize(pf::Size size);
    void setPhotoSizeHandler(PhotoSizeHandler handler) { _photoSizeHandler = std::move(handler); }
    void setPhotoControlHandler(PhotoControlHandler handler) { _photoControlHandler = std::move(handler); }
    GXControl* descriptionView() const { return _descriptionView.get(); }
    void setDescriptionView(pf::Ref<GXControl> view);

    const std::vector<pf::Ref<GXControl>>& photoViews() const { return _photoViews; }
    pf::Size calculatedSizeFraction() const { return {_mosaic.width, 1.0}; }
    const std::vector<pf::Rect>& photoFramesFraction() const { return _mosaic.frames; }
    KRXPhotoBatchLayout::BlockRange presentedBlocksRange() const { return _presentedBlocksRange; }
    const pf::Rect& activeRect() const { return _activeRect; }

    // The caption band: the bounds' width by its height while a caption is set, else zero.
    pf::Size descriptionArea() const;
    // The selected photo's frame in the view, zero when nothing is selected.
    pf::Rect calculatedFocusRect() const;
    void activateBlocksInRect(const pf::Rect& rect);
    // Hides the base call: a child focused while the batch is not follows the selection at once.
    void setFocusedControl(GXControl* control);

    pf::Size sizeThatFits(pf::Size proposed) const override;
    void layoutSubcontrols() override;
    void controlWasDeactivated() override;
    std::string accessibilityLabel() const override;
    pf::KeyValueArray<GXControl> accessibilityControls() const override;
    bool accessibilityIgnoresControlReload() const override { return true; }

protected:
    ~KRXPhotoBatchView() override;

private:
    double captionHeight() const;
    void calculatePhotoFrames();
    void resetSelectedIndexWithControl(GXControl* control);
    void focusChanged(pf::Notification* notification);
    void stopObservingFocus();
    pf::Ref<GXControl> makeControl(size_t itemIndex);

    std::vector<pf::Ref<pf::Object>> _items;
    int32_t _selectedIndex = 0;
    int32_t _initialSelectedIndex = kNotFoundIndex;
    pf::Size _singleBlockSize;
    PhotoSizeHandler _photoSizeHandler;
    PhotoControlHandler _photoControlHandler;
    pf::Ref<GXControl> _descriptionView;
    std::vector<pf::Ref<GXControl>> _photoViews;
    KRXPhotoBatchLayout::Mosaic _mosaic;
    KRXPhotoBatchLayout::BlockRange _presentedBlocksRange;
    pf::Rect _activeRect;
    pf::Ref<KRXBindingAdaptor> _bindingAdaptor;
};
