// File systems of a test's own: the tests that fill a disk mount a small tmpfs where the program's runs write.
#pragma once

#include <functional>
#include <string>

namespace recomp::test {

// Runs body in a child process with a tmpfs, mounted with the given options, over folder. The child takes a mount
// namespace of its own (and a user namespace of its own, in which it is root, where it may not make one alone), so
// the mount is seen by the child and the programs it starts, and ends with it; this process keeps its user and group
// ids, its namespaces and its mounts, and the tests after the caller run as they would alone. The body's test
// failures count for the calling test: each is reported here again at its place. False, without running the body,
// where the system refuses the child its namespace or the mount.
bool on_own_tmpfs(const std::string& folder, const std::string& options, const std::function<void()>& body);

}  // namespace recomp::test
