// The string values inside JSON text: where a stored text or a decoded body
// is JSON, each string value (object keys left out) is a text of its own,
// the way a person's message sits inside an API answer. Also reads
// newline-delimited JSON and server-sent events ("data: {...}" lines), the
// shapes streamed chat answers are cached in. Bounded in depth, input size
// and number of strings; never throws; bad UTF-8 is repaired first.
// Format: docs/formats.md, "JSON strings".
#pragma once

#include <cstddef>
#include <string_view>

#include "decoders/string_sink.h"

namespace cw::decoders {

struct JsonLimits {
  std::size_t max_depth = 64;
  std::size_t max_input_bytes = std::size_t{16} << 20;
  std::size_t max_strings = 100000;
};

struct JsonStats {
  std::size_t strings = 0;
  bool parsed = false;   // the text (or at least one line of it) was JSON throughout
  bool capped = false;   // a limit cut the walk short
  bool stopped = false;  // the sink asked to stop
  // Documents whose walk ended in an exception (from the JSON library or
  // the sink): counted, their strings up to there kept, never thrown on.
  std::size_t faults = 0;
};

// The string values of one JSON document, in document order. Strings met
// before a syntax error are still passed on (parsed stays false).
JsonStats json_string_values(std::string_view text, const StringSink& sink, const JsonLimits& limits = {});

// True when the text, after leading white space, opens an object or array.
bool looks_like_json(std::string_view text);

// The string values of a body that is JSON, newline-delimited JSON or
// server-sent events; nothing (parsed false) for other text.
JsonStats json_body_strings(std::string_view text, const StringSink& sink, const JsonLimits& limits = {});

// For a stored text that may itself be JSON: its JSON string values when it
// is JSON, else the text unchanged as the only string.
JsonStats text_or_json_strings(std::string_view text, const StringSink& sink, const JsonLimits& limits = {});

}  // namespace cw::decoders
