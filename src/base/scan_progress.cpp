#include "base/scan_progress.h"

#include <vector>

namespace cw {

std::string_view to_string(ScanStatus s) {
  switch (s) {
    case ScanStatus::Started: return "started";
    case ScanStatus::Active: return "active";
    case ScanStatus::Done: return "done";
  }
  return "active";
}

bool Counts::empty() const {
  return !urls && !files && !cookies && !passwords && !ai_prompts && !trackers && !privacy_score;
}

Json to_json(const Counts& c) {
  Json j = Json::object();
  if (c.urls) j["urls"] = *c.urls;
  if (c.files) j["files"] = *c.files;
  if (c.cookies) j["cookies"] = *c.cookies;
  if (c.passwords) j["passwords"] = *c.passwords;
  if (c.ai_prompts) j["ai_prompts"] = *c.ai_prompts;
  if (c.trackers) j["trackers"] = *c.trackers;
  if (c.privacy_score) j["privacy_score"] = static_cast<unsigned>(*c.privacy_score);
  return j;
}

Json to_json(const ScanProgress& p) {
  Json j = Json::object();
  j["stage"] = std::string(p.stage);
  if (p.status) j["status"] = std::string(to_string(*p.status));
  if (p.label) j["label"] = *p.label;
  if (p.path) j["path"] = *p.path;
  if (!p.counts.empty()) j["counts"] = to_json(p.counts);
  return j;
}

ScanProgress active_resource(std::string_view stage, std::string label, std::string path) {
  return ScanProgress{stage, ScanStatus::Active, std::move(label), std::move(path), {}};
}

ScanProgress started(std::string_view stage, std::string title) {
  return ScanProgress{stage, ScanStatus::Started, std::move(title), std::nullopt, {}};
}

ScanProgress active_counts(std::string_view stage, Counts counts) {
  return ScanProgress{stage, ScanStatus::Active, std::nullopt, std::nullopt, counts};
}

ScanProgress done(std::string_view stage) {
  return ScanProgress{stage, ScanStatus::Done, std::nullopt, std::nullopt, {}};
}

int EventBus::subscribe(Listener listener) {
  std::lock_guard lock(mutex_);
  const int id = next_id_++;
  listeners_.emplace(id, std::make_shared<Listener>(std::move(listener)));
  return id;
}

void EventBus::unsubscribe(int id) {
  std::lock_guard lock(mutex_);
  listeners_.erase(id);
}

void EventBus::emit(std::string_view event, const std::string& payload) const {
  std::vector<std::shared_ptr<Listener>> targets;
  {
    std::lock_guard lock(mutex_);
    targets.reserve(listeners_.size());
    for (const auto& [id, l] : listeners_) targets.push_back(l);
  }
  for (const auto& l : targets) {
    try {
      (*l)(event, payload);
    } catch (...) {
      // A failed delivery is dropped and counted; the scan goes on.
      count_failed_delivery();
    }
  }
}

void emit_progress(const EventBus& bus, const ScanProgress& progress) {
  try {
    bus.emit(SCAN_PROGRESS_EVENT, dump_json(to_json(progress)));
  } catch (...) {
    bus.count_failed_delivery();
  }
}

}  // namespace cw
