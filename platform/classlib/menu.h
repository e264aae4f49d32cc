// Menu models: TMenuItem with its caption, state, click event and sub-items, and TMenu, the
// root of a main menu or a popup menu. Views build their menus from the tree, call OnPopup and
// OnCloseUp around showing a submenu, and call Click. GUI thread only.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TCustomImageList;

namespace classlib {

class TMenuItem {
 public:
  TMenuItem(std::string name, std::string caption)
      : name_(std::move(name)), caption_(std::move(caption)) {}
  TMenuItem(const TMenuItem&) = delete;
  TMenuItem& operator=(const TMenuItem&) = delete;

  const std::string& Name() const { return name_; }
  // "-" is a separator line.
  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string caption) { caption_ = std::move(caption); }
  // The program's own number for the item, and its image (-1: none).
  int Tag = 0;
  int ImageIndex = -1;
  bool Enabled = true;
  bool Visible = true;
  bool Checked = false;
  // A click toggles Checked before OnClick runs.
  bool AutoCheck = false;
  std::function<void()> OnClick;
  // The tooltip a view shows while the item is highlighted.
  std::string Hint;
  // The image list ImageIndex refers to, by its component name; empty: the menu's own.
  std::string Images;
  // Shown in a bold font (the item the menu stresses).
  bool Bold = false;
  // Shown as a submenu even while it holds no items: it fills itself in OnPopup.
  bool Submenu = false;
  // A line of text that cannot be chosen, at a font size in percent of the normal one.
  bool Label = false;
  int FontSizePercent = 100;
  // Runs before a view shows the item's sub-items, so they can follow the moment (or be made
  // only then); OnCloseUp runs after they have closed.
  std::function<void()> OnPopup;
  std::function<void()> OnCloseUp;
  void Popup() {
    if (OnPopup) OnPopup();
  }
  // Set on a menu's root: a right click on any item of its tree closes the menu and runs this
  // with the item (still in the tree while it runs) instead of the item's click.
  std::function<void(TMenuItem& item)> OnItemRightClick;
  // Set on a menu's root: the image list of a name (an item's Images, or the root's own Images
  // for items naming none), or null when the program keeps no pictures of that name. The
  // lists must outlive the views built from the menu.
  std::function<const TCustomImageList*(const std::string& images)> ImageLists;

  // Appends a sub-item; the item owns it.
  TMenuItem& Add(std::string name, std::string caption, std::function<void()> on_click = {});
  // Inserts a sub-item before position (the end when past it).
  TMenuItem& Insert(std::size_t position, std::string name, std::string caption,
                    std::function<void()> on_click = {});
  // Removes the sub-item at position; nothing when there is none.
  void RemoveAt(std::size_t position);
  // The position of the direct sub-item of the name, or the number of sub-items.
  std::size_t IndexOf(const std::string& name) const;
  const std::vector<std::unique_ptr<TMenuItem>>& Items() const { return items_; }
  // Removes (and frees) every sub-item.
  void Clear() { items_.clear(); }
  // The item this one is a sub-item of; null for a root.
  TMenuItem* Parent() const { return parent_; }
  // The item of the name in this tree (this item included), or null.
  TMenuItem* Find(const std::string& name);

  // What a user's choice does: toggles an auto-check item, runs OnClick of an enabled item.
  void Click() {
    if (!Enabled) return;
    if (AutoCheck) Checked = !Checked;
    // A copy runs: the handler may clear the menu that holds this item.
    if (!OnClick) return;
    const std::function<void()> handler = OnClick;
    handler();
  }

 private:
  std::string name_;
  std::string caption_;
  std::vector<std::unique_ptr<TMenuItem>> items_;
  TMenuItem* parent_ = nullptr;
};

using TMenu = TMenuItem;

}  // namespace classlib
