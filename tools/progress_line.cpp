#include "tools/progress_line.h"

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace cli {

void ProgressLine::update(const char *phase, std::size_t done,
                          std::size_t total, const char *unit) {
  if (!on_) return;
  const auto now = std::chrono::steady_clock::now();
  const bool newPhase = phase_ != phase;
  if (!newPhase && done != total &&
      now - last_ < std::chrono::milliseconds(100))
    return;
  phase_ = phase;
  last_ = now;
  char line[128];
  std::snprintf(line, sizeof line, "\r%s %zu/%zu %s\033[K", phase, done, total,
                unit);
  std::fputs(line, out_);
  std::fflush(out_);
  shown_ = true;
}

void ProgressLine::clear() {
  if (!shown_) return;
  std::fputs("\r\033[K", out_);
  std::fflush(out_);
  shown_ = false;
  phase_.clear();
}

bool IsTerminal(std::FILE *stream) {
#if defined(_WIN32)
  return _isatty(_fileno(stream)) != 0;
#else
  return isatty(fileno(stream)) != 0;
#endif
}

}  // namespace cli
