#include "cli/full_scan.h"

#include <condition_variable>
#include <mutex>

#include "base/snapshot.h"
#include "browsers/history.h"
#include "scans/history_run/history_run.h"
#include "scans/inventory/browser_scan.h"
#include "scans/prompt_scan/browser_traces.h"

namespace cw::cli {

FullScan run_full_scan(commands::CommandContext& ctx, const PartFinished& part_finished) {
  // Every store is copied once for the whole scan and read by each part
  // from that copy; the copies go when the last part has finished. The
  // scan's limits (the default read budget from now) decide each copy,
  // whichever part asks first.
  const SnapshotLimits limits{};
  SharedSnapshots one_copy_per_store{limits};
  // Each history store's newest rows are read once too, for its three
  // readers: the history run, the prompt scan's browser traces and the
  // inventory's recent visits.
  browsers::SharedHistoryRows one_read_per_history{
      {history_run::HISTORY_ROW_LIMIT, prompt_scan::HISTORY_ROW_LIMIT, inventory::RECENT_MAX}, limits.deadline};
  FullScan out;
  std::mutex m;
  std::condition_variable cv;
  std::size_t pending = PART_COUNT;
  auto finish = [&](Part part, commands::CommandResult r) {
    std::lock_guard lock(m);
    commands::CommandResult* slots[] = {&out.browsers, &out.history, &out.ai_history, &out.ai_prompts, &out.secrets};
    *slots[static_cast<std::size_t>(part)] = std::move(r);
    out.finished[static_cast<std::size_t>(part)] = true;
    if (part_finished) part_finished(out);
    --pending;
    cv.notify_all();
  };
  auto call = [&](std::string_view name, Json args, Part part) {
    commands::dispatch(name, args, ctx, [&, part](commands::CommandResult r) { finish(part, std::move(r)); });
  };
  // The five parts are independent: each runs on a pool thread, the inline
  // ones too, so none waits for another while the pool has five threads
  // (with fewer, the later parts wait for a free one). The longest go first.
  call("classify_history", Json{{"topN", commands::DEFAULT_TOP_N}}, Part::History);
  call("classify_ai_prompts", Json{{"topN", commands::DEFAULT_TOP_N}}, Part::AiPrompts);
  call("scan_secrets", Json::object(), Part::Secrets);
  ctx.pool.post([&] {
    auto browsers = commands::call_blocking("scan_browsers", Json::object(), ctx);
    {
      // The score only needs the inventory, so it follows it at once.
      std::optional<commands::CommandResult> score;
      if (browsers.ok) score = commands::call_blocking("privacy_score", Json{{"scan", browsers.value}}, ctx);
      std::lock_guard lock(m);
      out.score = std::move(score);
    }
    finish(Part::Browsers, std::move(browsers));
  });
  ctx.pool.post([&] { call("scan_ai_history", Json::object(), Part::AiHistory); });
  std::unique_lock lock(m);
  cv.wait(lock, [&] { return pending == 0; });
  return out;
}

Json to_json(const FullScan& scan) {
  Json doc = Json::object();
  Json errors = Json::object();
  auto put = [&](const char* key, const commands::CommandResult& r) {
    doc[key] = r.ok ? r.value : Json(nullptr);
    if (!r.ok) errors[key] = r.error;
  };
  put("scan", scan.browsers);
  if (scan.score) put("score", *scan.score);
  else doc["score"] = nullptr;
  put("url_classification", scan.history);
  put("ai_history", scan.ai_history);
  put("ai_prompts", scan.ai_prompts);
  put("secrets", scan.secrets);
  doc["errors"] = errors;
  return doc;
}

}  // namespace cw::cli
