// The ai_history module: the AI tool inventory (scan_ai_history), the three
// folder walks, and the estimate and clearing of the AI-app caches. Only the
// cache clearing ever deletes anything.
#pragma once

#include "ai_history/cache_clear.h"
#include "ai_history/inventory.h"
#include "ai_history/walks.h"
