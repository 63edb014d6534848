// GetListedRows: the active rows of a child list named by an id list (a task's or deliverable's
// DocList, say), in ascending id. An id whose row is missing or no longer active is skipped with
// a warning and the rest are returned: one stale link does not take the whole list with it.
//
//   auto docs = co_await GetListedRows(project->ProjectDocsList(), task->DocList()->Snapshot(), "task 12");
//
// Other failures of the loads fail the task. Thread rule: as DbList's Get; continues on workers.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Kelvora.Client/DbList.h"
#include "Platform/Async/Async.h"
#include "Platform/Async/Task.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"
#include "Platform/Engine/Log.h"

namespace Kelvora::App::UI::LW::Base {

template <typename T>
Platform::Task<std::vector<std::shared_ptr<T>>> GetListedRows(std::shared_ptr<Client::DbList<T>> list,
                                                              std::vector<std::int64_t> ids, std::string owner) {
  std::vector<std::shared_ptr<T>> rows;
  if (ids.empty()) co_return rows;
  bool someMissing = false;
  try {
    rows = co_await Platform::ReleaseContext(list->Get(ids, true));
  } catch (const Platform::KeyNotFoundException&) {
    someMissing = true;
  }
  if (!someMissing) co_return rows;
  // Row by row, so the ones that are there are still listed.
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  for (const auto id : ids) {
    try {
      auto row = co_await Platform::ReleaseContext(list->Get(id, true));
      if (row && row->IsActive()) {
        rows.push_back(std::move(row));
        continue;
      }
    } catch (const Platform::KeyNotFoundException&) {
    }
    Platform::Log::Warning(
        Platform::Format("The row {0} listed by {1} is missing or inactive; it is left out.", id, owner));
  }
  co_return rows;
}

}  // namespace Kelvora::App::UI::LW::Base
