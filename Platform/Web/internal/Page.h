// The page the web front end serves. Not for use outside Platform/Web.
#pragma once

namespace Platform::internal {

// The whole page: markup, style and script, with no outside resources but the font.
[[nodiscard]] const char* WebPage();

}  // namespace Platform::internal
