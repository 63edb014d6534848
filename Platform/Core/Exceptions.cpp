/*
 * Turns a captured exception into one line of log text, rethrowing it so that the catch order
 * picks the most specific form.
 */
#include "Platform/Core/Exceptions.h"

namespace Platform {

std::string DescribeException(std::exception_ptr error) {
  if (!error) return "no exception";
  try {
    std::rethrow_exception(error);
  } catch (const Exception& e) {
    return std::string(e.TypeName()) + ": " + e.Message();
  } catch (const std::exception& e) {
    return std::string("std::exception: ") + e.what();
  } catch (...) {
    return "unknown exception";
  }
}

}  // namespace Platform
