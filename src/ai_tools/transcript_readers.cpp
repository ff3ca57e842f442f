// The readers of the tools' own transcript formats: JSON lines, JSON
// documents and Markdown chat logs. Each keeps the user's turns only; an
// assistant's text, a tool's result and injected context are skipped. A line
// or document that does not parse counts as damaged and is skipped.
#include <ctime>
#include <functional>

#include <nlohmann/json.hpp>

#include "ai_tools/reader_parts.h"
#include "ai_tools/shell_lines.h"
#include "ai_tools/typed_texts.h"
#include "base/text.h"

namespace cw::ai_tools {

namespace {

using J = nlohmann::json;

// Parses one JSON text; bad UTF-8 is repaired first. Discarded on failure.
J parse(std::string_view text) {
  if (is_valid_utf8(text)) return J::parse(text, nullptr, false);
  return J::parse(sanitize_utf8(text), nullptr, false);
}

const J* member(const J& obj, const char* key) {
  if (!obj.is_object()) return nullptr;
  auto it = obj.find(key);
  return it == obj.end() ? nullptr : &*it;
}

std::optional<std::string> str(const J& obj, const char* key) {
  const J* v = member(obj, key);
  if (v == nullptr || !v->is_string()) return std::nullopt;
  return v->get<std::string>();
}

std::optional<std::int64_t> time_of(const J& obj, const char* key) {
  const J* v = member(obj, key);
  return v == nullptr ? std::nullopt : json_time(*v);
}

// The text parts of a message's content: a string, or a list whose "text"
// (or "input_text") items give text; tool results, images and tool calls
// are left out. `text` of an item may itself be {"value": "..."} (Jan).
std::vector<std::string> content_texts(const J& content) {
  std::vector<std::string> out;
  if (content.is_string()) {
    out.push_back(content.get<std::string>());
    return out;
  }
  if (!content.is_array()) return out;
  for (const J& item : content) {
    if (item.is_string()) {
      out.push_back(item.get<std::string>());
      continue;
    }
    const auto type = str(item, "type");
    if (type && *type != "text" && *type != "input_text") continue;
    const J* t = member(item, "text");
    if (t == nullptr) continue;
    if (t->is_string()) out.push_back(t->get<std::string>());
    else if (auto value = str(*t, "value")) out.push_back(*value);
  }
  return out;
}

// Text a tool wrote into the user's turn on its own (context blocks,
// command echoes such as "<command-name>", "<environment_context>"):
// never the person's words.
bool injected(std::string_view text) {
  const std::string_view t = trim_ascii(text);
  return t.empty() || t.front() == '<';
}

// An agent's wrapping of the first request ("<task>\n...\n</task>").
std::string unwrap_task(std::string text) {
  for (std::string_view tag : {"task", "feedback", "user_message"}) {
    const std::string open = "<" + std::string(tag) + ">";
    const std::string close = "</" + std::string(tag) + ">";
    const std::string_view t = trim_ascii(text);
    if (t.starts_with(open)) {
      const auto end = t.find(close);
      return std::string(trim_ascii(t.substr(open.size(), end == std::string_view::npos ? std::string_view::npos
                                                                                          : end - open.size())));
    }
  }
  return text;
}

struct Out {
  const FileContext& ctx;
  FileTexts& found;

  bool full() const { return found.texts.size() >= MAX_TEXTS_PER_FILE; }

  void add(std::string text, std::uint64_t line, std::optional<std::string> session,
           std::optional<std::string> project, std::optional<std::int64_t> when, bool pasted = false) {
    if (full()) return;
    if (injected(text)) return;
    TypedText t;
    t.tool = ctx.tool;
    t.source = ctx.source;
    t.label = ctx.label;
    t.emoji = ctx.emoji;
    t.file = ctx.file;
    t.line = line;
    t.session_id = std::move(session);
    t.project = project ? std::move(project) : ctx.project;
    t.timestamp_unix = when;
    t.pasted = pasted;
    t.text = is_valid_utf8(text) ? std::move(text) : sanitize_utf8(text);
    found.texts.push_back(std::move(t));
  }
};

// A compact user line whose content list holds tool results and no text.
bool only_tool_results(std::string_view line) {
  return line.find(R"("content":[{"type":"tool_result")") != std::string_view::npos &&
         line.find(R"("type":"text")") == std::string_view::npos;
}

// Calls `each(object, line number)` for every line that parses as a JSON
// object; any other non-blank line (a truncated last line) is damaged. With
// `marker`, a line after the first (which may describe the session) without
// it is passed over unparsed: it cannot be a user turn, the tools write
// their JSON compact.
void each_json_line(std::string_view bytes, FileTexts& found, const std::function<void(const J&, std::uint64_t)>& each,
                    std::string_view marker = {}) {
  std::uint64_t line = 0;
  std::size_t pos = 0;
  while (pos < bytes.size() && found.texts.size() < MAX_TEXTS_PER_FILE) {
    const std::string_view text = trim_ascii(next_line(bytes, pos));
    ++line;
    if (text.empty()) continue;
    if (!marker.empty() && line > 1 && text.back() == '}' &&
        (text.find(marker) == std::string_view::npos || only_tool_results(text)))
      continue;
    const J obj = parse(text);
    if (!obj.is_object()) {
      ++found.damaged;
      continue;
    }
    each(obj, line);
  }
}

// ~/.claude/history.jsonl: {"display", "pastedContents", "timestamp" (ms), "project", "sessionId"}.
void claude_history(std::string_view bytes, Out& out) {
  each_json_line(bytes, out.found, [&](const J& o, std::uint64_t line) {
    const auto project = str(o, "project");
    const auto session = str(o, "sessionId");
    const auto when = time_of(o, "timestamp");
    if (auto display = str(o, "display")) out.add(std::move(*display), line, session, project, when);
    if (const J* pasted = member(o, "pastedContents"); pasted != nullptr && pasted->is_object())
      for (const auto& [id, item] : pasted->items())
        if (auto content = str(item, "content")) out.add(std::move(*content), line, session, project, when, true);
  });
}

// ~/.claude/projects/<folder>/<session>.jsonl: lines of "type":"user" hold
// the person's turns (and tool results, which are skipped).
void claude_transcript(std::string_view bytes, Out& out) {
  each_json_line(bytes, out.found, [&](const J& o, std::uint64_t line) {
    if (str(o, "type") != "user") return;
    if (const J* meta = member(o, "isMeta"); meta != nullptr && meta->is_boolean() && meta->get<bool>()) return;
    const J* message = member(o, "message");
    if (message == nullptr || str(*message, "role").value_or("user") != "user") return;
    const J* content = member(*message, "content");
    if (content == nullptr) return;
    for (auto& text : content_texts(*content))
      out.add(std::move(text), line, str(o, "sessionId"), str(o, "cwd"), time_of(o, "timestamp"));
  }, R"("type":"user")");
}

// ~/.codex/history.jsonl: {"session_id", "ts" (seconds), "text"}.
void codex_history(std::string_view bytes, Out& out) {
  each_json_line(bytes, out.found, [&](const J& o, std::uint64_t line) {
    if (auto text = str(o, "text")) out.add(std::move(*text), line, str(o, "session_id"), {}, time_of(o, "ts"));
  });
}

// ~/.codex/sessions/YYYY/MM/DD/rollout-*.jsonl: a session_meta line
// ({"payload": {"id", "cwd"}}), then response items whose payload is a
// message; only role "user" is read. Older files hold the items bare.
void codex_rollout(std::string_view bytes, Out& out) {
  std::optional<std::string> session;
  std::optional<std::string> cwd;
  each_json_line(bytes, out.found, [&](const J& o, std::uint64_t line) {
    const J* payload = member(o, "payload");
    const J& item = payload != nullptr && payload->is_object() ? *payload : o;
    if (str(o, "type") == "session_meta" || (line == 1 && member(item, "id") != nullptr && !member(item, "role"))) {
      if (auto id = str(item, "id")) session = id;
      if (auto dir = str(item, "cwd")) cwd = dir;
      return;
    }
    if (str(item, "type").value_or("message") != "message" || str(item, "role") != "user") return;
    const J* content = member(item, "content");
    if (content == nullptr) return;
    const auto when = time_of(o, "timestamp");
    for (auto& text : content_texts(*content)) out.add(std::move(text), line, session, cwd, when);
  }, R"("role":"user")");
}

J parse_document(std::string_view bytes, FileTexts& found) {
  J doc = parse(bytes);
  if (doc.is_discarded()) ++found.damaged;
  return doc;
}

// ~/.gemini/tmp/<hash>/logs.json: [{"sessionId", "type": "user", "message", "timestamp"}].
void gemini_log(std::string_view bytes, Out& out) {
  const J doc = parse_document(bytes, out.found);
  if (!doc.is_array()) return;
  std::uint64_t n = 0;
  for (const J& o : doc) {
    ++n;
    if (str(o, "type") != "user") continue;
    if (auto text = str(o, "message")) out.add(std::move(*text), n, str(o, "sessionId"), {}, time_of(o, "timestamp"));
  }
}

// ~/.gemini/tmp/<hash>/chats/session-*.json: {"sessionId", "messages":
// [{"type": "user" | "gemini", "content", "timestamp"}]}.
void gemini_chat(std::string_view bytes, Out& out) {
  const J doc = parse_document(bytes, out.found);
  const J* messages = member(doc, "messages");
  if (messages == nullptr || !messages->is_array()) return;
  const auto session = str(doc, "sessionId");
  std::uint64_t n = 0;
  for (const J& m : *messages) {
    ++n;
    if (str(m, "type") != "user") continue;
    const J* content = member(m, "content");
    if (content == nullptr) continue;
    for (auto& text : content_texts(*content)) out.add(std::move(text), n, session, {}, time_of(m, "timestamp"));
  }
}

// Jan threads/<id>/messages.jsonl: {"thread_id", "role", "content":
// [{"type": "text", "text": {"value"}}], "created_at"}.
void jan_messages(std::string_view bytes, Out& out) {
  each_json_line(bytes, out.found, [&](const J& o, std::uint64_t line) {
    if (str(o, "role") != "user") return;
    const J* content = member(o, "content");
    if (content == nullptr) return;
    auto when = time_of(o, "created_at");
    if (!when) when = time_of(o, "created");
    for (auto& text : content_texts(*content)) out.add(std::move(text), line, str(o, "thread_id"), {}, when);
  });
}

// LM Studio conversations/*.conversation.json: {"createdAt", "messages":
// [{"versions": [{"role", "content": [{"type": "text", "text"}]}], "currentlySelected"}]}.
void lm_studio_chat(std::string_view bytes, Out& out) {
  const J doc = parse_document(bytes, out.found);
  const J* messages = member(doc, "messages");
  if (messages == nullptr || !messages->is_array()) return;
  const auto when = time_of(doc, "createdAt");
  std::uint64_t n = 0;
  for (const J& m : *messages) {
    ++n;
    const J* versions = member(m, "versions");
    if (versions == nullptr || !versions->is_array() || versions->empty()) {
      // A message stored without versions.
      if (str(m, "role") == "user")
        if (const J* c = member(m, "content"))
          for (auto& text : content_texts(*c)) out.add(std::move(text), n, {}, {}, when);
      continue;
    }
    std::size_t pick = 0;
    if (const J* sel = member(m, "currentlySelected"); sel != nullptr && sel->is_number_unsigned())
      pick = sel->get<std::size_t>();
    const J& v = (*versions)[pick < versions->size() ? pick : 0];
    if (str(v, "role") != "user") continue;
    if (const J* c = member(v, "content"))
      for (auto& text : content_texts(*c)) out.add(std::move(text), n, {}, {}, when);
  }
}

// Continue sessions/<id>.json: {"sessionId", "workspaceDirectory", "history":
// [{"message": {"role", "content"}}]}. The sessions.json index is a list and gives nothing.
void continue_session(std::string_view bytes, Out& out) {
  const J doc = parse_document(bytes, out.found);
  const J* history = member(doc, "history");
  if (history == nullptr || !history->is_array()) return;
  const auto session = str(doc, "sessionId");
  auto project = str(doc, "workspaceDirectory");
  if (project && project->starts_with("file://")) project = project->substr(7);
  std::uint64_t n = 0;
  for (const J& item : *history) {
    ++n;
    const J* m = member(item, "message");
    if (m == nullptr || str(*m, "role") != "user") continue;
    if (const J* c = member(*m, "content"))
      for (auto& text : content_texts(*c)) out.add(std::move(text), n, session, project, {});
  }
}

// The requests of one Copilot chat session: [{"message": {"text"}, "timestamp"}].
void copilot_requests(const J& requests, const std::optional<std::string>& session, std::uint64_t line, Out& out) {
  if (!requests.is_array()) return;
  std::uint64_t n = 0;
  for (const J& r : requests) {
    ++n;
    const J* m = member(r, "message");
    if (m == nullptr) continue;
    // A JSON document numbers its requests; a JSON-lines log its lines.
    if (auto text = str(*m, "text")) out.add(std::move(*text), line > 0 ? line : n, session, {}, time_of(r, "timestamp"));
  }
}

// VS Code chatSessions/<id>.json: {"sessionId", "requests": [...]}; the
// ".jsonl" form logs the session ({"kind": 0, "v": session}) and then
// changes, of which appended requests ({"kind": 2, "k": ["requests"], "v": [...]}) hold turns.
void copilot_chat(std::string_view bytes, Out& out) {
  const std::string_view head = trim_ascii(bytes.substr(0, 64));
  const bool lines = !head.empty() && head.front() == '{' && bytes.find("\n{") != std::string_view::npos &&
                     parse(bytes).is_discarded();
  if (!lines) {
    const J doc = parse_document(bytes, out.found);
    if (const J* requests = member(doc, "requests")) copilot_requests(*requests, str(doc, "sessionId"), 0, out);
    return;
  }
  std::optional<std::string> session;
  each_json_line(bytes, out.found, [&](const J& o, std::uint64_t line) {
    const J* v = member(o, "v");
    if (v == nullptr) return;
    const J* kind = member(o, "kind");
    const int k = kind != nullptr && kind->is_number_integer() ? kind->get<int>() : -1;
    if (k == 0) {
      session = str(*v, "sessionId");
      if (const J* requests = member(*v, "requests")) copilot_requests(*requests, session, line, out);
    } else if (k == 2) {
      const J* path = member(o, "k");
      if (path != nullptr && path->is_array() && path->size() == 1 && (*path)[0] == "requests")
        copilot_requests(*v, session, line, out);
    }
  });
}

// An agent extension's tasks/<id>/api_conversation_history.json: [{"role",
// "content": string or [{"type": "text" | "tool_result" | ..., "text"}]}].
// The task id is the time it started, in milliseconds.
void agent_history(std::string_view bytes, Out& out) {
  const J doc = parse_document(bytes, out.found);
  if (!doc.is_array()) return;
  const std::string_view folder = [&] {
    const std::string_view f = out.ctx.file;
    const auto end = f.rfind('/');
    if (end == std::string_view::npos) return std::string_view();
    const auto start = f.rfind('/', end - 1);
    return start == std::string_view::npos ? std::string_view() : f.substr(start + 1, end - start - 1);
  }();
  std::optional<std::int64_t> when;
  if (!folder.empty() && folder.find_first_not_of("0123456789") == std::string_view::npos && folder.size() >= 12 &&
      folder.size() <= 14)
    when = std::stoll(std::string(folder)) / 1000;
  const std::optional<std::string> task = folder.empty() ? std::nullopt : std::optional<std::string>(folder);
  std::uint64_t n = 0;
  for (const J& m : doc) {
    ++n;
    if (str(m, "role") != "user") continue;
    const J* c = member(m, "content");
    if (c == nullptr) continue;
    for (auto& text : content_texts(*c)) out.add(unwrap_task(std::move(text)), n, task, {}, when);
  }
}

// Local time "YYYY-MM-DD HH:MM:SS" (Aider writes its times so).
std::optional<std::int64_t> local_time(std::string_view text) {
  std::tm tm{};
  const std::string s(trim_ascii(text).substr(0, 19));
  if (s.size() != 19 || ::strptime(s.c_str(), "%Y-%m-%d %H:%M:%S", &tm) == nullptr) return std::nullopt;
  tm.tm_isdst = -1;
  const std::time_t t = std::mktime(&tm);
  if (t == static_cast<std::time_t>(-1)) return std::nullopt;
  return static_cast<std::int64_t>(t);
}

// <repo>/.aider.chat.history.md: "# aider chat started at <time>" opens a
// session; the person's turns are "#### " lines (a turn of several lines
// is several such lines in a row); everything else is the model's answer
// or the tool's output.
void aider_chat(std::string_view bytes, Out& out) {
  std::size_t pos = 0;
  std::uint64_t line = 0;
  std::optional<std::int64_t> when;
  std::string turn;
  std::uint64_t turn_line = 0;
  auto flush = [&] {
    if (!turn.empty()) out.add(std::move(turn), turn_line, {}, {}, when);
    turn.clear();
  };
  while (pos < bytes.size() && !out.full()) {
    const std::string_view l = next_line(bytes, pos);
    ++line;
    if (l.starts_with("# aider chat started at ")) {
      flush();
      when = local_time(l.substr(24));
    } else if (l.starts_with("####")) {
      std::string_view rest = l.substr(4);
      if (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
      if (turn.empty()) turn_line = line;
      else turn += '\n';
      turn += rest;
    } else {
      flush();
    }
  }
  flush();
}

// <repo>/.aider.input.history (the prompt_toolkit file history): a
// "# <time>" line, then the entry's lines each prefixed by "+".
void aider_input(std::string_view bytes, Out& out) {
  std::size_t pos = 0;
  std::uint64_t line = 0;
  std::optional<std::int64_t> when;
  std::string entry;
  std::uint64_t entry_line = 0;
  auto flush = [&] {
    if (!entry.empty()) out.add(std::move(entry), entry_line, {}, {}, when);
    entry.clear();
  };
  while (pos < bytes.size() && !out.full()) {
    const std::string_view l = next_line(bytes, pos);
    ++line;
    if (l.starts_with("+")) {
      if (entry.empty()) entry_line = line;
      else entry += '\n';
      entry += l.substr(1);
    } else {
      flush();
      if (l.starts_with("# ")) when = local_time(l.substr(2));
    }
  }
  flush();
}

// One prompt a line (Ollama's ~/.ollama/history); lines starting with "/"
// are the program's own commands.
void line_history(std::string_view bytes, Out& out) {
  std::size_t pos = 0;
  std::uint64_t line = 0;
  while (pos < bytes.size() && !out.full()) {
    const std::string_view l = trim_ascii(next_line(bytes, pos));
    ++line;
    if (l.empty() || l.front() == '/') continue;
    out.add(std::string(l), line, {}, {}, {});
  }
}

}  // namespace

std::string_view next_line(std::string_view bytes, std::size_t& pos) {
  std::size_t end = bytes.find('\n', pos);
  if (end == std::string_view::npos) end = bytes.size();
  std::string_view line = bytes.substr(pos, end - pos);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  pos = end + 1;
  return line;
}

std::optional<std::int64_t> json_time(const J& v) {
  if (v.is_number()) {
    const double d = v.get<double>();
    if (!(d > 0) || d > 1e15) return std::nullopt;
    return static_cast<std::int64_t>(d > 1e12 ? d / 1000 : d);
  }
  if (v.is_string()) return parse_iso_time(v.get_ref<const std::string&>());
  return std::nullopt;
}

std::optional<std::int64_t> parse_iso_time(std::string_view text) {
  text = trim_ascii(text);
  if (text.size() < 19 || text[4] != '-' || text[7] != '-' || (text[10] != 'T' && text[10] != ' ')) return std::nullopt;
  std::tm tm{};
  const std::string head(text.substr(0, 19));
  const char* rest = ::strptime(head.c_str(), text[10] == 'T' ? "%Y-%m-%dT%H:%M:%S" : "%Y-%m-%d %H:%M:%S", &tm);
  if (rest == nullptr || *rest != '\0') return std::nullopt;
  std::int64_t t = ::timegm(&tm);
  std::string_view zone = text.substr(19);
  if (!zone.empty() && zone.front() == '.') {
    const auto digits = zone.find_first_not_of("0123456789", 1);
    zone = digits == std::string_view::npos ? std::string_view() : zone.substr(digits);
  }
  if (zone.empty() || zone == "Z" || zone == "z") return t;
  if ((zone.front() == '+' || zone.front() == '-') && zone.size() >= 3) {
    const int sign = zone.front() == '+' ? 1 : -1;
    std::string_view hhmm = zone.substr(1);
    int hours = 0;
    int minutes = 0;
    auto two = [](std::string_view d) -> int {
      if (d.size() != 2 || d.find_first_not_of("0123456789") != std::string_view::npos) return -1;
      return (d[0] - '0') * 10 + (d[1] - '0');
    };
    if (hhmm.size() == 5 && hhmm[2] == ':') {
      hours = two(hhmm.substr(0, 2));
      minutes = two(hhmm.substr(3, 2));
    } else if (hhmm.size() == 4 || hhmm.size() == 2) {
      hours = two(hhmm.substr(0, 2));
      if (hhmm.size() == 4) minutes = two(hhmm.substr(2, 2));
    } else {
      return std::nullopt;
    }
    if (hours < 0 || minutes < 0) return std::nullopt;
    return t - sign * (hours * 3600 + minutes * 60);
  }
  return std::nullopt;
}

FileTexts read_texts(Reader reader, std::string_view bytes, const FileContext& context, TextsFor purpose) {
  FileTexts found;
  Out out{context, found};
  switch (reader) {
    case Reader::ClaudeHistory: claude_history(bytes, out); break;
    case Reader::ClaudeTranscript: claude_transcript(bytes, out); break;
    case Reader::CodexHistory: codex_history(bytes, out); break;
    case Reader::CodexRollout: codex_rollout(bytes, out); break;
    case Reader::GeminiLog: gemini_log(bytes, out); break;
    case Reader::GeminiChat: gemini_chat(bytes, out); break;
    case Reader::AiderChat: aider_chat(bytes, out); break;
    case Reader::AiderInput: aider_input(bytes, out); break;
    case Reader::LineHistory: line_history(bytes, out); break;
    case Reader::JanMessages: jan_messages(bytes, out); break;
    case Reader::LmStudioChat: lm_studio_chat(bytes, out); break;
    case Reader::ContinueSession: continue_session(bytes, out); break;
    case Reader::CopilotChat: copilot_chat(bytes, out); break;
    case Reader::AgentHistory: agent_history(bytes, out); break;
    case Reader::BashHistory:
    case Reader::ZshHistory:
    case Reader::FishHistory:
    case Reader::PythonHistory:
      for (ShellPrompt& p : purpose == TextsFor::Secrets ? shell_commands(reader, bytes, MAX_TEXTS_PER_FILE)
                                                         : shell_prompts(reader, bytes, MAX_TEXTS_PER_FILE)) {
        if (p.damaged) {
          ++found.damaged;
          continue;
        }
        out.add(std::move(p.prompt), p.line, {}, {}, p.when);
      }
      break;
    case Reader::KeyFile:
      if (purpose == TextsFor::Secrets) {
        TypedText t;
        t.tool = context.tool;
        t.source = context.source;
        t.label = context.label;
        t.emoji = context.emoji;
        t.file = context.file;
        t.project = context.project;
        t.text = sanitize_utf8(bytes);
        found.texts.push_back(std::move(t));
      }
      break;
    case Reader::LlmLogs:
    case Reader::VscdbState: break;  // databases: read_database_texts
  }
  return found;
}

}  // namespace cw::ai_tools
