// Arbitrary bytes as a property list and as a keyed archive. A property list that reads and
// may be written must read back as the same value once written; the first difference stops
// the run. An archive is only read (and what it holds walked by the reading itself).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/foundation/data.h"
#include "platform/foundation/keyed_archive.h"
#include "platform/foundation/property_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const qimu::Data bytes(data, data + size);
  (void)qimu::unarchiveObjectWithData(bytes);
  qimu::Result<qimu::Value> value = qimu::propertyListFromData(bytes);
  if (!value || !qimu::isValidPropertyList(*value)) return 0;
  qimu::Result<qimu::Data> written = qimu::propertyListXMLData(*value);
  if (!written) {
    std::fprintf(stderr, "A valid property list does not write: %s\n",
                 written.error().localizedDescription().c_str());
    std::abort();
  }
  qimu::Result<qimu::Value> again = qimu::propertyListFromData(*written);
  if (!again || !(*again == *value)) {
    std::fprintf(stderr, "The property list written does not read back the same:\n%s\n",
                 qimu::stringFromData(*written).c_str());
    std::abort();
  }
  return 0;
}
