/*
 * Brings one font in line with another, field by field, and reports whether any field had to be
 * assigned.
 */
#include "util/kv_font.h"

namespace {

template <class Value>
bool CopyIfDifferent(Value& target, const Value& source) {
  if (target == source) return false;
  target = source;
  return true;
}

}  // namespace

bool Kvb_CopyFontIfDifferent(TFont& target, const TFont& source) {
  bool changed = CopyIfDifferent(target.Name, source.Name);
  // `|=` evaluates its right side even when changed is already true; a short-circuiting `||` would
  // leave the later fields uncopied.
  changed |= CopyIfDifferent(target.Size, source.Size);
  changed |= CopyIfDifferent(target.Pitch, source.Pitch);
  changed |= CopyIfDifferent(target.Style, source.Style);
  changed |= CopyIfDifferent(target.Color, source.Color);
  return changed;
}
