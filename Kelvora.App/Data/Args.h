// Arg and Args: a screen's positional arguments. An Arg holds one item: nothing, a value of one
// exact type (bool, 32-bit or 64-bit integer, double, text, DateTime, an enumeration) or a
// shared pointer to an object (a row). Args is a read-only list of them; copies share it.
//
//   Data::Args args{project, std::int64_t{4203}, ScreenName::LWHome};
//   std::shared_ptr<DbProjectMaster> p;
//   args[0].TryGet(p);                       // true: a row matches its own class and its bases
//   std::int32_t n;
//   args[1].TryGet(n);                       // false: a 64-bit integer is not a 32-bit one
//   Data::Args::Missing().IsMissing();       // no list at all
//
// Values match only their own type; objects match by cast (a derived row matches its base,
// any row matches DbRow); an empty item matches nothing and is named "null".
// Thread rule: immutable; any thread.
#pragma once

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <variant>
#include <vector>

#include "Kelvora.App/Data/IsSharedPtr.h"
#include "Kelvora.Client/DbRow.h"
#include "Platform/Core/DateTime.h"
#include "Platform/Core/EnumNames.h"
#include "Platform/Core/RuntimeTypeName.h"
#include "Platform/Core/TypeName.h"

namespace Kelvora::App::Data {

class Arg final {
 public:
  Arg() = default;
  Arg(std::nullptr_t) {}                                  // NOLINT: implicit by design
  Arg(bool value) : value_(value) {}                      // NOLINT
  Arg(std::int32_t value) : value_(value) {}              // NOLINT
  Arg(std::int64_t value) : value_(value) {}              // NOLINT
  Arg(double value) : value_(value) {}                    // NOLINT
  Arg(std::string value) : value_(std::move(value)) {}    // NOLINT
  Arg(const char* value) : value_(std::string(value)) {}  // NOLINT
  Arg(Platform::DateTime value) : value_(value) {}        // NOLINT
  template <typename E>
  requires std::is_enum_v<E> Arg(E value)  // NOLINT
      : value_(EnumValue{typeid(E), static_cast<std::int64_t>(value), &Platform::TypeName<E>}) {}
  template <typename T>
  requires std::is_class_v<T> Arg(std::shared_ptr<T> object) {  // NOLINT
    if (object) value_ = std::shared_ptr<const ObjectHolder>(std::make_shared<Holder<T>>(std::move(object)));
  }

  [[nodiscard]] bool IsEmpty() const noexcept { return std::holds_alternative<std::monostate>(value_); }
  // The item's type as messages name it: "Int32", "String", "DbProjectMaster", "null", ...
  [[nodiscard]] std::string TypeName() const;

  // Reads the item as a T (a value type above, or std::shared_ptr<U>); false when it is not one.
  template <typename T>
  bool TryGet(T& out) const {
    if constexpr (IsSharedPtr<T>::value) {
      using U = typename T::element_type;
      const auto* holder = std::get_if<std::shared_ptr<const ObjectHolder>>(&value_);
      if (holder == nullptr) return false;
      if constexpr (std::derived_from<U, Client::DbRow>) {
        if (auto row = (*holder)->Row()) {
          auto cast = std::dynamic_pointer_cast<U>(row);
          if (!cast) return false;
          out = std::move(cast);
          return true;
        }
      }
      try {
        (*holder)->Throw();
      } catch (U* pointer) {
        out = std::shared_ptr<U>((*holder)->object, pointer);
        return true;
      } catch (...) {
      }
      return false;
    } else if constexpr (std::is_enum_v<T>) {
      const auto* e = std::get_if<EnumValue>(&value_);
      if (e == nullptr || e->type != std::type_index(typeid(T))) return false;
      out = static_cast<T>(e->value);
      return true;
    } else {
      const auto* value = std::get_if<T>(&value_);
      if (value == nullptr) return false;
      out = *value;
      return true;
    }
  }

  // The name a reader's expected type T has in messages.
  template <typename T>
  [[nodiscard]] static std::string NameOf() {
    if constexpr (IsSharedPtr<T>::value) {
      return Platform::TypeName<typename T::element_type>();
    } else if constexpr (std::is_same_v<T, bool>) {
      return "Boolean";
    } else if constexpr (std::is_same_v<T, std::int32_t>) {
      return "Int32";
    } else if constexpr (std::is_same_v<T, std::int64_t>) {
      return "Int64";
    } else if constexpr (std::is_same_v<T, double>) {
      return "Double";
    } else if constexpr (std::is_same_v<T, std::string>) {
      return "String";
    } else {
      return Platform::TypeName<T>();
    }
  }

 private:
  struct EnumValue {
    std::type_index type;
    std::int64_t value;
    std::string (*name)();
  };
  struct ObjectHolder {
    explicit ObjectHolder(std::shared_ptr<void> o) : object(std::move(o)) {}
    virtual ~ObjectHolder() = default;
    // Throws the object as a pointer of its static type, so a catch of any accessible base matches.
    virtual void Throw() const = 0;
    [[nodiscard]] virtual std::shared_ptr<Client::DbRow> Row() const = 0;
    [[nodiscard]] virtual std::string TypeName() const = 0;
    std::shared_ptr<void> object;
  };
  template <typename T>
  struct Holder final : ObjectHolder {
    explicit Holder(std::shared_ptr<T> o)
        : ObjectHolder(std::const_pointer_cast<std::remove_cv_t<T>>(o)), typed(o.get()) {}
    void Throw() const override { throw typed; }
    std::shared_ptr<Client::DbRow> Row() const override {
      if constexpr (std::derived_from<T, Client::DbRow>)
        return std::shared_ptr<Client::DbRow>(object, const_cast<std::remove_cv_t<T>*>(typed));
      else
        return nullptr;
    }
    std::string TypeName() const override {
      if constexpr (std::is_polymorphic_v<T>)
        return Platform::TypeNameOf(typeid(*typed));
      else
        return Platform::TypeName<T>();
    }
    T* typed;
  };

  std::variant<std::monostate, bool, std::int32_t, std::int64_t, double, std::string, Platform::DateTime, EnumValue,
               std::shared_ptr<const ObjectHolder>>
      value_;
};

class Args final {
 public:
  // An empty list.
  Args() : items_(std::make_shared<const std::vector<Arg>>()) {}
  Args(std::initializer_list<Arg> items) : items_(std::make_shared<const std::vector<Arg>>(items)) {}
  explicit Args(std::vector<Arg> items) : items_(std::make_shared<const std::vector<Arg>>(std::move(items))) {}
  // No list at all.
  [[nodiscard]] static Args Missing() { return Args(nullptr); }

  [[nodiscard]] bool IsMissing() const noexcept { return !items_; }
  [[nodiscard]] int Count() const noexcept { return items_ ? static_cast<int>(items_->size()) : 0; }
  // Outside 0 .. Count() - 1 throws ArgumentOutOfRangeException ("index").
  [[nodiscard]] const Arg& operator[](int index) const;
  [[nodiscard]] std::vector<Arg>::const_iterator begin() const;
  [[nodiscard]] std::vector<Arg>::const_iterator end() const;

 private:
  explicit Args(std::nullptr_t) {}
  std::shared_ptr<const std::vector<Arg>> items_;
};

}  // namespace Kelvora::App::Data
