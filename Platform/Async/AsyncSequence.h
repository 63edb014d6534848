// Operations over sequences produced by tasks: select, filter, first, count, sum and ordering.
//
//   Platform::Task<std::vector<DbRow>> rows = client.SearchRows(query);
//   auto names = co_await Platform::SelectAsync(rows, [](const DbRow& r) { return r.Name(); });
//   auto active = co_await Platform::WhereAsync(std::move(rows), [](const DbRow& r) { return r.Status() > 0; });
//   auto first = co_await Platform::FirstOrDefaultAsync(Platform::WhenAll(loads));  // a vector of tasks
//
// Each takes a task of a vector (or a vector) and awaits it first. Selectors and predicates may be plain
// functions or return a Task; task-returning ones are awaited one item after another, in order.
// Ordering is stable. Results continue on the caller's captured context, like any await.
// Thread rule: as Task. Functions are kept alive in the coroutine until it finishes.
#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "Platform/Async/Async.h"
#include "Platform/Async/Task.h"

namespace Platform {

namespace internal {

template <typename F, typename T>
using ItemResult = std::invoke_result_t<F&, const T&>;

template <typename R>
using Unwrapped = typename std::conditional_t<IsTask<R>::value, IsTaskValue<R>, std::type_identity<R>>::type;

// Calls `f(item)` and awaits the result when it is a Task.
#define PLATFORM_ASYNC_CALL(result, f, item)       \
  if constexpr (IsTask<ItemResult<F, T>>::value) { \
    result = co_await f(item);                     \
  } else {                                         \
    result = f(item);                              \
  }

template <typename T, typename F>
Task<std::vector<Unwrapped<ItemResult<F, T>>>> Select(Task<std::vector<T>> source, F selector) {
  std::vector<T> items = co_await std::move(source);
  std::vector<Unwrapped<ItemResult<F, T>>> out;
  out.reserve(items.size());
  for (const auto& item : items) {
    if constexpr (IsTask<ItemResult<F, T>>::value) {
      out.push_back(co_await selector(item));
    } else {
      out.push_back(selector(item));
    }
  }
  co_return out;
}

template <typename T, typename F>
Task<std::vector<T>> Where(Task<std::vector<T>> source, F predicate) {
  std::vector<T> items = co_await std::move(source);
  std::vector<T> out;
  for (auto& item : items) {
    bool keep = false;
    PLATFORM_ASYNC_CALL(keep, predicate, item)
    if (keep) out.push_back(std::move(item));
  }
  co_return out;
}

template <typename T, typename F>
Task<std::optional<T>> FirstOrDefault(Task<std::vector<T>> source, F predicate) {
  std::vector<T> items = co_await std::move(source);
  for (auto& item : items) {
    bool match = false;
    PLATFORM_ASYNC_CALL(match, predicate, item)
    if (match) co_return std::optional<T>(std::move(item));
  }
  co_return std::nullopt;
}

template <typename T, typename F>
Task<std::size_t> Count(Task<std::vector<T>> source, F predicate) {
  const std::vector<T> items = co_await std::move(source);
  std::size_t count = 0;
  for (const auto& item : items) {
    bool match = false;
    PLATFORM_ASYNC_CALL(match, predicate, item)
    if (match) ++count;
  }
  co_return count;
}

#undef PLATFORM_ASYNC_CALL

struct Always {
  template <typename T>
  bool operator()(const T&) const noexcept {
    return true;
  }
};

template <typename T, typename F>
Task<std::decay_t<ItemResult<F, T>>> Sum(Task<std::vector<T>> source, F selector) {
  const std::vector<T> items = co_await std::move(source);
  std::decay_t<ItemResult<F, T>> total{};
  for (const auto& item : items) total += selector(item);
  co_return total;
}

template <typename T, typename F>
Task<std::vector<T>> OrderBy(Task<std::vector<T>> source, F key, bool descending) {
  std::vector<T> items = co_await std::move(source);
  std::stable_sort(items.begin(), items.end(),
                   [&](const T& a, const T& b) { return descending ? key(b) < key(a) : key(a) < key(b); });
  co_return items;
}

}  // namespace internal

// The selector's results (awaited when it returns tasks), in order.
template <typename T, typename F>
auto SelectAsync(Task<std::vector<T>> source, F selector) {
  return internal::Select(std::move(source), std::move(selector));
}
template <typename T, typename F>
auto SelectAsync(std::vector<T> source, F selector) {
  return internal::Select(Task<std::vector<T>>::FromResult(std::move(source)), std::move(selector));
}

// The items the predicate keeps, in order.
template <typename T, typename F>
Task<std::vector<T>> WhereAsync(Task<std::vector<T>> source, F predicate) {
  return internal::Where(std::move(source), std::move(predicate));
}
template <typename T, typename F>
Task<std::vector<T>> WhereAsync(std::vector<T> source, F predicate) {
  return internal::Where(Task<std::vector<T>>::FromResult(std::move(source)), std::move(predicate));
}

// The first item (that matches), or nothing.
template <typename T, typename F = internal::Always>
Task<std::optional<T>> FirstOrDefaultAsync(Task<std::vector<T>> source, F predicate = {}) {
  return internal::FirstOrDefault(std::move(source), std::move(predicate));
}
template <typename T, typename F = internal::Always>
Task<std::optional<T>> FirstOrDefaultAsync(std::vector<T> source, F predicate = {}) {
  return internal::FirstOrDefault(Task<std::vector<T>>::FromResult(std::move(source)), std::move(predicate));
}

// How many items (match).
template <typename T, typename F = internal::Always>
Task<std::size_t> CountAsync(Task<std::vector<T>> source, F predicate = {}) {
  return internal::Count(std::move(source), std::move(predicate));
}

// The sum of the selector over the items (zero for none).
template <typename T, typename F>
auto SumAsync(Task<std::vector<T>> source, F selector) {
  return internal::Sum(std::move(source), std::move(selector));
}

// The items ordered by key, ascending or descending; equal keys keep their order.
template <typename T, typename F>
Task<std::vector<T>> OrderByAsync(Task<std::vector<T>> source, F key) {
  return internal::OrderBy(std::move(source), std::move(key), false);
}
template <typename T, typename F>
Task<std::vector<T>> OrderByDescendingAsync(Task<std::vector<T>> source, F key) {
  return internal::OrderBy(std::move(source), std::move(key), true);
}

}  // namespace Platform
