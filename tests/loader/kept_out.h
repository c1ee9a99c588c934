// A folder that the user who runs a check may not enter, as a player meets it in a folder of another user (mode
// 0700): its parent is given mode 0, which keeps out every user but root, and a test that runs as root (which
// enters any folder) runs the check in a child process that has given root up for the user nobody.
#pragma once

#include <grp.h>
#include <pwd.h>
#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace recomp::test {

// Mode 0 for the folder (made if need be) while the object lives; its owner's rights come back after, so that it can
// be removed.
class LockedFolder {
public:
    explicit LockedFolder(std::filesystem::path folder) : folder_(std::move(folder)) {
        std::filesystem::create_directories(folder_);
        std::filesystem::permissions(folder_, std::filesystem::perms::none);
    }
    ~LockedFolder() {
        std::error_code ignored;
        std::filesystem::permissions(folder_, std::filesystem::perms::owner_all, ignored);
    }
    LockedFolder(const LockedFolder&) = delete;
    LockedFolder& operator=(const LockedFolder&) = delete;

private:
    std::filesystem::path folder_;
};

// The user a locked folder keeps out: this one where it is not root, else nobody. Looked up before a fork.
struct KeptOutUser {
    bool is_root = false;
    uid_t uid = 65534;
    gid_t gid = 65534;
};
inline KeptOutUser kept_out_user() {
    KeptOutUser user;
    user.is_root = ::geteuid() == 0;
    if (const passwd* nobody = ::getpwnam("nobody")) {
        user.uid = nobody->pw_uid;
        user.gid = nobody->pw_gid;
    }
    return user;
}

// In the child process: becomes the user (where the test runs as root); false when root cannot be given up.
inline bool become(const KeptOutUser& user) {
    if (!user.is_root) return true;
    return ::setgroups(0, nullptr) == 0 && ::setgid(user.gid) == 0 && ::setuid(user.uid) == 0 && ::geteuid() != 0;
}

}  // namespace recomp::test
