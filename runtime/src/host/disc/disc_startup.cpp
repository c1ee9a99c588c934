// The start-up's disc step: a folder argument that names an image file is unpacked beside the program.
#include "host/disc/disc.h"
#include "loader/startup.h"

namespace recomp {

namespace {

std::optional<DiscPreparation> prepare_for_startup(const GameDescription& description, const std::string& folder) {
    // A name of an image that is there but no file (a named pipe, a socket, a device, a link to one) is an image
    // that cannot be opened, said with what it is, rather than a folder that cannot be read.
    if (auto refused = refused_disc_image(folder)) return DiscPreparation{false, {}, *refused};
    if (!find_disc_image(folder)) return std::nullopt;
    auto prepared = prepare_disc_folder(description, folder, {});
    if (!prepared) return DiscPreparation{false, {}, prepared.message};
    return DiscPreparation{true, *prepared.value, {}};
}

struct InstallDiscPreparer {
    InstallDiscPreparer() { set_disc_image_preparer(&prepare_for_startup); }
} install_disc_preparer;

}  // namespace

}  // namespace recomp
