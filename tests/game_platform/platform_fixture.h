// Fixture for the platform layer's translations: the shell's fixture (data, heap doubles, reports) with the
// platform's data laid down, a temporary game folder for the runtime's file services, and the file-close
// neighbour doubled by a call of CloseHandle.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/shell_fixture.h"
#include "support/game_fixture_platform.h"

namespace recomp::test {

class PlatformTest : public ShellTest {
protected:
    PlatformTest();
    ~PlatformTest() override;

    // The runtime's kernel file services behind the executable's import slots, and close_file_handle.
    void bind_file_services();

    std::string host(const std::string& relative) const { return folder + "/" + relative; }
    void make_file(const std::string& relative, const std::string& contents);
    void make_file(const std::string& relative, const std::vector<uint8_t>& contents);
    std::string contents_of(const std::string& relative) const;
    bool exists(const std::string& relative) const;
    // Handles the runtime still holds open.
    size_t open_files();

    std::string root, folder;
};

}  // namespace recomp::test
