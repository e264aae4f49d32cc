/*
 * Keeps a password's text, digest and cipher context in step and tests check values by decrypting
 * them. SetPassword makes a context the object owns, Assign borrows one, and context_ serves both
 * cases.
 */
#include "dbengine/core/engine/data_password.h"

#include "dbengine/core/engine/data_engine.h"
#include "dbengine/core/engine/data_session.h"
#include "dbengine/core/engine/engine.h"

namespace dbe {

TDataPassword::TDataPassword(TDataSession* session) : session_(session) {}

TDataEngine& TDataPassword::DataEngine() const {
  return session_ != nullptr ? session_->DataEngine() : Engine();
}

void TDataPassword::SetPassword(const std::string& text) {
  const TMD5Digest digest = MD5DigestString(text);
  // Made before any member changes, so a failing CryptoInit leaves the old password whole.
  auto context = std::make_unique<TCryptoContext>(DataEngine().CryptoInit(digest));
  text_ = text;
  digest_ = digest;
  owned_context_ = std::move(context);
  context_ = owned_context_.get();
}

bool TDataPassword::MatchesDigest(const TMD5Digest& check_value) const {
  if (context_ == nullptr) return false;
  // DecryptBuffer works in place, hence the copy.
  TMD5Digest decrypted = check_value;
  DataEngine().DecryptBuffer(*context_, decrypted);
  return SameDigest(decrypted, digest_);
}

void TDataPassword::Assign(const TDataPassword& other) {
  // Without this test, self-assignment would free the owned context and keep a pointer to it.
  if (&other == this) return;
  text_ = other.text_;
  digest_ = other.digest_;
  owned_context_.reset();
  context_ = other.context_;
}

}  // namespace dbe
