// The test values of the object client's data, laid down by GameTest::put_client_data()
// (game_fixture_framework3.cpp).
#pragma once

#include <cstdint>

namespace recomp::test::client_data {

// The scene's name, the two names of the view object and the prefix of the view's sub-object names.
inline constexpr uint32_t kSceneName = 0x4cd380, kViewNameP = 0x4cd374, kViewNameQ = 0x4cd368,
                          kViewPrefix = 0x4cd388;
inline constexpr const char* kSceneNameText = "stage";
inline constexpr const char* kViewNamePText = "eye";
inline constexpr const char* kViewNameQText = "rig";
inline constexpr const char* kViewPrefixText = "cam";

// The five report texts.
inline constexpr uint32_t kNoObjectInArchive = 0x4cd38c, kObjectNotTaken = 0x4cd3b4, kNoInstance = 0x4cd3d8,
                          kNoKind2Object = 0x4cd3f0, kNoKind0Object = 0x4cd414;
inline constexpr const char* kNoObjectInArchiveText = "archive holds nothing";
inline constexpr const char* kObjectNotTakenText = "instance refused";
inline constexpr const char* kNoInstanceText = "no instance";
inline constexpr const char* kNoKind2ObjectText = "no motion";
inline constexpr const char* kNoKind0ObjectText = "no model";

// The command keywords (compared over 10, 9, 8, 5 and 4 bytes) and the delimiters.
inline constexpr uint32_t kValueA = 0x4cd458, kValueB = 0x4cd44c, kView = 0x4cd444, kLens = 0x4cd43c,
                          kMix = 0x4cd434, kDelimiters = 0x4cd464;
inline constexpr const char* kValueAText = "first_name";  // 10 bytes: longer tokens that begin so match too
inline constexpr const char* kValueBText = "next_name";
inline constexpr const char* kViewText = "viewpos";       // 7 bytes and its 0: only the equal token matches
inline constexpr const char* kLensText = "lens";
inline constexpr const char* kMixText = "mixer";          // 5 bytes over 4: "mixe..." matches
inline constexpr const char* kDelimitersText = " ,;\t";

// The projection distance's scales: K1 (f64) at half resolution, K2 and K3 (f32) per screen line.
inline constexpr uint32_t kHalfScale = 0x4b1688, kHalfLineScale = 0x4b1690, kFullLineScale = 0x4b1694;
inline constexpr double kHalfScaleValue = 0.55;
inline constexpr float kHalfLineScaleValue = 0.003f;
inline constexpr float kFullLineScaleValue = 0.0025f;

}  // namespace recomp::test::client_data
