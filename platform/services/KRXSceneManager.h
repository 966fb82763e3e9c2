#pragma once

#include "platform/base/Geometry.h"

#include <mutex>
#include <string>
#include <vector>

// The scenes other applications show on the display, each with the frame it is drawn in. No
// other application runs on this machine, so the list is empty unless a test adds one; the shell
// still fits every scene to the screen after a display change. Any thread.
class KRXSceneManager {
public:
    struct SceneSettings {
        pf::Rect frame;
    };

    static KRXSceneManager& sharedInstance();

    std::vector<std::string> sceneIdentifiers() const;
    // False for an unknown scene.
    bool copySceneSettings(const std::string& identifier, SceneSettings* settings) const;
    // Without a transition: the new settings hold at once.
    void updateSceneWithSettings(const std::string& identifier, const SceneSettings& settings);

    void addSceneForTesting(const std::string& identifier, const SceneSettings& settings);
    void resetForTesting();

private:
    KRXSceneManager() = default;

    struct Scene {
        std::string identifier;
        SceneSettings settings;
    };
    mutable std::mutex _lock;
    std::vector<Scene> _scenes;
};
