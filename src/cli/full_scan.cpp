#include "cli/full_scan.h"

#include <condition_variable>
#include <mutex>

#include "base/snapshot.h"

namespace cw::cli {

FullScan run_full_scan(commands::CommandContext& ctx) {
  // Every store is copied once for the whole scan and read by each part
  // from that copy; the copies go when the last part has finished.
  SharedSnapshots one_copy_per_store;
  FullScan out;
  std::mutex m;
  std::condition_variable cv;
  int pending = 4;
  auto call = [&](std::string_view name, Json args, commands::CommandResult& slot) {
    commands::dispatch(name, args, ctx, [&, &slot = slot](commands::CommandResult r) {
      std::lock_guard lock(m);
      slot = std::move(r);
      --pending;
      cv.notify_all();
    });
  };
  // Inline commands answer before dispatch returns, so the two task
  // commands go first and run on the pool meanwhile.
  call("classify_history", Json{{"topN", commands::DEFAULT_TOP_N}}, out.history);
  call("classify_ai_prompts", Json{{"topN", commands::DEFAULT_TOP_N}}, out.ai_prompts);
  call("scan_browsers", Json::object(), out.browsers);
  call("scan_ai_history", Json::object(), out.ai_history);
  {
    std::unique_lock lock(m);
    cv.wait(lock, [&] { return pending == 0; });
  }
  if (out.browsers.ok)
    out.score = commands::call_blocking("privacy_score", Json{{"scan", out.browsers.value}}, ctx);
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
  doc["errors"] = errors;
  return doc;
}

}  // namespace cw::cli
