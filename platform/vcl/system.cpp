/*
 * Keeps the links between components and their owners in step, and does the rounded scaling behind
 * font sizes.
 */
#include "platform/vcl/system.h"

#include <algorithm>
#include <cstdint>

TComponent::TComponent(TComponent* owner) : owner_(owner) {
  if (owner_ != nullptr) owner_->components_.push_back(this);
}

TComponent::~TComponent() {
  while (!components_.empty()) {
    TComponent* child = components_.back();
    // Unlinked first, so the child's destructor leaves the list this loop is emptying alone.
    child->owner_ = nullptr;
    components_.pop_back();
    delete child;
  }
  if (owner_ != nullptr) {
    auto& siblings = owner_->components_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
}

int ExitCode = 0;

int MulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  const std::int64_t product = static_cast<std::int64_t>(a) * b;
  const std::int64_t half = (c < 0 ? -static_cast<std::int64_t>(c) : c) / 2;
  const bool negative = (product < 0) != (c < 0);
  // Rounds the magnitude and restores the sign last: MulDiv(-11, 72, 96) takes (792 + 48) / 96 =
  // 8, giving -8.
  const std::int64_t magnitude = (product < 0 ? -product : product) + half;
  const std::int64_t quotient = magnitude / (c < 0 ? -static_cast<std::int64_t>(c) : c);
  return static_cast<int>(negative ? -quotient : quotient);
}
