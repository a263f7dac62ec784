// File attributes and raw file reads.

#include <memory>
#include <string>
#include <vector>

#include "platform/store/store.h"
#include "platform/win/winapi.h"

namespace {

// The files _lopen opened, by their HFILE; a closed one leaves an empty slot for the next.
std::vector<std::unique_ptr<store::Reader>>& OpenFiles() {
  static std::vector<std::unique_ptr<store::Reader>> files;
  return files;
}

store::Reader* OpenFile(HFILE file) {
  auto& files = OpenFiles();
  if (file < 0 || static_cast<std::size_t>(file) >= files.size()) return nullptr;
  return files[static_cast<std::size_t>(file)].get();
}

}  // namespace

BOOL SetFileAttributesA(LPCSTR file_name, DWORD attributes) {
  if (file_name == nullptr) return kFalse;
  return store::WriteAttributes(win::NativePath(file_name), attributes) ? kTrue : kFalse;
}

DWORD GetFileAttributesA(LPCSTR file_name) {
  if (file_name == nullptr) return INVALID_FILE_ATTRIBUTES;
  return store::ReadAttributes(win::NativePath(file_name));
}

HFILE _lopen(LPCSTR path, int mode) {
  if (path == nullptr || mode != OF_READ) return HFILE_ERROR;
  // Regular files only, and never waiting: a pipe or a device of the picture's name would block
  // the open or the reads for ever.
  auto reader = std::make_unique<store::Reader>(win::NativePath(path));
  if (!reader->opened()) return HFILE_ERROR;
  auto& files = OpenFiles();
  std::size_t slot = 0;
  while (slot < files.size() && files[slot] != nullptr)
    ++slot;
  if (slot == files.size()) files.emplace_back();
  files[slot] = std::move(reader);
  return static_cast<HFILE>(slot);
}

UINT _lread(HFILE file, LPVOID buffer, UINT count) {
  store::Reader* reader = OpenFile(file);
  if (reader == nullptr) return static_cast<UINT>(HFILE_ERROR);
  auto* bytes = static_cast<char*>(buffer);
  UINT total = 0;
  while (total < count) {
    const long got = reader->Read(bytes + total, count - total);
    if (got < 0) return static_cast<UINT>(HFILE_ERROR);
    if (got == 0) break;
    total += static_cast<UINT>(got);
  }
  return total;
}

HFILE _lclose(HFILE file) {
  if (OpenFile(file) == nullptr) return HFILE_ERROR;
  OpenFiles()[static_cast<std::size_t>(file)].reset();
  return 0;
}
