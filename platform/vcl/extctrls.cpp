/*
 * Keeps a timer's due time and has the timer listed with Application for as long as it lives, so
 * that the message loop can find it and call Tick.
 */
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
  // A stopped timer keeps its old due time, which is replaced when it runs again.
  if (Running()) due_ms_ = host::Current().NowMs() + interval_;
}

void TTimer::Tick() {
  // The next interval counts from this delivery; the handler may restart it.
  due_ms_ = host::Current().NowMs() + interval_;
  if (OnTimer) OnTimer(this);
}
