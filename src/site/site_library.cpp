// The site's part of every application context: its classes created by name (the site's
// thread items, boards and union favourites in stored archives, its parsers, its account).
#include "platform/foundation/app_context.h"
#include "site/login/bbs_login_center.h"
#include "site/model/site_model_classes.h"
#include "site/parse/kiv_content_parser.h"
#include "site/parse/site_list_parser_classes.h"

namespace qimu {
namespace {

void setUpSite(AppContext&) {
  registerSiteModelClasses();
  registerSiteListParserClasses();
  registerKivContentParserClass();
  registerSiteLoginClasses();
}

}  // namespace
}  // namespace qimu

QIMU_CONTEXT_LIBRARY(site, 3, ::qimu::setUpSite)
