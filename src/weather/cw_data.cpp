/*
 * Derives the Fahrenheit readings of a forecast day and gives it value equality, a log text and
 * keyed storage. The Celsius fields are the stored state, and Fahrenheit is worked out from them
 * and not archived. isEqual ends in operator==, and initWithCoder reads back the keys that
 * encodeWithCoder writes, so a new field has to be added to the equality, the description and both
 * coding methods.
 */
#include "weather/cw_data.h"

#include "weather/cw_unit.h"

namespace qimu {

float CWData::fLowTempf() const {
  // A low not given is converted like a real one: −127 gives −196.6, so a caller has to test
  // fLowTemp against kCWMissingLow first.
  return celsiusToFahrenheit(fLowTemp);
}

float CWData::fHighTempf() const {
  return celsiusToFahrenheit(fHighTemp);
}

bool CWData::operator==(const CWData& other) const {
  // The floats are compared exactly, and a missing text differs from an empty one.
  return dOffset == other.dOffset &&
         fLowTemp == other.fLowTemp &&
         fHighTemp == other.fHighTemp &&
         strAMWeather == other.strAMWeather &&
         strPMWeather == other.strPMWeather &&
         strAMfx == other.strAMfx &&
         strPMfx == other.strPMfx &&
         strAMfl == other.strAMfl &&
         strPMfl == other.strPMfl;
}

bool CWData::isEqual(const Object& other) const {
  // The cast gives null for an object of another class, which then counts as unequal.
  auto* day = dynamic_cast<const CWData*>(&other);
  return day && *day == *this;
}

std::string CWData::description() const {
  auto text = [](const OptString& s) { return s.value_or("(null)"); };
  return "CWData: offset:" + std::to_string(dOffset) + " low:" + std::to_string(fLowTemp) +
         " high:" + std::to_string(fHighTemp) + " AM:" + text(strAMWeather) + " " +
         text(strAMfx) + " " + text(strAMfl) + " PM:" + text(strPMWeather) + " " +
         text(strPMfx) + " " + text(strPMfl);
}

void CWData::encodeWithCoder(KeyedArchiver& coder) const {
  coder.encodeInt32(dOffset, "dOffset");
  coder.encodeFloat(fLowTemp, "fLowTemp");
  coder.encodeFloat(fHighTemp, "fHighTemp");
  coder.encodeObject(textValue(strAMWeather), "strAMWeather");
  coder.encodeObject(textValue(strPMWeather), "strPMWeather");
  coder.encodeObject(textValue(strAMfx), "strAMfx");
  coder.encodeObject(textValue(strPMfx), "strPMfx");
  coder.encodeObject(textValue(strAMfl), "strAMfl");
  coder.encodeObject(textValue(strPMfl), "strPMfl");
}

void CWData::initWithCoder(KeyedUnarchiver& coder) {
  dOffset = coder.decodeInt32("dOffset");
  fLowTemp = coder.decodeFloat("fLowTemp");
  fHighTemp = coder.decodeFloat("fHighTemp");
  strAMWeather = decodeText(coder, "strAMWeather");
  strPMWeather = decodeText(coder, "strPMWeather");
  strAMfx = decodeText(coder, "strAMfx");
  strPMfx = decodeText(coder, "strPMfx");
  strAMfl = decodeText(coder, "strAMfl");
  strPMfl = decodeText(coder, "strPMfl");
}

}  // namespace qimu
