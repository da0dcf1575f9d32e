#pragma once
// Reading the weather site's answers into the dictionaries the weather record takes:
// current conditions come as a script line "dataSK = {JSON object}", the forecast either as
// a JSON object or as the city's forecast page.
#include <optional>

#include "engine/model/record_coding.h"
#include "platform/foundation/data.h"
#include "platform/foundation/value.h"

namespace qimu::weather_response {

// The JSON object assigned to dataSK (the rest of that line); nothing when the bytes are no
// UTF-8 text, hold no such line, or the value is not a JSON object.
std::optional<Dictionary> currentConditions(const std::optional<Data>& body);
// The bytes as a JSON object; else the forecast dictionary the forecast page parser reads
// from them (holding "cityid" alone when they are no page).
Dictionary forecast(const OptString& cityID, const std::optional<Data>& body);

}  // namespace qimu::weather_response
