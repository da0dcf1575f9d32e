// Arbitrary bytes as the weather site's answers: the current conditions (a "dataSK = {...}"
// line), the forecast (a JSON object or the city's forecast page) and the stored weather of a
// city (a JSON object).
#include <cstddef>
#include <cstdint>

#include "platform/foundation/data.h"
#include "weather/user_city_manager.h"
#include "weather/weather_response.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::optional<qimu::Data> bytes = qimu::Data(data, data + size);
  (void)qimu::weather_response::currentConditions(bytes);
  (void)qimu::weather_response::forecast(std::string("101010100"), bytes);
  (void)qimu::UserCityManager::WeatherInfoFromData(bytes);
  return 0;
}
