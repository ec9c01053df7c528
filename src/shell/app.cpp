/*
 * Builds the default application object, then runs the start-up survey and the other-copies check,
 * in that order.
 */
#include "shell/app.h"

namespace kavro {

InstallerApp create_installer_app() {
  InstallerApp app;
  survey_machine(app.survey, app.mode_choice);
  refresh_other_copies(app.survey, app.mode_choice, app.remove_extra_copies);
  return app;
}

}  // namespace kavro
