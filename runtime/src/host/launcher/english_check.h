// A start-up check of the game description: some copies hold German texts in the English text folder.
#pragma once

#include <optional>
#include <string>

#include "loader/game_description.h"

namespace recomp {

// With the language English (any case): the two warning lines when the first 400 bytes of the English
// interface texts (DATA/TXT/English/GUI/Txtmod_a.lcl, names in any case) hold "Deutsch"; otherwise none.
std::optional<StartupWarning> check_english_texts(const std::string& folder, const std::string& language);

}  // namespace recomp
