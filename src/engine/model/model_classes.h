#pragma once
// Registers every forum record class of the engine with ClassRegistry (so archives holding
// them decode, and classes can be created by name). Call once at start; calling again is
// harmless.
namespace qimu {
void registerModelClasses();
}
