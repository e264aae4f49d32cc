// The text-index parameters of a remote cursor, and the block that carries them in the create,
// alter and REQUEST_TEXTINDEXPARAMS requests and replies.
#include <optional>
#include <string>

#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/engine/remote_call.h"

namespace dbe {
namespace {

// Stands for "no parameters given"; 0 is an ordinary count, for parameters with an empty stop word
// list.
constexpr std::int32_t kNoStopWordList = -1;

// Lists the members in ascending character order: a set of b, a and - gives "-ab".
std::string SetMembers(const TCharSet& set) {
  std::string members;
  for (std::size_t c = 0; c < set.size(); ++c) {
    if (set.test(c)) members.push_back(static_cast<char>(c));
  }
  return members;
}

TCharSet ReadSet(TReplyReader& reply) {
  TCharSet set;
  // The cast matters where char is signed: a character above 127 would otherwise become a negative
  // number and then a huge index.
  for (const char member : reply.ReadString()) set.set(static_cast<std::uint8_t>(member));
  return set;
}

// One encoding for both writers: write_count takes the count, write_text each string.
template <typename WriteCount, typename WriteText>
void WriteBlock(const std::optional<TTextIndexParams>& params, WriteCount write_count,
                WriteText write_text) {
  if (!params) {
    // Two empty strings still follow the count, so the block has the same shape with and without
    // parameters.
    write_count(kNoStopWordList);
    write_text("");
    write_text("");
    return;
  }
  write_count(static_cast<std::int32_t>(params->StopWords.size()));
  for (const std::string& word : params->StopWords) write_text(word);
  write_text(SetMembers(params->SpaceChars));
  write_text(SetMembers(params->IncludeChars));
}

}  // namespace

void TDataCursor::WriteTextIndexParams(TRemoteCall& call,
                                       const std::optional<TTextIndexParams>& params) {
  WriteBlock(params, [&call](std::int32_t count) { call.Write(count); },
             [&call](const std::string& text) { call.WriteString(text); });
}

void TDataCursor::WriteTextIndexParams(TRequestBuffer& out,
                                       const std::optional<TTextIndexParams>& params) {
  WriteBlock(params, [&out](std::int32_t count) { out.WriteValue(count); },
             [&out](const std::string& text) { out.WriteString(text); });
}

std::optional<TTextIndexParams> TDataCursor::ReadReplyTextIndexParams(TReplyReader& reply) {
  const auto count = reply.ReadValue<std::int32_t>();
  // Each word takes at least its 4-byte length: a larger count cannot be right.
  if (count < kNoStopWordList || count > reply.BytesLeft() / 4) reply.Damaged();
  TTextIndexParams params;
  // A count of -1 must not reach reserve, where it would turn into an enormous size.
  params.StopWords.reserve(static_cast<std::size_t>(std::max(count, 0)));
  for (std::int32_t i = 0; i < count; ++i) params.StopWords.push_back(reply.ReadString());
  params.SpaceChars = ReadSet(reply);
  params.IncludeChars = ReadSet(reply);
  // Tested only after both sets are read, so that the reader stands behind the block in this case
  // too.
  if (count == kNoStopWordList) return std::nullopt;
  return params;
}

void TDataCursor::RemoteLoadTextIndexParams() {
  // Without a block in the request the server just reports its parameters;
  // RemoteStoreTextIndexParams sends one under the same code.
  RemoteRequest(REQUEST_TEXTINDEXPARAMS, false, {}, [this](TReplyReader& reply) {
    std::optional<TTextIndexParams> params = ReadReplyTextIndexParams(reply);
    if (!params) reply.Damaged();  // a table always has parameters
    text_params_ = std::move(params);
  });
  // Reached only if the request succeeded; after an error the flag keeps its value.
  text_params_changed_ = false;
}

void TDataCursor::RemoteStoreTextIndexParams() {
  RemoteRequest(
      REQUEST_TEXTINDEXPARAMS, false,
      [this](TRemoteCall& call) { WriteTextIndexParams(call, text_params_); },
      [this](TReplyReader& reply) {
        std::optional<TTextIndexParams> params = ReadReplyTextIndexParams(reply);
        if (!params) reply.Damaged();
        // The server's answer replaces what was sent, so the client goes on with the parameters
        // the server reports.
        text_params_ = std::move(params);
      });
  text_params_changed_ = false;
}

}  // namespace dbe
