#pragma once
// A login through the instant-messenger platform against the sample site, as the web login's
// page ends one: the platform hands out a code for the site's redirect address, the site's
// callback takes it, and the partner cookies of the answer make the member
// (sample::kSocialMemberName). Waits until the settings name the member, as the login's
// success leaves them. Main thread, on the sample site's transport.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/app/settings.h"
#include "platform/foundation/percent_escape.h"
#include "platform/net/http_request.h"
#include "sample-site/social_login_endpoints.h"
#include "site/login/bbs_login_center.h"
#include "site/login/kiv_bbs_user.h"
#include "support/wait_on_main_loop.h"

namespace qimu::testing {

inline void logInThroughSocialPlatform() {
  kivBBSUserPtr user = BBSLoginCenter::loginCenter()->currentSiteUser();
  const std::optional<std::string> back =
      addPercentEscapesToQueryComponent(user->QQRedirectURI().value_or(""), kCFStringEncodingUTF8);
  ASSERT_TRUE(back);
  auto request = HttpRequest::requestWithURL(
      *URL::parse("http://graph.im.example.com/authorize/confirm?redirect_uri=" + *back));
  request->startSynchronous();
  OptString failure;
  ASSERT_TRUE(user->OtherLogin(1, request, &failure)) << failure.value_or("");
  ASSERT_TRUE(waitOnMainLoop([] {
    return Settings::defaultSetting()->username() == std::string(sample::kSocialMemberName);
  })) << "the login's success never reached the settings";
}

}  // namespace qimu::testing
