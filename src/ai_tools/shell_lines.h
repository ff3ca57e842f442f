// The AI command lines of shell histories and the AI calls of Python's: a
// line counts only when its command is a known AI tool (claude, codex,
// gemini, ollama, llm, sgpt, aichat, aider, mods, tgpt, gh copilot, ...) or
// a Python line calls an AI library, and what is kept is its quoted
// argument — the prompt. Ordinary commands give nothing. Pure: no I/O.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ai_tools/tools.h"

namespace cw::ai_tools {

// The prompt an AI command line carries: the longest quoted word of the AI
// command or of a command piped into it ("echo '...' | llm"); nothing for
// any other command line or one whose prompt is not quoted.
std::optional<std::string> ai_command_prompt(std::string_view command);

// The prompt of a Python line that calls an AI library (openai, anthropic,
// google.generativeai, ollama, llm): its longest string literal with a space.
std::optional<std::string> python_prompt(std::string_view line);

struct ShellPrompt {
  std::string prompt;
  std::uint64_t line = 0;  // the history file's 1-based line where the command starts
  std::optional<std::int64_t> when;
  bool damaged = false;
};

// The prompts of the AI command lines in one history file, read in the
// shell's format: bash (optional "#<epoch>" lines), zsh (extended
// ": <start>:<elapsed>;" lines, backslash continuations, metafied bytes),
// fish ("- cmd:" entries with "  when:"), Python (one statement a line).
// At most `cap` prompts.
std::vector<ShellPrompt> shell_prompts(Reader reader, std::string_view bytes, std::size_t cap);

// Every command of one history file, whole, in the same formats and with the
// same lines and times (the secret detectors look at all of them; nothing
// else may show them). At most `cap` commands.
std::vector<ShellPrompt> shell_commands(Reader reader, std::string_view bytes, std::size_t cap);

// zsh writes some bytes of its history (NUL and 0x83 to 0xa2) "metafied":
// 0x83 followed by the byte xor 32. This undoes that.
std::string unmetafy(std::string_view bytes);

}  // namespace cw::ai_tools
