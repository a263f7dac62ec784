#pragma once
// The timer component. It behaves as the form library's: enabling a running timer changes
// nothing; disabling and enabling it starts the interval afresh; a timer with interval 0 or
// without a handler never ticks; and ticks are never queued, so one that falls due while the
// program is busy arrives once, afterwards, and the next interval counts from its delivery.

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
};
