// What a job said, in a window of its own (screen 127): its lines to
// scroll through, until Enter or Esc.
#pragma once
#include <string>
#include <vector>

// Shows the lines (none: nothing happens).
void messages_show(const std::vector<std::string>& lines);
