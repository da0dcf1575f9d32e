// The engine's part of every application context: its classes created by name (thread items
// decoded from stored archives, parsers chosen by class name).
#include "engine/model/model_classes.h"
#include "engine/parse/parser_classes.h"
#include "platform/foundation/app_context.h"

namespace qimu {
namespace {

void setUpEngine(AppContext&) {
  registerModelClasses();
  registerParserClasses();
}

}  // namespace
}  // namespace qimu

QIMU_CONTEXT_LIBRARY(engine, 2, ::qimu::setUpEngine)
