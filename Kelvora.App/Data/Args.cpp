/*
 * Reads arguments back out: the type name of one item, and indexing and iteration over a list that
 * may be missing. A missing list behaves here like an empty one.
 */
#include "Kelvora.App/Data/Args.h"

#include "Platform/Core/Exceptions.h"

namespace Kelvora::App::Data {
namespace {
// One shared empty vector, so that begin() and end() of a missing list come from the same
// container and compare equal.
const std::vector<Arg>& NoItems() {
  static const std::vector<Arg> none;
  return none;
}
}  // namespace

std::string Arg::TypeName() const {
  struct Namer {
    std::string operator()(std::monostate) const { return "null"; }
    std::string operator()(bool) const { return NameOf<bool>(); }
    std::string operator()(std::int32_t) const { return NameOf<std::int32_t>(); }
    std::string operator()(std::int64_t) const { return NameOf<std::int64_t>(); }
    std::string operator()(double) const { return NameOf<double>(); }
    std::string operator()(const std::string&) const { return NameOf<std::string>(); }
    std::string operator()(const Platform::DateTime&) const { return "DateTime"; }
    // The enum type is erased in EnumValue, so its name comes from the function stored at
    // construction.
    std::string operator()(const EnumValue& e) const { return e.name(); }
    std::string operator()(const std::shared_ptr<const ObjectHolder>& o) const { return o->TypeName(); }
  };
  return std::visit(Namer{}, value_);
}

const Arg& Args::operator[](int index) const {
  // Count() is 0 for a missing list, so this also keeps a null items_ from being dereferenced
  // below.
  if (index < 0 || index >= Count())
    throw Platform::ArgumentOutOfRangeException(
        "index", "Index was out of range. Must be non-negative and less than the size of the collection.",
        std::to_string(index));
  return (*items_)[static_cast<std::size_t>(index)];
}

std::vector<Arg>::const_iterator Args::begin() const { return items_ ? items_->begin() : NoItems().begin(); }
std::vector<Arg>::const_iterator Args::end() const { return items_ ? items_->end() : NoItems().end(); }

}  // namespace Kelvora::App::Data
