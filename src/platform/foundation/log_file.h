#pragma once
// Where the log's lines go when no capture takes them (log.h): stderr, or the file a program
// names. A program that talks to a person on its terminal keeps its log out of that
// conversation this way.
#include <string>

namespace qimu {

// From now on the lines of every context are appended to the file at `path` (created with its
// folder when missing) instead of stderr; "" goes back to stderr. False, with the former
// destination kept, when the file cannot be opened. Thread-safe.
bool setLogFile(const std::string& path);

}  // namespace qimu
