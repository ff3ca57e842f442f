// The "scan-progress" event: its payload record, and the event bus that
// carries it (and any other named event) from any thread to every listener.
// Emitting never fails and never waits for a listener's success.
#pragma once

#include "base/json.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace cw {

inline constexpr std::string_view SCAN_PROGRESS_EVENT = "scan-progress";

namespace stage {
inline constexpr std::string_view BROWSERS = "browsers";
inline constexpr std::string_view URL_CLASSIFY = "url_classify";
inline constexpr std::string_view AI_HISTORY = "ai_history";
inline constexpr std::string_view AI_PROMPTS = "ai_prompts";
inline constexpr std::string_view SCORE = "score";
inline constexpr std::string_view ERASE = "erase";
}  // namespace stage

enum class ScanStatus { Started, Active, Done };

std::string_view to_string(ScanStatus s);

struct Counts {
  std::optional<std::uint64_t> urls;
  std::optional<std::uint64_t> files;
  std::optional<std::uint64_t> cookies;
  std::optional<std::uint64_t> passwords;
  std::optional<std::uint64_t> ai_prompts;
  std::optional<std::uint64_t> trackers;
  std::optional<std::uint8_t> privacy_score;

  bool empty() const;
};

struct ScanProgress {
  std::string_view stage;  // one of the stage:: keys (static text)
  std::optional<ScanStatus> status;
  std::optional<std::string> label;
  std::optional<std::string> path;
  Counts counts;
};

// Absent members are left out; `counts` is left out when empty.
Json to_json(const Counts& c);
Json to_json(const ScanProgress& p);

// "active", with the given label and path and no counts.
ScanProgress active_resource(std::string_view stage, std::string label, std::string path);
// Convenience constructors for the other common shapes.
ScanProgress started(std::string_view stage, std::string title);
ScanProgress active_counts(std::string_view stage, Counts counts);
ScanProgress done(std::string_view stage);

// Named events with JSON text payloads, delivered to every subscribed listener
// on the emitting thread. A listener that throws is ignored.
class EventBus {
 public:
  using Listener = std::function<void(std::string_view event, const std::string& payload)>;

  int subscribe(Listener listener);
  void unsubscribe(int id);
  // Delivers to every listener. A listener that throws loses that one event
  // (the others still get it); the loss is counted, never passed on.
  void emit(std::string_view event, const std::string& payload) const;
  // Deliveries lost so far: a listener's exception, or (emit_progress) a
  // record that could not be serialised.
  std::uint64_t failed_deliveries() const { return failed_.load(std::memory_order_relaxed); }
  void count_failed_delivery() const { failed_.fetch_add(1, std::memory_order_relaxed); }

 private:
  mutable std::atomic<std::uint64_t> failed_{0};
  mutable std::mutex mutex_;
  std::map<int, std::shared_ptr<Listener>> listeners_;
  int next_id_ = 1;
};

// Serialises the record now and publishes it as "scan-progress".
void emit_progress(const EventBus& bus, const ScanProgress& progress);

}  // namespace cw
