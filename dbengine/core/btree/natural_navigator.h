// A position in natural order: the records in view are physical record numbers in rising order
// (the live records, and of those only the ones the filters accept), and the position is one of
// them. There is no rank: record numbers stay 0 in this order, and a bookmark is the physical
// record number itself.
//
// Cracks as in index order: with BOF set the position stands before the first record in view
// (still naming that record), with EOF after the last; both set means there is no record.
#pragma once

#include <cstdint>
#include <vector>

namespace dbe {

class TNaturalNavigator {
 public:
  // The records in view; requires rising order. The position is the caller's to set again.
  void SetVisibleRecords(std::vector<std::int32_t> records);
  std::int32_t VisibleCount() const { return static_cast<std::int32_t>(records_.size()); }

  void SetToNothing();
  // False (and no record) when nothing is in view.
  bool MoveToFirst();
  bool MoveToLast();
  // n records on from the current one; when there are not that many, the position stays where
  // it was and EOF (BOF) is set.
  void MoveBy(std::int32_t n);
  // Stands on the n-th record in view (1-based); EOF on the last when there are fewer, BOF on
  // the first for n below 1.
  void MoveToNumber(std::int32_t n);
  // Stands on the record or the next one in view, else the prior one, else nothing; true when
  // it stands on the record itself.
  bool Seek(std::int32_t record);

  bool Bof() const { return bof_; }
  bool Eof() const { return eof_; }
  void SetBof(bool bof) { bof_ = bof; }
  void SetEof(bool eof) { eof_ = eof; }
  bool HasCurrent() const { return record_ > 0; }
  // The physical record number, 0 without one.
  std::int32_t CurrentRecord() const { return record_; }

 private:
  bool StandAtEnd(bool last);
  // The position in records_ of the first record not below record.
  std::size_t LowerBound(std::int32_t record) const;

  std::vector<std::int32_t> records_;
  std::int32_t record_ = 0;
  bool bof_ = true;
  bool eof_ = true;
};

}  // namespace dbe
