// Marks at the ends of the phases of start-up (window, OpenGL context on
// Linux, the helpers' early work, fonts, toolkit, survey, renderer, first
// frame). The setup executable links startup_marks_off.cpp, where they do
// nothing; the start-up benchmark's build of the same program links
// startup_marks_on.cpp, which prints each mark and ends the program after its
// first frame. Window thread only.
#pragma once

namespace kavro::startup {

// The phase named has just ended.
void mark(const char* phase);
// True when the program is to close its window once the first frame is shown.
bool end_after_first_frame();

}  // namespace kavro::startup
