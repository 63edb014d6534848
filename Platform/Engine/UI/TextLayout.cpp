/*
 * Turns a string into measured lines in three steps. ParseRuns strips the tags and yields runs of
 * one face and size; the shaping helpers cut each run into Units, clusters with a byte range and
 * an advance; Measure then fills lines greedily, breaking after the last space when it can. Unit
 * positions are byte offsets into the joined run texts, so a line's text is cut straight from that
 * string. The faces live in one Fonts object whose mutex Measure holds throughout, and a null face
 * selects the fixed estimates.
 */
#include "Platform/Engine/UI/TextLayout.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>

#include "Platform/Core/Format.h"
#include "Platform/Engine/Log.h"
#include "Platform/Engine/UI/RichText.h"

namespace Platform {

namespace {

constexpr const char* kFontFolder = "/usr/share/fonts/truetype/dejavu/";
constexpr float kEstimatedAdvance = 0.55f;  // em per character without fonts
constexpr float kEstimatedLineHeight = 1.2f;

std::string FileOf(bool bold, bool italic) {
  if (bold && italic) return "DejaVuSans-BoldOblique.ttf";
  if (bold) return "DejaVuSans-Bold.ttf";
  if (italic) return "DejaVuSans-Oblique.ttf";
  return "DejaVuSans.ttf";
}

// One font file, opened by FreeType (metrics) and by HarfBuzz (shaping) at its design units.
struct Face {
  FT_Face ft = nullptr;
  hb_font_t* hb = nullptr;
  float unitsPerEm = 2048;
  float lineHeight = kEstimatedLineHeight;  // in em

  Face() = default;
  Face(const Face&) = delete;
  Face& operator=(const Face&) = delete;
  ~Face() {
    if (hb) hb_font_destroy(hb);
    if (ft) FT_Done_Face(ft);
  }

  bool Open(FT_Library library, const std::string& path) {
    if (FT_New_Face(library, path.c_str(), 0, &ft) != 0) {
      ft = nullptr;
      return false;
    }
    unitsPerEm = ft->units_per_EM > 0 ? static_cast<float>(ft->units_per_EM) : 2048.0f;
    lineHeight = ft->height > 0 ? static_cast<float>(ft->height) / unitsPerEm : kEstimatedLineHeight;
    hb_blob_t* blob = hb_blob_create_from_file_or_fail(path.c_str());
    if (!blob) return false;
    hb_face_t* face = hb_face_create(blob, 0);
    // hb_face_create and hb_font_create take their own references, so the local ones are released
    // here and the font keeps the data alive.
    hb_blob_destroy(blob);
    hb = hb_font_create(face);  // scale: the design units
    hb_face_destroy(face);
    return true;
  }
};

// The four styles of the regular family; a style whose file is missing uses the regular one.
struct Fonts {
  FT_Library library = nullptr;
  std::unique_ptr<Face> faces[4];
  bool available = false;
  std::mutex mutex;

  Fonts() {
    if (FT_Init_FreeType(&library) != 0) {
      library = nullptr;
    } else {
      for (int i = 0; i < 4; ++i) {
        auto face = std::make_unique<Face>();
        // Bit 0 of the index is bold and bit 1 italic, the same packing Get uses, so 3 is bold
        // italic. A face that fails to open leaves its slot null.
        if (face->Open(library, TextLayout::FontPath(i & 1, i & 2))) faces[i] = std::move(face);
      }
    }
    available = faces[0] != nullptr;
    if (!available)
      Log::Warning(Format("The UI font {0} could not be loaded; texts are measured by estimate.",
                          TextLayout::FontPath(false, false)));
  }
  ~Fonts() {
    // The faces go first: FT_Done_FreeType also destroys the faces of its library, and closing
    // them afterwards would touch freed memory.
    for (auto& face : faces) face.reset();
    if (library) FT_Done_FreeType(library);
  }
  // Null only when both the wanted style and the regular one are missing; callers then estimate.
  Face* Get(bool bold, bool italic) {
    Face* face = faces[(bold ? 1 : 0) | (italic ? 2 : 0)].get();
    return face ? face : faces[0].get();
  }

  static Fonts& Instance() {
    static Fonts fonts;
    return fonts;
  }
};

struct Run {
  std::string text;
  bool bold = false;
  bool italic = false;
  float size = 36;
};

}  // namespace

std::string LiteralSpan(std::string_view value) {
  return "<lit=" + std::to_string(value.size()) + ">" + std::string(value);
}

// For "<lit=3>a<b" at i = 0 the number ends at byte 6, the content starts at 7 and i becomes 10.
bool ReadLiteralSpan(std::string_view text, std::size_t& i, std::string_view& literal) {
  constexpr std::string_view kOpen = "<lit=";
  if (text.substr(i, kOpen.size()) != kOpen) return false;
  std::size_t at = i + kOpen.size();
  std::size_t length = 0;
  const auto [end, error] = std::from_chars(text.data() + at, text.data() + text.size(), length);
  // No digits, a number too large for size_t, or anything but '>' right after it rejects the span
  // before i is touched.
  if (error != std::errc() || end == text.data() + text.size() || *end != '>') return false;
  at = static_cast<std::size_t>(end - text.data()) + 1;
  literal = text.substr(at, length);
  // substr clamps the length to what is left, so moving by literal.size() rather than length keeps
  // i within the text.
  i = at + literal.size();
  return true;
}

namespace {

std::vector<Run> ParseRuns(std::string_view text, const TextStyle& style) {
  std::vector<Run> runs;
  RichTextStyle rich(style.FontSize);
  const bool baseBold = IsBold(style.Font), baseItalic = IsItalic(style.Font);
  // Gives the run matching the current style and starts a new one only when face or size differs,
  // so a tag that changes nothing, such as a bold tag in a bold text, does not split the run.
  auto current = [&]() -> Run& {
    // The text's own face, with what its tags add (a plain text applies none).
    const bool bold = baseBold || rich.Bold(), italic = baseItalic || rich.Italic();
    const float size = rich.Size();
    if (runs.empty() || runs.back().bold != bold || runs.back().italic != italic || runs.back().size != size)
      runs.push_back(Run{{}, bold, italic, size});
    return runs.back();
  };
  if (!style.RichText) {
    current().text = text;
    return runs;
  }
  for (std::size_t i = 0; i < text.size();) {
    const RichTextPiece piece = ReadRichTextPiece(text, i);
    if (piece.Kind != RichTextPiece::Tag)
      current().text += piece.Bytes;
    else if (!rich.Apply(piece.Bytes) && IsSpriteTag(piece.Bytes))
      current().text += TextLayout::SpriteCharacter;  // an inline picture: one box
  }
  return runs;
}

// One cluster of characters: the smallest piece a line may end before.
struct Unit {
  std::size_t begin = 0, end = 0;  // bytes of the parsed text
  float advance = 0;
  float size = 0;
  bool space = false;
  bool newline = false;
};

// The whole cluster has to match, so a space carrying a combining mark is not a space; a no-break
// space is not listed and therefore offers no break.
bool IsSpace(std::string_view bytes) {
  return bytes == " " || bytes == "\t" || bytes == "\xE3\x80\x80" /* ideographic space */ ||
         bytes == "\xE2\x80\x8B" /* zero-width space */;
}

// Shapes one line-break-free piece of a run without pictures and appends its clusters.
void ShapeText(std::string_view piece, std::size_t offset, const Run& run, Face* face, std::string_view parsed,
                std::vector<Unit>& units, int& missing) {
  if (piece.empty()) return;
  // The map sorts clusters by byte position, which restores reading order when HarfBuzz returns
  // right-to-left glyphs in visual order, and it sums the advances of glyphs sharing a cluster,
  // such as a base letter and its mark.
  std::map<unsigned, float> advances;  // cluster start -> advance in design units
  if (face) {
    hb_buffer_t* buffer = hb_buffer_create();
    hb_buffer_add_utf8(buffer, piece.data(), static_cast<int>(piece.size()), 0, static_cast<int>(piece.size()));
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(face->hb, buffer, nullptr, 0);
    unsigned count = 0;
    hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
    hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
    for (unsigned g = 0; g < count; ++g) {
      advances[infos[g].cluster] += static_cast<float>(positions[g].x_advance);
      // After shaping, codepoint holds a glyph index, and index 0 is the font's missing-glyph box.
      if (infos[g].codepoint == 0) ++missing;
    }
    hb_buffer_destroy(buffer);
  } else {
    // Each byte that is not a UTF-8 continuation byte starts a character, so a two-byte letter
    // counts once, with an advance of 1 that the scale below turns into 0.55 em.
    for (std::size_t b = 0; b < piece.size(); ++b)
      if ((static_cast<unsigned char>(piece[b]) & 0xC0) != 0x80) advances[static_cast<unsigned>(b)] = 1;
  }
  float scale = face ? run.size / face->unitsPerEm : run.size * kEstimatedAdvance;
  for (auto it = advances.begin(); it != advances.end(); ++it) {
    auto next = std::next(it);
    Unit unit;
    unit.begin = offset + it->first;
    unit.end = offset + (next == advances.end() ? piece.size() : next->first);
    unit.advance = it->second * scale;
    unit.size = run.size;
    unit.space = IsSpace(parsed.substr(unit.begin, unit.end - unit.begin));
    units.push_back(unit);
  }
}

// Shapes one line-break-free piece of a run: its text, and each inline picture as one square
// box of the run's size.
void ShapePiece(std::string_view piece, std::size_t offset, const Run& run, Face* face, std::string_view parsed,
                std::vector<Unit>& units, int& missing) {
  const std::string_view box = TextLayout::SpriteCharacter;
  std::size_t start = 0;
  for (auto at = piece.find(box); at != std::string_view::npos; at = piece.find(box, start)) {
    ShapeText(piece.substr(start, at - start), offset + start, run, face, parsed, units, missing);
    // The space flag stays false, so a picture counts as ink and offers no break after itself.
    Unit unit;
    unit.begin = offset + at;
    unit.end = unit.begin + box.size();
    unit.advance = run.size;
    unit.size = run.size;
    units.push_back(unit);
    start = at + box.size();
  }
  ShapeText(piece.substr(start), offset + start, run, face, parsed, units, missing);
}

}  // namespace

std::string TextLayout::FontPath(bool bold, bool italic) { return std::string(kFontFolder) + FileOf(bold, italic); }

bool TextLayout::FontsAvailable() {
  auto& fonts = Fonts::Instance();
  std::lock_guard lock(fonts.mutex);
  return fonts.available;
}

float TextLayout::LineHeight(float fontSize) {
  auto& fonts = Fonts::Instance();
  std::lock_guard lock(fonts.mutex);
  Face* face = fonts.Get(false, false);
  return fontSize * (face ? face->lineHeight : kEstimatedLineHeight);
}

TextMeasurement TextLayout::Measure(std::string_view text, const TextStyle& style, float maxWidth) {
  TextStyle safe = style;
  if (!std::isfinite(safe.FontSize) || safe.FontSize < 0) safe.FontSize = 0;
  if (!std::isfinite(safe.LineSpacing)) safe.LineSpacing = 1;
  if (std::isnan(maxWidth)) maxWidth = std::numeric_limits<float>::infinity();

  auto& fonts = Fonts::Instance();
  std::lock_guard lock(fonts.mutex);
  TextMeasurement result;
  auto runs = ParseRuns(text, safe);
  std::string parsed;
  for (const auto& run : runs) parsed += run.text;

  std::vector<Unit> units;
  std::size_t offset = 0;
  for (const auto& run : runs) {
    Face* face = fonts.Get(run.bold, run.italic);
    std::string_view all = run.text;
    std::size_t start = 0;
    while (start <= all.size()) {
      auto breakAt = all.find('\n', start);
      auto end = breakAt == std::string_view::npos ? all.size() : breakAt;
      ShapePiece(all.substr(start, end - start), offset + start, run, face, parsed, units, result.MissingGlyphs);
      if (breakAt == std::string_view::npos) break;
      Unit newline;
      newline.begin = offset + breakAt;
      newline.end = newline.begin + 1;
      newline.size = run.size;
      newline.newline = true;
      units.push_back(newline);
      start = breakAt + 1;
    }
    offset += run.text.size();
  }
  // Without this return the final addLine would report one empty line for an empty or tags-only
  // text.
  if (parsed.empty()) return result;

  // Every line uses the regular face's height, even in bold. LineHeight cannot be called here,
  // because it would lock the mutex this thread already holds.
  const float lineEm = fonts.Get(false, false) ? fonts.Get(false, false)->lineHeight : kEstimatedLineHeight;
  auto addLine = [&](std::size_t from, std::size_t to, float baseSize) {
    // [from, to) are unit indexes; trailing spaces do not count.
    TextLine line;
    float size = baseSize;
    // One past the last unit that is not a space: Width stops there, while Text keeps the trailing
    // spaces. A line of spaces alone has width 0.
    std::size_t lastInk = from;
    for (std::size_t u = from; u < to; ++u) {
      size = std::max(size, units[u].size);
      if (!units[u].space) lastInk = u + 1;
    }
    for (std::size_t u = from; u < lastInk; ++u) line.Width += units[u].advance;
    if (from < to) line.Text = parsed.substr(units[from].begin, units[to - 1].end - units[from].begin);
    line.Height = size * lineEm * safe.LineSpacing;
    result.Width = std::max(result.Width, line.Width);
    result.Height += line.Height;
    result.Lines.push_back(std::move(line));
  };

  std::size_t lineStart = 0;
  float width = 0;                    // of the units since lineStart
  std::size_t breakAfter = SIZE_MAX;  // index of the last space on the line
  float sizeAtBreak = safe.FontSize;
  // By estimate at size 10 (5.5 per character), take "aa bb" with maxWidth 25: the last b would
  // reach 27.5, so the line ends after the space at unit 2 with width 11. lineStart becomes 3,
  // width is summed again as 5.5 for the first b, and then grows to 11.
  for (std::size_t u = 0; u < units.size(); ++u) {
    const Unit& unit = units[u];
    if (unit.newline) {
      // The line break's own size gives a blank line its height.
      addLine(lineStart, u, unit.size);
      lineStart = u + 1;
      width = 0;
      breakAfter = SIZE_MAX;
      continue;
    }
    // Spaces may hang past the edge, u > lineStart keeps a wrapped line from being empty, and the
    // small tolerance stops rounding in the sum from wrapping a text that just fits.
    if (!unit.space && u > lineStart && width + unit.advance > maxWidth + 0.001f) {
      if (breakAfter != SIZE_MAX && breakAfter >= lineStart) {
        addLine(lineStart, breakAfter + 1, sizeAtBreak);
        lineStart = breakAfter + 1;
      } else {
        addLine(lineStart, u, unit.size);  // a word longer than the line breaks where it is
        lineStart = u;
      }
      width = 0;
      for (std::size_t v = lineStart; v < u; ++v) width += units[v].advance;
      breakAfter = SIZE_MAX;
    }
    width += unit.advance;
    if (unit.space) {
      breakAfter = u;
      sizeAtBreak = unit.size;
    }
  }
  // Runs even with no units left, so a text ending in a line break closes with an empty line.
  addLine(lineStart, units.size(), units.empty() ? safe.FontSize : units.back().size);
  return result;
}

}  // namespace Platform
