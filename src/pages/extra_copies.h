// The Ready page's card of other installed copies and its "remove now"
// action.
//
// Window thread only.
#pragma once

#include "shell/app.h"

namespace kavro {

// Removes every installed copy except the one named by the (trimmed) program
// folder field, in copy-list order, and writes the outcome into
// extra_copies_result: "Удалено элементов: N" (N report lines), "Лишние копии
// не найдены." when nothing was removed, or "Ошибка: <failure>" at the first
// copy that cannot be removed (later copies stay untouched, other_copies is
// then not refreshed). Asks nothing and does not check for a running
// application.
void remove_extra_copies_now(InstallerApp& app);

// Draws the content of the extra copies card (the caller draws the card) and
// runs remove_extra_copies_now when its button is clicked.
void extra_copies_card(InstallerApp& app);

}  // namespace kavro
