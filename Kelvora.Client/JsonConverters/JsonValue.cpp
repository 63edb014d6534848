/*
 * Holds the non-template work behind JsonValue: conversion errors, and the text forms of
 * durations, date-times and floats. The parsers return nullopt for text they reject, and the
 * JsonValue readers turn that into ThrowConversion, which quotes at most the first 64 bytes of the
 * JSON.
 */
#include "Kelvora.Client/JsonConverters/JsonValue.h"

#include <charconv>
#include <cstdlib>

#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"

namespace Kelvora::Client::JsonConverters::internal {
namespace {

constexpr std::size_t kShownJson = 64;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads at least one and at most `maxDigits` digits into `value`.
bool ReadDigits(std::string_view text, std::size_t& pos, std::int64_t& value, std::size_t maxDigits) {
  const std::size_t start = pos;
  value = 0;
  while (pos < text.size() && IsDigit(text[pos]) && pos - start < maxDigits) value = value * 10 + (text[pos++] - '0');
  // Fails when digits remain past the limit: "123" with maxDigits 2 stops after 12 and returns
  // false.
  return pos > start && (pos == text.size() || !IsDigit(text[pos]));
}

}  // namespace

void ThrowConversion(std::string_view jsonText, std::string_view typeName) {
  std::string shown(jsonText.substr(0, kShownJson));
  if (jsonText.size() > kShownJson) shown += "...";
  throw Platform::FormatException(Platform::Format("Could not convert the JSON value {0} to {1}.", shown, typeName));
}

std::optional<Platform::TimeSpan> ParseDuration(std::string_view text) {
  // "[-]d.hh:mm:ss[.f]" and the other constant forms first.
  try {
    return Platform::TimeSpan::Parse(text);
  } catch (const Platform::FormatException&) {
  }
  // "[-]h:mm:ss[.fffffff]" with hours of 24 or more (up to the largest duration).
  std::size_t pos = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) ++pos;
  std::int64_t hours = 0, minutes = 0, seconds = 0, fraction = 0;
  // Twelve digits cannot overflow the 64-bit accumulator; the real limit on hours is checked
  // further down.
  if (!ReadDigits(text, pos, hours, 12) || pos >= text.size() || text[pos++] != ':') return std::nullopt;
  if (!ReadDigits(text, pos, minutes, 2) || pos >= text.size() || text[pos++] != ':') return std::nullopt;
  if (!ReadDigits(text, pos, seconds, 2)) return std::nullopt;
  if (pos < text.size()) {
    if (text[pos++] != '.') return std::nullopt;
    const std::size_t start = pos;
    if (!ReadDigits(text, pos, fraction, 7)) return std::nullopt;
    // Scales the fraction to seven digits: ".5" reads as 5 and becomes 5000000, while ".0000005"
    // stays 5.
    for (std::size_t n = pos - start; n < 7; ++n) fraction *= 10;
  }
  if (pos != text.size() || minutes > 59 || seconds > 59) return std::nullopt;
  constexpr std::int64_t kMaxHours = INT64_MAX / Platform::TimeSpan::TicksPerHour;
  // Must come before the multiplication by TicksPerHour, which could otherwise overflow.
  if (hours > kMaxHours) return std::nullopt;
  const std::int64_t rest =
      minutes * Platform::TimeSpan::TicksPerMinute + seconds * Platform::TimeSpan::TicksPerSecond + fraction;
  const std::int64_t hourTicks = hours * Platform::TimeSpan::TicksPerHour;
  // At exactly kMaxHours the minutes, seconds and fraction can still push the sum past INT64_MAX,
  // so the room left is tested before adding.
  if (hourTicks > INT64_MAX - rest) return std::nullopt;
  const std::int64_t ticks = hourTicks + rest;
  return Platform::TimeSpan(negative ? -ticks : ticks);
}

std::optional<Platform::DateTime> ParseDateTime(std::string_view text) {
  auto parsed = Platform::DateTime::TryParse(text);
  if (!parsed) return std::nullopt;
  // ISO text comes back as UTC (zone-less text included); rows hold the local time of that instant.
  return parsed->Kind() == Platform::DateTimeKind::Utc ? parsed->ToLocalTime() : *parsed;
}

// Converting to UTC first lets ParseDateTime recover the same instant from the text.
std::string DateTimeText(Platform::DateTime value) { return value.ToUniversalTime().ToString("o"); }

double FloatAsDouble(float value) {
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  double out = 0;
  std::from_chars(buffer, result.ptr, out);
  return out;
}

}  // namespace Kelvora::Client::JsonConverters::internal
