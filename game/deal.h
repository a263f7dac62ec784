#pragma once
// The random numbers of a deal: a 64-bit linear congruential generator, seeded afresh from the
// clock at every deal.

#include <cstdint>

class TDealGenerator {
 public:
  // The state's low 32 bits are the seconds, its high 32 bits 0.
  explicit TDealGenerator(std::uint32_t seconds) : state_(seconds) {}

  // state = state * 0x0000015A00004E35 + 1 (mod 2^64); the result is the new state's high 32
  // bits without the top bit: 0 to 2147483647.
  int Draw() {
    state_ = state_ * 0x0000015A00004E35ULL + 1;
    ++draws_;
    return static_cast<int>((state_ >> 32) & 0x7FFFFFFF);
  }
  int Draws() const { return draws_; }

 private:
  std::uint64_t state_;
  int draws_ = 0;
};

// The face values 0 to 15 of slots 0 to 31, each on exactly two slots: a value drawn for a slot
// that two earlier slots already hold costs one more draw, until one comes up that fewer hold.
void DealFaceValues(TDealGenerator& generator, int (&values)[32]);
