#pragma once
// Registers the engine's page-parser classes with ClassRegistry, so that a `parserClass` hook
// naming one of them creates it. Call once at start; calling again is harmless.
namespace qimu {
void registerParserClasses();
}
