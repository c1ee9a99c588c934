// The Scene's layout, for the scene's own routines and the registry that makes and deletes scenes.
#pragma once

#include <cstdint>

#include "sporewake/scene/scene_module.h"

namespace sporewake {

inline constexpr uint32_t kSceneSize = 0x44;
inline constexpr uint32_t kSceneName = 0x04, kSceneTime = 0x0c, kSceneActiveObject = 0x10, kSceneMembers = 0x14,
                          kSceneBindings = 0x24, kSceneEntries = 0x34;
inline constexpr uint32_t kSceneConstruct = 0x4965df;
// 1 while a scene is inside Scene::advance; shared by every scene.
inline constexpr uint32_t kSceneAdvanceGuard = 0x4f78c4;

}  // namespace sporewake
