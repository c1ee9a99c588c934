// The launcher's settings file: reading any text into the choices, and reading back what the launcher writes.
#include <cstdint>
#include <string_view>

#include "description.h"
#include "host/launcher/launcher_settings.h"
#include "support.h"

namespace {

recomp::LaunchChoices default_choices(const recomp::GameDescription& description) {
    recomp::LaunchChoices c;
    c.add_ons.assign(description.add_ons.size(), false);
    for (const recomp::GameSetting& s : description.settings) c.option_values.push_back(s.default_choice);
    return c;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace recomp;
    const GameDescription& description = sporewake_description();
    std::string_view text(reinterpret_cast<const char*>(data), size);

    LaunchChoices read = default_choices(description);
    apply_launcher_settings(description, {}, text, read);
    FUZZ_CHECK(read.scale >= 1 && read.scale <= 6);
    FUZZ_CHECK(read.renderer < description.renderers.size());
    FUZZ_CHECK(read.language < description.languages.size());
    FUZZ_CHECK(read.add_ons.size() == description.add_ons.size());
    FUZZ_CHECK(read.option_values.size() == description.settings.size());
    for (size_t i = 0; i < description.settings.size(); ++i)
        FUZZ_CHECK(read.option_values[i] < description.settings[i].choices.size());

    // What the launcher writes for these choices reads back as the same choices (the folder aside: it is
    // written as an absolute path).
    LaunchChoices again = default_choices(description);
    apply_launcher_settings(description, {}, launcher_settings_text(description, read), again);
    FUZZ_CHECK(again.scale == read.scale && again.renderer == read.renderer && again.language == read.language);
    FUZZ_CHECK(again.fullscreen == read.fullscreen && again.processor_drawing == read.processor_drawing);
    FUZZ_CHECK(again.add_ons == read.add_ons && again.option_values == read.option_values);
    return 0;
}
