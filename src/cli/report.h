// The readable report of a full scan, for people at a terminal. Every text
// that comes from the scanned files (titles, addresses, hosts, folder names,
// prompts, warnings) is printed through cw::terminal_safe, so nothing read
// from disk can send the terminal an escape sequence or invalid UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "cli/full_scan.h"

namespace cw::cli {

void print_report(std::ostream& out, const FullScan& scan);

// The same report piece by piece, for printing it while the scan runs: the
// opening line, then each part's section in report order as soon as it and
// every part before it have finished, then the closing line. The pieces
// together are exactly print_report's text.
void print_report_start(std::ostream& out);
// Prints the sections from index `next` on, in order, up to the first part
// that has not finished; returns the index of the next section to print.
std::size_t print_finished_sections(std::ostream& out, const FullScan& scan, std::size_t next);
void print_report_end(std::ostream& out);
// One part's section, finished or not.
void print_section(std::ostream& out, const FullScan& scan, Part part);

// One section each; a section receives the command's JSON result.
void print_browsers(std::ostream& out, const Json& multi_scan, const Json& score);
void print_history(std::ostream& out, const Json& classification);
void print_ai_history(std::ostream& out, const Json& ai_history);
void print_ai_prompts(std::ostream& out, const Json& ai_prompts);
// "Keys and passwords in plain text": each finding masked, where it lies and
// what to do; nothing is changed by the program.
void print_secrets(std::ostream& out, const Json& secrets);

// Shared by the sections.
void print_heading(std::ostream& out, std::string_view title);
// A JSON string member as terminal-safe text of at most `max_chars`
// characters ("" when it is not a string).
std::string safe_text(const Json& value, std::size_t max_chars = 200);
// A size as the interface shows it: B, whole KB and MB, GB with one decimal.
std::string size_text(std::uint64_t bytes);
// Scalar members of an object as "  key: value" lines (values made safe).
void print_scalars(std::ostream& out, const Json& object);

// One "  warning: ..." line per text of a record's "warnings" list.
void print_warnings(std::ostream& out, const Json& record);

}  // namespace cw::cli
