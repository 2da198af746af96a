/*
 * Reads the current local date-time and converts date-times to and from a fixed 19-character text.
 * One replaceable clock function is shared by the whole program: SetLocalClock stores it, and
 * LocalNow falls back to the system time while it is empty.
 */
#include "platform/engine/datetime.h"

#include <cstdio>
#include <ctime>

namespace plat {

namespace {
std::function<LocalDateTime()>& Clock() {
  static std::function<LocalDateTime()> clock;
  return clock;
}

// 2000 is a leap year, 1900 is not.
bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
// The month must be 1 to 12, as it indexes the table.
int DaysIn(int y, int m) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}
}  // namespace

std::string LocalDateTime::ToText() const {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute, second);
  return buf;
}

std::optional<LocalDateTime> LocalDateTime::Parse(const std::string& text) {
  if (text.size() != 19) return std::nullopt;
  static const char* pattern = "dddd-dd-dd dd:dd:dd";
  for (int i = 0; i < 19; ++i) {
    char p = pattern[i], c = text[static_cast<std::size_t>(i)];
    // After this loop every 'd' position holds a digit, so num needs no checks and cannot give a
    // negative value.
    if (p == 'd' ? (c < '0' || c > '9') : c != p) return std::nullopt;
  }
  auto num = [&](int at, int len) {
    int v = 0;
    for (int i = 0; i < len; ++i) v = v * 10 + (text[static_cast<std::size_t>(at + i)] - '0');
    return v;
  };
  LocalDateTime t{num(0, 4), num(5, 2), num(8, 2), num(11, 2), num(14, 2), num(17, 2)};
  // The month is tested before DaysIn is called, so month 13 never reaches its table.
  if (t.year < 1 || t.month < 1 || t.month > 12 || t.day < 1 || t.day > DaysIn(t.year, t.month) ||
      t.hour > 23 || t.minute > 59 || t.second > 59)
    return std::nullopt;
  return t;
}

LocalDateTime LocalNow() {
  if (auto& c = Clock()) return c();
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  // tm counts years from 1900 and months from 0: 124 and 0 become 2024 and 1.
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

void SetLocalClock(std::function<LocalDateTime()> clock) { Clock() = std::move(clock); }

}  // namespace plat
