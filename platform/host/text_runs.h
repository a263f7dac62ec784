#pragma once
// What the text renderers of both systems share: the cache of measured and rendered texts, kept
// by font and text with the least recently used going first, and the ink runs of a rendered
// cell, how family names compare, the sizes a font may be asked for, and the word said when
// there is no font. Only finding the fonts and drawing are each system's own.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "platform/host/text.h"

namespace host::text {

// The cell asked for by height 0.
constexpr int kDefaultCellHeight = 13;
// Sizes beyond this many pixels (em or cell) are clamped; nothing on an 800 x 600 frame needs more.
constexpr int kMaxPixelSize = 1000;
// Rendered runs kept at most; the least recently used one goes first.
constexpr std::size_t kMaxRuns = 512;

// Family names compare without regard to ASCII case, as both systems' font lookups do.
inline bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto lower = [](char c) {
             return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
           };
           return lower(x) == lower(y);
         });
}

// Said once, on standard error, when the machine has no font the game can draw with: the game
// then runs without any text, which a player would otherwise be left to wonder about.
inline void SayNoFont() {
  static bool said = false;
  if (said) return;
  said = true;
  std::fputs("paare: no usable font found: the game's texts are not shown\n", stderr);
}

// The fractional part of the golden ratio, for mixing hashes, in the width of std::size_t.
constexpr std::size_t kGolden = static_cast<std::size_t>(0x9e3779b97f4a7c15ULL);

struct SpecHash {
  std::size_t operator()(const FontSpec& spec) const noexcept {
    std::size_t h = std::hash<std::string_view>{}(spec.name);
    const auto bits = static_cast<std::size_t>(static_cast<unsigned>(spec.height)) << 4 |
                      (spec.bold ? 1u : 0u) | (spec.italic ? 2u : 0u) | (spec.underline ? 4u : 0u) |
                      (spec.strikeout ? 8u : 0u);
    return h ^ (bits + kGolden + (h << 6) + (h >> 2));
  }
};

// A text measured, and rendered once somebody asked for it.
struct RunEntry {
  FontSpec font;
  std::string text;
  int width = 0;
  std::shared_ptr<const TextRun> run;  // null until rendered
};

// At most capacity texts, the least recently used dropped first.
class RunCache {
 public:
  explicit RunCache(std::size_t capacity) : capacity_(capacity) {}

  // The entry of text in font; a new one is measured by measure(entry), which gives its width.
  template <class Measure>
  RunEntry& Entry(const FontSpec& font, std::string_view text, Measure&& measure) {
    if (auto it = runs_.find(KeyRef{&font, text}); it != runs_.end()) {
      lru_.splice(lru_.begin(), lru_, it->second);
      return *it->second;
    }
    if (runs_.size() >= capacity_) {
      const RunEntry& oldest = lru_.back();
      runs_.erase(KeyRef{&oldest.font, oldest.text});
      lru_.pop_back();
    }
    lru_.push_front(RunEntry{font, std::string(text), 0, nullptr});
    RunEntry& entry = lru_.front();
    entry.width = std::forward<Measure>(measure)(std::as_const(entry));
    runs_.emplace(KeyRef{&entry.font, entry.text}, lru_.begin());
    return entry;
  }

  void Clear() {
    runs_.clear();
    lru_.clear();
  }

 private:
  // A key that points into the stored entry (or, for a lookup, at the caller's arguments), so
  // that a lookup copies nothing.
  struct KeyRef {
    const FontSpec* font;
    std::string_view text;
  };
  struct KeyHash {
    std::size_t operator()(const KeyRef& key) const noexcept {
      const std::size_t h = SpecHash{}(*key.font);
      const std::size_t t = std::hash<std::string_view>{}(key.text);
      return h ^ (t + kGolden + (h << 6) + (h >> 2));
    }
  };
  struct KeyEqual {
    bool operator()(const KeyRef& a, const KeyRef& b) const noexcept {
      return a.text == b.text && *a.font == *b.font;
    }
  };

  std::size_t capacity_;
  std::list<RunEntry> lru_;  // most recently used first
  std::unordered_map<KeyRef, std::list<RunEntry>::iterator, KeyHash, KeyEqual> runs_;
};

// Fills run->ink from its coverage: the stretches of each row that are not 0.
inline void FindInk(TextRun& run) {
  run.ink.clear();
  for (int y = 0; y < run.height; ++y) {
    const std::uint8_t* row = run.coverage.data() + static_cast<std::ptrdiff_t>(y) * run.width;
    for (int x = 0; x < run.width;) {
      if (row[x] == 0) {
        ++x;
        continue;
      }
      const int start = x;
      while (x < run.width && row[x] != 0)
        ++x;
      run.ink.push_back(TextRun::Ink{y, start, x - start});
    }
  }
}

}  // namespace host::text
