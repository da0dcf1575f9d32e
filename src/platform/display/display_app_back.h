#pragma once
// The browser's back button as the application's back: the screens the person went into can
// be left one at a time, the last one first. A screen presented over the others is left by
// dismissing it once the navigation inside it is back at its first screen; a pushed screen is
// left by popping its navigation controller (the innermost one on screen that can pop).
// Main thread.
namespace qimu {

// How many times back can be taken from what the key window shows now (0: nothing to leave).
int applicationBackDepth();

// Takes one step back, animated as the application's own back button does; false when there
// is nothing to go back from.
bool takeApplicationBack();

}  // namespace qimu
