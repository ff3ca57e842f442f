// nlohmann's SAX reader with a handler that keeps string values and ends the
// parse (by returning false) at the depth or count limit.
#include "decoders/json_strings.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "base/text.h"

namespace cw::decoders {

namespace {

using nlohmann::json;

// Keys and non-string values are accepted and ignored. Any handler call that returns false makes
// sax_parse stop and return false.
class StringValues final : public nlohmann::json_sax<json> {
 public:
  StringValues(const StringSink& sink, const JsonLimits& limits, JsonStats& stats)
      : sink_(sink), limits_(limits), stats_(stats) {}

  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool key(string_t&) override { return true; }
  bool string(string_t& value) override {
    // The limit is checked before counting: with max_strings 3, the fourth string sets capped and
    // ends the parse while strings stays at 3.
    if (stats_.strings >= limits_.max_strings) {
      stats_.capped = true;
      return false;
    }
    ++stats_.strings;
    if (!sink_(value)) {
      stats_.stopped = true;
      return false;
    }
    return true;
  }
  bool start_object(std::size_t) override { return enter(); }
  bool start_array(std::size_t) override { return enter(); }
  bool end_object() override { return leave(); }
  bool end_array() override { return leave(); }
  // Returning false here makes sax_parse report failure instead of throwing a parse error.
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

 private:
  // Depth is raised before the check: with max_depth 64, the 65th level of nesting ends the parse.
  bool enter() {
    if (++depth_ > limits_.max_depth) {
      stats_.capped = true;
      return false;
    }
    return true;
  }
  bool leave() {
    --depth_;
    return true;
  }

  // These are references, so the handler must not outlive what was passed in. It lives only inside
  // parse_document.
  const StringSink& sink_;
  const JsonLimits& limits_;
  JsonStats& stats_;
  std::size_t depth_ = 0;
};

// Removes only JSON's four white-space characters.
std::string_view skip_space(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n'))
    s.remove_prefix(1);
  return s;
}

// One document into `stats`; true when it parsed to the end.
bool parse_document(std::string_view text, const StringSink& sink, const JsonLimits& limits, JsonStats& stats) {
  // The size is checked on the raw input, before any UTF-8 repair.
  if (text.size() > limits.max_input_bytes) {
    stats.capped = true;
    return false;
  }
  // `repaired` owns the sanitized copy and `text` then points into it, so it has to stay alive
  // until the parse ends.
  std::string repaired;
  if (!is_valid_utf8(text)) {
    repaired = sanitize_utf8(text);
    text = repaired;
  }
  StringValues handler(sink, limits, stats);
  try {
    // Strict mode makes anything after the first document a failure, which is why several
    // documents, one per line, fail as a whole. Exceptions from the library or the sink are
    // counted, and strings already passed on stay passed.
    return json::sax_parse(text.begin(), text.end(), &handler, json::input_format_t::json, true);
  } catch (...) {
    ++stats.faults;
    return false;
  }
}

}  // namespace

bool looks_like_json(std::string_view text) {
  text = skip_space(text);
  return !text.empty() && (text.front() == '{' || text.front() == '[');
}

JsonStats json_string_values(std::string_view text, const StringSink& sink, const JsonLimits& limits) {
  JsonStats stats;
  stats.parsed = parse_document(text, sink, limits, stats);
  return stats;
}

namespace {

// Parses one document, keeping its strings back until the outcome is known.
struct Collected {
  std::vector<std::string> strings;
  JsonStats stats;
  bool ok = false;
};

Collected collect(std::string_view text, const JsonLimits& limits) {
  Collected c;
  // The collecting sink always answers true, so in this pass only the limits can end the walk
  // early.
  c.ok = parse_document(text, [&](std::string_view s) { return c.strings.emplace_back(s), true; }, limits, c.stats);
  return c;
}

// Replays the collected strings. The count restarts at 0 because the real sink may stop sooner.
// capped and faults are carried over from the collecting pass.
JsonStats pass_on(const Collected& c, const StringSink& sink) {
  JsonStats stats = c.stats;
  stats.parsed = c.ok;
  stats.strings = 0;
  for (const auto& s : c.strings) {
    ++stats.strings;
    if (!sink(s)) {
      stats.stopped = true;
      break;
    }
  }
  return stats;
}

}  // namespace

JsonStats json_body_strings(std::string_view text, const StringSink& sink, const JsonLimits& limits) {
  const std::string_view start = skip_space(text);
  if (looks_like_json(start)) {
    // The whole text is collected before anything is sent to the sink, because if it then falls
    // back to line mode, sending strings here first would pass them twice. For example, {"a":"x"}
    // followed by a newline and {"b":"y"} fails strictly, so more_lines sends it to the line loop,
    // which passes x and then y.
    Collected whole = collect(start, limits);
    // A single document, or one cut short (a partly cached answer): its
    // strings. Several documents one per line fail as a whole: read lines.
    const bool more_lines = start.find("\n{") != std::string_view::npos || start.find("\n[") != std::string_view::npos;
    // A capped whole parse is not retried line by line.
    if (whole.ok || whole.stats.capped || !more_lines) return pass_on(whole, sink);
  } else if (!start.starts_with("data:") && text.find("\ndata:") == std::string_view::npos) {
    return {};
  }
  JsonStats stats;
  std::size_t pos = 0;
  while (pos < text.size() && !stats.stopped && !stats.capped) {
    const auto nl = text.find('\n', pos);
    std::string_view line = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
    pos = nl == std::string_view::npos ? text.size() : nl + 1;
    // The server-sent-events prefix is dropped. A line like "data: [DONE]" looks like JSON, fails
    // to parse and adds no strings.
    if (line.starts_with("data:")) line.remove_prefix(5);
    line = skip_space(line);
    if (!looks_like_json(line)) continue;
    JsonLimits rest = limits;
    // The handler keeps stats.strings at or below max_strings, so this subtraction cannot wrap.
    // Once the remainder is 0, the next string sets capped and the loop ends.
    rest.max_strings = limits.max_strings - stats.strings;
    JsonStats one;
    // Strings go straight to the sink here, so those from a line that fails later on are still
    // passed.
    const bool ok = parse_document(line, sink, rest, one);
    stats.strings += one.strings;
    stats.parsed = stats.parsed || ok;
    stats.capped = stats.capped || one.capped;
    stats.stopped = stats.stopped || one.stopped;
    stats.faults += one.faults;
  }
  return stats;
}

// Only a complete, successful parse counts as JSON. Anything else, such as "[draft", is passed as
// a single string, with its UTF-8 repaired first.
JsonStats text_or_json_strings(std::string_view text, const StringSink& sink, const JsonLimits& limits) {
  if (looks_like_json(text)) {
    Collected doc = collect(text, limits);
    if (doc.ok) return pass_on(doc, sink);
  }
  JsonStats stats;
  // Counted as one string even when the sink asks to stop.
  stats.strings = 1;
  stats.stopped = !(is_valid_utf8(text) ? sink(text) : sink(sanitize_utf8(text)));
  return stats;
}

}  // namespace cw::decoders
