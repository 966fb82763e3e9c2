/*
 * Holds a list of scenes and their settings behind one mutex. Reads hand out copies, so callers
 * never hold references into the list.
 */
#include "platform/services/KRXSceneManager.h"

KRXSceneManager& KRXSceneManager::sharedInstance() {
    static auto* manager = new KRXSceneManager;  // lives for the process
    return *manager;
}

std::vector<std::string> KRXSceneManager::sceneIdentifiers() const {
    std::lock_guard lock(_lock);
    std::vector<std::string> identifiers;
    // Identifiers come in the order the scenes were added.
    for (const auto& scene : _scenes) identifiers.push_back(scene.identifier);
    return identifiers;
}

bool KRXSceneManager::copySceneSettings(const std::string& identifier, SceneSettings* settings) const {
    std::lock_guard lock(_lock);
    for (const auto& scene : _scenes) {
        if (scene.identifier != identifier) continue;
        // A null pointer turns the call into a plain existence test; for an unknown scene
        // *settings stays untouched.
        if (settings) *settings = scene.settings;
        return true;
    }
    return false;
}

void KRXSceneManager::updateSceneWithSettings(const std::string& identifier, const SceneSettings& settings) {
    std::lock_guard lock(_lock);
    // An unknown identifier changes nothing; updating never adds a scene.
    for (auto& scene : _scenes)
        if (scene.identifier == identifier) scene.settings = settings;
}

void KRXSceneManager::addSceneForTesting(const std::string& identifier, const SceneSettings& settings) {
    std::lock_guard lock(_lock);
    _scenes.push_back({identifier, settings});
}

void KRXSceneManager::resetForTesting() {
    std::lock_guard lock(_lock);
    _scenes.clear();
}
