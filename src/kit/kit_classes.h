#pragma once
// Registers the kit's classes created by name and its interface files with the current
// context (the kit's context set-up calls it).
namespace qimu {

void registerKitClasses();

}  // namespace qimu
