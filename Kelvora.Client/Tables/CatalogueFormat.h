// CatalogueFormat: fills a catalogue text (a field's value1, a help text: data that comes from
// the service) used as a format with its arguments, without ever failing on the text.
//
//   CatalogueFormat("{0} connections", 12);           // "12 connections"
//   CatalogueFormat("Joined {0:d}", date);            // the formats of Platform::Format
//   CatalogueFormat("{{0}} and {0}", "x");            // "{0} and x": doubled braces are braces
//   CatalogueFormat("{3} { } {0:N0x}", 1);            // "{3} { } {0:N0x}": kept as written
//
// "{n}" and "{n:form}" with n below the number of arguments are replaced, "{{" and "}}" become
// single braces, and everything else (a stray or unclosed brace, an argument that is not there,
// a form that does not fit the argument) is copied as it stands. Nothing is read beyond the
// arguments given, and a form never asks for more than 9999 characters of padding or digits.
// Any thread; no state.
#pragma once

#include <fmt/format.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace Kelvora::Client::Tables {

namespace internal {
std::string FormatCatalogueText(std::string_view format, fmt::format_args args, std::size_t count);
}  // namespace internal

template <typename... Args>
[[nodiscard]] std::string CatalogueFormat(std::string_view format, const Args&... args) {
  return internal::FormatCatalogueText(format, fmt::make_format_args(args...), sizeof...(Args));
}

}  // namespace Kelvora::Client::Tables
