/*
 * Holds one table's rows in a key-ordered map with a last-use stamp on each entry, and converts
 * that map to and from JSON text. Add and ReadEntries fill the map; lookups restamp what they
 * return, and CleanExpired judges entries by those stamps. Save hands WriteEntries to the file
 * layer as a callback, and ReadEntries later rebuilds the same keys, stamps and rows. One
 * recursive mutex guards the entries and the row writer, so locked methods may call each other.
 */
#include "Kelvora.App/Data/RowCache.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>

#include "Kelvora.App/Shell/Settings.h"
#include "Kelvora.Client/JsonConverters/WireMembers.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"
#include "Platform/Core/RuntimeTypeName.h"
#include "Platform/Engine/Log.h"

namespace Kelvora::App::Data {
namespace {

Platform::FormatException NotACache() { return Platform::FormatException("The saved value is not a row cache."); }

}  // namespace

RowCacheBase::RowCacheBase(const Client::RowType& rowType, bool expires, std::string fileType)
    : rowType_(rowType), filename_(CacheFileName(rowType.Abbr())), fileType_(std::move(fileType)), expires_(expires) {}

std::string RowCacheBase::CacheFileName(std::string_view tableAbbr) {
  return std::string(tableAbbr) + std::string(Settings::TableCacheFileExtension);
}

void RowCacheBase::Add(std::shared_ptr<Client::DbRow> row) {
  if (!row) throw Platform::ArgumentNullException("row");
  // Compares the exact dynamic type, so a class derived from the table's row type is refused too.
  // The typed RowCache relies on this when it casts rows back with static_pointer_cast.
  if (std::type_index(typeid(*row)) != rowType_.Type())
    throw Platform::InvalidCastException(Platform::Format("Unable to cast object of type '{0}' to type '{1}'.",
                                                          Platform::TypeNameOf(typeid(*row)), rowType_.Name()));
  // The key is taken before the row is moved into the entry; afterwards the pointer is empty, and
  // the duplicate message still needs the key.
  const auto key = row->PKey();
  std::lock_guard lock(mutex_);
  if (!entries_.try_emplace(key, DatedValue<std::shared_ptr<Client::DbRow>>(std::move(row))).second)
    throw Platform::ArgumentException(
        Platform::Format("An item with the same key has already been added. Key: {0}", key), "key");
}

bool RowCacheBase::ContainsKey(std::int64_t pKey) const {
  std::lock_guard lock(mutex_);
  return entries_.contains(pKey);
}

std::shared_ptr<Client::DbRow> RowCacheBase::TryGetValue(std::int64_t pKey) const {
  std::lock_guard lock(mutex_);
  const auto found = entries_.find(pKey);
  // Null can only mean an absent key, because Add and ReadEntries both refuse null rows. GetRow
  // depends on that. Value() stamps the entry, whereas Peek() does not.
  return found == entries_.end() ? nullptr : found->second.Value();
}

std::shared_ptr<Client::DbRow> RowCacheBase::GetRow(std::int64_t pKey) const {
  if (auto row = TryGetValue(pKey)) return row;
  throw Platform::KeyNotFoundException(
      Platform::Format("The given key '{0}' was not present in the dictionary.", pKey));
}

std::size_t RowCacheBase::Count() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

std::vector<std::int64_t> RowCacheBase::Keys() const {
  std::lock_guard lock(mutex_);
  std::vector<std::int64_t> keys;
  keys.reserve(entries_.size());
  for (const auto& [key, entry] : entries_) keys.push_back(key);
  return keys;
}

std::optional<Platform::DateTime> RowCacheBase::LastAccess(std::int64_t pKey) const {
  std::lock_guard lock(mutex_);
  const auto found = entries_.find(pKey);
  if (found == entries_.end()) return std::nullopt;
  return found->second.LastAccess();
}

bool RowCacheBase::Remove(std::int64_t pKey) {
  std::lock_guard lock(mutex_);
  return entries_.erase(pKey) != 0;
}

void RowCacheBase::Clear() {
  std::lock_guard lock(mutex_);
  entries_.clear();
}

std::vector<std::pair<std::int64_t, std::shared_ptr<Client::DbRow>>> RowCacheBase::RowSnapshot() const {
  std::lock_guard lock(mutex_);
  std::vector<std::pair<std::int64_t, std::shared_ptr<Client::DbRow>>> rows;
  rows.reserve(entries_.size());
  // Peek keeps a walk over the whole cache from renewing every entry and so putting off its
  // expiry.
  for (const auto& [key, entry] : entries_) rows.emplace_back(key, entry.Peek());
  return rows;
}

void RowCacheBase::SetRowWriter(RowWriter writer) {
  std::lock_guard lock(mutex_);
  rowWriter_ = std::move(writer);
}

void RowCacheBase::Save() {
  std::lock_guard lock(mutex_);
  // An empty cache removes its file, so rows saved earlier do not come back at the next start. The
  // lock is held through the write, and WriteEntries takes it again inside the callback.
  if (entries_.empty())
    FileUtils::DeleteFile(filename_);
  else
    (void)FileUtils::WriteFile(filename_, fileType_, [this] { return WriteEntries(); });
}

void RowCacheBase::CleanExpired(bool saveIfChanged) {
  if (!Expires()) return;
  std::size_t removed = 0;
  {
    std::lock_guard lock(mutex_);
    // One reading of the clock serves the whole sweep, so all entries are measured against the
    // same moment. An entry aged exactly CacheExpireTime stays.
    const auto now = CacheClock::Now();
    removed = std::erase_if(
        entries_, [&now](const auto& entry) { return now - entry.second.LastAccess() > Settings::CacheExpireTime; });
    if (removed == 0) return;
    Platform::Log::Info(Platform::Format("Expired {0}: {1} items", rowType_.Name(), removed));
  }
  // Runs after the block has released the lock; Save takes it afresh and writes whatever the map
  // holds by then.
  if (saveIfChanged) Save();
}

// Rows go through the table's own JSON writer and reader (RowType), one row at a time; the writer
// writes straight into the file's text.
std::string RowCacheBase::WriteEntries() const {
  std::lock_guard lock(mutex_);
  std::string text = "[";
  // Only a starting size, 2560 bytes for ten entries; longer text still grows the string.
  text.reserve(entries_.size() * 256);
  for (const auto& [key, entry] : entries_) {
    // Past the opening bracket means an entry came before, so a comma is due. No entries give
    // "[]".
    if (text.size() > 1) text += ',';
    const auto access = entry.LastAccess();
    text += R"({"key":)";
    text += std::to_string(key);
    text += R"(,"lastAccess":)";
    text += FileFormat<Platform::DateTime>::Write(access);
    text += R"(,"row":)";
    if (rowWriter_) {
      rowWriter_(*entry.Peek(), text);
    } else {
      rowType_.WriteText(*entry.Peek(), text);  // straight into the text, the bytes of the row's JSON dump
    }
    text += '}';
  }
  text += ']';
  return text;
}

// Read straight from the text: each entry's members, its row through the table's own reader.
void RowCacheBase::ReadEntries(std::string_view json) {
  std::string text(json);
  std::lock_guard lock(mutex_);
  Client::JsonConverters::ReadRowArray(text, rowType_.Name(), [&](Client::JsonConverters::WireValue& item) {
    std::optional<std::int64_t> key;
    std::optional<Platform::DateTime> lastAccess;
    std::shared_ptr<Client::DbRow> read;
    int members = 0;
    Client::JsonConverters::ReadMembers(item, [&](std::string_view name, Client::JsonConverters::WireValue& value) {
      ++members;
      if (name == "key") {
        Client::JsonConverters::ReadWire(value, key.emplace());
      } else if (name == "lastAccess") {
        // Parsing with exceptions off yields a discarded value for bad text, which becomes the
        // same FormatException as the other faults.
        const auto stamp = nlohmann::json::parse(Client::JsonConverters::RawJson(value), nullptr, false);
        if (stamp.is_discarded()) throw NotACache();
        lastAccess = FileFormat<Platform::DateTime>::FromJson(stamp);
      } else if (name == "row") {
        read = rowType_.ReadText(Client::JsonConverters::RawJson(value));
      }
    });
    // Unknown and repeated names count as well, so three members with all three values set means
    // each appeared exactly once.
    if (members != 3 || !key || !lastAccess || !read) throw NotACache();
    if (read->PKey() != *key) throw NotACache();
    // A repeated key rejects the whole value. Entries read before a failure stay in the map, but
    // Restore registers the cache only after this method returns.
    if (!entries_.try_emplace(*key, DatedValue(std::move(read), *lastAccess)).second) throw NotACache();
  });
}

}  // namespace Kelvora::App::Data
