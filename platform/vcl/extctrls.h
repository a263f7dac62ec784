#pragma once
// The timer component. It behaves as the form library's: enabling a running timer changes
// nothing; disabling and enabling it starts the interval afresh; a timer with interval 0 or
// without a handler never ticks; and ticks are never queued, so one that falls due while the
// program is busy arrives once, afterwards.
//
// A tick keeps the timer's rhythm, so that a clock counted in ticks counts the seconds that
// really pass: the next interval counts from when the tick fell due, plus the time its handler
// took (also when the handler disables and enables the timer again, as a clock that re-arms
// itself after each tick does), even when the tick came late because the program was busy. A
// tick that came a whole interval late or more starts the rhythm afresh from its delivery:
// missed intervals are not made up.

#include <cstdint>

#include "platform/vcl/system.h"

class TTimer : public TComponent {
 public:
  explicit TTimer(TComponent* owner);
  ~TTimer() override;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  unsigned Interval() const { return interval_; }
  // Default 1000 ms. A changed interval starts afresh.
  void SetInterval(unsigned milliseconds);

  TNotifyEvent OnTimer;

  // For the message loop: whether the timer runs, when its next tick is due, and the tick.
  bool Running() const { return enabled_ && interval_ > 0; }
  std::int64_t DueMs() const { return due_ms_; }
  void Tick();

 private:
  void Restart();

  bool enabled_ = true;
  unsigned interval_ = 1000;
  std::int64_t due_ms_ = 0;
  // While a tick that came late is handled: how late it came, which the intervals started meanwhile
  // leave out.
  std::int64_t late_ms_ = 0;
};
