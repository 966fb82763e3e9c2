#pragma once

#include "platform/base/Date.h"
#include "ui/core/controls/GXControl.h"

#include <memory>
#include <optional>
#include <string>

class GXDateSkeletonFormatter;
namespace pf {
class AttributedString;
}

// The caption line of a photo batch: a regular title, a medium bold title and a dimmed grey
// tail, drawn in one row from the left and cut at the tail. Main thread.
class KRXPhotoBatchDescriptionView : public GXControl {
public:
    KRXPhotoBatchDescriptionView();

    pf::AttributedString* title() const { return _title.get(); }
    pf::AttributedString* boldTitle() const { return _boldTitle.get(); }
    pf::AttributedString* dimmedTitle() const { return _dimmedTitle.get(); }

    // The description in bold, then the separator and the count.
    void updatePhotoCountDescription(const std::string& countText, const std::optional<std::string>& description);
    // The day and time in bold, then the separator, the album and the count.
    void updatePhotoCountAlbumNameModifiedDate(const std::string& countText, const std::optional<std::string>& albumName,
                                               std::optional<pf::Date> modifiedDate);
    // Any part may be absent; the dimmed one follows a separator after a title or a bold title.
    void setTitleBoldTitleDimmedTitle(const std::optional<std::string>& title,
                                      const std::optional<std::string>& boldTitle,
                                      const std::optional<std::string>& dimmedTitle);

    // Today, yesterday, the day and month this year, else the day, month and year.
    std::string dayText(pf::Date date);

    pf::Size sizeThatFits(pf::Size proposed) const override;
    bool drawsContent() const override { return true; }
    void drawRect(const pf::Rect& rect, pf::GraphicsContext& context) override;
    std::string accessibilityLabel() const override;

protected:
    ~KRXPhotoBatchDescriptionView() override;

private:
    double titleGap() const;

    pf::Ref<pf::AttributedString> _title;
    pf::Ref<pf::AttributedString> _boldTitle;
    pf::Ref<pf::AttributedString> _dimmedTitle;
    std::unique_ptr<GXDateSkeletonFormatter> _dayMonthFormatter;
    std::unique_ptr<GXDateSkeletonFormatter> _dayMonthYearFormatter;
};
