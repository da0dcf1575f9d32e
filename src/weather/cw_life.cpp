/*
 * Gives a life index its equality, a log text and keyed storage; both coding methods must keep to
 * the same three keys.
 */
#include "weather/cw_life.h"

namespace qimu {

bool CWLife::operator==(const CWLife& other) const {
  return lKey == other.lKey &&
         lValue == other.lValue &&
         lNotes == other.lNotes;
}

bool CWLife::isEqual(const Object& other) const {
  auto* life = dynamic_cast<const CWLife*>(&other);
  return life && *life == *this;
}

std::string CWLife::description() const {
  // The parts follow each other without separators: texts A, B and C give "key:Avalue:Bnotes:C",
  // and a missing text shows as (null).
  return "key:" + lKey.value_or("(null)") + "value:" + lValue.value_or("(null)") +
         "notes:" + lNotes.value_or("(null)");
}

void CWLife::encodeWithCoder(KeyedArchiver& coder) const {
  coder.encodeObject(textValue(lKey), "lKey");
  coder.encodeObject(textValue(lValue), "lValue");
  coder.encodeObject(textValue(lNotes), "lNotes");
}

void CWLife::initWithCoder(KeyedUnarchiver& coder) {
  lKey = decodeText(coder, "lKey");
  lValue = decodeText(coder, "lValue");
  lNotes = decodeText(coder, "lNotes");
}

}  // namespace qimu
