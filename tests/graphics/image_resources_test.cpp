// The application's shipped pictures: every file of the generator's list is shipped at both
// scales and decodes at its listed size, nothing else is shipped as a picture, and every
// picture name the code asks for resolves to a shipped file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/foundation/app_home.h"
#include "platform/graphics/ui_image_drawing.h"
#include "platform/ui/ui_device.h"

namespace qimu {
namespace {

namespace fs = std::filesystem;

const fs::path kSource = QIMU_SOURCE_DIR;
const fs::path kResources = kSource / "app/resources";

struct ListedPicture {
  std::string name;
  double width = 0;
  double height = 0;
};

std::vector<ListedPicture> listedPictures() {
  std::vector<ListedPicture> out;
  std::ifstream in(kResources / "image_generator/images.txt");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string name, size;
    fields >> name >> size;
    const size_t x = size.find('x');
    out.push_back({name, std::stod(size.substr(0, x)), std::stod(size.substr(x + 1))});
  }
  return out;
}

// Files the application writes itself under a picture name (in Documents or as a mail
// attachment); they are never read from the resources. "public.png" is no file at all: it is
// the pasteboard's type of PNG bytes.
const std::set<std::string> kWrittenFiles = {"verityimage.png", "image.png", "public.png"};

// The picture names in a source text: texts passed to imageNamed, and texts naming a ".png"
// file. Suffixes joined to a name at run time ("_nt.png") and formats ("%@.png") are left
// out: the names they make are checked through the generator's list.
struct Literal {
  std::string text;
  size_t position = 0;  // of the opening quote
};

// The string literals of a C++ source text, comments and character literals skipped.
std::vector<Literal> stringLiterals(const std::string& s) {
  std::vector<Literal> out;
  size_t i = 0;
  while (i < s.size()) {
    if (s.compare(i, 2, "//") == 0) {
      i = s.find('\n', i);
    } else if (s.compare(i, 2, "/*") == 0) {
      i = s.find("*/", i + 2);
      if (i != std::string::npos) i += 2;
    } else if (s.compare(i, 3, "R\"") == 0) {
      const size_t open = s.find('(', i + 2);
      if (open == std::string::npos) break;
      const std::string close = ")" + s.substr(i + 2, open - i - 2) + "\"";
      const size_t end = s.find(close, open);
      if (end == std::string::npos) break;
      out.push_back({s.substr(open + 1, end - open - 1), i + 1});
      i = end + close.size();
    } else if (s[i] == '"' || s[i] == '\'') {
      const char quote = s[i];
      std::string text;
      size_t j = i + 1;
      for (; j < s.size() && s[j] != quote; ++j) {
        if (s[j] == '\\' && j + 1 < s.size()) ++j;
        text += s[j];
      }
      if (quote == '"') out.push_back({text, i});
      i = j + 1;
    } else {
      ++i;
    }
    if (i == std::string::npos) break;
  }
  return out;
}

std::set<std::string> pictureNamesIn(const std::string& source) {
  auto isNameCharacter = [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '@' || c == '.' ||
           c == '-';
  };
  static constexpr std::string_view kCall = "imageNamed(";
  std::set<std::string> names;
  for (const Literal& literal : stringLiterals(source)) {
    const std::string& text = literal.text;
    // A text that names a ".png" file.
    if (text.size() > 4 && text.ends_with(".png") &&
        std::isalnum(static_cast<unsigned char>(text[0])) &&
        std::all_of(text.begin(), text.end(), isNameCharacter))
      names.insert(text);
    // A text passed to imageNamed.
    const size_t before = source.find_last_not_of(" \t\n", literal.position - 1);
    if (before != std::string::npos && before + 1 >= kCall.size() &&
        source.compare(before + 1 - kCall.size(), kCall.size(), kCall) == 0)
      names.insert(text);
  }
  for (const std::string& written : kWrittenFiles) names.erase(written);
  return names;
}

class ImageResourcesTest : public testing::Test {
 protected:
  void SetUp() override { Bundle::main().setResourcePath(kResources.string()); }
};

TEST_F(ImageResourcesTest, EveryListedPictureIsShippedAtBothScalesAndNothingElse) {
  const std::vector<ListedPicture> listed = listedPictures();
  ASSERT_GT(listed.size(), 100u);
  std::set<std::string> expectedFiles;
  for (const ListedPicture& picture : listed) {
    SCOPED_TRACE(picture.name);
    for (int scale : {1, 2}) {
      const std::string file = picture.name + (scale == 2 ? "@2x" : "") + ".png";
      expectedFiles.insert(file);
      std::optional<UIImage> image = imageWithContentsOfFile((kResources / file).string());
      ASSERT_TRUE(image) << file;
      EXPECT_EQ(image->format(), ImageFormat::PNG);
      EXPECT_EQ(image->width(), static_cast<int>(picture.width * scale)) << file;
      EXPECT_EQ(image->height(), static_cast<int>(picture.height * scale)) << file;
    }
  }
  // Pictures come only from the generator: no shipped PNG outside its list.
  for (const auto& entry : fs::directory_iterator(kResources)) {
    if (entry.path().extension() != ".png") continue;
    EXPECT_TRUE(expectedFiles.count(entry.path().filename().string()))
        << entry.path().filename() << " is shipped but not drawn by the generator";
  }
}

TEST_F(ImageResourcesTest, NamesAreFoundInSourceText) {
  const std::string source = R"src(
    auto a = imageNamed("nav_btn_back");
    auto b = night ? "topic_btn_favor_nt.png" : "topic_btn_favor.png";
    auto c = imageNamed( "Default-568h" );
    auto d = base + "_nt_s.png";
    auto e = format("%@.png", code);
    auto f = documents.stringByAppendingPathComponent("verityimage.png");
    // imageNamed("in_a_comment.png")
    /* "also_a_comment.png" */
    auto g = "a \" quote \"x.png";
    char q = '"';
    auto h = R"(raw "y.png" text)";
  )src";
  EXPECT_EQ(pictureNamesIn(source),
            (std::set<std::string>{"nav_btn_back", "topic_btn_favor_nt.png", "topic_btn_favor.png",
                                   "Default-568h"}));
}

TEST_F(ImageResourcesTest, EveryPictureNameInTheCodeIsShipped) {
  std::map<std::string, std::string> names;  // name -> first file asking for it
  for (const fs::path& root : {kSource / "src", kSource / "app"}) {
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
      const std::string ext = entry.path().extension().string();
      if (ext != ".cpp" && ext != ".h") continue;
      std::ifstream in(entry.path());
      std::stringstream text;
      text << in.rdbuf();
      for (const std::string& name : pictureNamesIn(text.str()))
        names.emplace(name, fs::relative(entry.path(), kSource).string());
    }
  }
  // The walk sees the code: the settings' placeholder picture is asked for by name.
  ASSERT_TRUE(names.count("bbs_thumbnail_placeholder.png"));
  for (double scale : {1.0, 2.0}) {
    DeviceProfile profile;
    profile.screenScale = scale;
    ScopedDeviceProfile device(profile);
    for (const auto& [name, file] : names) {
      std::optional<UIImage> image = imageNamed(name);
      ASSERT_TRUE(image) << name << " (asked for in " << file << ") is not shipped";
      EXPECT_EQ(image->scale(), scale) << name;
    }
  }
}

// Names the code makes at run time from a base and a theme suffix, or from a weather code.
TEST_F(ImageResourcesTest, NamesMadeAtRunTimeAreShipped) {
  std::vector<std::string> names;
  for (const char* base : {"tab_site_hot", "tab_bbs_site", "tab_site_mark", "tab_bbs_setting",
                           "tab_site_topic", "tab_bbs_search", "tab_bbs_photo"})
    for (const char* suffix : {"", "_s", "_nt", "_nt_s"}) names.push_back(base + std::string(suffix));
  for (const char* button : {"exit", "first", "prev", "page", "next", "last", "menu"})
    for (const char* suffix : {"", "_nt"})
      names.push_back("page_btn_" + std::string(button) + suffix);
  for (int code = 1; code <= 23; ++code) {
    char name[16];
    std::snprintf(name, sizeof name, "%03d", code);
    names.push_back(name);
  }
  names.push_back("default_status");
  for (const std::string& name : names) {
    EXPECT_TRUE(imageNamed(name + ".png")) << name;
  }
}

}  // namespace
}  // namespace qimu
