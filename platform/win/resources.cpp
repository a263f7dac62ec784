// The resources of the program's own module: a table linked into the binary.

#include <strings.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/win/winapi.h"

// Keeps named blocks of bytes in a table and serves them through the find, load, lock and size
// calls. AddModuleResource fills the table, FindResourceA returns an entry, LoadResource wraps it
// in a handle, and LockResource turns that handle into a pointer to the entry's own bytes. Entries
// and handles sit behind unique_ptr, so their addresses survive growth of the vectors until
// ClearModuleResources.
struct HRSRC__ {
  std::string name;
  std::uintptr_t type;
  std::vector<std::uint8_t> data;
  bool lockable;
};

namespace {

// A loaded resource: what LoadResource hands out and LockResource opens.
struct LoadedResource {
  HRSRC__* resource;
};

std::vector<std::unique_ptr<HRSRC__>>& Table() {
  static std::vector<std::unique_ptr<HRSRC__>> table;
  return table;
}

std::vector<std::unique_ptr<LoadedResource>>& Loaded() {
  static std::vector<std::unique_ptr<LoadedResource>> loaded;
  return loaded;
}

bool IsIntResource(LPCSTR name) {
  return reinterpret_cast<std::uintptr_t>(name) < 0x10000;
}

bool SameName(const HRSRC__& resource, LPCSTR name) {
  if (IsIntResource(name)) {
    // An integer name matches its decimal text after "#": 7 matches "#7" but not "#07". The size
    // test comes first, so front() never sees an empty name.
    const std::string number = std::to_string(reinterpret_cast<std::uintptr_t>(name));
    return resource.name.size() == number.size() + 1 && resource.name.front() == '#' &&
           resource.name.compare(1, number.size(), number) == 0;
  }
  return strcasecmp(resource.name.c_str(), name) == 0;
}

}  // namespace

HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type) {
  if (module != nullptr || name == nullptr) return nullptr;
  for (const auto& resource : Table()) {
    // Types compare as pointer values, not as text; among duplicates the entry added first wins.
    if (resource->type == reinterpret_cast<std::uintptr_t>(type) && SameName(*resource, name)) {
      return resource.get();
    }
  }
  return nullptr;
}

HGLOBAL LoadResource(HMODULE, HRSRC resource) {
  if (resource == nullptr) return nullptr;
  // Loading a resource again returns the same handle.
  for (const auto& loaded : Loaded()) {
    if (loaded->resource == resource) return loaded.get();
  }
  Loaded().push_back(std::make_unique<LoadedResource>(LoadedResource{resource}));
  return Loaded().back().get();
}

LPVOID LockResource(HGLOBAL loaded) {
  if (loaded == nullptr) return nullptr;
  HRSRC__* resource = static_cast<LoadedResource*>(loaded)->resource;
  if (!resource->lockable || resource->data.empty()) return nullptr;
  return resource->data.data();
}

DWORD SizeofResource(HMODULE, HRSRC resource) {
  // Counts the bytes even of an entry that LockResource refuses as not lockable.
  return resource != nullptr ? static_cast<DWORD>(resource->data.size()) : 0;
}

namespace win {

void AddModuleResource(const std::string& name, LPCSTR type, std::vector<std::uint8_t> data,
                       bool lockable) {
  Table().push_back(std::make_unique<HRSRC__>(
      HRSRC__{name, reinterpret_cast<std::uintptr_t>(type), std::move(data), lockable}));
}

void ClearModuleResources() {
  // Handles point into the table, so they go first.
  Loaded().clear();
  Table().clear();
}

}  // namespace win
