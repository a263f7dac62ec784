// The services behind the layer's current directory on Linux (and in the browser's emulation of a
// POSIX system).

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/host/codepage.h"
#include "platform/win/system.h"

namespace win::system {

bool CurrentDirectory(std::string* path) {
  std::vector<char> buffer(4096);
  for (;;) {
    if (getcwd(buffer.data(), buffer.size()) != nullptr) {
      path->assign(buffer.data(), std::strlen(buffer.data()));
      return true;
    }
    if (errno != ERANGE || buffer.size() >= (std::size_t{1} << 20)) break;
    buffer.resize(buffer.size() * 2);
  }
  // A folder without a name (deleted since the game was started in it) or with one too long to
  // be told: it is reported as the kernel shows it ("/old/path (deleted)"), or else as ".". Either
  // name leads back to the folder itself (NativePath), never to a folder that has its old name.
  std::vector<char> shown(4096);
  const ssize_t length = readlink("/proc/self/cwd", shown.data(), shown.size());
  if (length > 0 && static_cast<std::size_t>(length) < shown.size()) {
    path->assign(shown.data(), static_cast<std::size_t>(length));
  } else {
    path->assign(1, '.');
  }
  return true;
}

std::string NativePath(std::string_view path, std::string_view reported) {
  // A path that begins with the reported current directory followed by "\" names a file of the
  // current folder: what follows is the game's own writing, in Windows' syntax, where every "\"
  // separates. The directory's name itself is not used again, "\" in it or not.
  std::string native;
  const std::size_t prefix = reported.size();
  if (prefix > 0 && path.size() > prefix && path[prefix] == '\\' &&
      path.substr(0, prefix) == reported) {
    native.assign(path, prefix + 1);
    if (native.empty()) native.assign(1, '.');
  } else {
    native = path;
  }
  for (char& c : native) {
    if (c == '\\') c = '/';
  }
  return native;
}

std::string ShownPath(std::string_view name) {
  std::string path;
  if (!CurrentDirectory(&path)) path.assign(1, '.');
  if (path.empty() || path.back() != '/') path.push_back('/');
  path.append(name);
  return host::Utf8ToCp1252(path);
}

}  // namespace win::system
