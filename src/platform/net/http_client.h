#pragma once
// The HTTP client of the platform, in one include: requests and their responses
// (http_request.h), request queues (request_queue.h), the on-disk response cache
// (response_cache.h), cookies and the shared cookie store (http_cookie.h,
// http_cookie_storage.h), and the transports (http_transport.h: libcurl by default, the
// connect-to map in curl_transport.h; tests answer requests with tests/support/fake_transport.h).
#include "platform/net/curl_transport.h"
#include "platform/net/http_cookie.h"
#include "platform/net/http_cookie_storage.h"
#include "platform/net/http_request.h"
#include "platform/net/http_transport.h"
#include "platform/net/request_queue.h"
#include "platform/net/response_cache.h"
#include "platform/net/url.h"
