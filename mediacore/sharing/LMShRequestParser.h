#pragma once

#include "mediacore/sharing/ShParsedRequest.h"

#include <cstdint>

// The box's parsed request: DACP property values and commands, speakers, photo and slideshow
// options, seeds, the Lanshare group, the box-client marker, a paired remote's GUID, and the
// extra path forms for artwork, video details and digital booklets.
class LMShRequestParser : public ShParsedRequest {
public:
    explicit LMShRequestParser(ShAppAdapter* adapter = nullptr);
    ~LMShRequestParser() override;

    bool isForRemoteSource() const override;
    int32_t computeClientKind() const override;
    bool isBoxClient() const override;
    std::string normalizeName(const std::string& component) const override;
    bool parseExtraPath(int32_t owner, uint32_t* requestId, const std::vector<std::string>& components,
                        size_t index) override;
    void parseHeaders(pf::HTTPMessage* message) override;
    void parseExtraArguments() override;
    void parseProperties() override;
    bool isLanshareVerified() const override;
    uint64_t pairingGUID() const { return pairingGuid; }

    int32_t volume = 0;
    uint32_t skipIncrement = 0;
    // Claimed by the "Vimmera" header or argument; a claim alone makes no box client.
    bool boxClaim = false;
    uint64_t pairingGuid = 0;
    uint8_t cueCommand = 0;
    pf::Value speakerIds, includedSpeakerIds;
    uint32_t playingTime = 0;
    uint8_t shuffleState = 0, repeatState = 0, fullScreen = 0, visualizer = 0;
    bool clearCueFirst = false;
    uint64_t accountId = 0;
    pf::Value deviceMachineGUID;
    pf::Value bookletAssetPath, bookletDetailsSpec;
    uint32_t preferredVideoQualities[3] = {};
    uint32_t preferredVideoQualityCount = 0;
    uint32_t deviceType = 0;
    uint32_t reverseSyncStatus = 0;
    // The client's sharing version as the application reads it, from whichever spelling it sent.
    pf::Value krxSharingVersion;
    bool cropToFit = false;
    uint32_t maxImages = 0, imageAlbumId = 0;
    uint32_t imageEventCount = 255;
    uint32_t maxImagesPerAlbum = 0;
    int32_t imageSort = 0;
    bool includeVideos = false;
    uint32_t imageId = 0;
    int32_t dataType = 0;
    bool makeNewMixContext = false;
    uint32_t seedId = 0, requestedItems = 0;
    bool lanshareMember = false;
    uint32_t lastSequenceId = 0;
    bool hasLastSequenceId = false;
    uint32_t lanshareMediaKinds = 0;
    bool hasLanshareMediaKinds = false;
    pf::Value lanshareDataKeys, lanshareDataValue;
    pf::Value lanshareGroupId, lanshareComputerId;
    bool force = false;
    pf::Value logFileBaseName;
    uint32_t dataSize = 0;
    bool randomizeData = false;
    pf::Value deviceVolume;
    bool devicePreventsPlayback = false, deviceBusy = false;
    pf::Value playlistName, queueFilter;
    uint32_t specialPlaylistKind = 0;
    uint32_t playQueueMode = 0;
    bool spanHasPlus = false, spanHasMinus = false;
    int32_t spanPlus = 0, spanMinus = 0;
    pf::Value itemsToRemove;
    uint8_t clearPrevious = 0;
    int32_t radioStationSeedKind = 0;
};
