// Measures how long a program takes from its start to a given picture on the X screen: starts the
// program, watches one pixel of the screen until it shows the given colour, and prints the time
// in milliseconds. With --hold it then lets the program run on for that many seconds and prints
// the program's peak resident memory and its largest number of threads over the whole run, then
// asks it to end (SIGTERM) and waits for it.
// Usage: paare-screen-watch X Y RRGGBB [--hold SECONDS [--pid-file FILE]] -- PROGRAM [ARGS...]
// Output (one line): ms=<time> [peak_kib=<VmHWM> threads=<most threads seen>]

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

double Seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A field of /proc/PID/status in its first number (kB for memory), or -1.
long StatusField(pid_t pid, const char* field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  const std::string prefix = std::string(field) + ":";
  while (std::getline(status, line)) {
    if (line.rfind(prefix, 0) == 0) return std::strtol(line.c_str() + prefix.size(), nullptr, 10);
  }
  return -1;
}

void Nap(long microseconds) {
  timespec pause{0, microseconds * 1000};
  nanosleep(&pause, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  int dash = 1;
  while (dash < argc && std::strcmp(argv[dash], "--") != 0)
    ++dash;
  if (dash < 4 || dash + 1 >= argc) {
    std::fprintf(stderr, "usage: %s X Y RRGGBB [--hold SECONDS] -- PROGRAM [ARGS...]\n", argv[0]);
    return 2;
  }
  const int x = std::atoi(argv[1]);
  const int y = std::atoi(argv[2]);
  const unsigned long wanted = std::strtoul(argv[3], nullptr, 16);
  double hold = -1;
  const char* pid_file = nullptr;
  for (int i = 4; i + 1 < dash; i += 2) {
    if (std::strcmp(argv[i], "--hold") == 0) hold = std::atof(argv[i + 1]);
    if (std::strcmp(argv[i], "--pid-file") == 0) pid_file = argv[i + 1];
  }

  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "screen_watch: no display\n");
    return 1;
  }
  const Window root = DefaultRootWindow(display);

  const double start = Seconds();
  const pid_t child = fork();
  if (child == 0) {
    execvp(argv[dash + 1], argv + dash + 1);
    std::perror("screen_watch: exec");
    _exit(127);
  }
  if (child < 0) return 1;
  if (pid_file != nullptr) {
    if (FILE* file = std::fopen(pid_file, "w")) {
      std::fprintf(file, "%d\n", static_cast<int>(child));
      std::fclose(file);
    }
  }

  long threads = 0;
  double seen = -1;
  while (Seconds() - start < 30) {
    XImage* image = XGetImage(display, root, x, y, 1, 1, AllPlanes, ZPixmap);
    if (image != nullptr) {
      const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
      XDestroyImage(image);
      if (pixel == wanted) {
        seen = Seconds();
        break;
      }
    }
    threads = std::max(threads, StatusField(child, "Threads"));
    int status = 0;
    if (waitpid(child, &status, WNOHANG) == child) {
      std::fprintf(stderr, "screen_watch: the program ended before the picture came\n");
      return 1;
    }
    Nap(250);
  }
  if (seen < 0) {
    std::fprintf(stderr, "screen_watch: the picture did not come within 30 s\n");
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    return 1;
  }
  std::printf("ms=%.1f", (seen - start) * 1000);
  if (hold >= 0) {
    const double until = Seconds() + hold;
    while (Seconds() < until) {
      threads = std::max(threads, StatusField(child, "Threads"));
      Nap(20000);
    }
    std::printf(" peak_kib=%ld threads=%ld", StatusField(child, "VmHWM"), threads);
  }
  std::printf("\n");
  std::fflush(stdout);
  kill(child, SIGTERM);
  waitpid(child, nullptr, 0);
  XCloseDisplay(display);
  return 0;
}
