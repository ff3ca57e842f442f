// The texts a person typed into AI tools and shells, read from the files the
// catalog rows name (tools.h) as a plain list of records: what was typed,
// and where it came from. The prompt scan judges these texts; any other
// detector may run over the same list. Only user turns are read — never an
// assistant's answer, a tool's result or an ordinary shell command — and
// every read is bounded: regular files only (a FIFO is refused without
// blocking), at most MAX_SOURCE_BYTES of a file (the newest part of a line
// history), at most MAX_TEXTS_PER_FILE texts per file and MAX_TEXTS in all,
// and nothing after the deadline. Databases are read through private
// copies (base/snapshot.h). Never writes.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ai_tools/tools.h"
#include "base/result.h"

namespace cw::ai_tools {

namespace fs = std::filesystem;

using Deadline = std::chrono::steady_clock::time_point;

inline constexpr std::uint64_t MAX_SOURCE_BYTES = 52'428'800;
inline constexpr std::size_t MAX_TEXTS_PER_FILE = 20'000;
inline constexpr std::size_t MAX_TEXTS = 200'000;
// At most this many files per catalog pattern.
inline constexpr std::size_t MAX_FILES_PER_PATTERN = 5'000;

struct TypedText {
  std::string tool;    // the catalog row's key
  std::string source;  // the place's key: "claude_code_transcript", "zsh_history"
  std::string label;   // the place as the user reads it: "Claude Code (CLI)", "zsh history"
  std::string emoji;
  std::string file;        // the file it was read from (UTF-8)
  std::uint64_t line = 0;  // 1-based line of a line-based file, else the record's number; 0: none
  std::optional<std::string> session_id;
  std::optional<std::string> project;  // the working folder or project the file names
  std::optional<std::int64_t> timestamp_unix;
  bool pasted = false;  // pasted into the tool rather than typed
  std::string text;     // valid UTF-8
};

struct TypedTexts {
  std::vector<TypedText> texts;
  std::uint64_t files_read = 0;
  // One text per file that could not be read or was read only in part
  // ("Claude Code (CLI) ~/.claude/history.jsonl: 1 damaged line skipped").
  std::vector<std::string> warnings;
  // False when the deadline or a cap stopped the reading before every file was done.
  bool complete = true;
};

// Where a file's texts are attributed, and what the readers fill in.
struct FileContext {
  std::string tool;
  std::string source;
  std::string label;
  std::string emoji;
  std::string file;
  std::optional<std::string> project;  // known from the file's place (an Aider repository)
};

// What one file's reading gave: its texts and how many lines or records
// could not be understood (a truncated JSON line, a record of the wrong shape).
struct FileTexts {
  std::vector<TypedText> texts;
  std::uint64_t damaged = 0;
};

// What a read is for: the prompts a person typed (the prompt scan), or every
// text that may hold a secret (the secret detectors): the same user turns,
// plus every shell command whole and the tools' settings and credentials
// files (Reader::KeyFile) whole. Only the secret detectors may read the
// latter, and they never show them.
enum class TextsFor { Prompts, Secrets };

// The user turns held in `bytes`, read as `reader`'s format. For the
// database readers (LlmLogs, VscdbState) use read_database_texts.
FileTexts read_texts(Reader reader, std::string_view bytes, const FileContext& context,
                     TextsFor purpose = TextsFor::Prompts);

// The user turns of a database file read through a private copy; a file
// that is not a database fails with SQLite's reason.
Result<FileTexts> read_database_texts(Reader reader, const fs::path& file, const FileContext& context,
                                      Deadline deadline);

// One file a catalog row's prompt source names.
struct SourceFile {
  const AiToolInfo* row;
  Reader reader;
  fs::path path;
  std::optional<std::string> project;
};

// The files of every row's prompt sources that exist now, in catalog order;
// Aider's by a bounded walk of the home (project_files.h). `rows` must
// outlive the result. A pattern that matched MAX_FILES_PER_PATTERN files (the
// rest left unread) is named in `warnings`.
std::vector<SourceFile> source_files(const std::vector<AiToolInfo>& rows, Deadline deadline,
                                     std::vector<std::string>& warnings);

// The regular files below `root` matching a catalog pattern (components
// may hold shell wildcards), in name order; folders are entered without
// following links, at most MAX_FILES_PER_PATTERN files. Lists only.
std::vector<fs::path> match_files(const fs::path& root, std::string_view pattern, Deadline deadline);

// Reads one file (bounded as above) with its row's reader.
struct FileRead {
  FileTexts found;
  bool read = false;
  std::optional<std::string> warning;
};
FileRead read_source_file(const SourceFile& file, Deadline deadline, TextsFor purpose = TextsFor::Prompts);

// Every catalog row's texts, the files read side by side on the cores.
TypedTexts read_typed_texts(Deadline deadline, TextsFor purpose = TextsFor::Prompts);

// The source key, label and emoji a row's reader gives its texts.
FileContext context_for(const AiToolInfo& row, Reader reader, const fs::path& file);

// Whole seconds since 1970 of an ISO 8601 time ("2025-06-01T12:00:00.5Z",
// an offset, or no zone: UTC); nothing for anything else.
std::optional<std::int64_t> parse_iso_time(std::string_view text);

}  // namespace cw::ai_tools
