/*
 * Maps each storage key to its own getter and setter on the system data, which holds the values;
 * the store itself has no state.
 */
#include "vaz/vurozu-core/src/Streaming/StreamingPersistentStore.h"

#include "vaz/vurozu-core/src/Configuration/SystemData.h"

#include <memory>

namespace duzuraz::mediacontrol {

// Without the library's system data nothing is kept: loads answer empty and saves are dropped.
std::string StreamingPersistentStore::loadValue(PersistentStoreKey key) {
    // Fetched anew on each call, so a store made before the system data exists starts working once
    // it does. The local shared pointer keeps the data alive through the access.
    std::shared_ptr<config::SystemData> data = config::SystemDataRegistry::instance().get();
    if (!data) return std::string();
    switch (key) {
    case STREAM_DOWNLOAD_SPEED_RECORD: return data->streamDownloadSpeedRecord();
    case PIPELINE_DETECTION_RESULTS: return data->pipelineDetectionResults();
    case PLAYBACK_FAILURE_RECORD: return data->playbackFailureRecord();
    }
    // Reached only by a key value outside the three cases, which loads as empty.
    return std::string();
}

void StreamingPersistentStore::saveValue(PersistentStoreKey key, const std::string& value) {
    std::shared_ptr<config::SystemData> data = config::SystemDataRegistry::instance().get();
    if (!data) return;
    switch (key) {
    case STREAM_DOWNLOAD_SPEED_RECORD: data->setStreamDownloadSpeedRecord(value); return;
    case PIPELINE_DETECTION_RESULTS: data->setPipelineDetectionResults(value); return;
    case PLAYBACK_FAILURE_RECORD: data->setPlaybackFailureRecord(value); return;
    }
}

}  // namespace duzuraz::mediacontrol
