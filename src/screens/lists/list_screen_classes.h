#pragma once

namespace qimu {

// Registers the list screens, their cells and their interface files with the current
// context (again is harmless).
void registerListScreenClasses();

}  // namespace qimu
