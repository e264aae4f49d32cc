/*
 * IsUsable climbs the parents through ContentsUsable, which by default calls IsUsable again.
 */
#include "control.h"

namespace classlib {

bool TControl::IsUsable() const { return enabled_ && (parent_ == nullptr || parent_->ContentsUsable()); }

}  // namespace classlib
