#include "platform/vcl/extctrls.h"

#include "platform/host/host.h"
#include "platform/vcl/forms.h"

TTimer::TTimer(TComponent* owner) : TComponent(owner) {
  Application->RegisterTimer(this);
  Restart();
}

TTimer::~TTimer() {
  Application->UnregisterTimer(this);
}

void TTimer::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  Restart();
}

void TTimer::SetInterval(unsigned milliseconds) {
  if (milliseconds == interval_) return;
  interval_ = milliseconds;
  Restart();
}

void TTimer::Restart() {
  if (Running()) due_ms_ = host::Current().NowMs() - late_ms_ + interval_;
}

void TTimer::Tick() {
  const std::int64_t now = host::Current().NowMs();
  const std::int64_t late = now - due_ms_;
  const std::int64_t outer = late_ms_;  // a tick of this timer inside a box of its own handler
  late_ms_ = late > 0 && late < static_cast<std::int64_t>(interval_) ? late : 0;
  // The next interval counts from when this tick fell due; the handler may restart it.
  due_ms_ = now - late_ms_ + interval_;
  if (OnTimer) OnTimer(this);
  late_ms_ = outer;
}
