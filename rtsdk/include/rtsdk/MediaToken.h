#pragma once

#include <cstdint>
#include <string>

namespace rtsdk {

/** What joinChannel answers when the token does not admit the join. */
constexpr int kErrInvalidToken = -110;

/** The media channel's ticket, as the tutoring service hands it to a user:
 *  "vmt1.<uid>.<64 hex digits>", the digits an HMAC-SHA-256 of
 *  "<channel>/<uid>" under the secret that service shares with the media
 *  channel. It admits that one number to that one channel. */
std::string issueMediaToken(const std::string &secret, const std::string &channel, uint32_t uid);

/** Whether the token was issued under `secret` for `uid` in `channel`. */
bool mediaTokenAdmits(const std::string &secret, const std::string &token, const std::string &channel, uint32_t uid);

} // namespace rtsdk
