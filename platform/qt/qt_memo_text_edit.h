// The plain-text edit under a memo: it notes while it puts in text from elsewhere (a paste, a
// drop, the X11 selection's middle click all arrive as mime data), so that the memo can tell
// that from the person's own typing.
#pragma once

#include <QMimeData>
#include <QPlainTextEdit>

namespace qtview {

class MemoTextEdit final : public QPlainTextEdit {
 public:
  using QPlainTextEdit::QPlainTextEdit;

  // True while text from elsewhere goes in.
  bool PuttingIn() const { return putting_in_; }

 protected:
  void insertFromMimeData(const QMimeData* source) override {
    // The edit's change signal comes before the insertion returns.
    struct Scope {
      bool& flag;
      ~Scope() { flag = false; }
    } scope{putting_in_};
    putting_in_ = true;
    QPlainTextEdit::insertFromMimeData(source);
  }

 private:
  bool putting_in_ = false;
};

}  // namespace qtview
