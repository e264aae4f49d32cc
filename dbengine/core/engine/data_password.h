// One password of a session: its text, the MD5 digest of the text and a cipher context keyed with
// that digest. A table's copy (Assign) borrows the context of the session's password, which is
// why a session frees its passwords only when it is freed itself.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "dbengine/core/base/crypto_context.h"
#include "dbengine/core/base/md5.h"

namespace dbe {

class TDataEngine;
class TDataSession;

class TDataPassword {
 public:
  // An empty password; session is nullptr for a table's copy.
  explicit TDataPassword(TDataSession* session);
  TDataPassword(const TDataPassword&) = delete;
  TDataPassword& operator=(const TDataPassword&) = delete;

  TDataSession* Session() const { return session_; }
  // Compared case-sensitively.
  const std::string& Text() const { return text_; }
  const TMD5Digest& Digest() const { return digest_; }
  // nullptr until SetPassword or Assign.
  TCryptoContext* Context() const { return context_; }
  // The context's size when this object owns it; else 0.
  std::int32_t ContextSize() const { return owned_context_ ? owned_context_->Size() : 0; }

  // Text := text; Digest := its MD5 digest; Context := CryptoInit of the digest as the key.
  void SetPassword(const std::string& text);
  // Decrypting a copy of the check value (two blocks) with Context gives back Digest.
  bool MatchesDigest(const TMD5Digest& check_value) const;
  bool MatchesText(const std::string& text) const { return text_ == text; }
  // Copies Text, Digest and a reference to the other's context, without owning it.
  // Requires: other outlives every use of this copy's context.
  void Assign(const TDataPassword& other);

 private:
  TDataEngine& DataEngine() const;

  TDataSession* session_;
  std::string text_;
  TMD5Digest digest_{};
  std::unique_ptr<TCryptoContext> owned_context_;
  TCryptoContext* context_ = nullptr;
};

}  // namespace dbe
