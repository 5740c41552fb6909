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

/** The message channel's login ticket the tutoring service hands a user
 *  with the course ("rtm_token"): "vrt1.<64 hex digits>", an HMAC-SHA-256
 *  under the same shared secret of that one login id ("<uid>_rtm"). */
std::string issueMessageToken(const std::string &secret, const std::string &userId);

/** Whether the token was issued under `secret` for the login id `userId`. */
bool messageTokenAdmits(const std::string &secret, const std::string &token, const std::string &userId);

} // namespace rtsdk
