#include "platform/host/host.h"

#include <cstdio>
#include <exception>

namespace host {
namespace {
Host* g_current = nullptr;
}  // namespace

Host& Current() {
  if (g_current == nullptr) {
    // A programming error of the program that embeds the layer, not something a player can cause.
    std::fputs("paare: the platform layer was used before a host was installed\n", stderr);
    std::terminate();
  }
  return *g_current;
}

Host* Install(Host* host) {
  Host* previous = g_current;
  g_current = host;
  return previous;
}

}  // namespace host
