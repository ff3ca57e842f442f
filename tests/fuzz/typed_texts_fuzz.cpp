// The AI tools' and shells' file readers on arbitrary bytes: the first byte
// picks the reader, the rest is the file. No reader throws or fails; every
// text it gives is valid UTF-8 and within the per-file cap.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ai_tools/typed_texts.h"
#include "base/text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace cw::ai_tools;
  if (size == 0) return 0;
  static constexpr Reader READERS[] = {
      Reader::ClaudeHistory, Reader::ClaudeTranscript, Reader::CodexHistory,    Reader::CodexRollout,
      Reader::GeminiLog,     Reader::GeminiChat,       Reader::AiderChat,       Reader::AiderInput,
      Reader::LineHistory,   Reader::JanMessages,      Reader::LmStudioChat,    Reader::ContinueSession,
      Reader::CopilotChat,   Reader::AgentHistory,     Reader::BashHistory,     Reader::ZshHistory,
      Reader::FishHistory,   Reader::PythonHistory,
  };
  const Reader reader = READERS[data[0] % (sizeof READERS / sizeof READERS[0])];
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  FileContext ctx;
  ctx.tool = "fuzz";
  ctx.file = "/h/.fuzz/tasks/1735689600000/api_conversation_history.json";
  const FileTexts found = read_texts(reader, bytes, ctx);
  if (found.texts.size() > MAX_TEXTS_PER_FILE) std::abort();
  for (const TypedText& t : found.texts) {
    if (!cw::is_valid_utf8(t.text)) std::abort();
    if (t.tool != "fuzz") std::abort();
  }
  return 0;
}
