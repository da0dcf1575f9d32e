#pragma once
// For code that parses with libxml2 (include it only where libxml2's headers are reachable).
#include <libxml/globals.h>
#include <libxml/xmlerror.h>

namespace qimu {

// While alive, libxml2's reports on this thread (encoding errors of malformed pages and the
// like) are dropped: a malformed page is the web's normal case, and the caller answers
// failures itself. The handlers in place before are put back at the end.
class QuietLibxml {
 public:
  QuietLibxml()
      : generic_(xmlGenericError),
        genericContext_(xmlGenericErrorContext),
        structured_(xmlStructuredError),
        structuredContext_(xmlStructuredErrorContext) {
    xmlSetGenericErrorFunc(nullptr, &ignoreGeneric);
    xmlSetStructuredErrorFunc(nullptr, &ignoreStructured);
  }
  ~QuietLibxml() {
    xmlSetGenericErrorFunc(genericContext_, generic_);
    xmlSetStructuredErrorFunc(structuredContext_, structured_);
  }
  QuietLibxml(const QuietLibxml&) = delete;
  QuietLibxml& operator=(const QuietLibxml&) = delete;

 private:
  static void ignoreGeneric(void*, const char*, ...) {}
  static void ignoreStructured(void*, xmlErrorPtr) {}
  xmlGenericErrorFunc generic_;
  void* genericContext_;
  xmlStructuredErrorFunc structured_;
  void* structuredContext_;
};

}  // namespace qimu
