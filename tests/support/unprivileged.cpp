/*
 * Runs a function in a forked child without root's rights and carries its text back through a
 * pipe. The parent reads to the end of the pipe before it waits for the child: a report larger
 * than the pipe holds would otherwise block the child in write and the parent in waitpid.
 */
#include "tests/support/unprivileged.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <exception>
#include <system_error>

namespace paare::test {
namespace {

void WriteAll(int fd, const std::string& text) {
  std::size_t written = 0;
  while (written < text.size()) {
    // write may take only part of the text, so the loop goes on from what has been written.
    const ssize_t n = write(fd, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    written += static_cast<std::size_t>(n);
  }
}

// In the child: gives up root's rights for good (groups, then group, then user) and checks that
// they cannot be taken back. Returns an empty text, or what went wrong.
std::string DropRights() {
  if (!RunningAsRoot()) return "";
  const UserIds user = UnprivilegedUser();
  if (setgroups(0, nullptr) != 0) return "setgroups failed";
  if (setresgid(user.gid, user.gid, user.gid) != 0) return "setresgid failed";
  // Comes last because the two calls above need root's rights. Setting the real, effective and
  // saved id leaves no 0 to return to.
  if (setresuid(user.uid, user.uid, user.uid) != 0) return "setresuid failed";
  if (geteuid() == 0 || setresuid(0, 0, 0) == 0) return "root's rights are still there";
  return "";
}

}  // namespace

bool RunningAsRoot() {
  return geteuid() == 0;
}

UserIds UnprivilegedUser() {
  if (!RunningAsRoot()) return {getuid(), getgid()};
  UserIds ids{65534, 65534};  // nobody and nogroup on Debian
  // Without such an entry the numbers above stay in use.
  if (const passwd* nobody = getpwnam("nobody")) {
    ids.uid = nobody->pw_uid;
    ids.gid = nobody->pw_gid;
  }
  return ids;
}

std::string AsUnprivilegedUser(const std::function<std::string()>& body) {
  int channel[2];
  if (pipe(channel) != 0) return "child failed: no pipe";
  const pid_t child = fork();
  if (child < 0) {
    close(channel[0]);
    close(channel[1]);
    return "child failed: no fork";
  }
  if (child == 0) {
    close(channel[0]);
    std::string report = DropRights();
    if (!report.empty()) {
      report = "child failed: " + report;
    } else {
      try {
        report = body();
      } catch (const std::exception& error) {
        report = std::string("child failed: exception: ") + error.what();
      } catch (...) {
        report = "child failed: exception";
      }
    }
    WriteAll(channel[1], report);
    close(channel[1]);
    // Ends the child without destructors or exit handlers, so its copy of the test neither removes
    // the parent's temporary folder nor goes on running tests.
    _exit(0);
  }
  // While the parent held its own writing end open, read would never report the end.
  close(channel[1]);
  std::string report;
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(channel[0], buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    report.append(buffer, static_cast<std::size_t>(got));
  }
  close(channel[0]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // A child that died is reported as such even if part of its text arrived.
  if (WIFSIGNALED(status)) return "child failed: signal " + std::to_string(WTERMSIG(status));
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "child failed: exit status";
  return report;
}

void GiveToUnprivilegedUser(const std::filesystem::path& path, mode_t mode) {
  const UserIds user = UnprivilegedUser();
  // The second call runs only if the first succeeded, so errno belongs to the one that failed.
  if (lchown(path.c_str(), user.uid, user.gid) != 0 || chmod(path.c_str(), mode) != 0) {
    throw std::system_error(errno, std::generic_category(), "cannot give " + path.string());
  }
}

}  // namespace paare::test
