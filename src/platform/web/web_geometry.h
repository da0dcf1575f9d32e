#pragma once
// WebGeometry: where things are on the page a web view shows. The web view holds a document
// but lays nothing out, so the answers that depend on layout (the link or picture under a
// point, a picture's box and natural size) come from here: tests set them, and the display
// feeds them from the browser that really shows the page.
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/geometry.h"

namespace qimu {

class WebGeometry {
 public:
  // What lies under a region of the web view: the address of the enclosing link and the
  // source of the picture, each "" when there is none (as the page writes them).
  struct Hit {
    CGRect frame;
    std::string href;
    std::string imageSource;
  };

  // A region in the web view's coordinates; regions added later lie on top.
  void addHit(CGRect frameInView, std::string href, std::string imageSource);
  // The topmost region containing the point.
  std::optional<Hit> hitAt(CGPoint pointInView) const;
  const std::vector<Hit>& hits() const { return hits_; }

  // A picture's box in document coordinates (offset left and top, client width and height),
  // by its source as written.
  void setImageBox(const std::string& source, CGRect box);
  std::optional<CGRect> imageBox(const std::string& source) const;
  // A picture's natural size in pixels, by its source as written.
  void setImageSize(const std::string& source, CGSize size);
  std::optional<CGSize> imageSize(const std::string& source) const;

  // Forgets everything (a new page).
  void clear();

 private:
  std::vector<Hit> hits_;
  std::vector<std::pair<std::string, CGRect>> boxes_;
  std::vector<std::pair<std::string, CGSize>> sizes_;
};

}  // namespace qimu
