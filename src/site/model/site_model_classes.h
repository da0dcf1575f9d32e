#pragma once
// Registers the site's record classes (and the engine's, which they build on) with
// ClassRegistry. Call once at start; calling again is harmless.
namespace qimu {
void registerSiteModelClasses();
}
