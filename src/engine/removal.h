// The full removal procedure. Worker thread only.
#pragma once

#include "engine/job.h"

namespace kavro {

// Removes every installed copy, every CRM data folder attributed to the
// application, and the shortcut. Missing pieces are not failures.
JobOutcome run_removal(const Sender& events);

}  // namespace kavro
