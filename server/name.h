// A player's name for the table: 1 to 20 characters once trimmed, none of
// them a control, bidirectional or invisible character.
#pragma once

#include <string>

namespace pukonbo::server {

// The trimmed name into out: true, or false and why in words.
bool CheckName(const std::string& in, std::string& out, std::string& error);

}  // namespace pukonbo::server
