// An image combo box of the form models: a combo box whose items each show a picture of a
// named image list beside their text. Views that know the list draw the pictures; others show
// the texts alone.
#pragma once

#include <string>
#include <vector>

#include "platform/classlib/item_list_control.h"

namespace classlib {

class TImageComboBox : public TComboBox {
 public:
  explicit TImageComboBox(std::string name) : TComboBox(std::move(name), {}, -1) {}

  // The image list the pictures come from, by name.
  std::string Images;

  // Each item's picture, by index into the image list (-1: none); as many as the items.
  const std::vector<int>& ItemImages() const { return item_images_; }
  // New items with their pictures drop the choice (without OnClick). The pictures are cut or
  // filled with -1 to the number of texts.
  void SetImageItems(TStringLines texts, std::vector<int> images) {
    images.resize(texts.size(), -1);
    item_images_ = std::move(images);
    SetItems(std::move(texts));
  }

 private:
  std::vector<int> item_images_;
};

}  // namespace classlib
