// Local date and time, through a clock that tests can replace.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace plat {

struct LocalDateTime {
  int year = 1, month = 1, day = 1;  // month 1..12, day 1..31
  int hour = 0, minute = 0, second = 0;

  bool SameDay(const LocalDateTime& o) const { return year == o.year && month == o.month && day == o.day; }
  bool operator==(const LocalDateTime&) const = default;

  // The earliest representable date-time: year 1, January 1, midnight.
  static LocalDateTime Earliest() { return {}; }

  // One fixed, locale-independent text form: "YYYY-MM-DD HH:MM:SS" (year zero-padded to 4).
  std::string ToText() const;
  // Parses exactly the form above, with a real calendar date; anything else gives nullopt.
  static std::optional<LocalDateTime> Parse(const std::string& text);
};

// Now, in local time. Tests install a fixed clock with SetLocalClock; an empty function restores
// the system clock.
LocalDateTime LocalNow();
void SetLocalClock(std::function<LocalDateTime()> clock);

}  // namespace plat
