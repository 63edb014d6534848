// TypeNameOf(typeid(x)): the unqualified class name of an object's run-time type, as failure
// messages print it ("DbMemberEmails" for a Kelvora::Client::Tables::DbMemberEmails row seen
// through a DbRow reference). The compile-time form is TypeName<T>() in TypeName.h.
//
//   throw InvalidOperationException(Format("{0} ...", Platform::TypeNameOf(typeid(*this))));
//
// Thread rule: any thread. Names of classes in an unnamed namespace drop that qualifier too.
#pragma once

#include <string>
#include <typeinfo>

namespace Platform {

[[nodiscard]] std::string TypeNameOf(const std::type_info& type);

}  // namespace Platform
