#pragma once

#include <string>

namespace res {

// The string table: the text of `id`, or "" when there is none. A command's prompt holds the
// status-bar text before "\n" and the tooltip after it.
std::string LoadString(int id);

// The part of a command prompt shown in the status bar, and the tooltip part.
std::string PromptStatusText(int id);
std::string PromptTooltip(int id);

}  // namespace res
