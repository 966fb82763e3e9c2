/*
 * Declares a control that is data source and delegate for two widgets at once, a carousel and a
 * list. Entries and the selection come in through setHistory and setSelectedIndex; the carousel
 * then pulls its count, items and layout through callbacks, and the list pulls its rows and
 * heights and reports presses the same way. The callbacks have _historyItems, _selectedIndex and
 * _trackOptions as common state, so a change to one has to leave the others in step before either
 * widget asks again.
 */
#pragma once

#include "platform/base/Value.h"
#include "radio/screens/KRXRadioNPHistoryEvent.h"
#include "ui/core/controls/GXControl.h"
#include "ui/lists/GXListView.h"
#include "ui/widgets/KRXCarouselViewDataSource.h"
#include "ui/widgets/KRXCarouselViewUIDelegate.h"

#include <string>
#include <vector>

class GXMediaPlayer;
class GXScrollControl;
class GXTextControl;
class KRXBindingAdaptor;
class KRXCarouselView;
class KRXDataItem;
class KRXDataQuery;
class KRXFadeLayer;
class KRXRadioNPTrackInfoView;
class KRXRadioPlayer;
namespace pf {
class Notification;
}

// The station's played tracks as a row of posters under the now-playing view, the selected one
// larger in the middle, with its title line and a short list of what can be done with it: buy,
// album offer, play or preview, add the station, wish list, like, ban, stations from it, the
// album. Previews play on a headless player that pauses the station meanwhile.
class KRXRadioNPHistoryView final : public GXControl,
                                    public KRXCarouselViewDataSource,
                                    public KRXCarouselViewUIDelegate,
                                    public GXListViewDataSource,
                                    public GXListViewDelegate {
public:
    using Items = std::vector<pf::Ref<KRXDataItem>>;

    // These are pointers to characters. Comparing one with a std::string from trackOptions()
    // compares the text, but == between two const char* compares addresses, so keep a std::string
    // on one side.
    static constexpr const char* kBuySong = "RadioNPMenuIdentifierBuySong";
    static constexpr const char* kAdditionalAlbumOffer = "RadioNPMenuIdentifierAdditionalAlbumOffer";
    static constexpr const char* kPlaySong = "RadioNPMenuIdentifierPlaySong";
    static constexpr const char* kPreview = "RadioNPMenuIdentifierPreview";
    static constexpr const char* kAddStation = "RadioNPMenuIdentifierAddStation";
    static constexpr const char* kAddToWishList = "RadioNPMenuIdentifierAddToWishList";
    static constexpr const char* kRemoveFromWishList = "RadioNPMenuIdentifierRemoveFromWishList";
    static constexpr const char* kLikeSong = "RadioNPMenuIdentifierLikeSong";
    static constexpr const char* kBanSong = "RadioNPMenuIdentifierBanSong";
    static constexpr const char* kCreateStationArtist = "RadioNPMenuIdentifierCreateStationArtist";
    static constexpr const char* kCreateStation = "RadioNPMenuIdentifierCreateStation";
    static constexpr const char* kViewAlbum = "RadioNPMenuIdentifierViewAlbum";

    KRXRadioNPHistoryView();

    // Held through a weak reference, so the view does not keep this player alive. Test the result
    // on each use instead of storing it.
    GXMediaPlayer* player() const;
    void setPlayer(const pf::Ref<GXMediaPlayer>& player);
    // A reference to the live vector, not a copy. Iterators and element references taken from it
    // can go stale when the history is replaced.
    const Items& historyItems() const { return _historyItems; }
    void setHistory(const Items& items, KRXRadioNPHistoryEvent event);
    void resetSelection();
    // The press that opened the strip: a left press starts one entry back.
    void simulateEvent(const GXEvent& event);
    // Starts at 0 even while the history is empty, so 0 alone does not prove that there is an
    // entry to read.
    uint32_t selectedIndex() const { return _selectedIndex; }
    // The index is unsigned: stepping back from 0 gives 4294967295, not -1. Test for 0 before
    // subtracting.
    void setSelectedIndex(uint32_t index);
    bool _isOnCurrentTrack() const;

    // The pointer is borrowed, as with the other getters here that call get(): the view holds the
    // reference, so a caller that needs the object for longer must take its own.
    KRXCarouselView* carousel() const { return _carousel.get(); }
    const std::vector<pf::Point>& positions() const { return _positions; }
    KRXCarouselViewRange rangeOfFocusablePositions() const { return _rangeOfFocusablePositions; }
    double displacement() const { return _displacement; }
    KRXFadeLayer* leftFade() const { return _leftFade.get(); }
    KRXFadeLayer* rightFade() const { return _rightFade.get(); }
    GXTextControl* stationNameView() const { return _stationNameView.get(); }
    GXTextControl* stationFollowersView() const { return _stationFollowersView.get(); }
    KRXRadioNPTrackInfoView* trackInfoView() const { return _trackInfoView.get(); }
    GXScrollControl* listScroller() const { return _listScroller.get(); }
    GXListView* optionsList() const { return _optionsList.get(); }
    const std::vector<std::string>& trackOptions() const { return _trackOptions; }
    KRXDataQuery* addStationQuery() const { return _addStationQuery.get(); }
    KRXRadioPlayer* headlessPlayer() const { return _headlessPlayer.get(); }
    double posterWidth() const { return _posterWidth; }
    double posterHeight() const { return _posterHeight; }
    double selectedPosterWidth() const { return _selectedPosterWidth; }
    double selectedPosterHeight() const { return _selectedPosterHeight; }

    // GXControl.
    bool gxEventAction(GXEvent& event) override;
    void controlWasActivated() override;
    void controlWasDeactivated() override;
    void layoutSubcontrols() override;
    pf::Value valueForKey(const std::string& key) const override;
    void setValueForKey(const pf::Value& value, const std::string& key) override;

    // The carousel.
    uint32_t numberOfItemsForCarouselView(KRXCarouselView& carousel) override;
    pf::Ref<GXControl> carouselViewItemAtIndex(KRXCarouselView& carousel, uint32_t index) override;
    KRXCarouselViewItemsConfig carouselViewItemsConfigForContext(KRXCarouselView& carousel,
                                                                 KRXCarouselViewUIOpContext& context) override;
    // Left empty on the box: the history lies flat on the screen.
    void carouselViewConfigurePerspectiveForContext(KRXCarouselView&, KRXCarouselViewUIOpContext&) override {}
    pf::Ref<pf::Animation> carouselViewSetPositionOfItemToPositionAtIndexContext(
        KRXCarouselView& carousel, GXControl& item, uint32_t position, KRXCarouselViewUIOpContext& context) override;

    // The options list.
    std::optional<int32_t> listNumberOfRowsInSection(GXListView& list, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView& list, const pf::IndexPath& path) override;
    std::optional<float> listHeightForItemAtIndexPath(GXListView& list, const pf::IndexPath& path) override;
    // The path comes as a pointer, unlike the references in the two callbacks above, so it can be
    // null and needs a test before it is read.
    bool listDidSelectItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;
    bool listDidPlayItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;

protected:
    // Protected in a final class, so outside code can neither put the view on the stack nor delete
    // it directly; it is meant to be held by reference. Defining it in the source file also lets
    // the members be torn down where the forward-declared classes are complete.
    ~KRXRadioNPHistoryView() override;

private:
    void _dataItemPropertySet(pf::Notification* notification);
    void _updateViewForSelectedIndex();
    void _refreshTitleLine();
    void _updateTrackOptions();
    void _previewOrPlayTrack(const pf::Ref<KRXDataItem>& item);
    void _stopPreviewingOrPlaying();
    // Returns a reference of its own, so the item stays alive for the caller even if the history
    // is replaced meanwhile.
    pf::Ref<KRXDataItem> _selectedItem() const;
    void _perform(const std::string& option, const pf::IndexPath& path);
    void _openAlbum(bool highlightOffer);
    void _addStation(const pf::IndexPath& path);
    void _createStation(bool fromArtist, const pf::IndexPath& path);
    // A path names a place, not an option. With rows {kPreview, kAddStation} the station is row 1;
    // put kBuySong in front and row 1 is kPreview, so a path kept across a rebuild of the options
    // can point at the wrong row.
    void _setRowSpinner(const pf::IndexPath& path, bool shown);
    void _followBanSkip();

    pf::Weak<GXMediaPlayer> _player;
    pf::Ref<KRXRadioPlayer> _headlessPlayer;
    // Declared after _headlessPlayer and so released before it, since members are destroyed in
    // reverse order. Keep the two in this order.
    pf::Ref<KRXBindingAdaptor> _progressBinding;
    pf::Ref<KRXCarouselView> _carousel;
    // A position, not an identity: if one entry is inserted at the front, index 2 then names what
    // was at index 1.
    uint32_t _selectedIndex = 0;
    std::vector<pf::Point> _positions;
    KRXCarouselViewRange _rangeOfFocusablePositions;
    double _displacement = 0;
    pf::Ref<KRXFadeLayer> _leftFade;
    pf::Ref<KRXFadeLayer> _rightFade;
    pf::Ref<GXTextControl> _stationNameView;
    pf::Ref<GXTextControl> _stationFollowersView;
    pf::Ref<KRXRadioNPTrackInfoView> _trackInfoView;
    pf::Ref<GXScrollControl> _listScroller;
    pf::Ref<GXListView> _optionsList;
    std::vector<std::string> _trackOptions;
    pf::Value _menuTextAttributes;
    Items _historyItems;
    pf::Ref<KRXDataQuery> _addStationQuery;
    // This and the three sizes below are 0 until set, so guard any division by them.
    double _posterWidth = 0;
    double _posterHeight = 0;
    double _selectedPosterWidth = 0;
    double _selectedPosterHeight = 0;
};
