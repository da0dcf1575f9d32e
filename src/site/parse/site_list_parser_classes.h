#pragma once
// Registers the site's board-index, list, form, account and search parsers (and the engine's
// parser and record classes they build on) with ClassRegistry, so that a `parserClass` hook
// naming one of them creates it. Call once at start; calling again is harmless.
namespace qimu {
void registerSiteListParserClasses();
}
