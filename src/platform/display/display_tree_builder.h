#pragma once
// Makes the display's tree from what is on the screen now: the application's shown windows
// (lowest level first) with their views, and the alerts and action sheets on screen as
// overlays on top. Each view becomes an absolutely positioned element at its place in its
// superview's bounds, turned by its transform, with its background colour, alpha, border,
// corner radius, shadow and clipping; hidden views are kept but not shown. A scroll view
// around no web view (and inside none) says where its bounds start, and, gliding to rest,
// where it glides from and to (display_tree.h), its children staying at their place in its
// bounds; others' children are placed where their superview's bounds show them. What a view
// shows inside goes into its content box:
// - labels: their text in their font, colour, alignment and line settings (a mouse may select
//   the text of a label that is shown, no control's title and over no web view);
// - image views: the picture on show as an <img> fitted by the content mode;
// - views that draw themselves (drawRect:): the drawing layer's picture of their last drawing
//   as the element's background image;
// - controls and bars the platform draws (switches, segmented controls, page controls,
//   progress views, activity indicators, sliders, navigation bars, toolbars, tab bars, search
//   bars): a picture of that drawing below it;
// - text fields and text views: real inputs, holding the text;
// - web views: a sandboxed frame showing the document the view holds now;
// - views that take a file of the person's (file_choosing.h): the browser's file chooser.
// The edit menu, while shown, lies over everything as an overlay with its commands. The
// screen's node carries what the page needs besides: the steps back the application can take,
// the screen's brightness and the pasteboard (display_tree.h).
// Buttons show through their title label and image views, which are views of their own.
//
// The builder keeps the objects' numbers and the pictures it made from one tree to the next,
// so a picture is encoded once while it stays the same. Main thread.
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/display/display_assets.h"
#include "platform/display/display_tree.h"
#include "platform/display/object_identity.h"
#include "platform/ui/image_codec.h"
#include "platform/ui/geometry.h"

namespace qimu {

class UIView;
class UIAlertView;
class UIMenuController;
class UIImage;

class DisplayTreeBuilder {
 public:
  explicit DisplayTreeBuilder(DisplayAssets& assets) : assets_(assets) {}

  // Lays out and draws what is marked for it, then makes the tree.
  std::shared_ptr<const DisplayTree> build();

  // The object shown as node `id`, while it lives (events name their targets by node).
  std::shared_ptr<Object> objectFor(uint64_t id) const { return identity_.objectFor(id); }

 private:
  // A picture made for a node, and what it was made from (a picture's bytes, a drawing).
  struct Made {
    const void* source = nullptr;
    size_t size = 0;
    std::string path;
  };

  uint64_t addView(DisplayTree& tree, UIView& view, CGPoint parentOrigin);
  uint64_t addAlert(DisplayTree& tree, const UIAlertView& alert);
  // The edit menu over its target, when it shows commands.
  std::optional<uint64_t> addMenu(DisplayTree& tree, const UIMenuController& menu);
  std::string viewStyle(UIView& view, uint64_t id, CGPoint parentOrigin);
  std::string viewContent(DisplayTree& tree, UIView& view, uint64_t id, DisplayNode& node);
  // Whether a mouse may select the label's text: it is shown, no control's title, and lies
  // over no web view.
  bool isSelectable(const UIView& label) const;
  // The path of a node's picture, encoding it only when its source changed.
  std::string picturePath(uint64_t id, const UIImage& image);
  std::string drawingPath(uint64_t id, const UIView& view);
  // The picture of what the platform draws of a control or bar, encoding it only when its
  // pixels changed; "" for other views.
  std::string controlPath(uint64_t id, UIView& view);
  // The frame showing a web view's document; a web view new to the tree has the document
  // itself go with the tree as well (DisplayTree::firstFrameDocuments).
  std::string webFrame(DisplayTree& tree, uint64_t id, UIView& view);

  DisplayAssets& assets_;
  ObjectIdentity identity_;
  std::unordered_map<uint64_t, Made> made_;
  std::unordered_map<uint64_t, Made> madeNow_;
  std::unordered_map<uint64_t, Made> drawn_;
  std::unordered_map<uint64_t, Made> drawnNow_;
  // The pixels of each control's last picture, and its path.
  struct Painted {
    Bitmap pixels;
    std::string path;
  };
  std::unordered_map<uint64_t, Painted> painted_;
  std::unordered_map<uint64_t, Painted> paintedNow_;
  std::set<std::string> pathsNow_;
  std::set<uint64_t> webViewsNow_;
  // Where the web views added so far lie on the screen: a label over one lets the pointer
  // through to its frame rather than taking it to select its own text.
  std::vector<CGRect> webFramesNow_;
  // The content version of each web view's last snapshot.
  std::unordered_map<uint64_t, uint64_t> webVersions_;
  std::unordered_map<uint64_t, uint64_t> webVersionsNow_;
};

}  // namespace qimu
