// Collects the "scan-progress" payloads emitted on a bus, as parsed JSON.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/scan_progress.h"

namespace cw::testing {

class EventRecorder {
 public:
  explicit EventRecorder(EventBus& bus) : bus_(bus) {
    id_ = bus_.subscribe([this](std::string_view name, const std::string& payload) {
      if (name != SCAN_PROGRESS_EVENT) return;
      std::lock_guard lock(mutex_);
      events_.push_back(Json::parse(payload));
    });
  }
  ~EventRecorder() { bus_.unsubscribe(id_); }

  std::vector<Json> events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }
  // The events as compact JSON lines.
  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    for (const auto& e : events()) out.push_back(dump_json(e));
    return out;
  }

 private:
  EventBus& bus_;
  int id_ = 0;
  mutable std::mutex mutex_;
  std::vector<Json> events_;
};

}  // namespace cw::testing
