#pragma once
// Parts of a test that need a user without root's rights: a folder or a file that the user may
// not write or read means nothing to root, who passes every such check. When the tests run as
// root (as in CI), these parts run in a child process that has really given up root's rights and
// runs as the user "nobody"; otherwise they run in a child process as the current user.

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>

namespace paare::test {

struct UserIds {
  uid_t uid;
  gid_t gid;
};

// The user and group the unprivileged part runs as.
UserIds UnprivilegedUser();

// True when the tests run as root: then files can be given to another user than the one the
// unprivileged part runs as.
bool RunningAsRoot();

// Runs body in a forked child process as the unprivileged user (in the current folder) and
// returns what body returned. GoogleTest's checks inside body would be lost with the child, so
// body reports in its text and the caller checks that. A child that fails, or cannot give up
// root's rights, returns a text that starts with "child failed: ".
std::string AsUnprivilegedUser(const std::function<std::string()>& body);

// Gives path (a file or folder of the test) to the unprivileged user, with the permission bits
// mode. Throws std::system_error when it cannot.
void GiveToUnprivilegedUser(const std::filesystem::path& path, mode_t mode);

}  // namespace paare::test
