/*
 * Turns what is on screen into one DisplayTree of CSS and HTML for the browser. build() lays out
 * each window and walks its views depth first through addView(), which asks viewStyle() and
 * viewContent() for each node, then adds the alerts and the menu. Pictures, drawings and web
 * documents go into assets_, and the nodes carry their paths. Tables keyed by view id remember
 * what the last build made, so that unchanged pictures and pages are not made again. The order of
 * the walk matters, since whether a label is selectable depends on the web frames met before it.
 */
#include "platform/display/display_tree_builder.h"

#include <algorithm>
#include <cmath>

#include "platform/display/display_app_back.h"
#include "platform/display/display_css.h"
#include "platform/display/web_frame_document.h"
#include "platform/foundation/clock.h"
#include "platform/foundation/html_escape.h"
#include "platform/graphics/cg_context.h"
#include "platform/graphics/text_layout.h"
#include "platform/graphics/ui_image_drawing.h"
#include "platform/graphics/view_content_drawing.h"
#include "platform/graphics/view_drawing.h"
#include "platform/ui/browser_hand_offs.h"
#include "platform/ui/file_choosing.h"
#include "platform/ui/ui_activity_indicator_view.h"
#include "platform/ui/ui_alert_view.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/ui_image_view.h"
#include "platform/ui/text_measuring.h"
#include "platform/ui/ui_label.h"
#include "platform/ui/ui_menu_controller.h"
#include "platform/ui/ui_navigation_bar.h"
#include "platform/ui/ui_control.h"
#include "platform/ui/ui_page_control.h"
#include "platform/ui/ui_pasteboard.h"
#include "platform/ui/ui_progress_view.h"
#include "platform/ui/ui_screen.h"
#include "platform/ui/ui_scroll_view.h"
#include "platform/ui/ui_search_bar.h"
#include "platform/ui/ui_segmented_control.h"
#include "platform/ui/ui_slider.h"
#include "platform/ui/ui_switch.h"
#include "platform/ui/ui_tab_bar.h"
#include "platform/ui/ui_text_field.h"
#include "platform/ui/ui_text_view.h"
#include "platform/ui/ui_toolbar.h"
#include "platform/ui/ui_window.h"
#include "platform/web/ui_web_view.h"

namespace qimu {

namespace {

bool isIdentity(const CGAffineTransform& t) {
  return t == CGAffineTransform{};
}

// Modes that do not scale become object-fit:none, with object-position naming the edge the picture
// keeps to; an axis that is not named stays centred, so Top is centred across. The return after
// the switch is for a value that is none of the enumerators.
std::string objectFit(UIViewContentMode mode) {
  switch (mode) {
    case UIViewContentMode::ScaleToFill:
    case UIViewContentMode::Redraw:
      return "object-fit:fill;";
    case UIViewContentMode::ScaleAspectFit:
      return "object-fit:contain;";
    case UIViewContentMode::ScaleAspectFill:
      return "object-fit:cover;";
    case UIViewContentMode::Center:
      return "object-fit:none;";
    case UIViewContentMode::Top:
      return "object-fit:none;object-position:top;";
    case UIViewContentMode::Bottom:
      return "object-fit:none;object-position:bottom;";
    case UIViewContentMode::Left:
      return "object-fit:none;object-position:left;";
    case UIViewContentMode::Right:
      return "object-fit:none;object-position:right;";
    case UIViewContentMode::TopLeft:
      return "object-fit:none;object-position:left top;";
    case UIViewContentMode::TopRight:
      return "object-fit:none;object-position:right top;";
    case UIViewContentMode::BottomLeft:
      return "object-fit:none;object-position:left bottom;";
    case UIViewContentMode::BottomRight:
      return "object-fit:none;object-position:right bottom;";
  }
  return "object-fit:fill;";
}

// Wrapping for labels that singleLineAsDrawn() does not settle. One line never wraps, and gets the
// browser's ellipsis at its end for all three truncating modes. Other counts wrap: 3 adds
// -webkit-line-clamp:3, while 0 adds no clamp and lets the text take as many lines as it needs.
std::string lineStyle(long lines, NSLineBreakMode mode) {
  const bool truncates = mode == NSLineBreakMode::ByTruncatingTail ||
                         mode == NSLineBreakMode::ByTruncatingHead ||
                         mode == NSLineBreakMode::ByTruncatingMiddle;
  if (lines == 1) {
    return std::string("white-space:pre;") + (truncates ? "text-overflow:ellipsis;" : "");
  }
  std::string style = mode == NSLineBreakMode::ByCharWrapping ? "white-space:pre-wrap;word-break:break-all;"
                                                              : "white-space:pre-wrap;overflow-wrap:anywhere;";
  if (lines > 1) {
    style += "display:-webkit-box;-webkit-box-orient:vertical;-webkit-line-clamp:" +
             std::to_string(lines) + ";";
  }
  return style;
}

// The one line a single-line label with a truncating mode draws in its text rectangle: its text,
// or the text with "…" where the platform cuts it. Nothing for other labels.
std::optional<std::string> singleLineAsDrawn(const UILabel& label, const UIFont& font) {
  const NSLineBreakMode mode = label.lineBreakMode();
  const bool truncates = mode == NSLineBreakMode::ByTruncatingTail ||
                         mode == NSLineBreakMode::ByTruncatingHead ||
                         mode == NSLineBreakMode::ByTruncatingMiddle;
  if (label.numberOfLines() != 1 || !truncates || !label.text()) return std::nullopt;
  const std::string& text = *label.text();
  const CGRect bounds = label.bounds();
  if (bounds.size.width <= 0 || bounds.size.height <= 0) return std::nullopt;
  // Most lines fit: one measure says so.
  if (measureText(text, font).width <= bounds.size.width) return text;
  // Only a text wider than the label gets this far. A layout that cuts the text but does not come
  // out as exactly one line is not used, and the caller falls back to lineStyle().
  const CGRect rect = label.textRectForBounds(bounds, 1);
  if (rect.size.width <= 0 || rect.size.height <= 0) return std::nullopt;
  const TextLines laid = layoutLines(text, font, rect.size, mode);
  if (!laid.truncated) return text;
  if (laid.lines.size() != 1) return std::nullopt;
  return laid.lines.front();
}

// The frame a text field draws around its text.
std::string textFieldBorder(UITextBorderStyle style) {
  switch (style) {
    case UITextBorderStyle::Line:
      return "border:1px solid #000;padding:0 4px;";
    case UITextBorderStyle::Bezel:
      return "border:2px inset #a0a0a0;padding:0 4px;";
    case UITextBorderStyle::RoundedRect:
      return "border:1px solid #c8c8cc;border-radius:5px;background:#fff;padding:0 7px;";
    case UITextBorderStyle::None:
      break;
  }
  return {};
}

// Views whose look the platform draws rather than shows through subviews.
bool isDrawnControl(const UIView& view) {
  return dynamic_cast<const UISwitch*>(&view) || dynamic_cast<const UISegmentedControl*>(&view) ||
         dynamic_cast<const UIPageControl*>(&view) || dynamic_cast<const UIProgressView*>(&view) ||
         dynamic_cast<const UIActivityIndicatorView*>(&view) ||
         dynamic_cast<const UISlider*>(&view) || dynamic_cast<const UINavigationBar*>(&view) ||
         dynamic_cast<const UIToolbar*>(&view) || dynamic_cast<const UITabBar*>(&view) ||
         dynamic_cast<const UISearchBar*>(&view);
}

// Starts at the superview, so a web view does not count as inside itself.
bool insideWebView(const UIView& view) {
  for (const UIView* v = view.superview(); v; v = v->superview()) {
    if (dynamic_cast<const UIWebView*>(v)) return true;
  }
  return false;
}

bool holdsWebView(const UIView& view) {
  for (const auto& subview : view.subviews()) {
    if (dynamic_cast<const UIWebView*>(subview.get()) || holdsWebView(*subview)) return true;
  }
  return false;
}

}  // namespace

std::shared_ptr<const DisplayTree> DisplayTreeBuilder::build() {
  installViewDrawing();
  auto tree = std::make_shared<DisplayTree>();
  auto screen = UIScreen::mainScreen();
  const CGRect bounds = screen->bounds();
  tree->screenWidth = bounds.size.width;
  tree->screenHeight = bounds.size.height;
  tree->screenScale = screen->scale();
  tree->madeAt = Clock::current().now();
  // The swaps at the end of build() leave older tables in the Now_ members, so they are emptied
  // before the walk. An entry lasts only if each build writes it again, which is how a view that
  // left the tree loses its entry.
  madeNow_.clear();
  drawnNow_.clear();
  paintedNow_.clear();
  pathsNow_.clear();
  webViewsNow_.clear();
  webFramesNow_.clear();
  webVersionsNow_.clear();

  DisplayNode root;
  root.id = DisplayTree::kScreenId;
  root.className = "UIScreen";
  for (const auto& window : UIApplication::sharedApplication()->windows()) {
    // Layout and drawing come before the walk, which reads the finished positions and drawings.
    window->layoutAndDisplayIfNeeded();
    root.children.push_back(addView(*tree, *window, CGPointZero));
  }
  for (const auto& alert : UIAlertView::visibleAlerts()) {
    root.children.push_back(addAlert(*tree, *alert));
  }
  if (auto menu = UIMenuController::sharedMenuController(); menu->isMenuVisible()) {
    if (auto id = addMenu(*tree, *menu)) root.children.push_back(*id);
  }
  root.data["depth"] = std::to_string(applicationBackDepth());
  root.data["brightness"] = cssNumber(screen->brightness());
  const UIPasteboard& pasteboard = UIPasteboard::generalPasteboard();
  root.data["pasteboard"] = std::to_string(pasteboard.changeCount());
  root.data["pastetext"] = pasteboard.string().value_or(pasteboard.url().value_or(""));
  root.data["opened"] = std::to_string(BrowserHandOffs::count());
  root.data["openurl"] = BrowserHandOffs::last();
  tree->nodes.emplace(root.id, std::move(root));

  // This build's tables become what the next build compares with. Swapping before the walk is done
  // would make the remaining views miss their earlier entries.
  made_.swap(madeNow_);
  drawn_.swap(drawnNow_);
  painted_.swap(paintedNow_);
  webVersions_.swap(webVersionsNow_);
  // Pictures of earlier trees stay a while: a page still showing one may load them.
  assets_.keepOnly(pathsNow_, webViewsNow_, Clock::current().now());
  identity_.prune();
  return tree;
}

// Adds the view and everything below it, and answers its id for the parent's list of children.
// parentOrigin is where the parent's bounds start and is taken off the view's place; it is zero
// for windows and under a scroll view whose children the page moves.
uint64_t DisplayTreeBuilder::addView(DisplayTree& tree, UIView& view, CGPoint parentOrigin) {
  const uint64_t id = identity_.idFor(view);
  DisplayNode node;
  node.id = id;
  node.className = view.className();
  node.style = viewStyle(view, id, parentOrigin);
  // Besides the HTML this fills in the node's value, focus and page offset. It runs before the
  // subviews are walked, so a web view's rectangle is recorded before the labels that come after
  // it are judged.
  node.content = viewContent(tree, view, id, node);
  CGPoint origin = view.bounds().origin;
  // A scroll view's children stay where they are in its bounds' coordinates while it scrolls:
  // the page moves them all by the bounds' origin, and draws a glide to rest itself from its
  // start and end, so a flick sends a few changes of the scroll view, not every child's place
  // on every frame of it. Not around a web view (nor inside one): a web view's frame is kept
  // in a box that is neither moved by the page nor animated, as the browser lays out a
  // sandboxed frame's document by the box it finds when the document loads.
  if (auto* scrollView = dynamic_cast<UIScrollView*>(&view);
      scrollView && !insideWebView(view) && !holdsWebView(view)) {
    if (auto glide = scrollView->deceleration()) {
      node.boundsOrigin = glide->to;
      node.glide = DisplayNode::Glide{glide->from, glide->duration, glide->startTime};
    } else if (origin != CGPointZero) {
      node.boundsOrigin = origin;
    }
    // The page applies the scroll offset, so it must not be taken off the children as well. With
    // bounds starting at y = 100, a child whose top edge is at 150 is written as top 150, and the
    // page moves it up to 50.
    origin = CGPointZero;
  }
  for (const auto& subview : view.subviews()) {
    node.children.push_back(addView(tree, *subview, origin));
  }
  tree.nodes.emplace(id, std::move(node));
  return id;
}

namespace {

// Whether the pointer stops at the view in the browser: the view is one the person sees
// (a control, or a view with a background) and it takes touches as it does on the phone (it
// and every view around it take touches and are shown). Such a view stands over what lies
// beneath it: a web view's frame underneath does not get the click meant for the view. The
// others let the pointer through (the screen hears it either way), and so do the views
// inside a web view (its page scroller), for the web view's frame stands for them.
bool takesTouches(const UIView& view) {
  const auto& background = view.backgroundColor();
  const bool seen = dynamic_cast<const UIControl*>(&view) ||
                    (background && (background->patternImageName() ||
                                    (background->hasColorReference() && background->alpha() > 0)));
  if (!seen) return false;
  for (const UIView* v = &view; v; v = v->superview()) {
    // One hidden, nearly transparent or untouchable ancestor is enough to let the pointer through.
    // The walk starts at the view itself, but the web view test leaves it out, so a web view with
    // a background still counts.
    if (!v->isUserInteractionEnabled() || v->isHidden() || v->alpha() < 0.01) return false;
    if (v != &view && dynamic_cast<const UIWebView*>(v)) return false;
  }
  return true;
}

// The view's bounds on the screen (transforms aside).
CGRect screenRect(const UIView& view) {
  // With no target view the rectangle comes out in the window's coordinates, so the window's own
  // place on the screen is added.
  CGRect rect = view.convertRectToView(view.bounds(), nullptr);
  if (const UIWindow* window = view.window()) {
    rect.origin.x += window->frame().origin.x;
    rect.origin.y += window->frame().origin.y;
  }
  return rect;
}

// The comparisons are strict, so rectangles that share just an edge do not overlap: spans 0 to 10
// and 10 to 20 fail on 10 < 10.
bool overlaps(const CGRect& a, const CGRect& b) {
  return a.origin.x < b.origin.x + b.size.width && b.origin.x < a.origin.x + a.size.width &&
         a.origin.y < b.origin.y + b.size.height && b.origin.y < a.origin.y + a.size.height;
}

}  // namespace

bool DisplayTreeBuilder::isSelectable(const UIView& label) const {
  for (const UIView* v = &label; v; v = v->superview()) {
    if (v->isHidden() || v->alpha() < 0.01) return false;
    // A button's title is pressed, not selected.
    if (v != &label && dynamic_cast<const UIControl*>(v)) return false;
  }
  const CGRect rect = screenRect(label);
  // webFramesNow_ holds the web views the walk has met so far in this build, so a label is
  // compared with those that come before it and not with later ones, which lie in front of it.
  for (const CGRect& frame : webFramesNow_) {
    if (overlaps(rect, frame)) return false;
  }
  return true;
}

std::string DisplayTreeBuilder::viewStyle(UIView& view, uint64_t id, CGPoint parentOrigin) {
  const CALayer& layer = *view.layer();
  const CGRect bounds = view.bounds();
  const CGPoint center = view.center();
  std::string style;
  style.reserve(160);
  // Taken from the centre and the bounds, not the frame, because CSS turns an element around its
  // centre by default, as the view's transform does. A view 40 by 20 centred on (50, 30) under a
  // parent whose bounds start at (0, 100) gets left 50 - 20 - 0 = 30 and top 30 - 10 - 100 = -80.
  style += "left:" + cssPx(center.x - bounds.size.width / 2 - parentOrigin.x) + ";";
  style += "top:" + cssPx(center.y - bounds.size.height / 2 - parentOrigin.y) + ";";
  style += "width:" + cssPx(bounds.size.width) + ";";
  style += "height:" + cssPx(bounds.size.height) + ";";
  const CGAffineTransform t = view.transform();
  if (!isIdentity(t)) {
    style += "transform:matrix(" + cssNumber(t.a) + "," + cssNumber(t.b) + "," + cssNumber(t.c) +
             "," + cssNumber(t.d) + "," + cssNumber(t.tx) + "," + cssNumber(t.ty) + ");";
  }
  if (view.isHidden()) style += "display:none;";
  if (view.alpha() < 1) style += "opacity:" + cssNumber(view.alpha()) + ";";
  if (takesTouches(view)) style += "pointer-events:auto;";
  if (const auto& background = view.backgroundColor()) {
    // A pattern is looked up only when cssColor() gives no colour, and a name that finds no image
    // leaves the view without a background.
    if (auto color = cssColor(*background)) {
      style += "background-color:" + *color + ";";
    } else if (const auto& pattern = background->patternImageName()) {
      if (auto image = imageNamed(*pattern)) {
        const std::string path = picturePath(id, *image);
        style += "background-image:url(" + path + ");background-repeat:repeat;background-size:" +
                 cssPx(image->size().width) + " " + cssPx(image->size().height) + ";";
      }
    }
  }
  if (layer.masksToBounds()) style += "overflow:hidden;";
  if (layer.cornerRadius() > 0) style += "border-radius:" + cssPx(layer.cornerRadius()) + ";";
  if (layer.borderWidth() > 0 && layer.borderColor()) {
    // The border is an outline pulled inwards by its own width, so it lies within the bounds and
    // takes no room in the layout: a width of 2 gives an offset of -2.
    if (auto color = cssColor(*layer.borderColor())) {
      style += "outline:" + cssPx(layer.borderWidth()) + " solid " + *color +
               ";outline-offset:-" + cssPx(layer.borderWidth()) + ";";
    }
  }
  if (layer.shadowOpacity() > 0 && layer.shadowColor()) {
    // The shadow's opacity is worked into its colour, as box-shadow has no opacity of its own: a
    // colour alpha of 0.5 with a shadow opacity of 0.4 gives 0.2.
    if (auto color = cssColor(layer.shadowColor()->colorWithAlphaComponent(
            layer.shadowColor()->alpha() * layer.shadowOpacity()))) {
      style += "box-shadow:" + cssPx(layer.shadowOffset().width) + " " +
               cssPx(layer.shadowOffset().height) + " " + cssPx(layer.shadowRadius()) + " " +
               *color + ";";
    }
  }
  // Its own drawing lies above what the platform draws of it.
  std::vector<std::string> layers;
  if (std::string drawing = drawingPath(id, view); !drawing.empty()) layers.push_back(drawing);
  if (std::string control = controlPath(id, view); !control.empty()) layers.push_back(control);
  if (!layers.empty()) {
    // CSS paints the first image of the list on top, which is why the drawing is pushed before the
    // control. Each image gets its own size, so both are stretched over the whole view.
    std::string images, sizes;
    for (const std::string& path : layers) {
      images += (images.empty() ? "url(" : ",url(") + path + ")";
      sizes += sizes.empty() ? "100% 100%" : ",100% 100%";
    }
    style += "background-image:" + images + ";background-size:" + sizes + ";";
  }
  return style;
}

// The first class that matches decides, and a view of none of these kinds answers an empty string:
// it shows itself through its style and its children. Text from the application goes through
// escapeHTML() before it enters the markup.
std::string DisplayTreeBuilder::viewContent(DisplayTree& tree, UIView& view, uint64_t id, DisplayNode& node) {
  if (auto* label = dynamic_cast<UILabel*>(&view)) {
    if (!label->text() || label->text()->empty()) return {};
    const UIFont font = label->fittedFont();
    std::string style = cssFont(font);
    if (auto color = cssColor(label->currentTextColor())) style += "color:" + *color + ";";
    style += cssTextAlign(label->textAlignment());
    std::string shown = *label->text();
    if (const auto cut = singleLineAsDrawn(*label, font)) {
      // The line as the platform draws it: whole, or cut where the platform cuts it. The
      // browser places the glyphs by itself and may take a fraction of a point more than the
      // measured width: that must neither become an ellipsis nor be clipped away.
      style += "white-space:pre;";
      if (*cut == shown) style += "overflow:visible;";
      shown = *cut;
    } else {
      style += lineStyle(label->numberOfLines(), label->lineBreakMode());
    }
    const char* box = isSelectable(view) ? "<div class=\"lbl sel\"><span style=\"" : "<div class=\"lbl\"><span style=\"";
    return box + style + "\">" + escapeHTML(shown) + "</span></div>";
  }
  if (auto* imageView = dynamic_cast<UIImageView*>(&view)) {
    auto image = imageView->displayedImage();
    // An empty picture (no bytes) shows nothing, as no picture does.
    if (!image || image->data().empty()) return {};
    return "<img alt=\"\" src=\"" + picturePath(id, *image) + "\" style=\"" +
           objectFit(view.contentMode()) + "\">";
  }
  if (auto* field = dynamic_cast<UITextField*>(&view)) {
    // The text travels in node.value and not in the HTML, so a change of the text alone leaves the
    // content string as it was. The text view below does the same.
    node.value = field->text();
    node.focused = field->isFirstResponder();
    std::string style = cssFont(field->font());
    if (field->textColor()) {
      if (auto color = cssColor(*field->textColor())) style += "color:" + *color + ";";
    }
    style += cssTextAlign(field->textAlignment());
    style += textFieldBorder(field->borderStyle());
    std::string html = std::string("<input type=\"") +
                       (field->isSecureTextEntry() ? "password" : "text") + "\"";
    if (field->placeholder()) html += " placeholder=\"" + escapeHTML(*field->placeholder()) + "\"";
    if (!field->isEnabled()) html += " disabled";
    html += " autocomplete=\"off\" style=\"" + style + "\">";
    return html;
  }
  if (auto* textView = dynamic_cast<UITextView*>(&view)) {
    node.value = textView->text();
    node.focused = textView->isFirstResponder();
    std::string style = cssFont(textView->font());
    if (textView->textColor()) {
      if (auto color = cssColor(*textView->textColor())) style += "color:" + *color + ";";
    }
    style += cssTextAlign(textView->textAlignment());
    const UIEdgeInsets inset = textView->textContainerInset();
    style += "padding:" + cssPx(inset.top) + " " + cssPx(inset.right) + " " + cssPx(inset.bottom) +
             " " + cssPx(inset.left) + ";";
    return std::string("<textarea") + (textView->isEditable() ? "" : " readonly") + " style=\"" +
           style + "\"></textarea>";
  }
  if (auto* webView = dynamic_cast<UIWebView*>(&view)) {
    // The web view's scroller gets no boundsOrigin in addView(), so its position goes out here
    // instead. The rectangle noted next is what isSelectable() tests labels against.
    node.pageOffset = webView->scrollView().contentOffset();
    webFramesNow_.push_back(screenRect(view));
    return webFrame(tree, id, view);
  }
  if (auto* chooser = dynamic_cast<FileChoosing*>(&view)) {
    return "<label class=\"file\"><input type=\"file\" accept=\"" +
           escapeHTML(chooser->acceptedFileTypes()) + "\"><span>选择文件…</span></label>";
  }
  return {};
}

// Makes one node that covers the screen, with the alert or sheet in its content. Each button
// carries the alert's id and its own index in the titles, so that a press can be matched to both.
uint64_t DisplayTreeBuilder::addAlert(DisplayTree& tree, const UIAlertView& alert) {
  const uint64_t id = identity_.idFor(alert);
  DisplayNode node;
  node.id = id;
  node.className = alert.kind();
  node.style = "left:0;top:0;width:100%;height:100%;";
  const bool sheet = alert.kind() == "UIActionSheet";
  std::string html = std::string("<div class=\"") + (sheet ? "sheet" : "alert") + "\">";
  if (alert.title()) html += "<div class=\"at\">" + escapeHTML(*alert.title()) + "</div>";
  if (alert.message()) html += "<div class=\"am\">" + escapeHTML(*alert.message()) + "</div>";
  html += "<div class=\"ab\">";
  const auto& titles = alert.buttonTitles();
  for (size_t i = 0; i < titles.size(); ++i) {
    // Signed, to compare with the alert's button indexes: a negative one matches no button. When a
    // button is both cancel and destructive, the second test wins.
    const long index = static_cast<long>(i);
    std::string cls;
    if (index == alert.cancelButtonIndex()) cls = " class=\"cancel\"";
    if (index == alert.destructiveButtonIndex()) cls = " class=\"destructive\"";
    html += "<button type=\"button\"" + cls + " data-alert=\"" + std::to_string(id) +
            "\" data-button=\"" + std::to_string(i) + "\">" + escapeHTML(titles[i]) + "</button>";
  }
  html += "</div></div>";
  node.content = std::move(html);
  tree.nodes.emplace(id, std::move(node));
  return id;
}

std::optional<uint64_t> DisplayTreeBuilder::addMenu(DisplayTree& tree, const UIMenuController& menu) {
  auto view = menu.targetView();
  UIWindow* window = view ? view->window() : nullptr;
  // No node is made when the target is gone, is in no window or there are no commands to show;
  // build() then adds nothing to the screen.
  if (!window || menu.visibleCommands().empty()) return std::nullopt;
  // The target in screen points: the menu stands above it, or below when there is no room.
  const CGRect target = view->convertRectToView(menu.targetRect(), nullptr);
  const CGPoint origin = window->frame().origin;
  const double screenWidth = UIScreen::mainScreen()->bounds().size.width;
  const double top = origin.y + target.origin.y;
  const double bottom = top + target.size.height;
  constexpr double kMenuHeight = 36;
  constexpr double kGap = 8;
  constexpr double kEdge = 60;
  // The menu goes above when its top edge stays at 20 or more. A target at 100 gives 100 - 36 - 8
  // = 56, so above; one at 60 with a height of 30 gives 16, so the menu goes below, at 90 + 8 =
  // 98.
  const bool above = top - kMenuHeight - kGap >= 20;
  const double y = above ? top - kMenuHeight - kGap : bottom + kGap;
  // The target's middle, kept 60 points from the sides. std::clamp needs a lower bound that is not
  // above the upper one, which the half width ensures: on a screen 100 wide both become 50, where
  // 60 and 40 would be undefined behaviour.
  const double x = std::clamp(origin.x + target.origin.x + target.size.width / 2, std::min(kEdge, screenWidth / 2),
                              std::max(screenWidth - kEdge, screenWidth / 2));
  const uint64_t id = identity_.idFor(menu);
  DisplayNode node;
  node.id = id;
  node.className = menu.className();
  node.style = "left:0;top:0;width:100%;height:100%;";
  std::string html = "<div class=\"menu\" style=\"left:" + cssPx(x) + ";top:" + cssPx(y) + "\">";
  for (const MenuCommand& command : menu.visibleCommands()) {
    html += "<button type=\"button\" data-menu=\"" + escapeHTML(command.action) + "\">" +
            escapeHTML(command.title) + "</button>";
  }
  html += "</div>";
  node.content = std::move(html);
  tree.nodes.emplace(id, std::move(node));
  return id;
}

std::string DisplayTreeBuilder::picturePath(uint64_t id, const UIImage& image) {
  const Data& bytes = image.data();
  auto found = made_.find(id);
  std::string path;
  // The address and size of the bytes stand for the picture, which spares comparing its content.
  // On a match the path of the last build is used again.
  if (found != made_.end() && found->second.source == bytes.data() &&
      found->second.size == bytes.size()) {
    path = found->second.path;
  } else {
    path = assets_.addImage(image.mimeType(), bytes);
  }
  // Recorded on a reuse too: the next build compares only with this build's entries, and
  // keepOnly() is given just the paths in pathsNow_.
  madeNow_[id] = Made{bytes.data(), bytes.size(), path};
  pathsNow_.insert(path);
  return path;
}

std::string DisplayTreeBuilder::drawingPath(uint64_t id, const UIView& view) {
  auto drawing = lastDrawing(view);
  if (!drawing) return {};
  auto found = drawn_.find(id);
  std::string path;
  // A drawing is recognised by its object, so no new image is made while the view keeps the same
  // drawing.
  if (found != drawn_.end() && found->second.source == drawing.get()) {
    path = found->second.path;
  } else {
    auto image = drawing->makeImage();
    if (!image) return {};
    path = assets_.addImage(image->mimeType(), image->data());
  }
  drawnNow_[id] = Made{drawing.get(), 0, path};
  pathsNow_.insert(path);
  return path;
}

// Paints the look of a platform control into a picture. The painting is done again in every build
// and its pixels compared with the last ones; when they are equal, making the image and storing it
// are saved.
std::string DisplayTreeBuilder::controlPath(uint64_t id, UIView& view) {
  if (!isDrawnControl(view) || view.isHidden()) return {};
  const CGRect bounds = view.bounds();
  if (bounds.size.width <= 0 || bounds.size.height <= 0) return {};
  CGContext context(bounds.size, UIScreen::mainScreen()->scale());
  // Moves the bounds' origin to the corner of the picture: with bounds starting at (0, 20), what
  // is drawn at y = 20 lands at 0.
  context.translateCTM(-bounds.origin.x, -bounds.origin.y);
  drawViewContent(view, context);
  Bitmap pixels = context.bitmap();
  std::string path;
  auto found = painted_.find(id);
  if (found != painted_.end() && found->second.pixels.width == pixels.width &&
      found->second.pixels.height == pixels.height && found->second.pixels.rgba == pixels.rgba) {
    path = found->second.path;
  } else {
    auto image = context.makeImage();
    if (!image) return {};
    path = assets_.addImage(image->mimeType(), image->data());
  }
  paintedNow_[id] = Painted{std::move(pixels), path};
  pathsNow_.insert(path);
  return path;
}

std::string DisplayTreeBuilder::webFrame(DisplayTree& tree, uint64_t id, UIView& view) {
  auto& webView = static_cast<UIWebView&>(view);
  // A snapshot is a fresh serialisation of the whole page: taken again only when the page
  // changed since the last one.
  const uint64_t version = webView.contentVersion();
  std::optional<DisplayAssets::WebFrame> frame;
  auto seen = webVersions_.find(id);
  // An unchanged version is not enough: when assets_ has no frame for the view, the page is
  // serialised again.
  if (seen != webVersions_.end() && seen->second == version) frame = assets_.webFrame(id);
  if (!frame) {
    const WebDocument& document = *webView.document();
    const URL& page = document.documentURL();
    frame = assets_.setWebDocument(id, webView.snapshotHTML(holdFramePictures), webFramePictures(document), webFrameMedia(document),
                                   page.isHTTP() ? page.withoutFragment().absoluteString() : "");
  }
  const CGPoint offset = webView.scrollView().contentOffset();
  // Set in each build, also when the snapshot is reused, so that the stored offset follows the
  // scroller.
  assets_.setWebOffset(id, offset);
  // A web view with no entry was not in the last tree, so its frame is new to the page. Its
  // document goes along when it is within the size limit; a larger one is left to the frame's own
  // address.
  if (seen == webVersions_.end()) {
    std::string first = webFrameDocument(*frame->snapshot, freshNonce(), frame->key, offset);
    if (first.size() <= kFirstFrameDocumentLargestBytes) tree.firstFrameDocuments.emplace(id, std::move(first));
  }
  webVersionsNow_[id] = version;
  webViewsNow_.insert(id);
  // The sandbox lets scripts run but gives the document an opaque origin, so its scripts cannot
  // reach into the page around it. Adding allow-same-origin would undo that.
  return "<iframe sandbox=\"allow-scripts\" title=\"web view\" data-key=\"" + frame->key +
         "\" src=\"/frame/" + std::to_string(id) + "/" + frame->key + "\"></iframe>";
}

}  // namespace qimu
