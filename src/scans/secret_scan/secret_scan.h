// Keys and passwords left in plain text: the secret detectors (secrets/)
// run over the texts the AI-tool catalog's readers give for this purpose —
// the user turns and pasted content of every AI-tool transcript, every
// shell and Python history command, and the tools' own settings and
// credentials files the catalog names. Never browser passwords, cookie
// values or form values.
//
// A finding carries the kind, where it lies (tool or shell, file, line or
// session, project), when, and the masked value (secrets::mask); the whole
// value never leaves this module, in a record, a warning or an event. Reads
// only; changes nothing: what to do with a finding is the user's decision.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ai_tools/typed_texts.h"
#include "base/json.h"

namespace cw::secret_scan {

inline constexpr auto SCAN_BUDGET = std::chrono::seconds(8);
// At most this many findings are kept (the rest are counted).
inline constexpr std::size_t MAX_FINDINGS = 500;

struct SecretFinding {
  std::string kind;        // the detector row's key ("github_token")
  std::string kind_label;  // "GitHub token"
  std::string advice;      // what to do at the issuer ("revoke it in GitHub's developer settings")
  std::string tool;        // the AI-tool catalog row's key ("claude_code", "shell_history")
  std::string source;      // the place's key ("claude_code_transcript", "bash_history")
  std::string source_label;
  std::string source_emoji;
  std::string file;
  std::optional<std::uint64_t> line;  // 1-based line (a history) or record number; absent for a whole file
  std::optional<std::string> session_id;
  std::optional<std::string> project;
  std::optional<std::int64_t> timestamp_unix;
  std::string masked;  // "ghp_…(40)": at most four characters and the length
  // How often the same value stands in the same file.
  std::uint64_t occurrences = 1;
};

struct SecretScan {
  std::vector<SecretFinding> findings;
  // Findings per kind, highest first (counting those past MAX_FINDINGS).
  CountList kind_counts;
  std::uint64_t texts_scanned = 0;
  std::uint64_t files_scanned = 0;
  // False when the budget or a cap stopped the reading before every file was done.
  bool complete = true;
  std::vector<std::string> warnings;
};

Json to_json(const SecretFinding& f);
Json to_json(const SecretScan& s);

// The detectors over texts already read: findings in the texts' order, the
// same value in the same file once (its first place, with `occurrences`).
SecretScan scan_texts(const ai_tools::TypedTexts& texts);

// Reads this home's texts for the detectors (ai_tools::TextsFor::Secrets)
// within `budget`, then scan_texts.
SecretScan run_secret_scan(std::chrono::steady_clock::duration budget = SCAN_BUDGET);

}  // namespace cw::secret_scan
