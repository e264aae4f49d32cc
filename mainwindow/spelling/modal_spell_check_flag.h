// The flag that tells the activation tracking the program's own spelling dialog is in front,
// set for the life of the object.
#pragma once

namespace mainwindow {

class ModalSpellCheckFlag {
 public:
  explicit ModalSpellCheckFlag(bool& flag) : flag_(flag) { flag_ = true; }
  ~ModalSpellCheckFlag() { flag_ = false; }
  ModalSpellCheckFlag(const ModalSpellCheckFlag&) = delete;
  ModalSpellCheckFlag& operator=(const ModalSpellCheckFlag&) = delete;

 private:
  bool& flag_;
};

}  // namespace mainwindow
