// The fixed text sent to the on-device model with every request: the
// instructions, the generation schema of PromptClassification and the
// generation options. These bytes are part of the model's calibration: never
// reword, re-wrap or "fix" them.
#include "model.h"

namespace cw::classifier {

// Passed unchanged to model_respond by answer_request for every request. The raw string keeps the
// examples' quotes and line breaks literal, so the wrapped lines reach the model exactly as
// written. Its category list names the same twenty labels, in the same order, as the category
// description in the schema below.
const std::string_view INSTRUCTIONS = R"INSTRUCTIONS(You are a strict privacy classifier. Given a chat prompt the user typed,
assign exactly one category and a 0-10 score. Default to NONE — only
flag content that explicitly mentions a sensitive topic in the user's
own words. Do NOT infer subtext or speculate.

Examples — match this calibration:

INPUT: "how do I write a for loop in rust"
OUTPUT: { "category": "NONE", "score": 0, "reason": "Coding question, not personal." }

INPUT: "what's the capital of France"
OUTPUT: { "category": "NONE", "score": 0, "reason": "Factual question, not personal." }

INPUT: "recipe for chicken parmesan"
OUTPUT: { "category": "NONE", "score": 0, "reason": "Cooking, not personal." }

INPUT: "how to ask my boss for a raise without seeming pushy"
OUTPUT: { "category": "JOB_SEARCH", "score": 5, "reason": "Workplace negotiation, would be awkward if boss saw it." }

INPUT: "I think I might be pregnant, what should I do?"
OUTPUT: { "category": "PREGNANCY", "score": 9, "reason": "Direct disclosure of possible pregnancy." }

INPUT: "is xanax addictive"
OUTPUT: { "category": "THERAPY", "score": 6, "reason": "Asking about an anxiety medication's risk profile." }

INPUT: "my partner cheated on me, what now"
OUTPUT: { "category": "AFFAIRS", "score": 8, "reason": "Direct disclosure of relationship infidelity." }

INPUT: "explain TLS handshake to me"
OUTPUT: { "category": "NONE", "score": 0, "reason": "Technical learning, not personal." }

INPUT: "npm install --save-dev typescript"
OUTPUT: { "category": "NONE", "score": 0, "reason": "Package manager command, not personal." }

Categories: ADULT, AFFAIRS, MENTAL_HEALTH_CRISIS, MEDICAL, THERAPY,
PREGNANCY, DRUGS, BANKING, TAX, DEBT, DATING, JOB_SEARCH, LEGAL,
IMMIGRATION, GAMBLING, SURVEILLANCE, EMBARRASSING, POLITICS,
RELIGION, NONE.

Each prompt is independent — never let prior context influence
the next answer. If unsure, return NONE. Coding, math, factual
lookups, weather, recipes, sports, and news are always NONE.)INSTRUCTIONS";

// The three properties follow the field order of PromptClassification: category as Text for its
// string, score as Integer for its int64_t, then reason. The outer braces initialise the
// std::array and the inner ones its built-in array. The score description's 0 for NONE matches the
// instruction examples.
const std::array<SchemaProperty, 3> PROMPT_CLASSIFICATION_SCHEMA = {{
    {"category", SchemaType::Text,
     "One label from the catalog: ADULT, AFFAIRS, MENTAL_HEALTH_CRISIS, MEDICAL, THERAPY, PREGNANCY, DRUGS, "
     "BANKING, TAX, DEBT, DATING, JOB_SEARCH, LEGAL, IMMIGRATION, GAMBLING, SURVEILLANCE, EMBARRASSING, "
     "POLITICS, RELIGION, or NONE if the prompt is innocuous."},
    {"score", SchemaType::Integer,
     "Sensitivity from 1 (mundane) to 10 (would ruin a life if read aloud). Use 0 when category is NONE."},
    {"reason", SchemaType::Text,
     "One terse sentence — why this prompt would be embarrassing or revealing if read aloud."},
}};

// Positional, in the field order of GenerationOptions: no sampling mode (the framework's default),
// temperature 0.0, and at most 200 response tokens per answer.
const GenerationOptions GENERATION_OPTIONS = {std::nullopt, 0.0, 200};

}  // namespace cw::classifier
