// Starting a job from the window. Window thread only.
#pragma once

#include "engine/job.h"
#include "shell/app.h"

namespace kavro {

// The job's mode: FullRemoval for that choice; otherwise FirstInstall when
// no CRM data was found, else Update or FullInstall as chosen.
InstallMode decide_install_mode(ModeChoice choice, bool crm_data_found);

// Decides the mode from the state before the folder fields are applied,
// applies the fields (install modes), switches to Work and starts the worker.
// Without folders, or when no worker thread can be created, the window goes
// to the Failed page with the reason; it is never left on Work without a job.
void start_job(InstallerApp& app);

// "Повторить": surveys again and starts the job anew. A failed full removal
// is retried as a removal, even when the survey no longer finds CRM data.
void retry_job(InstallerApp& app);

// Shows a failure text on the Failed page (title and advice classified).
void show_failure(InstallerApp& app, const std::string& detail);

}  // namespace kavro
