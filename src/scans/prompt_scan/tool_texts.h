// The AI tools' own transcripts and the shells' histories as a source of the
// prompt scan: the typed texts the catalog's readers give
// (ai_tools/typed_texts.h), each put through the prompt test; a text met in
// several files is judged once. Reads only.
#pragma once

#include "scans/prompt_scan/ai_prompt.h"

namespace cw::prompt_scan {

// Reads every catalog row's prompt files (side by side on the cores) and
// appends a finding for each text that passes the prompt test, with the
// tool's label and emoji, the place's source key, the project, the session
// and the time the file gives. Files that could not be read, or only in
// part, are named in the scan's warnings. Adds nothing once the step gate
// is closed.
void scan_tool_texts(AiPromptScan& scan, Deadline deadline);

}  // namespace cw::prompt_scan
