#include "platform/host/host.h"

#include <cstdio>

#include "platform/host/headless/headless_host.h"

namespace host {
namespace {
Host* g_current = nullptr;
}  // namespace

Host& Current() {
  if (g_current == nullptr) {
    // A program that forgot to install its host gets one without a screen rather than a crash,
    // and is told so once.
    static HeadlessHost fallback;
    std::fputs("paare: no host installed; running without a screen\n", stderr);
    g_current = &fallback;
  }
  return *g_current;
}

bool Installed() {
  return g_current != nullptr;
}

Host* Install(Host* host) {
  Host* previous = g_current;
  g_current = host;
  return previous;
}

}  // namespace host
