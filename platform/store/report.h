#pragma once
// Why a step of the store failed, as both systems' halves of the store work it out: the words for
// standard error and the kind of trouble. Each half adds a Fail for its own system errors.

#include <string>
#include <utility>

#include "platform/store/store.h"

namespace store {

struct Report {
  std::string why;
  Trouble trouble = Trouble::kNone;
};

// Says why in the report, and gives false, for `return Fail(...)`.
inline bool Fail(Report* report, std::string reason, Trouble trouble = Trouble::kOther) {
  report->why = std::move(reason);
  report->trouble = trouble;
  return false;
}

}  // namespace store
