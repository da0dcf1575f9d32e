#pragma once
// Registers the reader's tools that are created by name, and their interface files, with the
// current context: the smiley keyboard, the tool panel, the page menus, the picture browser.
// Each .cpp registers its own classes as well; this function makes them known in a program
// where no code names those files (the reader's context set-up is the place to call it).
namespace qimu {

void registerReaderToolClasses();

}  // namespace qimu
