// Fixture for the kernel services: a guest space, a temporary game folder, and calls of services by their
// import names through the guest convention (the fixture checks that each removes its arguments).
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>

#include "host/mod/guest_string.h"
#include "host/mod/service_registry.h"
#include "support/guest_fixture.h"
#include "support/checked_files.h"

namespace recomp::test {

class KernelTest : public GuestTest {
protected:
    KernelTest() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kernel-test-XXXXXX").string();
        root = recomp::test::make_temp_folder(pattern);
        folder = (std::filesystem::path(root) / "game").string();
        std::filesystem::create_directory(folder);
        ctx.host->game_folder = folder;
    }
    ~KernelTest() override {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }

    // Calls dll!name with args as a stdcall service.
    uint32_t service(const char* dll, const char* name, std::initializer_list<uint32_t> args) {
        GuestFn fn = resolve_host_import(dll, name);
        EXPECT_NE(fn, nullptr) << name;
        if (!fn) return 0xDEADDEADu;
        return call_stdcall(add_service(std::string(dll) + "!" + name, fn), args);
    }
    uint32_t k32(const char* name, std::initializer_list<uint32_t> args) { return service("kernel32.dll", name, args); }

    // A guest byte string in a scratch area; each call gets fresh room.
    uint32_t text(std::string_view bytes) {
        uint32_t at = scratch_;
        put_cstr(at, bytes);
        scratch_ += static_cast<uint32_t>(bytes.size() + 16) & ~7u;
        return at;
    }
    uint32_t room(uint32_t size) {
        uint32_t at = scratch_;
        scratch_ += (size + 15) & ~7u;
        return at;
    }

    std::string host(const std::string& rel) const { return folder + "/" + rel; }
    void make_file(const std::string& path, const std::string& contents) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << contents;
    }
    static std::string contents_of(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static bool exists(const std::string& path) {
        std::error_code ec;
        return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
    }
    uint32_t last_error() const { return ctx.host->last_error; }

    std::string root, folder;

private:
    uint32_t scratch_ = 0x10000000u;
};

}  // namespace recomp::test
