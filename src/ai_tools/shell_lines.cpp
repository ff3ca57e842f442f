// Shell words as the shells split them (quotes, backslashes, operators), the
// AI commands by name, and the line formats of the history files.
#include "ai_tools/shell_lines.h"

#include <algorithm>
#include <array>

#include "ai_tools/reader_parts.h"
#include "base/text.h"

namespace cw::ai_tools {

namespace {

// Commands that run AI models with a prompt given on the command line.
constexpr std::array<std::string_view, 16> AI_COMMANDS = {
    "claude", "codex", "gemini", "ollama", "llm",   "sgpt",     "aichat", "aider",
    "mods",   "tgpt",  "chatgpt", "fabric", "opencode", "cursor-agent", "crush", "qwen",
};
// Words that run the next word as the command.
constexpr std::array<std::string_view, 9> WRAPPERS = {"sudo", "env",  "command", "time",   "nohup",
                                                      "exec", "noglob", "nice",  "builtin"};

// quoted decides two things: runs_ai refuses a quoted command name, and only quoted words can
// become the prompt.
struct Word {
  std::string text;
  bool quoted = false;  // some part of it stood in quotes
};

// One simple command and whether a pipe joins it to the next.
struct Segment {
  std::vector<Word> words;
  bool piped_on = false;
};

// Splits one command string into simple commands, breaking at |, ||, ;, &, &&, (, ) and backquote.
// Only a single | sets piped_on. An unclosed quote runs to the end of the string, and the last
// segment may be empty.
std::vector<Segment> split_command(std::string_view s) {
  std::vector<Segment> out(1);
  Word w;
  bool in_word = false;
  auto end_word = [&] {
    if (in_word) out.back().words.push_back(std::move(w));
    w = Word{};
    in_word = false;
  };
  auto end_segment = [&](bool piped) {
    end_word();
    out.back().piped_on = piped;
    out.emplace_back();
  };
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    // In $'...' the escapes \n and \t are decoded and any other escaped character is kept as
    // itself, so \' adds a quote without closing the word. Plain '...' takes every byte literally.
    if (c == '\'' || (c == '$' && i + 1 < s.size() && s[i + 1] == '\'')) {
      const bool ansi = c == '$';
      if (ansi) ++i;
      in_word = true;
      w.quoted = true;
      for (++i; i < s.size() && s[i] != '\''; ++i) {
        if (ansi && s[i] == '\\' && i + 1 < s.size()) {
          const char e = s[++i];
          w.text += e == 'n' ? '\n' : e == 't' ? '\t' : e;
        } else {
          w.text += s[i];
        }
      }
    } else if (c == '"') {
      in_word = true;
      w.quoted = true;
      for (++i; i < s.size() && s[i] != '"'; ++i) {
        // Inside double quotes a backslash escapes only ", \, $, backquote and newline; before any
        // other character the backslash is kept.
        if (s[i] == '\\' && i + 1 < s.size() && std::string_view("\"\\$`\n").find(s[i + 1]) != std::string_view::npos)
          ++i;
        w.text += s[i];
      }
    } else if (c == '\\' && i + 1 < s.size()) {
      in_word = true;
      // A backslash-newline outside quotes joins the lines; any other escaped character is taken
      // literally. A lone trailing backslash falls through to the final branch and is kept.
      if (s[++i] != '\n') w.text += s[i];
    } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      end_word();
    } else if (c == '|') {
      // "a || b" gives two segments with piped_on false, so b is not treated as receiving a's
      // output.
      const bool pipe = !(i + 1 < s.size() && s[i + 1] == '|');
      if (!pipe) ++i;
      end_segment(pipe);
    } else if (c == ';' || c == '&' || c == '(' || c == ')' || c == '`') {
      if (c == '&' && i + 1 < s.size() && s[i + 1] == '&') ++i;
      end_segment(false);
    } else {
      in_word = true;
      w.text += c;
    }
  }
  end_word();
  return out;
}

// Matches NAME=value where the name is ASCII letters, digits and underscores only; "=x" and
// "a-b=x" are not assignments.
bool is_assignment(std::string_view word) {
  const auto eq = word.find('=');
  if (eq == 0 || eq == std::string_view::npos) return false;
  return std::all_of(word.begin(), word.begin() + static_cast<std::ptrdiff_t>(eq),
                     [](char c) { return c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); });
}

// Whether the segment runs an AI command ("gh copilot" counts; a path to the
// program counts by its last component).
bool runs_ai(const Segment& seg) {
  // Skips leading assignments and wrapper words, plus options after the first word, so "sudo -E
  // FOO=1 claude" reaches claude. A leading option is not skipped.
  std::size_t i = 0;
  while (i < seg.words.size()) {
    const std::string& t = seg.words[i].text;
    if (is_assignment(t) || std::find(WRAPPERS.begin(), WRAPPERS.end(), t) != WRAPPERS.end() ||
        (i > 0 && !t.empty() && t.front() == '-')) {
      ++i;
      continue;
    }
    break;
  }
  if (i >= seg.words.size() || seg.words[i].quoted) return false;
  std::string_view name = seg.words[i].text;
  if (const auto slash = name.rfind('/'); slash != std::string_view::npos) name.remove_prefix(slash + 1);
  if (name == "gh") return i + 1 < seg.words.size() && seg.words[i + 1].text == "copilot";
  return std::find(AI_COMMANDS.begin(), AI_COMMANDS.end(), name) != AI_COMMANDS.end();
}

bool has_space(std::string_view s) { return s.find(' ') != std::string_view::npos; }

// Only candidates containing a space are kept, so single-word arguments are never taken as a
// prompt. The strictly longest wins, and on a tie the earlier one stays.
void keep_longest(std::optional<std::string>& best, std::string candidate) {
  if (!has_space(candidate)) return;
  if (!best || candidate.size() > best->size()) best = std::move(candidate);
}

// Python string literals of one line: '...', "...", their triple forms and
// prefixed forms (f"...", r'...'), with the common escapes undone.
std::vector<std::string> python_strings(std::string_view s) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char q = s[i];
    // A '#' seen between literals ends the scan as a comment; one inside a literal is skipped
    // along with the literal.
    if (q == '#') break;
    if (q != '"' && q != '\'') continue;
    const bool triple = i + 2 < s.size() && s[i + 1] == q && s[i + 2] == q;
    const std::string_view close = triple ? std::string_view(&s[i], 3) : std::string_view(&s[i], 1);
    std::string text;
    std::size_t j = i + (triple ? 3 : 1);
    for (; j < s.size(); ++j) {
      if (s.compare(j, close.size(), close) == 0) break;
      if (s[j] == '\\' && j + 1 < s.size()) {
        const char e = s[++j];
        text += e == 'n' ? '\n' : e == 't' ? '\t' : e;
        continue;
      }
      text += s[j];
    }
    out.push_back(std::move(text));
    // Moves i onto the last character of the closing quote. An unclosed literal is kept up to the
    // end of the line, and i then passes the end, which ends the loop.
    i = j + close.size() - 1;
  }
  return out;
}

bool all_digits(std::string_view s) {
  // At most 12 digits, so to_int cannot overflow an int64_t.
  return !s.empty() && s.size() <= 12 && s.find_first_not_of("0123456789") == std::string_view::npos;
}

std::int64_t to_int(std::string_view s) {
  std::int64_t v = 0;
  for (char c : s) v = v * 10 + (c - '0');
  return v;
}

// An odd number of trailing backslashes continues the command on the next line.
bool continues(std::string_view line) {
  // "x \\" ends in two backslashes and does not continue the line; "x \" and "x \\\" do.
  std::size_t n = 0;
  while (n < line.size() && line[line.size() - 1 - n] == '\\') ++n;
  return n % 2 == 1;
}

// What the format readers keep of each command: an AI command line's prompt,
// or (for the secret detectors) every command whole.
enum class Keep { AiPrompts, Commands };

// Commands mode keeps every command that is not blank, whole; AiPrompts mode keeps only the
// extracted prompt and drops commands without one.
void add_if_ai(std::vector<ShellPrompt>& out, Keep keep, std::string_view command, std::uint64_t line,
               std::optional<std::int64_t> when) {
  if (keep == Keep::Commands) {
    if (!trim_ascii(command).empty()) out.push_back(ShellPrompt{std::string(command), line, when, false});
    return;
  }
  if (auto p = ai_command_prompt(command)) out.push_back(ShellPrompt{std::move(*p), line, when, false});
}

void bash_like(std::string_view bytes, bool zsh, Keep keep, std::size_t cap, std::vector<ShellPrompt>& out) {
  std::size_t pos = 0;
  std::uint64_t line = 0;
  std::optional<std::int64_t> when;
  while (pos < bytes.size() && out.size() < cap) {
    std::string_view l = next_line(bytes, pos);
    ++line;
    const std::uint64_t first = line;
    // bash with HISTTIMEFORMAT: "#<epoch>" before the command.
    if (l.size() > 1 && l.front() == '#' && all_digits(l.substr(1))) {
      when = to_int(l.substr(1));
      continue;
    }
    std::string command;
    std::optional<std::int64_t> start = when;
    when.reset();
    // zsh's extended form: ": <start>:<elapsed>;<command>".
    if (l.starts_with(": ")) {
      const auto colon = l.find(':', 2);
      const auto semi = l.find(';');
      if (colon != std::string_view::npos && semi != std::string_view::npos && colon < semi &&
          all_digits(l.substr(2, colon - 2))) {
        start = to_int(l.substr(2, colon - 2));
        l = l.substr(semi + 1);
      }
    }
    command.assign(l);
    // Each trailing-backslash continuation swaps the backslash for a newline and appends the next
    // line. The reported line stays the first one.
    while (zsh && continues(command) && pos < bytes.size()) {
      command.back() = '\n';
      command += next_line(bytes, pos);
      ++line;
    }
    add_if_ai(out, keep, command, first, start);
  }
}

// fish: "- cmd: <command>" (backslash written "\\", newline "\n"), then "  when: <epoch>".
void fish(std::string_view bytes, Keep keep, std::size_t cap, std::vector<ShellPrompt>& out) {
  std::size_t pos = 0;
  std::uint64_t line = 0;
  std::optional<std::string> command;
  std::uint64_t command_line = 0;
  std::optional<std::int64_t> when;
  auto flush = [&] {
    if (command) add_if_ai(out, keep, *command, command_line, when);
    command.reset();
    when.reset();
  };
  while (pos < bytes.size() && out.size() < cap) {
    const std::string_view l = next_line(bytes, pos);
    ++line;
    if (l.starts_with("- cmd: ")) {
      flush();
      std::string c;
      const std::string_view raw = l.substr(7);
      for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\\' && i + 1 < raw.size() && (raw[i + 1] == '\\' || raw[i + 1] == 'n')) {
          c += raw[++i] == 'n' ? '\n' : '\\';
        } else {
          c += raw[i];
        }
      }
      command = std::move(c);
      command_line = line;
    } else if (l.starts_with("  when: ") && all_digits(trim_ascii(l.substr(8)))) {
      when = to_int(trim_ascii(l.substr(8)));
    }
  }
  flush();
}

void python(std::string_view bytes, Keep keep, std::size_t cap, std::vector<ShellPrompt>& out) {
  std::size_t pos = 0;
  std::uint64_t line = 0;
  while (pos < bytes.size() && out.size() < cap) {
    const std::string_view l = next_line(bytes, pos);
    ++line;
    if (keep == Keep::Commands) {
      if (!trim_ascii(l).empty()) out.push_back(ShellPrompt{std::string(l), line, std::nullopt, false});
    } else if (auto p = python_prompt(l)) {
      out.push_back(ShellPrompt{std::move(*p), line, std::nullopt, false});
    }
  }
}

}  // namespace

// For each segment that runs an AI command, the quoted words of that segment and of the segments
// piped into it are candidates. In `cat f | claude "explain this"` the result is "explain this".
std::optional<std::string> ai_command_prompt(std::string_view command) {
  const std::vector<Segment> segments = split_command(command);
  std::optional<std::string> best;
  for (std::size_t i = 0; i < segments.size(); ++i) {
    if (!runs_ai(segments[i])) continue;
    // The AI command's own words and those of the commands piped into it.
    std::size_t from = i;
    while (from > 0 && segments[from - 1].piped_on) --from;
    for (std::size_t k = from; k <= i; ++k)
      for (const Word& w : segments[k].words)
        if (w.quoted) keep_longest(best, w.text);
  }
  return best;
}

std::optional<std::string> python_prompt(std::string_view line) {
  static constexpr std::array<std::string_view, 12> MARKERS = {
      "openai", "anthropic", "messages.create", "completions.create", "generate_content", "genai",
      "ollama", "llm.", ".prompt(", "ChatCompletion", "client.chat", "invoke("};
  const std::string_view code = trim_ascii(line);
  // A line is searched for strings only when it contains one of the markers as a case-sensitive
  // substring.
  if (std::none_of(MARKERS.begin(), MARKERS.end(), [&](std::string_view m) { return code.find(m) != std::string_view::npos; }))
    return std::nullopt;
  std::optional<std::string> best;
  for (std::string& s : python_strings(code)) keep_longest(best, std::move(s));
  return best;
}

std::string unmetafy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // zsh writes some bytes as 0x83 followed by the byte XOR 32; this reverses that. A trailing
    // 0x83 with nothing after it is kept as is.
    if (static_cast<unsigned char>(bytes[i]) == 0x83 && i + 1 < bytes.size()) out += static_cast<char>(bytes[++i] ^ 32);
    else out += bytes[i];
  }
  return out;
}

namespace {

std::vector<ShellPrompt> history_lines(Reader reader, std::string_view bytes, std::size_t cap, Keep keep) {
  std::vector<ShellPrompt> out;
  switch (reader) {
    case Reader::BashHistory: bash_like(bytes, false, keep, cap, out); break;
    case Reader::ZshHistory: {
      // The history is copied and unmetafied only when some 0x83 byte occurs; otherwise the
      // original bytes are read in place.
      const bool meta = bytes.find('\x83') != std::string_view::npos;
      const std::string plain = meta ? unmetafy(bytes) : std::string();
      bash_like(meta ? std::string_view(plain) : bytes, true, keep, cap, out);
      break;
    }
    case Reader::FishHistory: fish(bytes, keep, cap, out); break;
    case Reader::PythonHistory: python(bytes, keep, cap, out); break;
    // Readers other than the four shell and Python histories yield an empty list.
    default: break;
  }
  return out;
}

}  // namespace

std::vector<ShellPrompt> shell_prompts(Reader reader, std::string_view bytes, std::size_t cap) {
  return history_lines(reader, bytes, cap, Keep::AiPrompts);
}

std::vector<ShellPrompt> shell_commands(Reader reader, std::string_view bytes, std::size_t cap) {
  return history_lines(reader, bytes, cap, Keep::Commands);
}

}  // namespace cw::ai_tools
