// The prompt scan's benchmark of the AI tools' own files: a Linux home with
// every catalog source at realistic sizes (50 MB of Claude Code
// transcripts, a 20 MB Cursor state.vscdb, 100,000-line bash, zsh and fish
// histories, Codex CLI sessions and the small files of the other tools),
// timed against reading those files once.
#pragma once

#include <filesystem>

namespace cw::bench {

// Builds the home below `dir`, prints the figures, and leaves the home for
// the caller to remove. Changes HOME and the layout for the rest of the process.
void bench_tool_texts_home(const std::filesystem::path& dir, double scale);

}  // namespace cw::bench
