/*
 * Finds embedded video players in a content node and works out stream addresses for them.
 * handleVideoNode walks the tree once, collecting its addresses in an EmbedTraces, and then runs
 * just the steps whose fragment occurs there. A site's step selects elements by XPath, cuts an id
 * out of their address with a regular expression and passes the resulting stream address to
 * addNode, in several cases after asking the site through videoLookupJSON or videoLookupText.
 * Elements without an id or a usable answer are skipped. The jwplayer step instead inserts a video
 * element itself.
 */
#include "engine/parse/bbs_video_rewriter.h"

#include <libxml/tree.h>

#include <cctype>
#include <memory>
#include <vector>

#include "common/collections/nsdictionary_ex.h"
#include "common/text/icu_regex.h"
#include "engine/parse/bbs_content_rewriter.h"
#include "engine/parse/html_raw_xml.h"
#include "engine/parse/video_lookup.h"
#include "engine/parse/video_site_config.h"
#include "platform/foundation/ascii_text.h"
#include "platform/foundation/json.h"
#include "platform/foundation/log.h"
#include "platform/foundation/percent_escape.h"

namespace qimu {
namespace {

using Regex = std::optional<IcuRegex>;

// The callers keep the result in function statics, so a pattern is compiled once for the whole
// run. One that does not compile stays nullopt, which firstGroup treats as no match.
Regex compileCaseless(std::string_view pattern) {
  return IcuRegex::compile(pattern, IcuRegex::kCaseInsensitive);
}

// Capture group `group` of the first match (or the whole match for 0); "" when the pattern
// does not match or the group took no part.
std::string firstGroup(const Regex& regex, std::string_view text, size_t group = 1) {
  if (!regex) return {};
  std::optional<IcuRegex::Match> match = regex->firstMatch(text);
  if (!match || group >= match->groups.size()) return {};
  return (*match)[group].text;
}

bool contains(std::string_view text, std::string_view part) {
  // find() locates an empty part in any text; rejecting it keeps an unset configuration host from
  // matching everything.
  return !part.empty() && text.find(part) != std::string_view::npos;
}

std::string replaceAllText(std::string text, std::string_view from, std::string_view to) {
  // An empty needle is found at every position, so the loop below would never end.
  if (from.empty()) return text;
  size_t at = 0;
  while ((at = text.find(from, at)) != std::string::npos) {
    text.replace(at, from.size(), to);
    at += to.size();
  }
  return text;
}

// A host from the configuration as an XPath string literal. XPath has no escapes: a text
// holding both quote characters is joined with concat() from pieces quoted either way.
std::string xpathString(std::string_view text) {
  if (text.find('\'') == std::string_view::npos) return "'" + std::string(text) + "'";
  if (text.find('"') == std::string_view::npos) return "\"" + std::string(text) + "\"";
  // Reached when both quote characters occur. For a'b"c the loop adds 'a', then "'", then 'b"c',
  // and the result is concat('a',"'",'b"c',''). The final empty literal takes up the comma each
  // piece leaves behind.
  std::string joined = "concat(";
  size_t start = 0;
  while (start < text.size()) {
    size_t quote = text.find('\'', start);
    if (quote == start) {
      joined += "\"'\",";
      ++start;
      continue;
    }
    size_t end = quote == std::string_view::npos ? text.size() : quote;
    joined += "'" + std::string(text.substr(start, end - start)) + "',";
    start = end;
  }
  joined += "'')";
  return joined;
}

std::vector<HTMLNode> select(const HTMLNode& node, const std::string& query) {
  std::optional<std::vector<HTMLNode>> nodes = node.nodesForXPath(query);
  return nodes ? *nodes : std::vector<HTMLNode>{};
}

// Elements whose class list holds "video" and whose "src" contains the fragment.
std::string videoClassQuery(std::string_view srcPart) {
  // The spaces put round the normalised class list make the test match a whole word: class "big
  // video" passes, class "videobox" does not.
  return "//*[contains(concat(' ',normalize-space(@class),' '),' video ') and contains(@src," +
         xpathString(srcPart) + ")]";
}

std::string src(const HTMLNode& node) { return node.getAttributeNamed("src").value_or(""); }

// The result is a borrowed pointer, so callers keep the optional in a named local while they read
// the dictionary.
const Dictionary* asDictionary(const std::optional<Value>& value) {
  return value ? value->dictionary() : nullptr;
}

// ---- The steps ----

void jwPlayerStep(const HTMLNode& content) {
  static const Regex file = compileCaseless("file:\"(.*.mp4)\",");
  for (const HTMLNode& script : select(content, "//script[contains(text(),'jwplayer')]")) {
    std::string address = firstGroup(file, script.allContents());
    // addPrevSibling needs a parent to insert under, so a script without one is passed over.
    if (address.empty() || !script.parent()) continue;
    std::optional<HTMLNode> video = HTMLNode::initWithName("video");
    std::optional<HTMLNode> source = HTMLNode::initWithName("source");
    if (!video || !source) continue;
    source->addAttribute("src", address);
    source->addAttribute("type", "video/mp4");
    video->addChild(*source);
    script.addPrevSibling(*video);
  }
}

void mp4Step(const HTMLNode& content) {
  // Group 0 is read below, so the scheme stays in the address and the text around it goes:
  // p.swf?f=http:x.mp4&w=1 gives http:x.mp4. The colon keeps this pattern off https addresses,
  // which the second one takes.
  static const Regex http = compileCaseless("http:(.*.mp4)");
  static const Regex https = compileCaseless("https:(.*.mp4)");
  for (const HTMLNode& node :
       select(content, "//*[contains(@src,'.mp4') or contains(@href,'.mp4')]")) {
    const std::string tag = asciiLowercase(node.tagName());
    // These elements play the file already, and one of them may be the source jwPlayerStep has
    // just added with an .mp4 address.
    if (tag == "video" || tag == "source") continue;
    std::string address = src(node);
    std::string stream = firstGroup(http, address, 0);
    if (stream.empty()) stream = firstGroup(https, address, 0);
    addNode(node, stream);
  }
}

void youkuStep(const HTMLNode& content, const VideoSiteConfig& config) {
  std::string query = videoClassQuery("youku") + "|//*[@name='src' and contains(@value," +
                      xpathString(config.youkuDomain) + ")]";
  for (const HTMLNode& node : select(content, query)) {
    std::optional<std::string> address = node.getAttributeNamed("src");
    // An element that has a src attribute is judged by it alone; value is read for those selected
    // by name='src' that carry no src.
    if (!address) address = node.getAttributeNamed("value");
    if (!address) continue;
    if (std::optional<std::string> stream = UK_GetRealM3U8URLFromURL(*address)) {
      addNode(node, *stream);
    }
  }
}

void sohuStep(const HTMLNode& content, const VideoSiteConfig& config) {
  // The src carries a playlist id, not the video's: xuid=ab12 asks for playlist ab12, and the
  // "vid" of the answer goes into the .m3u8 address.
  static const Regex xuid = compileCaseless("xuid=([a-z|0-9|A-Z]*)");
  for (const HTMLNode& node : select(content, videoClassQuery(config.sohuPlayerHost))) {
    std::string id = firstGroup(xuid, src(node));
    if (id.empty()) continue;
    std::optional<Value> answer = videoLookupJSON("http://" + config.sohuVideoHost +
                                                  "/pl/videolist?playlistid=" + id +
                                                  "&order=0&encoding=utf-8");
    const Dictionary* object = asDictionary(answer);
    if (!object) continue;
    Value vid = stringValueForKey(*object, "vid");
    if (!vid.isString() || vid.string()->empty()) continue;
    addNode(node, "http://" + config.sohuVideoHost + "/ipad" + *vid.string() + ".m3u8");
  }
}

void tudouStep(const HTMLNode& content, const VideoSiteConfig& config) {
  // Two parts are needed. v/AbC1/ in the src gives item code AbC1 for the lookup, and a picture
  // path such as /123/456/789/p.jpg in the answer gives 123/456/789, the folder of the stream.
  // Each result with such a path adds a stream.
  static const Regex itemCode = compileCaseless("v/([a-z|0-9|A-Z]*)/");
  static const Regex picPath = compileCaseless("/(\\d{3}/\\d{3}/\\d{3})/");
  for (const HTMLNode& node : select(content, videoClassQuery("tudou"))) {
    std::string id = firstGroup(itemCode, src(node));
    if (id.empty()) continue;
    std::optional<Value> answer =
        videoLookupJSON("http://" + config.tudouApiHost + "/v3/gw?method=item.info.get&appKey=" +
                        config.tudouAppKey + "&format=json&itemCodes=" + id);
    const Dictionary* object = asDictionary(answer);
    if (!object) continue;
    const Dictionary* multi = dictionaryValueForKey(*object, "multiResult");
    const Array* results = multi ? arrayValueForKey(*multi, "results") : nullptr;
    if (!results) continue;
    for (const Value& result : *results) {
      const Dictionary* item = result.dictionary();
      if (!item) continue;
      Value picUrl = stringValueForKey(*item, "picUrl");
      if (!picUrl.isString()) continue;
      std::string path = firstGroup(picPath, *picUrl.string());
      if (path.empty()) continue;
      addNode(node, "http://" + config.tudouStreamHost + "/" + path + "/3.m3u8");
    }
  }
}

void wo56Step(const HTMLNode& content, const VideoSiteConfig& config) {
  // Tried in order until one gives a nonempty id. The last is the broadest: x_AbC1.swf fails the
  // first two and still gives AbC1.
  static const Regex patterns[] = {compileCaseless("v_([a-z|0-9|A-Z]*).swf"),
                                   compileCaseless("cpm_([a-z|0-9|A-Z]*).swf"),
                                   compileCaseless("_([a-z|0-9|A-Z]*).swf")};
  std::string query = videoClassQuery(config.wo56Domain) + "|//embed[contains(@src," +
                      xpathString(config.wo56PlayerHost) + ")]";
  for (const HTMLNode& node : select(content, query)) {
    std::string address = src(node);
    std::string id;
    for (const Regex& pattern : patterns) {
      id = firstGroup(pattern, address);
      if (!id.empty()) break;
    }
    if (id.empty()) continue;
    addNode(node, "http://" + config.wo56StreamHost + "/m3u8/" + id + "/?src=site&callback=");
  }
}

// The stream address of a PPS play-information answer; nothing when it lacks a part.
std::optional<std::string> ppsStreamFromInfo(const std::string& answer) {
  // The parameter holds the address of the play information, not the information itself, so it is
  // escaped and looked up first.
  std::optional<std::string> escaped = addPercentEscapes(answer, kCFStringEncodingUTF8);
  if (!escaped) return std::nullopt;
  std::optional<Value> info = videoLookupJSON(*escaped);
  const Dictionary* object = asDictionary(info);
  if (!object) return std::nullopt;
  Value dm = stringValueForKey(*object, "dm");
  const Array* tkl = arrayValueForKey(*object, "tkl");
  if (!dm.isString() || dm.string()->empty() || !tkl || tkl->empty()) return std::nullopt;
  const Dictionary* first = (*tkl)[0].dictionary();
  const Array* vs = first ? arrayValueForKey(*first, "vs") : nullptr;
  if (!vs || vs->empty()) return std::nullopt;
  // Only the first tkl entry is used, and of its vs entries the first whose m3u8Location resolves
  // against dm wins.
  for (const Value& entry : *vs) {
    const Dictionary* stream = entry.dictionary();
    if (!stream) continue;
    Value location = stringValueForKey(*stream, "m3u8Location");
    if (!location.isString()) continue;
    if (std::optional<std::string> resolved =
            BBSHtmlParser::AddAllURLStr(*dm.string(), *location.string())) {
      return resolved;
    }
  }
  // Reached when vs has entries but none yields an address: the play-information address is handed
  // back, whereas a missing dm, tkl or vs gives nullopt above.
  return answer;
}

void ppsStep(const HTMLNode& content, const VideoSiteConfig& config) {
  static const Regex sid = compileCaseless("sid/([a-z|0-9|A-Z]*)/.*swf");
  for (const HTMLNode& node : select(content, videoClassQuery(config.ppsDomain))) {
    std::string id = firstGroup(sid, src(node));
    // Ids under six characters are refused, since resize(6) would pad them with null characters;
    // longer ones are cut, abcdefgh becoming abcdef.
    if (id.size() <= 5) continue;
    id.resize(6);
    std::optional<std::string> answer = videoLookupText(
        "http://" + config.ppsPlayHost + "/get_play_url_cdn.php?sid=" + id + "&flash_type=1");
    if (!answer || answer->empty() || !contains(*answer, "http")) continue;
    std::optional<std::string> stream;
    // The answer takes one of three forms: a .pfv address, changed to .mp4; one naming the
    // information host, which needs a second lookup; or anything else holding "http", logged and
    // used as it stands.
    if (contains(*answer, ".pfv")) {
      stream = replaceAllText(*answer, ".pfv", ".mp4");
    } else if (contains(*answer, config.ppsInfoHost)) {
      stream = ppsStreamFromInfo(*answer);
    } else {
      qlog("PPS UNDEFINE URL: " + *answer);
      stream = *answer;
    }
    if (stream) addNode(node, *stream);
  }
}

void ku6Step(const HTMLNode& content, const VideoSiteConfig& config) {
  // The two characters before the slash are matched outside the capture: refer/AbC123../v.swf
  // gives AbC123. The lookup path below puts the dots back with "..html".
  static const Regex refer = compileCaseless("refer/([a-z|0-9|A-Z|_]*)../");
  static const Regex layer = compileCaseless("layer/([a-z|0-9|A-Z|_]*)../");
  std::string query = videoClassQuery(config.ku6Domain) + "|//embed[contains(@src," +
                      xpathString(config.ku6Domain) + ")]";
  for (const HTMLNode& node : select(content, query)) {
    std::string address = src(node);
    std::string id = firstGroup(refer, address);
    if (id.empty()) id = firstGroup(layer, address);
    if (id.empty()) continue;
    std::optional<Value> answer =
        videoLookupJSON("http://" + config.ku6VideoHost + "/fetchVideo4Player/" + id + "..html");
    const Dictionary* object = asDictionary(answer);
    if (!object) continue;
    const Dictionary* data = dictionaryValueForKey(*object, "data");
    Value file = data ? stringValueForKey(*data, "f") : Value();
    if (file.isString() && contains(*file.string(), "http:")) {
      addNode(node, *file.string());
    } else if (stringValueForKey(*object, "status").stringValue() == "406") {
      qlog(safe_objectForKey(*object, "data").description());
    }
  }
}

void tencentStep(const HTMLNode& content, const VideoSiteConfig& config) {
  static const Regex vid = compileCaseless("vid[-=]([a-z|0-9|A-Z]+)");
  for (const HTMLNode& node : select(content, videoClassQuery(config.tencentVideoHost))) {
    std::string id = firstGroup(vid, src(node));
    if (id.empty()) continue;
    std::optional<std::string> answer = videoLookupText(
        "http://" + config.tencentAddressHost + "/geturl?vid=" + id + "&otype=json&platform=1&ran=");
    if (!answer || !contains(*answer, "QZOutputJson")) continue;
    // The answer is a script assignment, not plain JSON. QZOutputJson={"vd":{"vi":{}}}; loses its
    // prefix and its final semicolon, which leaves text the JSON reader accepts.
    std::string json = replaceAllText(replaceAllText(*answer, "QZOutputJson=", ""), "}};", "}}");
    std::optional<Value> value = parseLookupJSON(json);
    const Dictionary* object = asDictionary(value);
    const Dictionary* vd = object ? dictionaryValueForKey(*object, "vd") : nullptr;
    const Dictionary* vi = vd ? dictionaryValueForKey(*vd, "vi") : nullptr;
    Value url = vi ? stringValueForKey(*vi, "url") : Value();
    if (url.isString() && contains(*url.string(), "http:")) addNode(node, *url.string());
  }
}

// What the steps could select below a content node: whether it holds a script, and every
// "src", "href" and "value" of its elements. A step whose fragment occurs in none of them
// selects nothing and is skipped, so a post without embeds costs one walk of its tree
// instead of nine queries. The values are read where they stand in the tree.
struct EmbedTraces {
  bool script = false;
  // Views into the tree's own attribute text, valid only while those nodes live and keep their
  // content.
  std::vector<std::string_view> addresses;
  std::vector<std::string> joined;  // values made of several parts, put together

  explicit EmbedTraces(const HTMLNode& content) {
    htmlTreeWalkElements(xmlOf(content.htmlNode()), [this](const xmlNode* n) {
      if (n->name && xmlStrcasecmp(n->name, BAD_CAST "script") == 0) script = true;
      for (const xmlAttr* a = n->properties; a; a = a->next) {
        if (!a->name || !a->children) continue;
        if (xmlStrEqual(a->name, BAD_CAST "src") || xmlStrEqual(a->name, BAD_CAST "href") ||
            xmlStrEqual(a->name, BAD_CAST "value")) {
          add(a);
        }
      }
      return false;
    });
  }
  void add(const xmlAttr* a) {
    const xmlNode* only = a->children;
    // A value held in a single text node can be viewed in place; one split by entity references
    // has several children and must be put together.
    if (!only->next && only->type == XML_TEXT_NODE && only->content) {
      addresses.emplace_back(reinterpret_cast<const char*>(only->content));
      return;
    }
    // libxml returns a new string that the caller must free, so it is copied first. No view of the
    // copy goes into addresses, because a growing vector may move its strings; mentions() searches
    // both lists instead.
    if (xmlChar* value = xmlNodeGetContent(reinterpret_cast<const xmlNode*>(a))) {
      joined.emplace_back(reinterpret_cast<const char*>(value));
      xmlFree(value);
    }
  }
  bool mentions(std::string_view fragment) const {
    // XPath contains() is true for an empty string, so a step run for a blank host would select
    // elements of class "video" whatever their address.
    if (fragment.empty()) return false;
    for (std::string_view address : addresses) {
      if (address.find(fragment) != std::string_view::npos) return true;
    }
    for (const std::string& address : joined) {
      if (address.find(fragment) != std::string::npos) return true;
    }
    return false;
  }
};

}  // namespace

// Runs the steps one after another on the same tree, each guarded by the fragments its query looks
// for. A new step that goes by an address needs its fragment both here and in
// addressCallsVideoStep. The traces are taken once, before the first step, so an address added by
// one step does not switch on a later one.
void handleVideoNode(const BBSHtmlParser& /*parser*/, const HTMLNode& node) {
  if (!node) return;
  const std::shared_ptr<const VideoSiteConfig> shared = sharedVideoSiteConfig();
  const VideoSiteConfig& config = *shared;
  const EmbedTraces traces(node);
  if (traces.script) jwPlayerStep(node);
  if (traces.mentions(".mp4")) mp4Step(node);
  if (traces.mentions("youku") || traces.mentions(config.youkuDomain)) youkuStep(node, config);
  if (traces.mentions(config.sohuPlayerHost)) sohuStep(node, config);
  if (traces.mentions("tudou")) tudouStep(node, config);
  if (traces.mentions(config.wo56Domain) || traces.mentions(config.wo56PlayerHost)) {
    wo56Step(node, config);
  }
  if (traces.mentions(config.ppsDomain)) ppsStep(node, config);
  if (traces.mentions(config.ku6Domain)) ku6Step(node, config);
  if (traces.mentions(config.tencentVideoHost)) tencentStep(node, config);
}

// Tells from an address alone whether handleVideoNode would run a step for it, with no tree and no
// lookup. The list repeats the fragments tested there and must change with them; the jwplayer step
// is left out because it depends on a script element. True means that a step would run, not that
// it finds a stream.
bool addressCallsVideoStep(const VideoSiteConfig& config, std::string_view address) {
  const std::string_view fragments[] = {
      ".mp4",           "youku",           config.youkuDomain, config.sohuPlayerHost,
      "tudou",          config.wo56Domain, config.wo56PlayerHost, config.ppsDomain,
      config.ku6Domain, config.tencentVideoHost};
  for (std::string_view fragment : fragments) {
    if (!fragment.empty() && address.find(fragment) != std::string_view::npos) return true;
  }
  return false;
}

std::optional<std::string> UK_VideoIDSFromURL(std::string_view url) {
  // Group 1 serves the sid/ form and group 2 the id_ form, and only one takes part in a match:
  // sid/XMTIz/v.swf and id_XMTIz.html both give XMTIz.
  static const Regex idForms = compileCaseless("sid/(\\S+)/|id_(\\S+).html");
  static const Regex videoIds = compileCaseless("VideoIDS=([a-z|A-Z|0-9]+)&");
  if (idForms) {
    if (std::optional<IcuRegex::Match> match = idForms->firstMatch(url)) {
      if ((*match)[1].matched()) return (*match)[1].text;
      if ((*match)[2].matched()) return (*match)[2].text;
    }
  }
  // Tried only when neither path form matched: VideoIDS=XMTIz&auto=1 gives XMTIz.
  std::string id = firstGroup(videoIds, url);
  if (!id.empty()) return id;
  qlog("UK_VideoIDS Failed!, " + std::string(url));
  return std::nullopt;
}

// Builds the address without asking the site: XMTIz gives the path
// /player/getRealM3U8/vid/XMTIz/type/video.m3u8 on the configured host.
std::string UK_GetRealM3U8URL(std::string_view videoId) {
  return "http://" + sharedVideoSiteConfig()->youkuStreamHost + "/player/getRealM3U8/vid/" +
         std::string(videoId) + "/type/video.m3u8";
}

// Passes on the nullopt of an address without an id, which makes youkuStep leave that element
// alone.
std::optional<std::string> UK_GetRealM3U8URLFromURL(std::string_view url) {
  std::optional<std::string> id = UK_VideoIDSFromURL(url);
  if (!id) return std::nullopt;
  return UK_GetRealM3U8URL(*id);
}

}  // namespace qimu
