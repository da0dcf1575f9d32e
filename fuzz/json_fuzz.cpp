// Arbitrary bytes as a JSON answer. What reads must write, and what is written must read back
// as the same value; the first difference stops the run.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/foundation/data.h"
#include "platform/foundation/json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const qimu::Data bytes(data, data + size);
  qimu::Result<qimu::Value> value = qimu::jsonParse(bytes);
  if (!value) return 0;
  for (bool pretty : {false, true}) {
    qimu::Result<std::string> text = qimu::jsonString(*value, pretty);
    if (!text) continue;  // a number JSON cannot hold, and the like
    qimu::Result<qimu::Value> again = qimu::jsonParse(*text);
    if (!again || !(*again == *value)) {
      std::fprintf(stderr, "The JSON written does not read back the same:\n%s\n", text->c_str());
      std::abort();
    }
  }
  return 0;
}
