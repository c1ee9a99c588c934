// File systems of a test's own: the tests that fill a disk mount a small tmpfs where the program's runs write.
#pragma once

namespace recomp::test {

// Puts this process in a mount namespace of its own (and in a user namespace of its own where the process may not
// make one alone), whose mounts are private: mounts made from then on stay in this process and the children it
// starts. False where the system refuses.
bool own_mount_namespace();

}  // namespace recomp::test
