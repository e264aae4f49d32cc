/*
 * These tests pin down how a value of one type is assigned to a token of another. Each builds a
 * source and a target token, sets the target's type and size first, since these decide the
 * conversion, then checks the null flag, bytes and size left in the target. Several start the
 * target in the opposite state to the one expected, so that a value left untouched fails.
 */
#include "dbengine/sql/assign_converted_value.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dbengine/core/values/value_bytes.h"
#include "dbengine/core/values/value_text.h"

namespace dbe {
namespace {

// The size counts the closing zero, so 20 letters are given as 21. Filling with zeros before the
// copy ends the text and clears what a reused token held; the text must fit in Value, as the copy
// checks no bounds.
void SetText(TExpToken& token, const std::string& text, std::int32_t size) {
  token.DataType = kDataTypeString;
  token.SetDataSize(size);
  std::fill(token.Value.begin(), token.Value.end(), 0);
  std::memcpy(token.Value.data(), text.data(), text.size());
}

std::string Text(const TExpToken& token) { return std::string(ValueText(token.Value)); }

TEST(AssignConvertedValue, StringIsCutToTheTargetSize) {
  TExpToken source, target;
  SetText(source, "abcdefghijklmnopqrst", 21);
  target.DataType = kDataTypeString;
  // Eleven bytes leave room for ten letters and the closing zero.
  target.SetDataSize(11);
  AssignConvertedValue(target, source);
  EXPECT_EQ(target.IsNull, 0);
  EXPECT_EQ(Text(target), "abcdefghij");
  EXPECT_EQ(target.DataSize, 11);
}

TEST(AssignConvertedValue, LongStringStaysTerminatedInTheScratch) {
  TExpToken source, target;
  SetText(source, std::string(600, 'x'), 601);
  target.DataType = kDataTypeString;
  target.SetDataSize(700);
  AssignConvertedValue(target, source);
  // The target has room for all 600 letters, yet 512 arrive: the limit met here is not the
  // target's size.
  EXPECT_EQ(Text(target), std::string(512, 'x'));
}

TEST(AssignConvertedValue, NullSourceAndFailures) {
  TExpToken source, target;
  source.DataType = kDataTypeInteger;
  source.SetDataSize(4);
  source.IsNull = 1;
  target.DataType = kDataTypeBoolean;
  target.SetDataSize(2);
  // A non-zero start shows that a null source also clears the value bytes, not just sets the flag.
  WriteUInt16LE(0xFFFF, target.Value);
  AssignConvertedValue(target, source);
  EXPECT_EQ(target.IsNull, 1);
  EXPECT_EQ(ReadUInt16LE(target.Value), 0);

  SetText(source, "abc", 4);
  // Both tokens are still null from the first half; with the flags reset, the null result can come
  // only from "abc" failing to convert to an integer.
  source.IsNull = 0;
  target.DataType = kDataTypeInteger;
  target.SetDataSize(4);
  target.IsNull = 0;
  WriteInt32LE(77, target.Value);
  AssignConvertedValue(target, source);
  EXPECT_EQ(target.IsNull, 1);
  EXPECT_EQ(ReadInt32LE(target.Value), 0);
}

TEST(AssignConvertedValue, BooleanTargetIsNormalised) {
  TExpToken source, target;
  source.DataType = kDataTypeInteger;
  source.SetDataSize(4);
  WriteInt32LE(5, source.Value);
  target.DataType = kDataTypeBoolean;
  target.SetDataSize(2);
  target.IsNull = 1;
  AssignConvertedValue(target, source);
  EXPECT_EQ(target.IsNull, 0);
  EXPECT_EQ(ReadUInt16LE(target.Value), 1);  // not the converter's 0xFFFF
}

TEST(AssignConvertedValue, NumberToText) {
  TExpToken source, target;
  source.DataType = kDataTypeSmallInt;
  source.SetDataSize(2);
  WriteInt16LE(-12, source.Value);
  target.DataType = kDataTypeString;
  target.SetDataSize(10);
  AssignConvertedValue(target, source);
  EXPECT_EQ(Text(target), "-12");
}

TEST(AssignConvertedValue, BlobValuesAreCopiedAsBytes) {
  TExpToken blob, target;
  blob.DataType = kDataTypeBlob;
  blob.SetDataSize(6);
  std::memcpy(blob.Value.data(), "memo!", 6);

  // A string target keeps its own size: of the six blob bytes (five letters and a zero) it takes
  // three letters and closes them with a zero.
  target.DataType = kDataTypeString;
  target.SetDataSize(4);
  AssignConvertedValue(target, blob);
  EXPECT_EQ(Text(target), "mem");
  EXPECT_EQ(target.DataSize, 4);

  // A bytes target takes the blob's size instead, growing from 2 to 6.
  TExpToken bytes;
  bytes.DataType = kDataTypeBytes;
  bytes.SetDataSize(2);
  AssignConvertedValue(bytes, blob);
  EXPECT_EQ(bytes.DataSize, 6);
  EXPECT_EQ(Text(bytes), "memo!");

  TExpToken null_blob;
  null_blob.DataType = kDataTypeBlob;
  null_blob.SetDataSize(100);
  TExpToken null_source;
  null_source.DataType = kDataTypeBlob;
  null_source.IsNull = 1;
  // A null blob also shrinks the target's size, here from 100 to 1.
  AssignConvertedValue(null_blob, null_source);
  EXPECT_EQ(null_blob.IsNull, 1);
  EXPECT_EQ(null_blob.DataSize, 1);
}

}  // namespace
}  // namespace dbe
